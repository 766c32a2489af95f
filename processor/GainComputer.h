#pragma once

#include "FastMath.h"

/** The dynamics engine's per-block settings. Consumers clamp what they need; the record
    itself is a plain copy of the parameter values. */
struct DynamicsParams
{
    float crossoverHz = 220.0f;
    float bandFocus = 0.0f;
    float thresholdDb = -18.0f;
    float ratio = 3.0f;
    float kneeDb = 6.0f;
    float makeupAmount = 1.0f;
    float attackMs = 12.0f;
    float releaseMs = 160.0f;
    float lookaheadMs = 0.0f;
    float wet = 1.0f;
    bool expand = false;
    bool upward = false;
    bool fishy = false;
    bool stereoLink = true;
};

/** Static gain curve: the gain change in dB that the curve asks for at an input level in
    dBFS. Negative lowers the level, positive raises it. */
float computeGainChangeDb (float inputDb, const DynamicsParams& params) noexcept;

/** The same curve on four levels at once, lane by lane. */
Float4 computeGainChangeDbLanes (Float4 inputDb, const DynamicsParams& params) noexcept;

/** Automatic makeup in dB: the curve's value at 0 dBFS, negated, times the clamped share. */
float computeMakeupDb (const DynamicsParams& params) noexcept;

/** Look-ahead time in whole samples, 0 to the longest delay the look-ahead lines hold. */
int lookaheadSamples (double sampleRate, float lookaheadMs) noexcept;

/** Longest look-ahead the engine's delay lines hold, in samples. */
constexpr int maxLookaheadSamples = 4095;
