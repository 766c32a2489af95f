/*
 * Checks the SoftClipOversampler against independent computations: its two half-band stages
 * against the FilterDesign designer, its curve against a double-precision closed form, and its
 * block output against a plain reference that runs one channel and one allpass section at a time
 * with the same designed coefficients. Helpers feed a freshly prepared clipper with seeded noise
 * or sines and read back gain, delay and peak. Every clipper is prepared before it processes
 * anything. The tests rely on process carrying filter state from one block to the next, and on
 * reset or a second prepare bringing that state back to the fresh one.
 */
#include "processor/SoftClipOversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

namespace
{
    // One row per stage: the four arguments of HalfbandStage::prepare in order, then the expected
    // direct and delayed section counts for the up and down filters.
    struct StageDesign
    {
        const char* name;
        float upWidth, upStopbandDb, downWidth, downStopbandDb;
        int upDirect, upDelayed, downDirect, downDelayed;
    };

    // The designer arguments of the clipper's two stages, with the section counts the
    // half-band designer yields for them (filter orders 15 and 13, then 11 and 9).
    const StageDesign stageDesigns[] = {
        { "first stage", 0.05f, -90.0f, 0.06f, -75.0f, 4, 3, 3, 3 },
        { "second stage", 0.1f, -80.0f, 0.12f, -65.0f, 3, 2, 2, 2 },
    };

    /** The curve written out in double precision: clamp to +-16, then
        x (c0 + c0 |x| + c2 x^2 + c3 |x|^3) / (d0 + (|x| + e x^2)(d0 + x^2)). */
    double closedFormShape (double u)
    {
        const double x = std::clamp (u, -16.0, 16.0);
        const double a = std::abs (x);
        // Worked at x = 1: the numerator is 2.4555 + 2.4555 + 0.8932 + 0.8212 ≈ 6.625 and the
        // denominator is 2.4451 + 1.8146 × 3.4451 ≈ 8.697, giving 0.7618, the first reference
        // figure below.
        const double numerator = x * (2.45550752 + 2.45550752 * a + 0.893229842 * x * x + 0.821226656 * a * a * a);
        const double denominator = 2.44506645 + (a + 0.814642727 * x * x) * (2.44506645 + x * x);
        return numerator / denominator;
    }

    // Puts u in all four lanes and reads lane 0, so the scalar checks go through the vector curve.
    float shape (float u)
    {
        return softClipShape (Float4 (u))[0];
    }

    // Uniform noise in [-amplitude, amplitude) on two channels. The fixed seed makes equal
    // arguments give equal buffers, and the exact-equality tests depend on that.
    juce::AudioBuffer<float> stereoNoise (int numSamples, float amplitude, juce::int64 seed)
    {
        juce::Random random (seed);
        juce::AudioBuffer<float> buffer (2, numSamples);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < numSamples; ++k)
                buffer.setSample (c, k, amplitude * (2.0f * random.nextFloat() - 1.0f));
        return buffer;
    }

    // Runs the whole input as one mono block through a clipper prepared here, so every result
    // starts from fresh filter state.
    std::vector<float> clipMono (const std::vector<float>& input)
    {
        SoftClipOversampler clipper;
        clipper.prepare();
        juce::AudioBuffer<float> buffer (1, (int) input.size());
        std::copy (input.begin(), input.end(), buffer.getWritePointer (0));
        clipper.process (buffer, 1);
        return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
    }

    /** Gain and delay (in samples) of a sine of `cyclesPerSample` through a fresh clipper,
        from the output's correlation with sine and cosine over whole periods after settling. */
    struct SineResponse
    {
        double gain, delay;
        float peak;
    };

    SineResponse sineThroughClipper (float amplitude, double cyclesPerSample, int settle, int measure)
    {
        const double w = juce::MathConstants<double>::twoPi * cyclesPerSample;
        std::vector<float> input ((size_t) (settle + measure));
        for (size_t k = 0; k < input.size(); ++k)
            input[k] = amplitude * (float) std::sin (w * (double) k);

        const auto output = clipMono (input);

        // The sine and cosine sums start after `settle` samples, so the filters' start-up
        // transient stays out of the measurement.
        double inPhase = 0.0, quadrature = 0.0;
        float peak = 0.0f;
        for (int k = settle; k < settle + measure; ++k)
        {
            inPhase += output[(size_t) k] * std::sin (w * k);
            quadrature += output[(size_t) k] * std::cos (w * k);
            peak = std::max (peak, std::abs (output[(size_t) k]));
        }
        // Over whole periods the sums of sin² and cos² are each measure / 2, so scaling by 2 /
        // measure leaves the amplitudes of the two components: inPhase = g cos (wD) and quadrature
        // = -g sin (wD). hypot then gives g, and atan2 gives wD.
        inPhase *= 2.0 / measure;
        quadrature *= 2.0 / measure;

        // y = g sin (w (k - D)) = g cos (w D) sin (w k) - g sin (w D) cos (w k)
        return { std::hypot (inPhase, quadrature) / amplitude, std::atan2 (-quadrature, inPhase) / w, peak };
    }
}

