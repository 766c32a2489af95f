#pragma once

#include <atomic>

/** One meter of the processor. The audio thread feeds it once per block with the block's
    linear RMS and peak; the panel loads only the two published values. Readings stay
    within [floorDb, ceilingDb]. */
class LevelMeter
{
public:
    /** Applies the ballistics for one block and publishes the smoothed level and held peak. */
    void update (float rms, float peak, int numSamples, double sampleRate) noexcept;

    std::atomic<float> levelDb { floorDb };
    std::atomic<float> peakDb { floorDb };

    static constexpr float floorDb = -100.0f;

    /** The highest reading: the top of the panel's meter scales. A louder block (an
        overload, or a stray infinite sample) reads as this, so the meter comes back within
        its usual hold and fall time. */
    static constexpr float ceilingDb = 6.0f;

private:
    float smoothedDb = floorDb;
    float heldPeakDb = floorDb;
    float holdSeconds = 0.0f;
};
