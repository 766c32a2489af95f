#include "processor/CrossoverFilter.h"
#include "processor/DynamicsEngine.h"
#include "processor/SoftClipOversampler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;

    using Signal = std::vector<std::vector<float>>; // channels of samples

    Signal makeSignal (int channels, int length, const std::function<float (int channel, int n)>& sample)
    {
        Signal s (static_cast<size_t> (channels), std::vector<float> (static_cast<size_t> (length)));
        for (int c = 0; c < channels; ++c)
            for (int n = 0; n < length; ++n)
                s[(size_t) c][(size_t) n] = sample (c, n);
        return s;
    }

    Signal noise (int channels, int length, float amplitude, unsigned seed = 1)
    {
        std::mt19937 generator (seed);
        std::uniform_real_distribution<float> uniform (-amplitude, amplitude);
        return makeSignal (channels, length, [&] (int, int) { return uniform (generator); });
    }

    Signal constant (std::vector<float> levels, int length)
    {
        return makeSignal ((int) levels.size(), length, [&] (int c, int) { return levels[(size_t) c]; });
    }

    /** Runs the signal through a fresh engine in blocks and returns the output; the engine
        stays for a look at its block results. */
    struct EngineRun
    {
        DynamicsParams params;
        bool softClip = false;
        int preparedSize = 512;
        int blockSize = 512;
        std::shared_ptr<DynamicsEngine> engine;

        Signal process (Signal signal)
        {
            juce::ScopedNoDenormals noDenormals;
            engine = std::make_shared<DynamicsEngine>();
            engine->prepare (rate, preparedSize);
            const int length = (int) signal[0].size();
            for (int start = 0; start < length; start += blockSize)
                processBlock (signal, start, std::min (blockSize, length - start));
            return signal;
        }

        void processBlock (Signal& signal, int start, int length)
        {
            float* channels[2] = { signal[0].data() + start, signal.size() > 1 ? signal[1].data() + start : nullptr };
            juce::AudioBuffer<float> block (channels, (int) signal.size(), length);
            engine->process (block, params, softClip);
        }
    };

    /** The dry path on its own: the crossover's band sum, delayed by `delay` samples. */
    std::vector<float> bandSum (const std::vector<float>& input, float crossoverHz, int delay)
    {
        CrossoverFilter filter;
        filter.prepare (rate);
        filter.setFrequency (crossoverHz);
        std::vector<float> out;
        for (size_t n = 0; n < input.size(); ++n)
        {
            const float x = n >= (size_t) delay ? input[n - (size_t) delay] : 0.0f;
            Float4 low, high;
            filter.split (Float4 (x), low, high);
            out.push_back ((high + low)[0]);
        }
        return out;
    }

    /** One band of the crossover as it leaves a fully wet mix: (band - dry) x 1 + dry. */
    std::vector<float> wetBand (const std::vector<float>& input, float crossoverHz, bool lowBand)
    {
        CrossoverFilter filter;
        filter.prepare (rate);
        filter.setFrequency (crossoverHz);
        std::vector<float> out;
        for (float x : input)
        {
            Float4 low, high;
            filter.split (Float4 (x), low, high);
            const float dry = high[0] + low[0];
            out.push_back (((lowBand ? low[0] : high[0]) - dry) * 1.0f + dry);
        }
        return out;
    }

    float toDb (float linear) { return 20.0f * std::log10 (std::abs (linear)); }

    // Threshold 0 dB, knee 6 dB, no makeup: bands that stay below -3 dBFS pass with a gain of exactly 1.
    DynamicsParams transparent()
    {
        DynamicsParams p;
        p.thresholdDb = 0.0f;
        p.makeupAmount = 0.0f;
        return p;
    }
}

TEST (Engine, LookaheadDelaysTheSignalByExactlyItsLengthInSamples)
{
    const auto impulse = makeSignal (2, 2048, [] (int c, int n) { return n == 3 ? (c == 0 ? 0.5f : -0.25f) : 0.0f; });

    for (bool link : { true, false })
    {
        EngineRun undelayed;
        undelayed.params = transparent();
        undelayed.params.stereoLink = link;
        const Signal reference = undelayed.process (impulse);

        for (float ms : { 0.1f, 5.0f, 20.0f })
        {
            EngineRun delayed;
            delayed.params = undelayed.params;
            delayed.params.lookaheadMs = ms;
            const Signal out = delayed.process (impulse);
            const int L = lookaheadSamples (rate, ms);
            ASSERT_GT (L, 0);

            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < 2048; ++n)
                {
                    const float expected = n >= L ? reference[(size_t) c][(size_t) (n - L)] : 0.0f;
                    ASSERT_EQ (out[(size_t) c][(size_t) n], expected) << "L " << L << " channel " << c << " sample " << n;
                }
        }
    }
}

TEST (Engine, LookaheadLetsTheGainFallBeforeTheBurstArrives)
{
    // A 5 kHz burst after silence; attack 1 ms, compressing by about 8 dB at its peaks.
    const int onset = 4000;
    const auto burst = makeSignal (2, 8000, [] (int, int n) { return n >= onset ? std::sin (2.0f * 3.14159265f * 5000.0f * (float) n / 48000.0f) : 0.0f; });

    auto firstPeakAfter = [] (const Signal& s, int from) {
        float peak = 0.0f;
        for (int n = from; n < from + 10; ++n)
            peak = std::max (peak, std::abs (s[0][(size_t) n]));
        return peak;
    };

    EngineRun plain;
    plain.params.makeupAmount = 0.0f;
    plain.params.attackMs = 1.0f;
    EngineRun ahead = plain;
    ahead.params.lookaheadMs = 5.0f;

    const float peakWithout = firstPeakAfter (plain.process (burst), onset);
    const float peakWith = firstPeakAfter (ahead.process (burst), onset + lookaheadSamples (rate, 5.0f));
    EXPECT_GT (toDb (peakWithout), -3.0f);
    EXPECT_LT (toDb (peakWith), -6.0f);
}

