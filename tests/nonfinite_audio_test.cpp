// Hostile input: NaN, infinity and finite values so large that the filters overflow. Whatever
// comes in, the engine, the meters and the processor are finite again one block after it
// stops, and parameter values a host sends as NaN count as the parameter's default.

#include "processor/DynamicsEngine.h"
#include "processor/LevelMeter.h"
#include "processor/QuenlowAudioProcessor.h"
#include "support/PublishedParameters.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <limits>
#include <random>
#include <string>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 256;
    constexpr int blocks = 12;
    constexpr int burstBlock = 4; // the burst covers samples 100..159 of this block
    constexpr int burstStart = 100;
    constexpr int burstLength = 60;
    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float biggest = std::numeric_limits<float>::max();

    struct Burst
    {
        const char* name;
        float (*sample) (int n, int channel);
    };

    const Burst bursts[] = {
        { "NaN", [] (int, int) { return notANumber; } },
        { "+inf", [] (int, int) { return inf; } },
        { "-inf", [] (int, int) { return -inf; } },
        { "+/-FLT_MAX", [] (int n, int) { return n % 2 == 0 ? biggest : -biggest; } },
        { "NaN in channel 0 only", [] (int, int channel) { return channel == 0 ? notANumber : 0.5f; } },
    };

    /** Noise in both channels, with the burst written over part of block `burstBlock`. */
    std::vector<std::vector<float>> signalWith (const Burst& burst)
    {
        std::mt19937 generator (7);
        std::uniform_real_distribution<float> uniform (-0.7f, 0.7f);
        std::vector<std::vector<float>> signal (2, std::vector<float> (blocks * blockSize));
        for (auto& channel : signal)
            for (auto& x : channel)
                x = uniform (generator);

        for (int c = 0; c < 2; ++c)
            for (int n = 0; n < burstLength; ++n)
                signal[(size_t) c][(size_t) (burstBlock * blockSize + burstStart + n)] = burst.sample (n, c);
        return signal;
    }

    bool allFiniteIn (const juce::AudioBuffer<float>& buffer)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                if (! std::isfinite (buffer.getSample (c, i)))
                    return false;
        return true;
    }

    struct Mode
    {
        const char* name;
        bool stereoLink, fishy, softClip;
        float lookaheadMs;
        int channels;
    };

    const Mode modes[] = {
        { "linked", true, false, false, 0.0f, 2 },
        { "linked, look-ahead 5 ms, soft clip", true, false, true, 5.0f, 2 },
        { "linked FISHY, look-ahead 20 ms", true, true, false, 20.0f, 2 },
        { "unlinked", false, false, true, 0.0f, 2 },
        { "unlinked FISHY, look-ahead 5 ms", false, true, true, 5.0f, 2 },
        { "mono, look-ahead 2 ms", true, false, true, 2.0f, 1 },
    };

    DynamicsParams paramsFor (const Mode& mode)
    {
        DynamicsParams p;
        p.stereoLink = mode.stereoLink;
        p.fishy = mode.fishy;
        p.lookaheadMs = mode.lookaheadMs;
        p.thresholdDb = -30.0f;
        return p;
    }

    juce::AudioBuffer<float> blockOf (const std::vector<std::vector<float>>& signal, int channels, int block)
    {
        juce::AudioBuffer<float> buffer (channels, blockSize);
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, signal[(size_t) c].data() + block * blockSize, blockSize);
        return buffer;
    }
}

