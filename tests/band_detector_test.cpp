/*
 * Checks the per-band envelope detector in its two forms against hand-derived figures: the scalar
 * BandDetector, run through processLinked, and the four-lane UnlinkedBandDetector, run through
 * processLanes. Local helpers rebuild the fast log2 and pow2 approximations one rounding step at a
 * time, and the tests compare the lanes with them bit for bit through the integer view of each
 * float. The detector tests set the public coefficient and envelope fields directly, make one
 * processing call and read the envelope back. Each case therefore traces a single update of
 * envelope = (old − target) × coefficient + target, and most cases check both forms side by side.
 */
#include "processor/BandDetector.h"
#include "processor/VectorBandDetectors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

namespace
{
    // Copies the float's bytes into an integer with memcpy, which avoids aliasing problems.
    // Comparing these integers is stricter than comparing floats: it tells −0 from +0, and it
    // matches identical NaN patterns.
    std::uint32_t bitsOf (float x)
    {
        std::uint32_t i;
        std::memcpy (&i, &x, sizeof i);
        return i;
    }

    // The inverse of bitsOf: builds a float from a raw 32-bit pattern, again through memcpy.
    float floatOf (std::uint32_t i)
    {
        float x;
        std::memcpy (&x, &i, sizeof x);
        return x;
    }

    // The published scalar fastlog2 and fastpow2, step by step, as the lanes must reproduce them.
    float referenceLog2 (float x)
    {
        // Each step is its own statement and the parentheses fix the order of operations. The
        // bit-exact comparisons depend on the rounding happening in exactly the order the lanes
        // use.
        const std::uint32_t i = bitsOf (x);
        // Keeps only the mantissa bits of x under a fixed exponent, so m depends on the fraction
        // part of x alone.
        const float m = floatOf ((i & 0x007FFFFFu) | 0x3F000000u);
        const float y = static_cast<float> (i) * 1.1920929e-07f;
        return ((y - 124.225517f) - 1.4980303f * m) - 1.72588003f / (0.35208872f + m);
    }

    float referencePow2 (float p)
    {
        // The offset comes from the unclamped p. For p = −200 the offset is 1, c is clamped to
        // −126, trunc leaves no fraction, and z = 0 + 1 = 1.
        const float offset = p < 0.0f ? 1.0f : 0.0f;
        const float c = p < -126.0f ? -126.0f : p;
        // Worked example: p = −1.5 gives offset 1, c − trunc(c) = −1.5 − (−1) = −0.5, so z = 0.5.
        // For p = 2.25, z = 0.25.
        const float z = (c - std::trunc (c)) + offset;
        const float v = ((27.7280235f / (4.84252548f - z)) + (121.274055f + c)) - 1.49012911f * z;
        return floatOf (static_cast<std::uint32_t> (v * 8388608.0f));
    }

    // A threshold of −20 dB and ratio 2 with no knee. A 0 dBFS level, 20 dB above the threshold,
    // asks for 20 × (1 − 1/2) = 10 dB of reduction, which is the −10 dB the later tests start
    // from.
    DynamicsParams hardKneeCompressor()
    {
        DynamicsParams p;
        p.thresholdDb = -20.0f;
        p.ratio = 2.0f;
        p.kneeDb = 0.0f;
        return p;
    }
}

