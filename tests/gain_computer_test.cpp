/*
 * Checks the gain curve and its helpers against hand-worked values. computeGainChangeDb gives the
 * gain change in dB for one input level under a DynamicsParams, and computeGainChangeDbLanes does
 * the same for four levels at once. computeMakeupDb derives makeup gain from the curve, and
 * lookaheadSamples turns a time into a sample count. Each test starts from a default
 * DynamicsParams and changes only the fields it names.
 */
#include "processor/GainComputer.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    // Leaves every other field at its default. In the table below, upward picks the laws whose
    // gain changes are zero or positive, and downward picks those that are zero or negative.
    DynamicsParams lawParams (bool expand, bool upward)
    {
        DynamicsParams p;
        p.expand = expand;
        p.upward = upward;
        return p;
    }

    struct CurvePoint
    {
        const char* law;
        bool expand, upward;
        float inputDb, expectedDb;
    };

    // Threshold -18 dB, ratio 3, knee 6 dB; values worked out by hand from the curve's
    // definition (slope 2/3 for compression, 2 for expansion, quadratic 9 dB-wide knee).
    const CurvePoint defaultCurve[] = {
        { "compress down", false, false, 0.0f, -12.0f },
        { "compress down", false, false, -6.0f, -8.0f },
        { "compress down", false, false, -12.0f, -4.0f },
        { "compress down", false, false, -15.0f, -2.0f },
        { "compress down", false, false, -18.0f, -0.5f },
        { "compress down", false, false, -21.0f, 0.0f },
        { "compress down", false, false, -60.0f, 0.0f },
        { "compress up", false, true, 0.0f, 0.0f },
        { "compress up", false, true, -6.0f, 0.0f },
        { "compress up", false, true, -18.0f, 0.5f },
        { "compress up", false, true, -24.0f, 4.0f },
        { "compress up", false, true, -40.0f, 44.0f / 3.0f },
        { "expand down", true, false, 0.0f, 0.0f },
        { "expand down", true, false, -6.0f, 0.0f },
        { "expand down", true, false, -18.0f, -1.5f },
        { "expand down", true, false, -24.0f, -12.0f },
        { "expand down", true, false, -40.0f, -44.0f },
        { "expand up", true, true, 0.0f, 36.0f },
        { "expand up", true, true, -6.0f, 24.0f },
        { "expand up", true, true, -18.0f, 1.5f },
        { "expand up", true, true, -24.0f, 0.0f },
        { "expand up", true, true, -40.0f, 0.0f },
    };
}

// For compress down at 0 dB, the level is 18 dB over the threshold, and the 2/3 slope gives -12
// dB. At -18 dB, the middle of the knee, the curve has already bent to -0.5 dB. At -21 dB, the
// bottom of the knee, it is back to 0.
TEST (GainCurve, DefaultSettingsFollowEachLawsCurve)
{
    for (const auto& c : defaultCurve)
    {
        const auto p = lawParams (c.expand, c.upward);
        EXPECT_NEAR (computeGainChangeDb (c.inputDb, p), c.expectedDb, 1.0e-4f) << c.law << " at " << c.inputDb << " dB";
    }
}

// Covers all four laws with a hard knee and two knee widths. The lanes are offset by -1, +0.5 and
// -3 dB, so one call can span different parts of the curve. The 0.37 dB step walks from -80 dB to
// just under +6 dB.
TEST (GainCurve, LaneFormAgreesWithScalarCurveForEveryLaw)
{
    for (bool expand : { false, true })
        for (bool upward : { false, true })
            for (float knee : { 0.0f, 6.0f, 24.0f })
            {
                auto p = lawParams (expand, upward);
                p.kneeDb = knee;
                for (float level = -80.0f; level <= 6.0f; level += 0.37f)
                {
                    const Float4 lanes = computeGainChangeDbLanes (Float4 (level, level - 1.0f, level + 0.5f, level - 3.0f), p);
                    const float inputs[] = { level, level - 1.0f, level + 0.5f, level - 3.0f };
                    for (int lane = 0; lane < 4; ++lane)
                        EXPECT_NEAR (lanes[lane], computeGainChangeDb (inputs[lane], p), 1.0e-4f);
                }
            }
}