// Designs each stage directly from the table and requires the clipper's own stages to match it. It
// then checks the direct/delayed split and the state sizes against the expected counts.
TEST (SoftClip, HalfbandDesignsHaveTheExpectedDirectAndDelayedSections)
{
    using Design = juce::dsp::FilterDesign<float>;

    SoftClipOversampler clipper;
    clipper.prepare();
    const HalfbandStage* const preparedStages[] = { &clipper.firstStage, &clipper.secondStage };

    for (size_t index = 0; index < std::size (stageDesigns); ++index)
    {
        const auto& d = stageDesigns[index];
        const HalfbandStage& prepared = *preparedStages[index];
        HalfbandStage stage;
        stage.prepare (d.upWidth, d.upStopbandDb, d.downWidth, d.downStopbandDb);

        // The clipper's own preparation designs its stages with these arguments.
        EXPECT_EQ (prepared.upCoefficients, stage.upCoefficients) << d.name;
        EXPECT_EQ (prepared.downCoefficients, stage.downCoefficients) << d.name;
        EXPECT_EQ (prepared.upDirectCount, stage.upDirectCount) << d.name;
        EXPECT_EQ (prepared.downDirectCount, stage.downDirectCount) << d.name;

        EXPECT_EQ (stage.upDirectCount, d.upDirect) << d.name;
        EXPECT_EQ ((int) stage.upCoefficients.size() - stage.upDirectCount, d.upDelayed) << d.name;
        EXPECT_EQ (stage.downDirectCount, d.downDirect) << d.name;
        EXPECT_EQ ((int) stage.downCoefficients.size() - stage.downDirectCount, d.downDelayed) << d.name;
        // One state value per allpass section, as PlainStage::chain uses.
        EXPECT_EQ (stage.upState.size(), stage.upCoefficients.size()) << d.name;
        EXPECT_EQ (stage.downState.size(), stage.downCoefficients.size()) << d.name;

        // The designer's alphas alternate between the paths: even ones form the direct path,
        // odd ones the delayed path. The list holds them path by path.
        const auto design = Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (d.upWidth, d.upStopbandDb);
        std::vector<float> expected;
        // For the first stage's up filter, seven alphas a0…a6 become a0, a2, a4, a6, a1, a3, a5,
        // which is four direct and three delayed. Only the up list is checked this way.
        for (int i = 0; i < design.alpha.size(); i += 2)
            expected.push_back ((float) design.alpha[i]);
        for (int i = 1; i < design.alpha.size(); i += 2)
            expected.push_back ((float) design.alpha[i]);
        EXPECT_EQ (stage.upCoefficients, expected) << d.name;
    }
}