TEST (Engine, WetZeroGivesExactlyTheDelayedBandSum)
{
    const auto input = noise (2, 3000, 1.0f);

    for (bool link : { true, false })
    {
        EngineRun dry;
        dry.params.thresholdDb = -40.0f; // heavy compression, so processed and dry differ
        dry.params.ratio = 10.0f;
        dry.params.crossoverHz = 700.0f;
        dry.params.lookaheadMs = 1.0f;
        dry.params.stereoLink = link;
        dry.params.wet = 0.0f;
        const Signal out = dry.process (input);

        const int L = lookaheadSamples (rate, 1.0f);
        for (int c = 0; c < 2; ++c)
        {
            const auto expected = bandSum (input[(size_t) c], 700.0f, L);
            for (size_t n = 0; n < expected.size(); ++n)
                ASSERT_EQ (out[(size_t) c][n], expected[n]) << "channel " << c << " sample " << n;
        }

        // The output meter still measures the processed signal, before the mix.
        EngineRun wet = dry;
        wet.params.wet = 1.0f;
        const Signal processed = wet.process (input);
        EXPECT_EQ (wet.engine->outputRms, dry.engine->outputRms);
        EXPECT_EQ (wet.engine->outputPeak, dry.engine->outputPeak);
        EXPECT_NE (processed[0], out[0]);
    }
}

TEST (Engine, BandFocusAtEitherEndSilencesTheOtherBand)
{
    const auto input = noise (2, 2000, 0.25f, 7);
    const struct
    {
        float focus;
        bool lowBandSounds;
    } cases[] = {
        { -1.0f, true },
        { -3.0f, true },
        { 1.0f, false },
        { 2.5f, false },
    };

    for (const auto& c : cases)
    {
        EngineRun run;
        run.params = transparent();
        run.params.crossoverHz = 500.0f;
        run.params.bandFocus = c.focus;
        const Signal out = run.process (input);
        for (int ch = 0; ch < 2; ++ch)
        {
            const auto expected = wetBand (input[(size_t) ch], 500.0f, c.lowBandSounds);
            for (size_t n = 0; n < expected.size(); ++n)
                ASSERT_EQ (out[(size_t) ch][n], expected[n]) << "focus " << c.focus << " channel " << ch << " sample " << n;
        }
    }
}

TEST (Engine, BandFocusWeightsTheReportedGainChange)
{
    // A 60 Hz tone with the crossover at 2 kHz: only the low band compresses.
    const auto tone = makeSignal (2, 9600, [] (int, int n) { return 0.9f * std::sin (2.0f * 3.14159265f * 60.0f * (float) n / 48000.0f); });

    for (bool link : { true, false })
    {
        auto gainChangeAt = [&] (float focus) {
            EngineRun run;
            run.params.crossoverHz = 2000.0f;
            run.params.stereoLink = link;
            run.params.bandFocus = focus;
            run.process (tone);
            return run.engine->weightedGainChangeDb;
        };

        const float centred = gainChangeAt (0.0f);
        ASSERT_LT (centred, -1.0f);
        EXPECT_FLOAT_EQ (gainChangeAt (-1.0f), 2.0f * centred); // the low band's alone
        EXPECT_EQ (gainChangeAt (1.0f), 0.0f);                  // the untouched high band's
        EXPECT_FLOAT_EQ (gainChangeAt (-0.5f), 2.0f * centred / 1.5f);
    }
}

TEST (Engine, ToneAboveThresholdSettlesOnTheStaticCurveForEveryLaw)
{
    // A constant level sits in the low band entirely; no makeup, fast ballistics. Gains for
    // threshold -18 dB, ratio 3, knee 6 dB, worked out from the four laws.
    const struct
    {
        const char* law;
        bool expand, upward;
        float levelDb, gainDb;
    } cases[] = {
        { "compress down", false, false, -6.0f, -8.0f },
        { "compress up", false, true, -24.0f, 4.0f },
        { "expand down", true, false, -24.0f, -12.0f },
        { "expand up", true, true, -6.0f, 24.0f },
    };

    for (const auto& c : cases)
        for (bool link : { true, false })
        {
            EngineRun run;
            run.params.expand = c.expand;
            run.params.upward = c.upward;
            run.params.makeupAmount = 0.0f;
            run.params.attackMs = 1.0f;
            run.params.releaseMs = 1.0f;
            run.params.stereoLink = link;

            const float level = std::pow (10.0f, c.levelDb / 20.0f);
            const Signal out = run.process (constant ({ level, level }, 48000));
            EXPECT_NEAR (toDb (out[0].back()) - c.levelDb, c.gainDb, 0.02f) << c.law << (link ? " linked" : " unlinked");
            EXPECT_NEAR (toDb (out[1].back()) - c.levelDb, c.gainDb, 0.02f) << c.law << (link ? " linked" : " unlinked");
        }
}

