/*
 * Drives a LevelMeter through its update call, with two equal input values, a block size and a
 * sample rate, then reads its atomic levelDb and peakDb. The tests check the smoothed rise, the
 * peak's hold and fall, the -100 dB floor and empty blocks. Each test builds a fresh meter, so no
 * state carries from one test to the next.
 */
#include "processor/LevelMeter.h"

#include <gtest/gtest.h>

#include <cmath>

TEST (LevelMeter, FullScaleStepRisesWithThirtyMillisecondBallisticsWhilePeakJumps)
{
    LevelMeter meter;
    // These follow -100 + 100·(1 − e^(−n·T/0.03)) with T = 512/48000 s. After one block,
    // e^(−0.356) = 0.7008 gives -70.08; after two blocks, 0.7008² gives -49.11.
    const float expected[] = { -70.08f, -49.11f, -34.42f }; // 48 kHz, 512-sample blocks
    for (float level : expected)
    {
        meter.update (1.0f, 1.0f, 512, 48000.0);
        EXPECT_NEAR (meter.levelDb.load(), level, 0.01f);
        EXPECT_EQ (meter.peakDb.load(), 0.0f);
    }
}

TEST (LevelMeter, PeakHoldsOneSecondThenFallsThirtyDbPerSecondDownToTheLevel)
{
    LevelMeter meter;
    const double rate = 1000.0;
    // At 1000 Hz each 100-sample block lasts 0.1 s, so the hold covers the next nine blocks and
    // the tenth ends it.
    meter.update (1.0f, 1.0f, 100, rate); // peak 0 dB, held for 1 s from here

    // Silence: the level falls with the 0.28 s time constant from its first-block value.
    float level = meter.levelDb.load();
    for (int block = 1; block <= 9; ++block)
    {
        meter.update (0.0f, 0.0f, 100, rate);
        level = std::exp (-0.1f / 0.28f) * (level + 100.0f) - 100.0f;
        EXPECT_NEAR (meter.levelDb.load(), level, 1.0e-3f);
        EXPECT_EQ (meter.peakDb.load(), 0.0f) << "still holding after " << block * 100 << " ms";
    }

    // From here each 0.1 s block drops the peak by 3 dB, which is 30 dB per second.
    meter.update (0.0f, 0.0f, 100, rate); // hold reaches 0: the fall starts
    EXPECT_NEAR (meter.peakDb.load(), -3.0f, 1.0e-4f);
    meter.update (0.0f, 0.0f, 100, rate);
    EXPECT_NEAR (meter.peakDb.load(), -6.0f, 1.0e-4f);

    for (int block = 0; block < 200; ++block)
        meter.update (0.0f, 0.0f, 100, rate);
    EXPECT_EQ (meter.peakDb.load(), meter.levelDb.load()); // never below the smoothed level
    EXPECT_GE (meter.peakDb.load(), -100.0f);
}

TEST (LevelMeter, SilenceAndTinyValuesReadTheFloor)
{
    for (float rms : { 0.0f, 1.0e-6f })
    {
        LevelMeter meter;
        for (int i = 0; i < 10; ++i)
            meter.update (rms, rms, 512, 48000.0);
        // 1e-6 is -120 dB, below the floor, so it reads -100 just as silence does.
        EXPECT_EQ (meter.levelDb.load(), -100.0f);
        EXPECT_EQ (meter.peakDb.load(), -100.0f);
    }
}

TEST (LevelMeter, EmptyBlockChangesNothing)
{
    LevelMeter meter;
    meter.update (0.5f, 0.5f, 512, 48000.0);
    const float level = meter.levelDb.load();
    meter.update (0.0f, 0.0f, 0, 48000.0);
    EXPECT_EQ (meter.levelDb.load(), level);
}
