#include "GainComputer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

float computeGainChangeDb (float inputDb, const DynamicsParams& p) noexcept
{
    return GainCurve (p) (inputDb);
}

Float4 computeGainChangeDbLanes (Float4 inputDb, const DynamicsParams& p) noexcept
{
    return GainCurve (p).onUnlinkedLanes (inputDb);
}

float computeMakeupDb (const DynamicsParams& p) noexcept
{
    const float share = std::clamp (p.makeupAmount, 0.0f, 1.0f);
    return -computeGainChangeDb (0.0f, p) * share;
}

DynamicsParams withFiniteValues (const DynamicsParams& params) noexcept
{
    const DynamicsParams defaults;
    DynamicsParams p = params;

    // The record's numbers are the fields that the parameter table's number rows land in.
    for (const auto& row : parameterTable<DynamicsParams>)
        if (const auto field = row.destination.number; field != nullptr && ! std::isfinite (p.*field))
            p.*field = defaults.*field;

    return p;
}

int lookaheadSamples (double sampleRate, float lookaheadMs) noexcept
{
    // Written so that NaN takes the first branch.
    const float ms = ! (lookaheadMs >= 0.0f) ? 0.0f : std::min (lookaheadMs, 20.0f);
    const float samples = (ms * 0.001f) * static_cast<float> (sampleRate);

    // Round half to even the way juce::roundToInt does, without the framework.
    const double shifted = static_cast<double> (samples) + 6755399441055744.0;
    std::int64_t bits;
    std::memcpy (&bits, &shifted, sizeof bits);
    const int rounded = static_cast<int> (static_cast<std::int32_t> (bits & 0xffffffff));

    return std::clamp (rounded, 0, maxLookaheadSamples);
}