TEST (Engine, FishyChangesTheSettledGainAndHoldsItsTargetWithinLimits)
{
    // Steady levels; the gain is read from the output meter (before the wet/dry mix, whose
    // rounding would swallow very deep cuts). The first two laws ask for more than FISHY
    // allows (+60 dB, -180 dB). In the third the linked detector's -120 dB floor hides part
    // of the applied cut from the feedback term, so FISHY settles 5 dB deeper; the unlinked
    // lanes measure down to about -160 dB and settle on the curve.
    const struct
    {
        const char* law;
        bool expand, upward;
        float thresholdDb, ratio, levelDb;
        float normalDb, fishyLinkedDb, fishyUnlinkedDb;
    } cases[] = {
        { "expand up", true, true, -40.0f, 4.0f, -20.0f, 60.0f, 48.0f, 48.0f },
        { "expand down", true, false, -20.0f, 10.0f, -40.0f, -180.0f, -96.0f, -96.0f },
        { "expand down, floored", true, false, -30.0f, 5.0f, -50.0f, -80.0f, -85.0f, -80.0f },
    };

    for (const auto& c : cases)
        for (bool link : { true, false })
            for (bool fishy : { false, true })
                for (float lookaheadMs : { 0.0f, 1.0f })
                {
                    EngineRun run;
                    run.params.lookaheadMs = lookaheadMs;
                    run.params.expand = c.expand;
                    run.params.upward = c.upward;
                    run.params.thresholdDb = c.thresholdDb;
                    run.params.ratio = c.ratio;
                    run.params.kneeDb = 0.0f;
                    run.params.makeupAmount = 0.0f;
                    run.params.attackMs = run.params.releaseMs = 1.0f;
                    run.params.stereoLink = link;
                    run.params.fishy = fishy;

                    const float level = std::pow (10.0f, c.levelDb / 20.0f);
                    run.process (constant ({ level, level }, 24000));
                    const float outputRms = run.engine->outputRms;
                    const std::string what = std::string (c.law) + (link ? " linked" : " unlinked") + (fishy ? " fishy" : " normal")
                                             + " look-ahead " + std::to_string (lookaheadMs);

                    if (! fishy && link && c.normalDb <= -100.0f)
                        EXPECT_EQ (outputRms, 0.0f) << what; // linked gains at -100 dB or lower are 0
                    else
                        EXPECT_NEAR (toDb (outputRms) - c.levelDb,
                                     fishy ? (link ? c.fishyLinkedDb : c.fishyUnlinkedDb) : c.normalDb, 0.05f)
                            << what;
                }
}

TEST (Engine, StereoLinkOffLetsTheChannelsTakeDifferentGains)
{
    // Left at -6 dB asks for -8 dB; right at -30 dB lies below the knee.
    const float left = std::pow (10.0f, -6.0f / 20.0f), right = std::pow (10.0f, -30.0f / 20.0f);

    for (bool link : { true, false })
    {
        EngineRun run;
        run.params.makeupAmount = 0.0f;
        run.params.attackMs = run.params.releaseMs = 1.0f;
        run.params.stereoLink = link;
        const Signal out = run.process (constant ({ left, right }, 24000));

        EXPECT_NEAR (toDb (out[0].back()) + 6.0f, -8.0f, 0.02f);
        EXPECT_NEAR (toDb (out[1].back()) + 30.0f, link ? -8.0f : 0.0f, 0.02f) << (link ? "linked" : "unlinked");
    }
}

TEST (Engine, MonoBlockMatchesChannelZeroOfTwinStereoAndTouchesNothingElse)
{
    const auto stereoInput = noise (2, 3000, 0.9f, 3);
    auto twin = stereoInput;
    twin[1] = twin[0];

    for (bool clip : { false, true })
    {
        for (bool link : { true, false })
        {
            EngineRun stereo;
            stereo.params.stereoLink = link;
            stereo.params.lookaheadMs = 2.0f;
            stereo.softClip = clip;
            const Signal stereoOut = stereo.process (twin);

            EngineRun mono = stereo;
            Signal monoInput { stereoInput[0] };
            const Signal monoOut = mono.process (monoInput);

            const std::string what = std::string (link ? "linked" : "unlinked") + (clip ? " soft clip" : "");
            EXPECT_EQ (monoOut[0], stereoOut[0]) << what;
            // N samples against 2 N; the sums run in a different order.
            EXPECT_NEAR (mono.engine->inputRms, stereo.engine->inputRms, 1.0e-5f * stereo.engine->inputRms) << what;
            EXPECT_NEAR (mono.engine->outputRms, stereo.engine->outputRms, 1.0e-5f * stereo.engine->outputRms) << what;
            EXPECT_EQ (mono.engine->weightedGainChangeDb, stereo.engine->weightedGainChangeDb) << what;
        }

        // A one-channel view of two-channel storage writes the first channel only.
        DynamicsEngine engine;
        engine.prepare (rate, 256);
        auto storage = stereoInput;
        float* first[1] = { storage[0].data() };
        juce::AudioBuffer<float> view (first, 1, 256);
        engine.process (view, DynamicsParams(), clip);
        EXPECT_NE (storage[0], stereoInput[0]) << (clip ? "soft clip" : "");
        EXPECT_EQ (storage[1], stereoInput[1]) << (clip ? "soft clip" : "");
    }
}

TEST (Engine, EmptyBlocksChangeNothing)
{
    const auto input = noise (2, 1024, 0.8f);
    const DynamicsParams p;

    DynamicsEngine withEmpties, without;
    withEmpties.prepare (rate, 512);
    without.prepare (rate, 512);

    auto first = input, second = input;
    float* a[2] = { first[0].data(), first[1].data() };
    float* b[2] = { second[0].data(), second[1].data() };
    juce::AudioBuffer<float> blockA (a, 2, 512), blockB (b, 2, 512);
    withEmpties.process (blockA, p, false);
    without.process (blockB, p, false);
    const float inputRms = withEmpties.inputRms, outputPeak = withEmpties.outputPeak;
    const float gainChange = withEmpties.weightedGainChangeDb;

    juce::AudioBuffer<float> noSamples (a, 2, 0), noChannels (a, 0, 512);
    withEmpties.process (noSamples, p, false);
    withEmpties.process (noChannels, p, false);
    EXPECT_EQ (withEmpties.inputRms, inputRms);
    EXPECT_EQ (withEmpties.outputPeak, outputPeak);
    EXPECT_EQ (withEmpties.weightedGainChangeDb, gainChange);

    juce::AudioBuffer<float> restA (a, 2, 512, 512), restB (b, 2, 512, 512);
    withEmpties.process (restA, p, false);
    without.process (restB, p, false);
    EXPECT_EQ (first, second);
}

