#pragma once

#include <atomic>

/** One meter of the processor. The audio thread feeds it once per block with the block's
    linear RMS and peak; the panel loads only the two published values. */
class LevelMeter
{
public:
    /** Applies the ballistics for one block and publishes the smoothed level and held peak. */
    void update (float rms, float peak, int numSamples, double sampleRate) noexcept;

    std::atomic<float> levelDb { floorDb };
    std::atomic<float> peakDb { floorDb };

    static constexpr float floorDb = -100.0f;

private:
    float smoothedDb = floorDb;
    float heldPeakDb = floorDb;
    float holdSeconds = 0.0f;
};
