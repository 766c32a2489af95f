#include "LevelMeter.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
    constexpr float riseSeconds = 0.03f;
    constexpr float fallSeconds = 0.28f;
    constexpr float peakHoldSeconds = 1.0f;
    constexpr float peakFallDbPerSecond = 30.0f;

    // NaN reads as the floor and anything above the ceiling, infinity included, as the
    // ceiling, so no block's figures can put NaN or infinity into the smoothing state, and
    // no single loud block can hold the meter above its scale for longer than the usual
    // hold and fall.
    float toMeterDb (float linear) noexcept
    {
        return linear > 0.0f ? std::clamp (20.0f * std::log10 (std::min (linear, std::numeric_limits<float>::max())),
                                           LevelMeter::floorDb, LevelMeter::ceilingDb)
                             : LevelMeter::floorDb;
    }
}

void LevelMeter::update (float rms, float peak, int numSamples, double sampleRate) noexcept
{
    const float levelInDb = toMeterDb (rms);
    const float peakInDb = toMeterDb (peak);
    // An empty block takes no time, even at a rate of 0 (not yet prepared), where 0 / 0 is NaN.
    const float dt = numSamples > 0 ? static_cast<float> (numSamples) / static_cast<float> (sampleRate) : 0.0f;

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