TEST (Engine, OutOfRangeParametersBehaveAsTheNearestLimit)
{
    const auto input = noise (2, 4096, 1.0f, 11);
    DynamicsParams base;
    base.thresholdDb = -30.0f;
    base.wet = 0.7f;
    base.bandFocus = 0.3f;

    using Edit = std::function<void (DynamicsParams&, bool outOfRange)>;
    const struct
    {
        const char* what;
        Edit edit;
    } cases[] = {
        { "crossover low", [] (DynamicsParams& p, bool out) { p.crossoverHz = out ? 10.0f : 20.0f; } },
        { "crossover high", [] (DynamicsParams& p, bool out) { p.crossoverHz = out ? 5000.0f : 2000.0f; } },
        { "band focus low", [] (DynamicsParams& p, bool out) { p.bandFocus = out ? -4.0f : -1.0f; } },
        { "band focus high", [] (DynamicsParams& p, bool out) { p.bandFocus = out ? 1.5f : 1.0f; } },
        { "wet low", [] (DynamicsParams& p, bool out) { p.wet = out ? -0.5f : 0.0f; } },
        { "wet high", [] (DynamicsParams& p, bool out) { p.wet = out ? 3.0f : 1.0f; } },
        { "attack", [] (DynamicsParams& p, bool out) { p.attackMs = out ? -2.0f : 0.1f; } },
        { "release", [] (DynamicsParams& p, bool out) { p.releaseMs = out ? 0.0f : 0.1f; } },
        { "makeup low", [] (DynamicsParams& p, bool out) { p.makeupAmount = out ? -1.0f : 0.0f; } },
        { "makeup high", [] (DynamicsParams& p, bool out) { p.makeupAmount = out ? 7.0f : 1.0f; } },
        { "lookahead low", [] (DynamicsParams& p, bool out) { p.lookaheadMs = out ? -3.0f : 0.0f; } },
        { "lookahead high", [] (DynamicsParams& p, bool out) { p.lookaheadMs = out ? 80.0f : 20.0f; } },
    };

    for (const auto& c : cases)
    {
        EngineRun outside, limit;
        outside.params = limit.params = base;
        c.edit (outside.params, true);
        c.edit (limit.params, false);
        EXPECT_EQ (outside.process (input), limit.process (input)) << c.what;
    }
}

TEST (Engine, BlockLongerThanThePreparedSizeIsProcessedAsOneBlock)
{
    const auto input = noise (2, 3000, 1.0f, 5);

    for (bool link : { true, false })
        for (bool fishy : { true, false })
            for (bool clip : { false, true })
            {
                EngineRun pieces, whole;
                pieces.params.lookaheadMs = 3.0f;
                pieces.params.wet = 0.6f;
                pieces.params.stereoLink = link;
                pieces.params.fishy = fishy;
                whole.params = pieces.params;
                pieces.softClip = whole.softClip = clip;
                pieces.preparedSize = 64; // 1500-sample blocks run in pieces of 64
                pieces.blockSize = whole.blockSize = whole.preparedSize = 1500;

                const std::string what = std::string (link ? "linked" : "unlinked") + (fishy ? " fishy" : " normal")
                                         + (clip ? " soft clip" : "");
                EXPECT_EQ (pieces.process (input), whole.process (input)) << what;
                EXPECT_EQ (pieces.engine->inputRms, whole.engine->inputRms) << what;
                EXPECT_EQ (pieces.engine->highPeak, whole.engine->highPeak) << what;
                EXPECT_EQ (pieces.engine->outputPeak, whole.engine->outputPeak) << what;
                // Summed piece by piece, so rounded in another order.
                EXPECT_NEAR (pieces.engine->outputRms, whole.engine->outputRms, 1.0e-5f * whole.engine->outputRms) << what;
                EXPECT_EQ (pieces.engine->weightedGainChangeDb, whole.engine->weightedGainChangeDb) << what;
            }
}

TEST (Engine, FishyBlockAfterNormalBlocksStartsFromTheLastFeedbackTerm)
{
    // The reference runs the NORMAL block one sample at a time, so its feedback term is
    // brought up to date after every sample; the following FISHY block must come out the same.
    const auto input = noise (2, 1024, 0.9f, 9);

    for (bool link : { true, false })
    {
        DynamicsParams normal;
        normal.stereoLink = link;
        normal.lookaheadMs = 1.0f;
        DynamicsParams fishy = normal;
        fishy.fishy = true;

        DynamicsEngine whole, stepped;
        whole.prepare (rate, 512);
        stepped.prepare (rate, 512);
        auto wholeSignal = input, steppedSignal = input;
        float* w[2] = { wholeSignal[0].data(), wholeSignal[1].data() };
        float* s[2] = { steppedSignal[0].data(), steppedSignal[1].data() };

        juce::AudioBuffer<float> wholeFirst (w, 2, 512);
        whole.process (wholeFirst, normal, false);
        for (int n = 0; n < 512; ++n)
        {
            juce::AudioBuffer<float> one (s, 2, n, 1);
            stepped.process (one, normal, false);
        }

        juce::AudioBuffer<float> wholeSecond (w, 2, 512, 512), steppedSecond (s, 2, 512, 512);
        whole.process (wholeSecond, fishy, false);
        stepped.process (steppedSecond, fishy, false);
        EXPECT_EQ (wholeSignal, steppedSignal) << (link ? "linked" : "unlinked");
    }
}