TEST (GainCurve, HardKneeIsZeroAtThresholdAndLinearPastIt)
{
    DynamicsParams p;
    p.kneeDb = 0.0f;
    // With no knee, the threshold itself gives exactly zero, and 1 dB over it already takes the
    // full 2/3 slope.
    EXPECT_EQ (computeGainChangeDb (-18.0f, p), 0.0f);
    EXPECT_NEAR (computeGainChangeDb (-17.0f, p), -2.0f / 3.0f, 1.0e-5f);

    // A negative knee width must give exactly the same result as no knee, below, at and above the
    // threshold.
    DynamicsParams negativeKnee = p;
    negativeKnee.kneeDb = -5.0f;
    for (float level : { -30.0f, -18.0f, -17.0f, 0.0f })
        EXPECT_EQ (computeGainChangeDb (level, negativeKnee), computeGainChangeDb (level, p));
}

TEST (GainCurve, BottomOfKneeIsExactlyZero)
{
    DynamicsParams p; // over = -3 dB at -21 dB, which is minus half the 6 dB knee
    EXPECT_EQ (computeGainChangeDb (-21.0f, p), 0.0f);
}

TEST (GainCurve, RatioAtOrBelowOneDoesNothing)
{
    // Ratios of one, below one and zero are all expected to give no change for compression and
    // expansion alike, wherever the level lies.
    for (float ratio : { 1.0f, 0.5f, 0.0f })
        for (bool expand : { false, true })
        {
            auto p = lawParams (expand, false);
            p.ratio = ratio;
            for (float level : { -40.0f, -18.0f, 0.0f })
                EXPECT_EQ (computeGainChangeDb (level, p), 0.0f) << "ratio " << ratio;
        }
}

TEST (GainCurve, ExpansionUpwardIsUnbounded)
{
    auto p = lawParams (true, true);
    p.thresholdDb = -60.0f;
    p.ratio = 20.0f;
    p.kneeDb = 0.0f;
    // 0 dBFS is 60 dB over the threshold, and the slope of ratio minus one (19) gives 1140 dB with
    // nothing clamping it. Makeup is that value negated.
    EXPECT_NEAR (computeGainChangeDb (0.0f, p), 1140.0f, 1.0e-3f);
    EXPECT_NEAR (computeMakeupDb (p), -1140.0f, 1.0e-3f);
}

TEST (Makeup, IsTheNegatedFullScaleGainTimesTheClampedShare)
{
    const struct
    {
        float share, expectedDb;
    } cases[] = {
        { 1.0f, 12.0f },
        { 0.5f, 6.0f },
        { 0.0f, 0.0f },
        { -0.5f, 0.0f },
        { 2.0f, 12.0f },
    };
    // With default settings the gain at 0 dBFS is -12 dB, so a share of 0.5 gives 6 dB. Shares
    // below 0 or above 1 act as 0 and 1.
    for (const auto& c : cases)
    {
        DynamicsParams p;
        p.makeupAmount = c.share;
        EXPECT_NEAR (computeMakeupDb (p), c.expectedDb, 1.0e-4f) << "share " << c.share;
    }

    // Compressing upward with the threshold well below 0 dBFS leaves full scale untouched.
    EXPECT_EQ (computeMakeupDb (lawParams (false, true)), 0.0f);
}

TEST (Lookahead, TimeBecomesWholeSamplesRoundedHalfToEvenAndCapped)
{
    const struct
    {
        double rate;
        float ms;
        int expected;
    } cases[] = {
        { 44100.0, 0.0f, 0 },
        { 44100.0, -3.0f, 0 },
        { 44100.0, 20.0f, 882 },
        { 48000.0, 20.0f, 960 },
        { 192000.0, 20.0f, 3840 },
        { 384000.0, 20.0f, 4095 },
        { 44100.0, 5.0f, 221 },
        { 44100.0, 0.1f, 4 },
        { 48000.0, 50.0f, 960 },
    };
    // At 44.1 kHz, 20 ms is 882 samples. 20 ms at 384 kHz would be 7680 samples and is capped at
    // 4095. 50 ms at 48 kHz gives the same 960 as 20 ms, so the time is capped too. 0.1 ms at 44.1
    // kHz is 4.41 samples and becomes 4.
    for (const auto& c : cases)
        EXPECT_EQ (lookaheadSamples (c.rate, c.ms), c.expected) << c.ms << " ms at " << c.rate << " Hz";
}
