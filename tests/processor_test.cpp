/*
 * Tests of QuenlowAudioProcessor as a host sees it: its name, buses and accepted layouts, the
 * latency its look-ahead adds at each sample rate, and how that latency reaches listeners. They
 * also cover MIDI passing through unchanged, blocks that must allocate no memory, and the meters
 * and gain-change readings each block publishes. The latency tests follow a fixed order. The audio
 * thread records the latency in processBlock, and the test stands in for the message thread by
 * calling reportRequestedLatency. Most tests build their own processor and call
 * setRateAndBufferSizeDetails before prepareToPlay.
 */
#include "processor/QuenlowAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
    using Set = juce::AudioChannelSet;

    // Builds a layout with one input bus and one output bus, matching the processor's single pair
    // of buses.
    juce::AudioProcessor::BusesLayout layout (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    }

    using quenlow_test::setPlain;

    // Counts only the change notifications whose details have latencyChanged set, so parameter
    // changes and other notices are ignored.
    struct LatencyCounter : juce::AudioProcessorListener
    {
        int latencyChanges = 0;
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            latencyChanges += details.latencyChanged ? 1 : 0;
        }
    };
}

TEST (Processor, IdentityAndBuses)
{
    QuenlowAudioProcessor processor;
    EXPECT_EQ (processor.getName(), "Quenlow");
    EXPECT_FALSE (processor.acceptsMidi());
    EXPECT_FALSE (processor.producesMidi());
    EXPECT_EQ (processor.getTailLengthSeconds(), 0.0);
    ASSERT_EQ (processor.getBusCount (true), 1);
    ASSERT_EQ (processor.getBusCount (false), 1);
    EXPECT_EQ (processor.getBus (true, 0)->getName(), "Input");
    EXPECT_EQ (processor.getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (processor.getBus (true, 0)->getDefaultLayout(), Set::stereo());
    EXPECT_EQ (processor.getNumPrograms(), 1);
    EXPECT_EQ (processor.getProgramName (0), "Default");
    EXPECT_EQ (processor.getLatencySamples(), 0);
}

TEST (Processor, AcceptsOnlyMatchingMonoOrStereoLayouts)
{
    QuenlowAudioProcessor processor;
    const struct
    {
        Set in, out;
        bool accepted;
    } cases[] = {
        { Set::mono(), Set::mono(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::mono(), Set::stereo(), false },
        { Set::stereo(), Set::mono(), false },
        { Set::disabled(), Set::disabled(), false },
        { Set::createLCR(), Set::createLCR(), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ (processor.checkBusesLayoutSupported (layout (c.in, c.out)), c.accepted)
            << c.in.getDescription() << " -> " << c.out.getDescription();
}

TEST (Processor, LatencyFollowsLookaheadAtEachSampleRate)
{
    const struct
    {
        double rate;
        int latency;
    } cases[] = { { 44100.0, 882 }, { 48000.0, 960 }, { 384000.0, 4095 } };
    for (const auto& c : cases)
    {
        QuenlowAudioProcessor processor;
        setPlain (processor, "lookahead", 20.0f);
        processor.setRateAndBufferSizeDetails (c.rate, 512);
        processor.prepareToPlay (c.rate, 512);
        EXPECT_EQ (processor.getLatencySamples(), c.latency) << c.rate;
    }
}

// The audio thread only hands the look-ahead's latency over; the message thread reports it
// (here the test, as no message loop runs), and the host hears of it only when it differs.
TEST (Processor, LookaheadChangeReachesHostAtNextBlockOnlyWhenItDiffers)
{
    QuenlowAudioProcessor processor;
    LatencyCounter counter;
    processor.addListener (&counter);
    processor.setRateAndBufferSizeDetails (48000.0, 64);
    processor.prepareToPlay (48000.0, 64);
    EXPECT_EQ (counter.latencyChanges, 0); // 0 samples already reported

    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    juce::MidiBuffer midi;

    // A 10 ms look-ahead at 48 kHz is 480 samples, which only appears after the block and the
    // report.
    setPlain (processor, "lookahead", 10.0f);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.getLatencySamples(), 0); // not set on the audio thread
    EXPECT_EQ (counter.latencyChanges, 0);
    processor.reportRequestedLatency();
    EXPECT_EQ (processor.getLatencySamples(), 480);
    EXPECT_EQ (counter.latencyChanges, 1);

    // Moved away and back before the next block: nothing to tell.
    setPlain (processor, "lookahead", 5.0f);
    setPlain (processor, "lookahead", 10.0f);
    processor.processBlock (buffer, midi);
    processor.reportRequestedLatency();
    EXPECT_EQ (counter.latencyChanges, 1);

    // Moved away for one block and back for the next before the message thread looked: the
    // latency it finds is the one already reported.
    setPlain (processor, "lookahead", 5.0f);
    processor.processBlock (buffer, midi);
    setPlain (processor, "lookahead", 10.0f);
    processor.processBlock (buffer, midi);
    processor.reportRequestedLatency();
    EXPECT_EQ (counter.latencyChanges, 1);

    // Preparing again with the same rate and look-ahead sends nothing either.
    processor.prepareToPlay (48000.0, 64);
    EXPECT_EQ (counter.latencyChanges, 1);
    processor.removeListener (&counter);
}

TEST (Processor, MidiBufferComesBackUnchanged)
{
    QuenlowAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (44100.0, 32);
    processor.prepareToPlay (44100.0, 32);
    juce::AudioBuffer<float> buffer (2, 32);
    buffer.clear();
    juce::MidiBuffer midi;
    // The note-on is placed at sample 3, and after the block both the event count and the position
    // must be unchanged.
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    processor.processBlock (buffer, midi);
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_EQ ((*midi.begin()).samplePosition, 3);
}

namespace
{
    // Writes the same value into every sample of every channel.
    void fill (juce::AudioBuffer<float>& buffer, float value)
    {
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            juce::FloatVectorOperations::fill (buffer.getWritePointer (c), value, buffer.getNumSamples());
    }
}

TEST (Processor, AudioThreadAllocatesNothing)
{
    struct Setting
    {
        const char* id;
        float plain;
    };
    constexpr float nan = std::numeric_limits<float>::quiet_NaN();
    const struct
    {
        const char* what;
        std::vector<Setting> settings;
        int channels, samples;
        // The input is used only for the first of the three blocks. Later blocks get 0.7, so the
        // NaN case also checks that recovering allocates nothing.
        float input = 0.7f;
    } cases[] = {
        { "defaults", {}, 2, 512 },
        { "unlinked FISHY", { { "stereoLink", 0.0f }, { "mode", 1.0f } }, 2, 512 },
        { "look-ahead change", { { "lookahead", 7.5f } }, 2, 512 },
        { "soft clip on, then off", { { "clip", 1.0f } }, 2, 512 },
        { "mono", { { "bandFocus", 0.4f } }, 1, 512 },
        { "longer than prepared", { { "crossover", 900.0f } }, 2, 1500 },
        { "soft clip, longer than prepared", { { "clip", 1.0f } }, 2, 1500 },
        { "soft clip, mono", { { "clip", 1.0f } }, 1, 512 },
        { "NaN input, recovering", { { "clip", 1.0f }, { "lookahead", 3.0f } }, 2, 1500, nan },
    };

    // A single processor runs every case in order, so settings carry over into later cases. Only
    // clip is turned off after each case. The 1500-sample cases are longer than the 512 given to
    // prepareToPlay.
    QuenlowAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;

    for (const auto& c : cases)
    {
        for (const auto& s : c.settings)
            setPlain (processor, s.id, s.plain);

        // The buffer is built outside the counter's scope, so only allocations made inside
        // processBlock are counted.
        juce::AudioBuffer<float> buffer (c.channels, c.samples);
        for (int block = 0; block < 3; ++block)
        {
            fill (buffer, block == 0 ? c.input : 0.7f);
            ScopedAllocationCounter allocations;
            processor.processBlock (buffer, midi);
            EXPECT_EQ (allocations.count(), 0) << c.what;
        }
        setPlain (processor, "clip", 0.0f);
    }
}

TEST (Processor, PublishesMetersAndGainChangeOfEachBlock)
{
    QuenlowAudioProcessor processor;
    processor.setRateAndBufferSizeDetails (48000.0, 512);
    processor.prepareToPlay (48000.0, 512);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 512);

    // Full-scale DC: all of it in the low band, none in the high band; the compressor cuts.
    const float expectedLevels[] = { -70.08f, -49.11f, -34.42f };
    for (float level : expectedLevels)
    {
        fill (buffer, 1.0f);
        processor.processBlock (buffer, midi);
        EXPECT_NEAR (processor.meters[QuenlowAudioProcessor::inputMeter].levelDb.load(), level, 0.01f);
        EXPECT_EQ (processor.meters[QuenlowAudioProcessor::inputMeter].peakDb.load(), 0.0f);
    }
    EXPECT_GT (processor.meters[QuenlowAudioProcessor::lowMeter].levelDb.load(), -50.0f);
    EXPECT_LT (processor.meters[QuenlowAudioProcessor::highMeter].levelDb.load(), -60.0f);
    EXPECT_GT (processor.meters[QuenlowAudioProcessor::outputMeter].levelDb.load(), -50.0f);
    // The published gain change must equal the engine's weighted value exactly. Below -1 dB shows
    // the compressor is cutting.
    EXPECT_EQ (processor.gainChangeDb.load(), processor.engine.weightedGainChangeDb);
    EXPECT_LT (processor.gainChangeDb.load(), -1.0f);

    // Released: the last readings stay until the next block.
    const float gainChange = processor.gainChangeDb.load();
    const float level = processor.meters[QuenlowAudioProcessor::inputMeter].levelDb.load();
    processor.releaseResources();
    EXPECT_EQ (processor.gainChangeDb.load(), gainChange);
    EXPECT_EQ (processor.meters[QuenlowAudioProcessor::inputMeter].levelDb.load(), level);

    // An empty block lets no time pass on the meters and keeps the engine's results.
    processor.prepareToPlay (48000.0, 512);
    juce::AudioBuffer<float> empty (2, 0);
    processor.processBlock (empty, midi);
    EXPECT_EQ (processor.meters[QuenlowAudioProcessor::inputMeter].levelDb.load(), level);
}
