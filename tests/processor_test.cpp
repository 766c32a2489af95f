#include "processor/QuenlowAudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
    using Set = juce::AudioChannelSet;

    juce::AudioProcessor::BusesLayout layout (Set in, Set out)
    {
        juce::AudioProcessor::BusesLayout l;
        l.inputBuses.add (in);
        l.outputBuses.add (out);
        return l;
    }

    void setPlain (QuenlowAudioProcessor& processor, const char* id, float plain)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    }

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
    const struct { Set in, out; bool accepted; } cases[] = {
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
    const struct { double rate; int latency; } cases[] = { { 44100.0, 882 }, { 48000.0, 960 }, { 384000.0, 4095 } };
    for (const auto& c : cases)
    {
        QuenlowAudioProcessor processor;
        setPlain (processor, "lookahead", 20.0f);
        processor.setRateAndBufferSizeDetails (c.rate, 512);
        processor.prepareToPlay (c.rate, 512);
        EXPECT_EQ (processor.getLatencySamples(), c.latency) << c.rate;
    }
}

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

    setPlain (processor, "lookahead", 10.0f);
    EXPECT_EQ (processor.getLatencySamples(), 0);
    processor.processBlock (buffer, midi);
    EXPECT_EQ (processor.getLatencySamples(), 480);
    EXPECT_EQ (counter.latencyChanges, 1);

    // Moved away and back before the next block: nothing to tell.
    setPlain (processor, "lookahead", 5.0f);
    setPlain (processor, "lookahead", 10.0f);
    processor.processBlock (buffer, midi);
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
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.5f), 3);
    processor.processBlock (buffer, midi);
    ASSERT_EQ (midi.getNumEvents(), 1);
    EXPECT_EQ ((*midi.begin()).samplePosition, 3);
}
