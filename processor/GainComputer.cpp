#include "GainComputer.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
    // The acted-on side: above the threshold for COMPRESS DOWN and EXPAND UP, below it
    // for COMPRESS UP and EXPAND DOWN.
    bool actsAboveThreshold (const DynamicsParams& p) noexcept { return p.expand == p.upward; }

    float curveSlope (const DynamicsParams& p) noexcept
    {
        return p.expand ? std::max (p.ratio - 1.0f, 0.0f)
                        : 1.0f - 1.0f / std::max (p.ratio, 1.0f);
    }

    float curveSign (const DynamicsParams& p) noexcept { return p.upward ? 1.0f : -1.0f; }
}

float computeGainChangeDb (float inputDb, const DynamicsParams& p) noexcept
{
    const float over = actsAboveThreshold (p) ? inputDb - p.thresholdDb : p.thresholdDb - inputDb;
    const float halfKnee = std::max (p.kneeDb, 0.0f) * 0.5f;

    if (over <= -halfKnee)
        return 0.0f;

    const float gain = curveSign (p) * curveSlope (p);

    if (halfKnee <= 0.0f)
        return std::max (over, 0.0f) * gain;

    const float y = over >= halfKnee ? over
                                     : (over + halfKnee) * (over + halfKnee) / (2.0f * p.kneeDb);
    return y * gain;
}

Float4 computeGainChangeDbLanes (Float4 inputDb, const DynamicsParams& p) noexcept
{
    const Float4 threshold (p.thresholdDb);
    const Float4 over = actsAboveThreshold (p) ? inputDb - threshold : threshold - inputDb;
    const float halfKneeScalar = std::max (p.kneeDb, 0.0f) * 0.5f;
    const Float4 gain (curveSign (p) * curveSlope (p));
    const Float4 zero;

    Float4 y;
    if (halfKneeScalar <= 0.0f)
    {
        y = max (over, zero);
    }
    else
    {
        const Float4 halfKnee (halfKneeScalar);
        const Float4 inKnee = (over + halfKnee) * (over + halfKnee) * Float4 (1.0f / (2.0f * p.kneeDb));
        y = Float4::select (over >= halfKnee, over, inKnee);
    }

    // Outside the knee on the other side of the threshold the curve does nothing.
    return Float4::select (over <= Float4 (-halfKneeScalar), zero, y * gain);
}

float computeMakeupDb (const DynamicsParams& p) noexcept
{
    const float share = std::clamp (p.makeupAmount, 0.0f, 1.0f);
    return -computeGainChangeDb (0.0f, p) * share;
}

int lookaheadSamples (double sampleRate, float lookaheadMs) noexcept
{
    const float ms = lookaheadMs < 0.0f ? 0.0f : std::min (lookaheadMs, 20.0f);
    const float samples = (ms * 0.001f) * static_cast<float> (sampleRate);

    // Round half to even the way juce::roundToInt does, without the framework.
    const double shifted = static_cast<double> (samples) + 6755399441055744.0;
    std::int64_t bits;
    std::memcpy (&bits, &shifted, sizeof bits);
    const int rounded = static_cast<int> (static_cast<std::int32_t> (bits & 0xffffffff));

    return std::clamp (rounded, 0, maxLookaheadSamples);
}