// The block that holds the burst comes out silent, and from the next block on the output is
// exactly that of an engine started afresh there: nothing of the burst is left behind.
TEST (NonFiniteAudio, EngineMutesTheBurstsBlockAndThenStartsAgainFromSilence)
{
    juce::ScopedNoDenormals noDenormals;

    for (const auto& mode : modes)
    {
        for (const auto& burst : bursts)
        {
            SCOPED_TRACE (std::string (mode.name) + ", " + burst.name);
            const auto signal = signalWith (burst);
            const auto params = paramsFor (mode);

            DynamicsEngine engine, fresh;
            engine.prepare (rate, blockSize);
            fresh.prepare (rate, blockSize);

            for (int b = 0; b < blocks; ++b)
            {
                auto buffer = blockOf (signal, mode.channels, b);
                engine.process (buffer, params, mode.softClip);

                if (b == burstBlock)
                {
                    EXPECT_EQ (buffer.getMagnitude (0, blockSize), 0.0f);
                    EXPECT_EQ (engine.weightedGainChangeDb, 0.0f);
                }
                else if (b > burstBlock)
                {
                    auto expected = blockOf (signal, mode.channels, b);
                    fresh.process (expected, params, mode.softClip);
                    for (int c = 0; c < mode.channels; ++c)
                        for (int i = 0; i < blockSize; ++i)
                            ASSERT_EQ (buffer.getSample (c, i), expected.getSample (c, i)) << "block " << b << ", sample " << i;

                    for (float result : { engine.inputRms, engine.lowRms, engine.highRms, engine.outputRms, engine.inputPeak,
                                          engine.lowPeak, engine.highPeak, engine.outputPeak, engine.weightedGainChangeDb })
                        EXPECT_TRUE (std::isfinite (result)) << "block " << b;
                }
            }
        }
    }
}

// A block longer than the prepared size runs in pieces; only the piece that held the burst is
// muted, and the pieces after it are already clean.
TEST (NonFiniteAudio, EngineRecoversWithinTheNextPieceOfALongBlock)
{
    juce::ScopedNoDenormals noDenormals;
    DynamicsEngine engine;
    engine.prepare (rate, 64);

    juce::AudioBuffer<float> buffer (2, 256);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 256; ++i)
            buffer.setSample (c, i, i == 70 ? notANumber : 0.25f * std::sin (0.05f * (float) i));

    DynamicsParams params;
    params.lookaheadMs = 1.0f;
    engine.process (buffer, params, true);

    EXPECT_EQ (buffer.getMagnitude (64, 64), 0.0f);
    juce::AudioBuffer<float> rest (buffer.getArrayOfWritePointers(), 2, 128, 128);
    EXPECT_TRUE (allFiniteIn (rest));
    EXPECT_GT (rest.getMagnitude (0, 128), 0.0f);
}

// A meter fed NaN, infinite or huge figures stays within its scale: NaN reads as the floor,
// anything above the top of the panel's scales (+6 dB), infinity included, as that top, and
// the next ordinary block moves on from there.
TEST (NonFiniteAudio, MeterTakesNonFiniteAndHugeFiguresAsFloorOrCeiling)
{
    const float top = 6.0f;
    const struct
    {
        const char* what;
        float rms, peak, levelIn, peakIn;
    } cases[] = {
        { "NaN", notANumber, notANumber, -100.0f, -100.0f },
        { "infinity", inf, inf, top, top },
        { "FLT_MAX", biggest, biggest, top, top },
        { "1e30", 1.0e30f, 1.0e30f, top, top },
        { "+10 dB", 3.1623f, 3.1623f, top, top },
        { "NaN level, infinite peak", notANumber, inf, -100.0f, top },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        LevelMeter meter, reference;
        meter.update (c.rms, c.peak, 512, 48000.0);
        reference.update (std::pow (10.0f, c.levelIn / 20.0f), std::pow (10.0f, c.peakIn / 20.0f), 512, 48000.0);
        EXPECT_NEAR (meter.levelDb.load(), reference.levelDb.load(), 0.01f);
        EXPECT_NEAR (meter.peakDb.load(), reference.peakDb.load(), 0.01f);
        EXPECT_LE (meter.peakDb.load(), top);

        for (int block = 0; block < 100; ++block)
        {
            meter.update (0.1f, 0.2f, 512, 48000.0);
            ASSERT_TRUE (std::isfinite (meter.levelDb.load()) && std::isfinite (meter.peakDb.load()));
        }
    }

    // An empty block before the first preparation (rate 0) lets no time pass.
    LevelMeter unprepared;
    unprepared.update (0.5f, 0.5f, 0, 0.0);
    EXPECT_EQ (unprepared.levelDb.load(), -100.0f);
}