TEST (Engine, LookaheadChangeMovesTheReadPositionAtTheNextBlock)
{
    // 5 samples of look-ahead for one block, then none: the second block reads the current
    // samples at once (the five in between are skipped, with no crossfade).
    const auto input = noise (2, 1536, 0.25f, 13);

    for (bool link : { true, false })
    {
        DynamicsEngine engine;
        engine.prepare (rate, 512);
        DynamicsParams p = transparent();
        p.crossoverHz = 500.0f;
        p.stereoLink = link;

        auto signal = input;
        float* channels[2] = { signal[0].data(), signal[1].data() };
        for (int block = 0; block < 3; ++block)
        {
            p.lookaheadMs = block == 0 ? 0.1f : 0.0f;
            juce::AudioBuffer<float> view (channels, 2, block * 512, 512);
            engine.process (view, p, false);
        }

        for (int c = 0; c < 2; ++c)
        {
            std::vector<float> reads (input[(size_t) c]);
            for (int n = 0; n < 512; ++n)
                reads[(size_t) n] = n >= 5 ? input[(size_t) c][(size_t) n - 5] : 0.0f;
            const auto expected = bandSum (reads, 500.0f, 0);
            for (size_t n = 0; n < expected.size(); ++n)
                ASSERT_EQ (signal[(size_t) c][n], expected[n]) << "channel " << c << " sample " << n;
        }
    }
}

TEST (Engine, ResetReturnsToTheStateOfAFreshlyPreparedEngine)
{
    const auto first = noise (2, 2048, 1.0f, 21), second = noise (2, 2048, 0.7f, 22);
    DynamicsParams p;
    p.lookaheadMs = 2.0f;
    p.fishy = true;

    for (bool clip : { false, true })
        for (bool link : { true, false })
        {
            p.stereoLink = link;
            DynamicsEngine used, fresh;
            used.prepare (rate, 2048);
            fresh.prepare (rate, 2048);

            auto a = first, b = second, c = second;
            float* pa[2] = { a[0].data(), a[1].data() };
            float* pb[2] = { b[0].data(), b[1].data() };
            float* pc[2] = { c[0].data(), c[1].data() };
            juce::AudioBuffer<float> blockA (pa, 2, 2048), blockB (pb, 2, 2048), blockC (pc, 2, 2048);

            used.process (blockA, p, clip);
            used.reset();
            EXPECT_EQ (used.weightedGainChangeDb, 0.0f);

            used.process (blockB, p, clip);
            fresh.process (blockC, p, clip);
            EXPECT_EQ (b, c) << (link ? "linked" : "unlinked") << (clip ? " soft clip" : "");
        }
}

TEST (Engine, BlockSizeDoesNotChangeTheResult)
{
    // One-sample blocks compute each sample completely before the next; longer blocks must
    // come out the same in every mode.
    const auto input = noise (2, 1200, 1.0f, 17);

    for (int channels : { 2, 1 })
        for (bool link : { true, false })
            for (bool fishy : { false, true })
                for (float lookaheadMs : { 0.0f, 2.0f })
                    for (bool clip : { false, true })
                    {
                        EngineRun reference;
                        reference.softClip = clip;
                        reference.params.thresholdDb = -24.0f;
                        reference.params.stereoLink = link;
                        reference.params.fishy = fishy;
                        reference.params.lookaheadMs = lookaheadMs;
                        reference.blockSize = 1;
                        Signal signal (input.begin(), input.begin() + channels);
                        const Signal expected = reference.process (signal);

                        for (int blockSize : { 100, 1200 })
                        {
                            EngineRun run = reference;
                            run.blockSize = run.preparedSize = blockSize;
                            const std::string what = std::to_string (channels) + " channels" + (link ? " linked" : " unlinked")
                                                     + (fishy ? " fishy" : " normal") + " look-ahead " + std::to_string (lookaheadMs)
                                                     + " block " + std::to_string (blockSize) + (clip ? " soft clip" : "");
                            EXPECT_EQ (run.process (signal), expected) << what;
                            EXPECT_EQ (run.engine->weightedGainChangeDb, reference.engine->weightedGainChangeDb) << what;
                        }
                    }
}