// The last four cases share one expected value. Times of 0.1 ms and below, zero and negative all
// map to the same coefficient, so a maintainer changing the clamp must keep these equal.
TEST (BandDetector, SmoothingCoefficientsMatchTheReferenceFigures)
{
    const struct
    {
        float ms, expected;
    } cases[] = {
        { 12.0f, 0.998112f },
        { 160.0f, 0.999858f },
        { 0.1f, 0.797114f },
        { 0.02f, 0.797114f },
        { 0.0f, 0.797114f },
        { -5.0f, 0.797114f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (smoothingCoefficient (c.ms, 44100.0), c.expected, 1.0e-6f) << c.ms << " ms";
}

TEST (BandDetector, FastLog2IsTheScalarFormulaBitForBitAndWithinItsKnownError)
{
    // The geometric step of 1.3 % covers fifteen decades with many different mantissas. Lane 1
    // gets 2x and lane 2 gets 0.5x, so a lane that leaked into another would change its result.
    for (float x = 1.0e-9f; x < 1.0e6f; x *= 1.013f)
    {
        const Float4 lanes = fastLog2 (Float4 (x, 2.0f * x, 0.5f * x, x));
        ASSERT_EQ (bitsOf (lanes[0]), bitsOf (referenceLog2 (x))) << x;
        ASSERT_EQ (bitsOf (lanes[1]), bitsOf (referenceLog2 (2.0f * x))) << x;
        // Beyond the bit-for-bit match, lane 0 must stay within 2e-4 of the true base-2 logarithm,
        // as an absolute error.
        ASSERT_NEAR (lanes[0], std::log2 (static_cast<double> (x)), 2.0e-4) << x;
    }
}

TEST (BandDetector, FastPow2IsTheScalarFormulaBitForBitAndWithinItsKnownError)
{
    for (float p = -140.0f; p < 127.0f; p += 0.0371f)
    {
        // Lane 1 carries −p, so positive and negative exponents are checked in the same call.
        const Float4 lanes = fastPow2 (Float4 (p, -p, p, p));
        ASSERT_EQ (bitsOf (lanes[0]), bitsOf (referencePow2 (p))) << p;
        // Lane 1 is only compared while −p is below 127, so the values of p from −140 down to −127
        // are never checked on lane 1.
        if (-p < 127.0f)
        {
            ASSERT_EQ (bitsOf (lanes[1]), bitsOf (referencePow2 (-p))) << p;
        }
        // The relative accuracy against exp2 is checked only from −125 up; below that, only the
        // bit-exact match with the reference holds.
        if (p >= -125.0f)
        {
            ASSERT_NEAR (lanes[0] / std::exp2 (static_cast<double> (p)), 1.0, 1.0e-4) << p;
        }
    }

    // Integers and their neighbours exercise the offset taken before the clamp.
    for (float p : { -3.0f, -1.0f, -0.0f, 0.0f, 1.0f, 5.0f, -126.0f, -200.0f })
        EXPECT_EQ (bitsOf (fastPow2 (Float4 (p))[0]), bitsOf (referencePow2 (p))) << p;
}

// The linked path floors silence at −120 dB. The unlinked path floors it at 1e-8 linear,
// 20·log10(1e-8) = −160 dB, so the same upward curve lifts silence further when the detector is
// unlinked.
TEST (BandDetector, SilenceIsMeasuredAtMinus120DbLinkedAndAboutMinus160DbUnlinked)
{
    // An upward compressor lifts silence towards (threshold - floor) x (1 - 1/ratio).
    DynamicsParams p;
    p.upward = true;
    p.kneeDb = 0.0f;

    BandDetector linked;
    UnlinkedBandDetector lanes;
    linked.attackCoeff = linked.releaseCoeff = 0.0f; // follow the target at once
    lanes.laneAttackCoeff = lanes.laneReleaseCoeff = 0.0f;

    linked.processLinked (0.0f, p);
    const Float4 laneGains = lanes.processLanes (Float4 (0.0f), p);

    const float slope = 1.0f - 1.0f / p.ratio;
    // Worked example: with a threshold of −18 dB and ratio 3, the linked envelope lands at (−18 +
    // 120) × 2/3 = 68 dB.
    EXPECT_NEAR (linked.envelopeDb, (p.thresholdDb + 120.0f) * slope, 1.0e-4f);
    const float unlinkedFloorDb = 20.0f * std::log10 (1.0e-8f);
    EXPECT_NEAR (lanes.laneEnvelopeDb[0], (p.thresholdDb - unlinkedFloorDb) * slope, 0.01f);
    // The returned lane gain must be the linear form of the lane envelope, 10^(dB/20), within a
    // relative 1e-4.
    EXPECT_NEAR (laneGains[3], std::pow (10.0f, lanes.laneEnvelopeDb[3] / 20.0f), 1.0e-4f * laneGains[3]);

    // A downward compressor leaves silence alone: the gain returns to exactly 1.
    DynamicsParams down;
    BandDetector settled;
    settled.envelopeDb = -6.0f;
    settled.attackCoeff = settled.releaseCoeff = 0.0f;
    // The comparison is exact: with coefficients 0 the −6 dB envelope is replaced by the 0 dB
    // target, and the returned gain must be exactly 1.0f.
    EXPECT_EQ (settled.processLinked (0.0f, down), 1.0f);
}

TEST (BandDetector, EnvelopeAtMinus100DbMutesLinkedButNotUnlinked)
{
    // Coefficient 1 holds the envelope; silence into a downward compressor targets 0 dB.
    const DynamicsParams p;

    BandDetector linked;
    linked.attackCoeff = linked.releaseCoeff = 1.0f;
    linked.envelopeDb = -100.0f;
    // At −100 dB or below, the linked gain is exactly 0, a hard mute.
    EXPECT_EQ (linked.processLinked (0.0f, p), 0.0f);
    linked.envelopeDb = -99.9f;
    // Just above the cut, the linked gain is 10^(−99.9/20) ≈ 1.0116e-5.
    EXPECT_NEAR (linked.processLinked (0.0f, p), 1.0116e-5f, 1.0e-8f);

    UnlinkedBandDetector lanes;
    lanes.laneAttackCoeff = lanes.laneReleaseCoeff = 1.0f;
    lanes.laneEnvelopeDb = Float4 (-100.0f);
    // The lanes have no mute, so −100 dB gives 10^(−5) = 1e-5.
    EXPECT_NEAR (lanes.processLanes (Float4 (0.0f), p)[0], 1.0e-5f, 1.0e-9f);
}

TEST (BandDetector, EqualMagnitudeTiesReleaseWhenLinkedAndAttackWhenUnlinked)
{
    const DynamicsParams p = hardKneeCompressor();
    const float attack = 0.25f, release = 0.75f;
    const float level = 0.5f;

    // Put the envelope at the mirror image of the target, so their magnitudes are equal.
    BandDetector linked;
    linked.attackCoeff = attack;
    linked.releaseCoeff = release;
    // The level is clamped to −120 dB in the same way processLinked floors it. Level 0.5 is about
    // −6.02 dB, 13.98 dB above the threshold, so the target is about −6.99 dB.
    const float linkedTarget = computeGainChangeDb (std::max (20.0f * std::log10 (level), -120.0f), p);
    ASSERT_LT (linkedTarget, 0.0f);
    linked.envelopeDb = -linkedTarget;
    linked.processLinked (level, p);
    // The envelope starts at +6.99 and the target is −6.99, so the linked form must take release:
    // (6.99 + 6.99) × 0.75 − 6.99 ≈ 3.50.
    EXPECT_EQ (linked.envelopeDb, (-linkedTarget - linkedTarget) * release + linkedTarget);

    UnlinkedBandDetector lanes;
    lanes.laneAttackCoeff = attack;
    lanes.laneReleaseCoeff = release;
    // Builds the target from fastLog2 times 20·log10 2, so the expected value uses the same fast
    // conversion that an exact EXPECT_EQ needs.
    const Float4 laneTarget = computeGainChangeDbLanes (fastLog2 (Float4 (level)) * Float4 (6.02059984f), p);
    lanes.laneEnvelopeDb = Float4 (0.0f) - laneTarget;
    lanes.processLanes (Float4 (level), p);
    // The unlinked form breaks the same tie with attack: (13.98) × 0.25 − 6.99 ≈ −3.50.
    EXPECT_EQ (lanes.laneEnvelopeDb[0], (-laneTarget[0] - laneTarget[0]) * attack + laneTarget[0]);
}

TEST (BandDetector, AttackWhileMovingAwayFromZeroReleaseWhileReturning)
{
    const DynamicsParams p = hardKneeCompressor();
    BandDetector detector;
    detector.attackCoeff = 0.5f;
    detector.releaseCoeff = 0.9f;

    // 0 dBFS asks for -10 dB: from 0 the envelope moves half way (attack).
    detector.processLinked (1.0f, p);
    // (0 − (−10)) × 0.5 + (−10) = −5: the envelope moves away from 0 dB, so the attack coefficient
    // applies.
    EXPECT_NEAR (detector.envelopeDb, -5.0f, 1.0e-5f);

    // Silence asks for 0 dB: the envelope returns by a tenth (release).
    detector.processLinked (0.0f, p);
    // (−5 − 0) × 0.9 + 0 = −4.5: the envelope moves back towards 0 dB, so the release coefficient
    // applies.
    EXPECT_NEAR (detector.envelopeDb, -4.5f, 1.0e-5f);
}

TEST (BandDetector, FishyCorrectionAddsHalfTheFeedbackAndClampsTheTarget)
{
    DynamicsParams p = hardKneeCompressor(); // 0 dBFS asks for -10 dB
    // In the fishy mode, half of the stored feedback is added to the curve's target, and the sum
    // is held between −96 and +48 dB.
    p.fishy = true;

    const struct
    {
        float feedbackDb, expectedDb;
    } cases[] = {
        { 4.0f, -8.0f },     // -10 + 2
        { 200.0f, 48.0f },   // -10 + 100, held at +48
        { -400.0f, -96.0f }, // -10 - 200, held at -96
    };

    for (const auto& c : cases)
    {
        BandDetector linked;
        linked.feedbackDb = c.feedbackDb;
        // The correction applies only once feedbackValid is set, which is what updateFeedback
        // does.
        linked.feedbackValid = true;
        linked.processLinked (1.0f, p); // coefficients 0: the envelope is the target
        EXPECT_NEAR (linked.envelopeDb, c.expectedDb, 1.0e-4f) << c.feedbackDb;

        UnlinkedBandDetector lanes;
        lanes.laneFeedbackDb = Float4 (c.feedbackDb);
        lanes.laneFeedbackValid = true;
        lanes.processLanes (Float4 (1.0f), p);
        // Lane 2 is read, and the tolerance is looser because the lanes go through the fast log2.
        EXPECT_NEAR (lanes.laneEnvelopeDb[2], c.expectedDb, 1.0e-3f) << c.feedbackDb;
    }

    // No correction before the first feedback update, nor in NORMAL mode.
    BandDetector fresh;
    fresh.feedbackDb = 200.0f;
    fresh.processLinked (1.0f, p);
    // feedbackValid stays false here, so the 200 dB feedback is ignored and the target is the
    // plain −10 dB.
    EXPECT_NEAR (fresh.envelopeDb, -10.0f, 1.0e-4f);

    DynamicsParams normal = hardKneeCompressor();
    normal.thresholdDb = -100.0f;
    // 100 dB above the threshold × (1 − 1/100) = 99 dB of reduction. Without fishy the −99 dB
    // target is not held at −96.
    normal.ratio = 100.0f; // asks for -99 dB, beyond the FISHY limit
    BandDetector unclamped;
    unclamped.feedbackDb = 0.0f;
    unclamped.feedbackValid = true;
    unclamped.processLinked (1.0f, normal);
    EXPECT_NEAR (unclamped.envelopeDb, -99.0f, 1.0e-3f);
}

TEST (BandDetector, FeedbackIsTheCurvesAskMinusTheAppliedChange)
{
    const DynamicsParams p; // threshold -18, ratio 3, knee 6, compress down
    // The straight part of the curve above the knee, used here because every pre level, −6.02 and
    // 0 dB, lies well above −18 dB plus half the knee.
    const auto curveAbove = [] (double levelDb) { return -(levelDb + 18.0) * 2.0 / 3.0; };

    const struct
    {
        float pre, post;
    } cases[] = { { 0.5f, 0.25f }, { 1.0f, 0.1f }, { 0.5f, 0.0f } };
    for (const auto& c : cases)
    {
        // Worked example for {0.5, 0.25}: pre −6.02 dB, post −12.04 dB, ask −(11.98) × 2/3 ≈
        // −7.99, applied change −6.02, feedback ≈ −7.99 + 6.02 = −1.97.
        const double preDb = 20.0 * std::log10 (static_cast<double> (c.pre));
        // A silent output is measured at the linked −120 dB floor.
        const double postDb = c.post > 0.0f ? 20.0 * std::log10 (static_cast<double> (c.post)) : -120.0;

        BandDetector linked;
        linked.updateFeedback (c.post, c.pre, p);
        EXPECT_TRUE (linked.feedbackValid);
        EXPECT_NEAR (linked.feedbackDb, curveAbove (preDb) - (postDb - preDb), 1.0e-4) << c.pre << " " << c.post;

        UnlinkedBandDetector lanes;
        lanes.updateFeedback (Float4 (c.post), Float4 (c.pre), p);
        EXPECT_TRUE (lanes.laneFeedbackValid);
        // The lanes measure a silent output at their own −160 dB floor, so the same case expects a
        // larger feedback.
        const double unlinkedPostDb = c.post > 0.0f ? postDb : 20.0 * std::log10 (1.0e-8);
        EXPECT_NEAR (lanes.laneFeedbackDb[1], curveAbove (preDb) - (unlinkedPostDb - preDb), 0.01) << c.pre << " " << c.post;
    }
}