TEST (SoftClip, ShapeFollowsItsClosedFormAndReferenceFigures)
{
    // Steps of 1/16 are exact in float, so the loop visits the same 3841 points every run. The
    // tolerance is relative above magnitude 1 and absolute below it.
    for (float u = -120.0f; u <= 120.0f; u += 0.0625f)
        EXPECT_NEAR (shape (u), closedFormShape (u), 2.0e-6 * std::max (1.0, std::abs (closedFormShape (u)))) << "u = " << u;

    struct
    {
        float u, expected, tolerance;
    } figures[] = {
        { 1.0f, 0.76184f, 1.0e-5f },
        { 2.0f, 0.96372f, 1.0e-5f },
        { 16.0f, 1.0019f, 1.0e-4f },
    };
    for (const auto& f : figures)
        EXPECT_NEAR (shape (f.u), f.expected, f.tolerance) << "u = " << f.u;

    // Near zero, the terms in |x| and higher vanish, so the slope is the ratio of the constant
    // terms: 2.45550752 / 2.44506645 ≈ 1.00427. The next line pins that same number.
    EXPECT_NEAR (shape (1.0e-5f) / 1.0e-5f, 2.45550752 / 2.44506645, 1.0e-5);
    EXPECT_NEAR (shape (1.0e-5f) / 1.0e-5f, 1.00427, 1.0e-5);

    // The input is clamped to ±16 before anything else, so every larger input must give exactly
    // the value at 16, about 1.0019.
    for (float beyond : { 16.5f, 100.0f, 1.0e9f })
        EXPECT_EQ (shape (beyond), shape (16.0f)) << "u = " << beyond;
}

// Requires exact sign symmetry rather than a tolerance. The mixed vector then checks that each
// lane gives what it gives on its own.
TEST (SoftClip, ShapeIsOddLaneByLane)
{
    for (float u = 0.0f; u <= 40.0f; u += 0.01f)
        EXPECT_EQ (shape (-u), -shape (u)) << "u = " << u;

    const Float4 mixed = softClipShape (Float4 (0.5f, -3.0f, 1.0e-3f, -200.0f));
    const float lanes[] = { 0.5f, -3.0f, 1.0e-3f, -200.0f };
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ (mixed[lane], shape (lanes[lane])) << "lane " << lane;
}

TEST (SoftClip, QuietSlowSinePassesWithSmallSignalGainAndAboutFourAndAHalfSamplesDelay)
{
    // 0.002 cycles per sample is 96 Hz at 48 kHz; 500-sample periods, ten of them measured.
    const auto r = sineThroughClipper (1.0e-3f, 0.002, 2000, 5000);
    // At amplitude 1e-3 the curve is nearly linear, so the measured gain is its small-signal
    // slope. The curve has no memory, so the 4.43-sample delay comes from the up and down filters.
    EXPECT_NEAR (r.gain, 2.45550752 / 2.44506645, 2.0e-5);
    EXPECT_NEAR (r.delay, 4.43, 0.01);
}

TEST (SoftClip, FullScaleSlowSinePeaksNearTheCurvesValueAtOne)
{
    const auto r = sineThroughClipper (1.0f, 0.002, 2000, 5000);
    // The measured small-signal gain shows the filters barely change a 96 Hz sine, so the output
    // peak follows the curve at the input's peak of 1.
    EXPECT_NEAR (r.peak, closedFormShape (1.0), 5.0e-4);
    EXPECT_NEAR (r.peak, 0.762f, 1.0e-3f);
}

TEST (SoftClip, ResetOrNewDesignReturnsToTheFreshFilterState)
{
    // The expected output comes from a clipper that has only been prepared. A used clipper must
    // give identical samples after either reset or a fresh prepare.
    const auto input = stereoNoise (700, 3.0f, 7);

    SoftClipOversampler fresh;
    fresh.prepare();
    auto expected = input;
    fresh.process (expected, 2);

    for (bool redesign : { false, true })
    {
        SoftClipOversampler used;
        used.prepare();
        auto history = stereoNoise (300, 2.0f, 11);
        used.process (history, 2);

        if (redesign)
            used.prepare();
        else
            used.reset();

        // After reset, silence in must come out exactly zero, so no earlier history reaches the
        // output.
        juce::AudioBuffer<float> silence (2, 64);
        silence.clear();
        used.process (silence, 2);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < silence.getNumSamples(); ++k)
                ASSERT_EQ (silence.getSample (c, k), 0.0f) << (redesign ? "redesign" : "reset");

        auto output = input;
        used.process (output, 2);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < output.getNumSamples(); ++k)
                ASSERT_EQ (output.getSample (c, k), expected.getSample (c, k)) << (redesign ? "redesign" : "reset");
    }
}