namespace
{
    /** The signal path written out one sample at a time in the order of its definition, with
        the detectors' own one-band and four-lane calls; soft clip off, fully wet. */
    Signal referenceEngine (const Signal& input, const DynamicsParams& p)
    {
        const size_t last = input.size() - 1; // a mono signal uses channel 0 for both lanes
        CrossoverFilter detectorSplit, audioSplit;
        for (auto* filter : { &detectorSplit, &audioSplit })
        {
            filter->prepare (rate);
            filter->setFrequency (p.crossoverHz);
        }

        BandDetector low, high;
        UnlinkedBandDetector lanes;
        low.attackCoeff = high.attackCoeff = lanes.laneAttackCoeff = smoothingCoefficient (p.attackMs, rate);
        low.releaseCoeff = high.releaseCoeff = lanes.laneReleaseCoeff = smoothingCoefficient (p.releaseMs, rate);

        const float makeupDb = computeMakeupDb (p);
        const float makeup = makeupDb > -100.0f ? std::pow (10.0f, makeupDb * 0.05f) : 0.0f;
        const float lowWeight = 1.0f - std::max (p.bandFocus, 0.0f), highWeight = 1.0f + std::min (p.bandFocus, 0.0f);
        const size_t delay = (size_t) lookaheadSamples (rate, p.lookaheadMs);

        Signal output = input;
        for (size_t n = 0; n < input[0].size(); ++n)
        {
            const float x0 = input[0][n], x1 = input[last][n];
            Float4 lowBand, highBand;
            detectorSplit.split (Float4 (x0, x1, x0, x1), lowBand, highBand);

            const float d0 = n >= delay ? input[0][n - delay] : 0.0f, d1 = n >= delay ? input[last][n - delay] : 0.0f;
            Float4 lowDelayed, highDelayed;
            audioSplit.split (Float4 (d0, d1, d0, d1), lowDelayed, highDelayed);

            float lowGains[2], highGains[2];
            if (p.stereoLink)
            {
                const auto larger = [] (float a, float b) { return std::max (std::abs (b), std::abs (a)); };
                lowGains[0] = lowGains[1] = low.processLinked (larger (lowBand[0], lowBand[1]), p);
                highGains[0] = highGains[1] = high.processLinked (larger (highBand[0], highBand[1]), p);
                low.updateFeedback (larger (lowDelayed[0] * lowGains[0], lowDelayed[1] * lowGains[0]),
                                    larger (lowDelayed[0], lowDelayed[1]), p);
                high.updateFeedback (larger (highDelayed[0] * highGains[0], highDelayed[1] * highGains[0]),
                                     larger (highDelayed[0], highDelayed[1]), p);
            }
            else
            {
                const Float4 delayedLanes (lowDelayed[0], lowDelayed[1], highDelayed[0], highDelayed[1]);
                const Float4 g = lanes.processLanes (abs (Float4 (lowBand[0], lowBand[1], highBand[0], highBand[1])), p);
                lanes.updateFeedback (abs (delayedLanes * g), abs (delayedLanes), p);
                lowGains[0] = g[0], lowGains[1] = g[1], highGains[0] = g[2], highGains[1] = g[3];
            }

            for (size_t c = 0; c <= last; ++c)
            {
                const float y = (lowDelayed[(int) c] * (lowGains[c] * lowWeight) + highDelayed[(int) c] * (highGains[c] * highWeight)) * makeup;
                const float dry = highDelayed[(int) c] + lowDelayed[(int) c];
                output[c][n] = (y - dry) * 1.0f + dry;
            }
        }
        return output;
    }
}

TEST (Engine, EveryModeGivesTheOneSampleAtATimeArithmeticExactly)
{
    // Loud, quiet and silent stretches, so FISHY's target limits, the level floors and the
    // attack/release choice all come into play.
    auto input = noise (2, 3000, 1.0f, 23);
    for (size_t c = 0; c < 2; ++c)
        for (size_t n = 0; n < 3000; ++n)
            input[c][n] *= n < 1000 ? 2.0f : n < 1800 ? 0.003f
                                         : n < 2200   ? 0.0f
                                                      : 0.5f;

    DynamicsParams compressor;
    compressor.thresholdDb = -24.0f;
    compressor.bandFocus = 0.4f;
    compressor.attackMs = 2.0f;
    compressor.releaseMs = 40.0f;

    DynamicsParams expandUp; // asks for more than FISHY allows above the threshold
    expandUp.expand = expandUp.upward = true;
    expandUp.thresholdDb = -40.0f;
    expandUp.ratio = 4.0f;
    expandUp.kneeDb = 0.0f;
    expandUp.makeupAmount = 0.0f;
    expandUp.attackMs = 0.5f;

    DynamicsParams expandDown; // and far less below it
    expandDown.expand = true;
    expandDown.thresholdDb = -20.0f;
    expandDown.ratio = 10.0f;
    expandDown.bandFocus = -0.3f;

    for (const auto& law : { compressor, expandUp, expandDown })
        for (int channels : { 2, 1 })
            for (bool link : { true, false })
                for (bool fishy : { false, true })
                    for (float lookaheadMs : { 0.0f, 1.5f })
                    {
                        EngineRun run;
                        run.params = law;
                        run.params.stereoLink = link;
                        run.params.fishy = fishy;
                        run.params.lookaheadMs = lookaheadMs;
                        run.blockSize = 300; // pieces that do not line up with the engine's own chunks
                        const Signal signal (input.begin(), input.begin() + channels);
                        const std::string what = "threshold " + std::to_string (law.thresholdDb) + ", " + std::to_string (channels)
                                                 + " channels" + (link ? " linked" : " unlinked") + (fishy ? " fishy" : " normal")
                                                 + " look-ahead " + std::to_string (lookaheadMs);
                        EXPECT_EQ (run.process (signal), referenceEngine (signal, run.params)) << what;
                    }
}

namespace
{
    /** A clipper prepared as the engine prepares its own, starting from silence. */
    std::unique_ptr<SoftClipOversampler> freshClipper()
    {
        auto clipper = std::make_unique<SoftClipOversampler>();
        clipper->prepare();
        return clipper;
    }
}

TEST (Engine, SoftClipSwitchedOffForgetsItsStateAndStartsFromSilenceWhenOnAgain)
{
    // Quiet bands pass the transparent settings with a gain of exactly 1, so the signal that
    // reaches the clipper is the dry band sum, and a fully wet block is (clipped - dry) + dry.
    // The reference clipper runs over every on-block and is replaced by a fresh one whenever
    // the switch comes back on.
    constexpr int blockLength = 512;
    const auto input = noise (2, 6 * blockLength, 0.25f, 31);
    const std::vector<float> dry[2] = { bandSum (input[0], 500.0f, 0), bandSum (input[1], 500.0f, 0) };

    const std::vector<std::vector<bool>> patterns = {
        { true, false, true, true },
        { true, true, false, false, false, true },
        { false, true, false, true, false, true },
    };

    for (size_t pattern = 0; pattern < patterns.size(); ++pattern)
    {
        const auto& switchPerBlock = patterns[pattern];
        DynamicsEngine engine;
        engine.prepare (rate, blockLength);
        DynamicsParams p = transparent();
        p.crossoverHz = 500.0f;
        auto signal = input;
        float* channels[2] = { signal[0].data(), signal[1].data() };

        std::unique_ptr<SoftClipOversampler> reference;
        bool wasOn = false;
        for (size_t block = 0; block < switchPerBlock.size(); ++block)
        {
            const bool on = switchPerBlock[block];
            const int start = (int) block * blockLength;
            juce::AudioBuffer<float> view (channels, 2, start, blockLength);
            engine.process (view, p, on);

            juce::AudioBuffer<float> expected (2, blockLength);
            for (int c = 0; c < 2; ++c)
                std::copy_n (dry[c].data() + start, blockLength, expected.getWritePointer (c));

            if (on)
            {
                if (! wasOn)
                    reference = freshClipper();
                juce::AudioBuffer<float> clipped (expected);
                reference->process (clipped, 2);
                for (int c = 0; c < 2; ++c)
                    for (int k = 0; k < blockLength; ++k)
                        expected.setSample (c, k, (clipped.getSample (c, k) - expected.getSample (c, k)) * 1.0f + expected.getSample (c, k));
            }
            wasOn = on;

            for (int c = 0; c < 2; ++c)
                for (int k = 0; k < blockLength; ++k)
                    ASSERT_EQ (signal[(size_t) c][(size_t) (start + k)], expected.getSample (c, k))
                        << "pattern " << pattern << " block " << block << " channel " << c << " sample " << k;
        }
    }
}