// Through the processor as a host drives it: from the block after the burst on, the output,
// the four meters and the gain change are finite; a single finite sample of 1e20 (whose square
// overflows the block's sum) is included.
TEST (NonFiniteAudio, ProcessorOutputAndMetersAreFiniteOneBlockAfterTheBurst)
{
    std::vector<Burst> all (std::begin (bursts), std::end (bursts));
    all.push_back ({ "one sample of 1e20", [] (int n, int) { return n == 0 ? 1.0e20f : 0.1f; } });

    for (const auto& burst : all)
    {
        SCOPED_TRACE (burst.name);
        QuenlowAudioProcessor processor;
        processor.parameters.getParameter ("lookahead")->setValueNotifyingHost (0.25f); // 5 ms
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        juce::MidiBuffer midi;
        const auto signal = signalWith (burst);

        for (int b = 0; b < blocks; ++b)
        {
            auto buffer = blockOf (signal, 2, b);
            processor.processBlock (buffer, midi);
            if (b <= burstBlock)
                continue;

            EXPECT_TRUE (allFiniteIn (buffer)) << "block " << b;
            for (const auto& meter : processor.meters)
                EXPECT_TRUE (std::isfinite (meter.levelDb.load()) && std::isfinite (meter.peakDb.load())) << "block " << b;
            EXPECT_TRUE (std::isfinite (processor.gainChangeDb.load())) << "block " << b;
        }
    }
}

// One bad sample in a steady two-tone signal (100 Hz and 3 kHz, -26 dBFS each, one in each
// band). No meter reads above the top of the panel's scales (+6 dB) at any time, and every
// meter is back at the reading of a run without the bad sample once its hold and fall from
// that top have passed: 1 s of hold, then 30 dB per second down to the signal's peak. A
// finite spike of 1e30 is not muted like infinity; the band filters ring with it, above
// full scale for a few tens of milliseconds, which the band meters rightly show: 0.1 s
// covers that.
TEST (NonFiniteAudio, MetersAreBackWithinTheirHoldAndFallAfterOneBadSample)
{
    constexpr int seconds = 3;
    const float bad[] = { inf, -inf, biggest, -biggest, 1.0e30f };

    const auto run = [] (float badSample) {
        QuenlowAudioProcessor processor;
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        juce::MidiBuffer midi;
        std::vector<std::array<float, 8>> readings; // level and peak of the four meters, per block
        for (int b = 0; b < seconds * (int) rate / blockSize; ++b)
        {
            juce::AudioBuffer<float> buffer (2, blockSize);
            for (int i = 0; i < blockSize; ++i)
            {
                const double t = (b * blockSize + i) / rate;
                const float x = 0.05f * (float) (std::sin (juce::MathConstants<double>::twoPi * 100.0 * t) + std::sin (juce::MathConstants<double>::twoPi * 3000.0 * t));
                buffer.setSample (0, i, b == burstBlock && i == burstStart ? badSample : x);
                buffer.setSample (1, i, x);
            }
            processor.processBlock (buffer, midi);
            std::array<float, 8> r {};
            for (size_t m = 0; m < 4; ++m)
                r[2 * m] = processor.meters[m].levelDb.load(), r[2 * m + 1] = processor.meters[m].peakDb.load();
            readings.push_back (r);
        }
        return readings;
    };

    const auto reference = run (0.1f);
    for (float badSample : bad)
    {
        SCOPED_TRACE (testing::Message() << "bad sample " << badSample);
        const auto readings = run (badSample);
        for (size_t m = 0; m < 4; ++m)
        {
            SCOPED_TRACE (testing::Message() << "meter " << m);
            // From the end of the bad block: the hold, the fall from +6 dB down to this meter's
            // steady peak, and one block for the reading to be published.
            const float steadyPeakDb = reference.back()[2 * m + 1];
            const double backAfter = 1.0 + (6.0 - steadyPeakDb) / 30.0 + blockSize / rate + 0.1;
            const size_t backBlock = (size_t) burstBlock + 1 + (size_t) std::ceil (backAfter * rate / blockSize);
            ASSERT_LT (backBlock, readings.size());

            for (size_t b = 0; b < readings.size(); ++b)
            {
                EXPECT_LE (readings[b][2 * m], 6.0f) << "block " << b;
                EXPECT_LE (readings[b][2 * m + 1], 6.0f) << "block " << b;
            }
            for (size_t b = backBlock; b < readings.size(); ++b)
            {
                EXPECT_NEAR (readings[b][2 * m], reference[b][2 * m], 0.5f) << "level, block " << b;
                EXPECT_NEAR (readings[b][2 * m + 1], reference[b][2 * m + 1], 0.5f) << "peak, block " << b;
            }
        }
    }
}