// Each stereo channel must equal that channel clipped alone, so the channels share no filter
// state. With a channel count of 1, channel 1 must stay exactly as it came in.
TEST (SoftClip, ChannelsStayApartAndMonoWritesOnlyChannelZero)
{
    const auto input = stereoNoise (600, 2.5f, 3);

    SoftClipOversampler stereo;
    stereo.prepare();
    auto stereoOutput = input;
    stereo.process (stereoOutput, 2);

    for (int c = 0; c < 2; ++c)
    {
        const std::vector<float> channel (input.getReadPointer (c), input.getReadPointer (c) + input.getNumSamples());
        const auto alone = clipMono (channel);
        for (int k = 0; k < input.getNumSamples(); ++k)
            ASSERT_EQ (stereoOutput.getSample (c, k), alone[(size_t) k]) << "channel " << c;
    }

    SoftClipOversampler mono;
    mono.prepare();
    auto monoOutput = input;
    mono.process (monoOutput, 1);

    const std::vector<float> channel0 (input.getReadPointer (0), input.getReadPointer (0) + input.getNumSamples());
    const auto alone = clipMono (channel0);
    for (int k = 0; k < input.getNumSamples(); ++k)
    {
        ASSERT_EQ (monoOutput.getSample (0, k), alone[(size_t) k]);
        ASSERT_EQ (monoOutput.getSample (1, k), input.getSample (1, k));
    }
}

namespace
{
    /** The oversampler written out plainly, one channel and one section at a time, with the
        stages' designed coefficients: the reference for the vector code's arithmetic. */
    struct PlainStage
    {
        // Copies the designed coefficients and section split and starts with zero state for every
        // section.
        explicit PlainStage (const HalfbandStage& designed)
            : up (designed.upCoefficients), down (designed.downCoefficients),
              upDirect (designed.upDirectCount), downDirect (designed.downDirectCount),
              upState (up.size(), 0.0f), downState (down.size(), 0.0f)
        {
        }

        // Runs x through sections begin…end in series. Each section is a first-order allpass: y =
        // a·x + s, then s = x − a·y. The explicit grouping matters because the block test compares
        // results with ==.
        static float chain (float x, const std::vector<float>& a, std::vector<float>& s, size_t begin, size_t end)
        {
            for (size_t i = begin; i < end; ++i)
            {
                const float y = (a[i] * x) + s[i];
                s[i] = x - (a[i] * y);
                x = y;
            }
            return x;
        }

        // Both paths take the same input sample. The direct path gives the first of the two output
        // samples and the delayed path gives the second.
        void upsample (float v, float& first, float& second)
        {
            first = chain (v, up, upState, 0, (size_t) upDirect);
            second = chain (v, up, upState, (size_t) upDirect, up.size());
        }

        // Even samples go through the direct path and odd ones through the delayed path. The
        // delayed result is held for one output in downDelay before being averaged, so output n
        // pairs direct(even n) with delayed(odd n−1). The very first output pairs with 0.
        float downsample (float even, float odd)
        {
            const float direct = chain (even, down, downState, 0, (size_t) downDirect);
            const float delayed = chain (odd, down, downState, (size_t) downDirect, down.size());
            const float output = (direct + downDelay) * 0.5f;
            downDelay = delayed;
            return output;
        }

        std::vector<float> up, down;
        int upDirect, downDirect;
        std::vector<float> upState, downState;
        float downDelay = 0.0f;
    };

    float plainShape (float u)
    {
        const float x = std::min (std::max (u, -16.0f), 16.0f);
        const float a = std::abs (x);
        const float q = x * x;
        // t = x(1 + 0.8146|x|), so |t| = |x| + 0.8146x², which is the closed form's denominator
        // term.
        const float t = ((x * 0.814642727f) * a) + x;
        const float denominator = (std::abs (t) * (2.44506645f + q)) + 2.44506645f;
        const float numerator = ((((0.821226656f * a) + 0.893229842f) * q) + ((2.45550752f * a) + 2.45550752f)) * x;
        return numerator / denominator;
    }