TEST (Engine, HalfWetMixLinesUpTheDryHalfWithTheClippedHalf)
{
    // A quiet 100 Hz sine (480-sample periods) through transparent settings. The fully wet
    // output is the clipper's: small-signal gain 2.45550752 / 2.44506645 and about 4.43
    // samples later than the plain band sum. At half wet the dry half (the mix less half the
    // fully wet output) must carry the same delay, so it lines up with the processed half:
    // their ratio is the curve's slope with no lag. Gains and lags come from the complex
    // amplitudes at 100 Hz over whole periods.
    constexpr int period = 480, settle = 10 * period, measured = 10 * period;
    const double w = juce::MathConstants<double>::twoPi / period;
    const auto sine = makeSignal (2, settle + measured,
                                  [&] (int c, int n) { return (c == 0 ? 0.01f : -0.004f) * (float) std::sin (w * n); });

    for (float lookaheadMs : { 0.0f, 2.0f })
    {
        EngineRun run;
        run.params = transparent();
        run.params.crossoverHz = 500.0f;
        run.params.lookaheadMs = lookaheadMs;
        run.softClip = true;
        run.params.wet = 1.0f;
        const Signal wet = run.process (sine);
        run.params.wet = 0.5f;
        const Signal half = run.process (sine);
        const int L = lookaheadSamples (rate, lookaheadMs);

        for (int c = 0; c < 2; ++c)
        {
            const auto plain = bandSum (sine[(size_t) c], 500.0f, L);
            std::complex<double> processedHalf, dryHalf, plainHalf;
            for (int n = settle; n < settle + measured; ++n)
            {
                const auto phasor = std::polar (1.0, -w * n);
                processedHalf += 0.5 * (double) wet[(size_t) c][(size_t) n] * phasor;
                dryHalf += ((double) half[(size_t) c][(size_t) n] - 0.5 * wet[(size_t) c][(size_t) n]) * phasor;
                plainHalf += 0.5 * plain[(size_t) n] * phasor;
            }

            const std::string what = "look-ahead " + std::to_string (L) + " channel " + std::to_string (c);
            const auto wetAgainstPlain = processedHalf / plainHalf;
            EXPECT_NEAR (std::abs (wetAgainstPlain), 2.45550752 / 2.44506645, 1.0e-4) << what;
            EXPECT_NEAR (-std::arg (wetAgainstPlain) / w, 4.43, 0.02) << what;

            const auto wetAgainstDry = processedHalf / dryHalf;
            EXPECT_NEAR (std::abs (wetAgainstDry), 2.45550752 / 2.44506645, 1.0e-4) << what;
            EXPECT_NEAR (-std::arg (wetAgainstDry) / w, 0.0, 0.01) << what;
        }
    }
}

namespace
{
    /** Amplitude of the tone at `hz` in `signal` from `start` on: the least-squares fit of a
        sine and a cosine, which needs no whole number of periods. */
    double toneAmplitude (const std::vector<float>& signal, size_t start, double hz, double sampleRate)
    {
        const double w = juce::MathConstants<double>::twoPi * hz / sampleRate;
        double ss = 0, sc = 0, cc = 0, ys = 0, yc = 0;
        for (size_t n = start; n < signal.size(); ++n)
        {
            const double s = std::sin (w * (double) n), c = std::cos (w * (double) n), y = signal[n];
            ss += s * s, sc += s * c, cc += c * c, ys += y * s, yc += y * c;
        }
        const double det = ss * cc - sc * sc;
        const double a = (ys * cc - yc * sc) / det, b = (yc * ss - ys * sc) / det;
        return std::hypot (a, b);
    }
}

