#include "LevelMeter.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr float riseSeconds = 0.03f;
    constexpr float fallSeconds = 0.28f;
    constexpr float peakHoldSeconds = 1.0f;
    constexpr float peakFallDbPerSecond = 30.0f;

    float toMeterDb (float linear) noexcept
    {
        return linear > 0.0f ? std::max (20.0f * std::log10 (linear), LevelMeter::floorDb) : LevelMeter::floorDb;
    }
}

void LevelMeter::update (float rms, float peak, int numSamples, double sampleRate) noexcept
{
    const float levelInDb = toMeterDb (rms);
    const float peakInDb = toMeterDb (peak);
    const float dt = static_cast<float> (numSamples) / static_cast<float> (sampleRate);

    // One-pole smoothing in dB whose coefficient follows the block's real duration, so the
    // ballistics are the same at any block size and sample rate.
    const float timeConstant = levelInDb > smoothedDb ? riseSeconds : fallSeconds;
    const float a = std::exp (-dt / timeConstant);
    smoothedDb = a * (smoothedDb - levelInDb) + levelInDb;

    const float candidate = std::max (peakInDb, smoothedDb);
    if (candidate >= heldPeakDb)
    {
        heldPeakDb = candidate;
        holdSeconds = peakHoldSeconds;
    }
    else
    {
        holdSeconds -= dt;
        if (holdSeconds <= 0.0f)
            heldPeakDb = std::max (heldPeakDb - peakFallDbPerSecond * dt, smoothedDb);
    }

    levelDb.exchange (smoothedDb);
    peakDb.exchange (heldPeakDb);
}