    // Four-times oversampling: the first stage doubles each input, the second stage doubles each
    // of those two, the four samples are shaped, and then they are halved twice in reverse order.
    // The call order matters because each stage's state carries over from call to call.
    std::vector<float> plainClip (const SoftClipOversampler& designed, const std::vector<float>& input)
    {
        PlainStage first (designed.firstStage), second (designed.secondStage);
        std::vector<float> output;
        for (float v : input)
        {
            float a0, a1, u0, u1, u2, u3;
            first.upsample (v, a0, a1);
            second.upsample (a0, u0, u1);
            second.upsample (a1, u2, u3);
            const float d0 = second.downsample (plainShape (u0), plainShape (u1));
            const float d1 = second.downsample (plainShape (u2), plainShape (u3));
            output.push_back (first.downsample (d0, d1));
        }
        return output;
    }
}

TEST (SoftClip, BlocksComeOutAsThePlainPerChannelArithmetic)
{
    // Loud enough to drive the curve and its clamp; uneven blocks carry the state across.
    const auto input = stereoNoise (3000, 24.0f, 5);
    // The lengths sum to the buffer's 3000 samples and include a single sample and several odd
    // lengths.
    const int blockLengths[] = { 1, 511, 64, 1000, 3, 1421 };

    for (int channels : { 2, 1 })
    {
        SoftClipOversampler clipper;
        clipper.prepare();
        auto output = input;
        int start = 0;
        for (int length : blockLengths)
        {
            // Refers to the output's own memory at the offset, so processing writes in place. With
            // one channel, only channel 0 is referenced.
            juce::AudioBuffer<float> block (output.getArrayOfWritePointers(), channels, start, length);
            clipper.process (block, channels);
            start += length;
        }
        ASSERT_EQ (start, input.getNumSamples());

        for (int c = 0; c < channels; ++c)
        {
            const std::vector<float> channel (input.getReadPointer (c), input.getReadPointer (c) + input.getNumSamples());
            // Takes the coefficients from the clipper's stages, while PlainStage supplies its own
            // zero state. So the clipper's history after processing does not matter here.
            const auto expected = plainClip (clipper, channel);
            for (int k = 0; k < input.getNumSamples(); ++k)
                ASSERT_EQ (output.getSample (c, k), expected[(size_t) k]) << channels << " channels, channel " << c << " sample " << k;
        }
    }
}

// processWithTwin must give the clipper's normal result on the first buffer and the twin's
// curve-less filtering on the second. Each object's state must stay its own across both blocks.
TEST (SoftClip, RunningATwinAlongsideGivesTheSameAsTwoSeparatePasses)
{
    // A loud signal for the clipper and another for the twin, over two blocks so that the
    // states carried between blocks count too; stereo and mono.
    const auto loud = stereoNoise (700, 2.5f, 5);
    const auto quiet = stereoNoise (700, 0.3f, 6);

    for (int channels : { 2, 1 })
    {
        SoftClipOversampler clipper, twin, separateClipper, separateTwin;
        for (auto* s : { &clipper, &twin, &separateClipper, &separateTwin })
            s->prepare();

        auto together = loud, alongside = quiet, clippedAlone = loud, filteredAlone = quiet;
        for (int start : { 0, 300 })
        {
            const int length = start == 0 ? 300 : 400;
            const auto part = [&] (juce::AudioBuffer<float>& b) {
                return juce::AudioBuffer<float> (b.getArrayOfWritePointers(), channels, start, length);
            };
            auto a = part (together), b = part (alongside), c = part (clippedAlone), d = part (filteredAlone);
            clipper.processWithTwin (a, twin, b, channels);
            separateClipper.process (c, channels);
            separateTwin.filterWithoutCurve (d, channels);
        }

        // Both channels are compared even in the mono pass, where each side must leave channel 1
        // alike.
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < loud.getNumSamples(); ++k)
            {
                ASSERT_EQ (together.getSample (c, k), clippedAlone.getSample (c, k)) << channels << " channels, channel " << c;
                ASSERT_EQ (alongside.getSample (c, k), filteredAlone.getSample (c, k)) << channels << " channels, channel " << c;
            }
    }
}