TEST (Engine, SoftClipGivesEveryWetDryMixTheSameSmallSignalResponse)
{
    // A -30 dBFS tone through transparent settings: neither the gains nor the curve bend it,
    // so the processed and the dry half of the mix differ only by the curve's small-signal
    // slope (0.037 dB), as long as both have passed the same filters. Any difference in
    // delay or phase between them would show as a comb: a dip at some frequencies.
    const double frequencies[] = { 20, 50, 100, 220, 500, 1000, 2000, 3000, 4000, 5000, 5500, 7000,
                                   8000, 10000, 12000, 14000, 15000, 16000, 18000, 20000 };
    constexpr int blockLength = 256, settle = 4096, measured = 4096;
    constexpr float amplitude = 0.0316f;

    for (double sampleRate : { 44100.0, 48000.0, 96000.0 })
        for (double hz : frequencies)
        {
            const double w = juce::MathConstants<double>::twoPi * hz / sampleRate;
            std::vector<float> tone (settle + measured);
            for (size_t n = 0; n < tone.size(); ++n)
                tone[n] = amplitude * (float) std::sin (w * (double) n);

            double gainDb[3] {};
            const float wets[] = { 1.0f, 0.5f, 0.0f };
            for (int i = 0; i < 3; ++i)
            {
                juce::ScopedNoDenormals noDenormals;
                DynamicsEngine engine;
                engine.prepare (sampleRate, blockLength);
                DynamicsParams p = transparent();
                p.wet = wets[i];
                auto signal = tone;
                for (int start = 0; start < (int) signal.size(); start += blockLength)
                {
                    float* channels[1] = { signal.data() + start };
                    juce::AudioBuffer<float> block (channels, 1, blockLength);
                    engine.process (block, p, true);
                }
                gainDb[i] = 20.0 * std::log10 (toneAmplitude (signal, settle, hz, sampleRate) / amplitude);
            }

            const std::string what = std::to_string ((int) sampleRate) + " Hz, tone " + std::to_string ((int) hz) + " Hz";
            EXPECT_NEAR (gainDb[1], gainDb[0], 0.1) << what << ", wet 0.5 against fully wet";
            EXPECT_NEAR (gainDb[2], gainDb[0], 0.1) << what << ", dry against fully wet";
        }
}

TEST (Engine, OutputMeterReadsTheClippedSignalWhileTheDryPartPassesOnlyTheClippersFilters)
{
    // A 100 Hz sine at three times full scale with the curve flat (ratio 1, no makeup), mixed
    // fully dry. With the clipper off the output is the band sum; with it on, the band sum
    // through the clipper's filters without the curve, which leave a slow sine's level alone
    // (well within 0.01 dB) and delay it by about 4.43 samples. Only the meter, which sits
    // after the clipper, sees the peaks rounded off near the curve's limit of about 1.
    const auto loud = makeSignal (2, 9600, [] (int, int n) { return 3.0f * std::sin (2.0f * 3.14159265f * (float) n / 480.0f); });

    auto runWith = [&] (bool clip) {
        EngineRun run;
        run.params.ratio = 1.0f;
        run.params.makeupAmount = 0.0f;
        run.params.wet = 0.0f;
        run.softClip = clip;
        const Signal out = run.process (loud);
        return std::make_pair (out, run.engine->outputPeak);
    };

    const auto [clippedOut, clippedPeak] = runWith (true);
    const auto [plainOut, plainPeak] = runWith (false);

    auto filtersOnly = freshClipper();
    Signal expected = plainOut;
    float* channels[2] = { expected[0].data(), expected[1].data() };
    juce::AudioBuffer<float> view (channels, 2, (int) expected[0].size());
    filtersOnly->filterWithoutCurve (view, 2);
    EXPECT_EQ (clippedOut, expected);

    const auto late = [] (const std::vector<float>& x) { return std::vector<float> (x.begin() + 4800, x.end()); };
    const float peakOut = juce::FloatVectorOperations::findMaximum (late (clippedOut[0]).data(), 4800);
    const float peakPlain = juce::FloatVectorOperations::findMaximum (late (plainOut[0]).data(), 4800);
    EXPECT_NEAR (toDb (peakOut), toDb (peakPlain), 0.01f);

    EXPECT_GT (plainPeak, 2.9f);
    EXPECT_GT (clippedPeak, 0.9f);
    EXPECT_LT (clippedPeak, 1.1f);
}

TEST (Engine, MovingWetBelowOneStartsTheDryFiltersFromTheRecentDrySignal)
{
    // Fully wet, the dry signal skips the clipper's filters. When the mix turns partial they
    // first run over the previous block's dry signal, so the dry half comes in as if they had
    // been running all along, rather than with the click of filters starting from silence in
    // the middle of the signal. The mix ramps to its new value across the first partial block,
    // which differs from a steady half-wet run by the clipper's small-signal gain on the ramp
    // (about -50 dB here). A short block leaves the click little room under the ramp (-28 dB
    // here without the history); after the ramp, 512 samples of history cover the filters'
    // memory completely and 64 most of it.
    const struct
    {
        int blockLength;
        float duringRampDb, afterRampDb;
    } cases[] = { { 512, -45.0f, -200.0f }, { 64, -45.0f, -65.0f } };

    for (const auto& c : cases)
    {
        constexpr int blocks = 12, switchBlock = 4;
        constexpr float amplitude = 0.1f;
        const auto input = noise (2, blocks * c.blockLength, amplitude, 5);

        EngineRun steady;
        steady.params = transparent();
        steady.softClip = true;
        steady.blockSize = steady.preparedSize = c.blockLength;
        steady.params.wet = 0.5f;
        const Signal expected = steady.process (input);

        EngineRun switched = steady;
        switched.engine = std::make_shared<DynamicsEngine>();
        switched.engine->prepare (rate, c.blockLength);
        Signal out = input;
        for (int b = 0; b < blocks; ++b)
        {
            switched.params.wet = b < switchBlock ? 1.0f : 0.5f;
            switched.processBlock (out, b * c.blockLength, c.blockLength);
        }

        const auto worstDbFrom = [&] (size_t first)
        {
            float worst = 0.0f;
            for (size_t channel = 0; channel < 2; ++channel)
                for (size_t n = first; n < out[0].size(); ++n)
                    worst = std::max (worst, std::abs (out[channel][n] - expected[channel][n]));
            return 20.0f * std::log10 (worst / amplitude + 1.0e-12f);
        };
        EXPECT_LE (worstDbFrom (switchBlock * (size_t) c.blockLength), c.duringRampDb) << c.blockLength << "-sample blocks";
        EXPECT_LE (worstDbFrom ((switchBlock + 1) * (size_t) c.blockLength), c.afterRampDb) << c.blockLength << "-sample blocks";
    }
}
