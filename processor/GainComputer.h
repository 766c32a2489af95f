#pragma once

#include "FastMath.h"
#include "ParameterTable.h"

#include <algorithm>

/** The dynamics engine's per-block settings. Consumers clamp what they need; the record
    itself is a plain copy of the parameter values, and each field starts at the default of
    the parameter that lands in it (ParameterTable.h). */
struct DynamicsParams
{
    float crossoverHz = defaultFor (&DynamicsParams::crossoverHz);
    float bandFocus = defaultFor (&DynamicsParams::bandFocus);
    float thresholdDb = defaultFor (&DynamicsParams::thresholdDb);
    float ratio = defaultFor (&DynamicsParams::ratio);
    float kneeDb = defaultFor (&DynamicsParams::kneeDb);
    float makeupAmount = defaultFor (&DynamicsParams::makeupAmount);
    float attackMs = defaultFor (&DynamicsParams::attackMs);
    float releaseMs = defaultFor (&DynamicsParams::releaseMs);
    float lookaheadMs = defaultFor (&DynamicsParams::lookaheadMs);
    float wet = defaultFor (&DynamicsParams::wet);
    bool expand = defaultFor (&DynamicsParams::expand);
    bool upward = defaultFor (&DynamicsParams::upward);
    bool fishy = defaultFor (&DynamicsParams::fishy);
    bool stereoLink = defaultFor (&DynamicsParams::stereoLink);
};

/** The static curve with its per-block constants worked out once, for the engine's sample
    loop. computeGainChangeDb and computeGainChangeDbLanes are built on it, so all three
    always give the same values. */
class GainCurve
{
public:
    explicit GainCurve (const DynamicsParams& p) noexcept
        : actsAboveThreshold (p.expand == p.upward), // COMPRESS DOWN and EXPAND UP
          thresholdDb (p.thresholdDb),
          kneeDb (p.kneeDb),
          halfKnee (std::max (p.kneeDb, 0.0f) * 0.5f),
          kneeScale (p.kneeDb > 0.0f ? 1.0f / (2.0f * p.kneeDb) : 0.0f),
          gain ((p.upward ? 1.0f : -1.0f)
                * (p.expand ? std::max (p.ratio - 1.0f, 0.0f) : 1.0f - 1.0f / std::max (p.ratio, 1.0f)))
    {
    }

    /** The curve at one level. The branches of the definition are evaluated as selects,
        since which one applies changes from sample to sample; the values are the same. */
    float operator() (float inputDb) const noexcept
    {
        return _mm_cvtss_f32 (onLinkedBands (Float4 (inputDb)).v);
    }

    /** The one-level arithmetic above on every lane. The stereo-linked detectors evaluate
        both bands with it at once. */
    Float4 onLinkedBands (Float4 inputDb) const noexcept { return onLanes<Arithmetic::oneLevel> (inputDb); }

    /** Four levels at once, for the unlinked lanes (and computeGainChangeDbLanes). */
    Float4 onUnlinkedLanes (Float4 inputDb) const noexcept { return onLanes<Arithmetic::unlinkedLanes> (inputDb); }

private:
    // The two forms differ in two details the results depend on. The one-level form divides
    // by twice the knee width and, without a knee, lets a NaN level through as std::max
    // (over, 0) does; the unlinked lanes multiply by the reciprocal and turn a NaN into 0.
    enum class Arithmetic
    {
        oneLevel,
        unlinkedLanes
    };

    template <Arithmetic arithmetic>
    Float4 onLanes (Float4 inputDb) const noexcept
    {
        const Float4 threshold (thresholdDb);
        const Float4 over = actsAboveThreshold ? inputDb - threshold : threshold - inputDb;
        const Float4 zero;

        Float4 y;
        if (halfKnee <= 0.0f)
        {
            if constexpr (arithmetic == Arithmetic::oneLevel)
                y = max (zero, over); // max gives its second operand when one is NaN
            else
                y = max (over, zero);
        }
        else
        {
            const Float4 half (halfKnee);
            const Float4 square = (over + half) * (over + half);
            Float4 inKnee;
            if constexpr (arithmetic == Arithmetic::oneLevel)
                inKnee = square / Float4 (2.0f * kneeDb);
            else
                inKnee = square * Float4 (kneeScale);
            y = Float4::select (over >= half, over, inKnee);
        }

        // The other side of the threshold, outside the knee, gives 0.
        return Float4::select (over <= Float4 (-halfKnee), zero, y * Float4 (gain));
    }

    bool actsAboveThreshold;
    float thresholdDb, kneeDb, halfKnee, kneeScale, gain;
};

/** Static gain curve: the gain change in dB that the curve asks for at an input level in
    dBFS. Negative lowers the level, positive raises it. */
float computeGainChangeDb (float inputDb, const DynamicsParams& params) noexcept;

/** The same curve on four levels at once, lane by lane, in the unlinked lanes' arithmetic. */
Float4 computeGainChangeDbLanes (Float4 inputDb, const DynamicsParams& params) noexcept;

/** Automatic makeup in dB: the curve's value at 0 dBFS, negated, times the clamped share. */
float computeMakeupDb (const DynamicsParams& params) noexcept;

/** The record with every value that is NaN or infinite replaced by the record's default, so
    no clamp downstream has to cope with a value that compares false with everything. Finite
    values pass unchanged, whatever their range. */
DynamicsParams withFiniteValues (const DynamicsParams& params) noexcept;

/** Look-ahead time in whole samples, 0 to the longest delay the look-ahead lines hold (NaN
    counts as 0). */
int lookaheadSamples (double sampleRate, float lookaheadMs) noexcept;

/** Longest look-ahead the engine's delay lines hold, in samples. */
constexpr int maxLookaheadSamples = 4095;

/** The largest net gain (band gain and makeup together) that the engine applies, in dB: the
    span from the quietest level the detectors measure (1e-8, -160 dBFS) to full scale. Only
    upward expansion, whose boost has no limit, ever asks for more; the other laws stay below
    it (upward compression lifts the detectors' floor by at most 152 dB, FISHY holds its
    targets within +48 dB, the makeup reaches +57 dB). At this gain every input the filters
    take stays finite. */
constexpr float maxNetGainDb = 160.0f;