// A host may send NaN as a parameter value; the framework's parameter stores it as it is
// (after an assertion of its range in Debug builds), and the audio thread reads NaN. Each float
// parameter at NaN must sound exactly as it does at its default value. The test puts NaN
// straight into the value the audio thread reads, so a Debug run stays free of the assertion.
TEST (NonFiniteAudio, NaNParameterValueActsAsTheParameterDefault)
{
    std::vector<const char*> floatParameters;
    for (const auto& p : quenlow_test::publishedParameters)
        if (p.kind == quenlow_test::PublishedKind::number)
            floatParameters.push_back (p.id);

    const auto render = [&] (const char* parameterId, bool nanValue) {
        QuenlowAudioProcessor processor;
        // Away from the defaults first, so that NaN has something to differ from.
        for (const char* id : floatParameters)
            processor.parameters.getParameter (id)->setValueNotifyingHost (0.3f);
        auto* parameter = processor.parameters.getParameter (parameterId);
        if (nanValue)
            processor.parameters.getRawParameterValue (parameterId)->store (notANumber);
        else
            parameter->setValueNotifyingHost (parameter->getDefaultValue());

        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
        juce::MidiBuffer midi;
        const auto signal = signalWith ({ "none", [] (int, int) { return 0.3f; } });
        std::vector<float> out;
        for (int b = 0; b < blocks; ++b)
        {
            auto buffer = blockOf (signal, 2, b);
            processor.processBlock (buffer, midi);
            for (int c = 0; c < 2; ++c)
                out.insert (out.end(), buffer.getReadPointer (c), buffer.getReadPointer (c) + blockSize);
        }
        processor.reportRequestedLatency(); // the message thread's part
        return std::make_pair (out, processor.getLatencySamples());
    };

    for (const char* id : floatParameters)
    {
        SCOPED_TRACE (id);
        const auto atNaN = render (id, true);
        const auto atDefault = render (id, false);
        ASSERT_EQ (atNaN.first.size(), atDefault.first.size());
        for (size_t i = 0; i < atNaN.first.size(); ++i)
            ASSERT_EQ (atNaN.first[i], atDefault.first[i]) << "sample " << i;
        EXPECT_EQ (atNaN.second, atDefault.second);
    }
}

// The record's sanitiser keeps finite values, out-of-range ones included, and replaces NaN
// and infinities by the defaults.
TEST (NonFiniteAudio, ParameterRecordKeepsFiniteValuesAndDefaultsTheRest)
{
    DynamicsParams p;
    p.crossoverHz = 5000.0f;
    p.bandFocus = notANumber;
    p.thresholdDb = -inf;
    p.ratio = inf;
    p.kneeDb = -3.0f;
    p.makeupAmount = notANumber;
    p.attackMs = notANumber;
    p.releaseMs = 0.5f;
    p.lookaheadMs = notANumber;
    p.wet = -inf;

    const DynamicsParams defaults;
    const DynamicsParams s = withFiniteValues (p);
    EXPECT_EQ (s.crossoverHz, 5000.0f);
    EXPECT_EQ (s.bandFocus, defaults.bandFocus);
    EXPECT_EQ (s.thresholdDb, defaults.thresholdDb);
    EXPECT_EQ (s.ratio, defaults.ratio);
    EXPECT_EQ (s.kneeDb, -3.0f);
    EXPECT_EQ (s.makeupAmount, defaults.makeupAmount);
    EXPECT_EQ (s.attackMs, defaults.attackMs);
    EXPECT_EQ (s.releaseMs, 0.5f);
    EXPECT_EQ (s.lookaheadMs, defaults.lookaheadMs);
    EXPECT_EQ (s.wet, defaults.wet);

    EXPECT_EQ (lookaheadSamples (48000.0, notANumber), 0);
}
