// Bypass as the wrappers run it (processBlockBypassed while the host's bypass is on): the
// input delayed by the look-ahead, the same delay the host compensates, so that switching
// bypass on or off never moves the audio in time.

#include "processor/QuenlowAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;

    /** The input: a distinct value at every sample and channel, so any shift shows. */
    float inputAt (int channel, int n) { return n < 0 ? 0.0f : 0.001f * (float) (n % 997) - 0.3f * (float) channel; }

    using quenlow_test::setPlain;

    void prepare (QuenlowAudioProcessor& processor, float lookaheadMs, int blockSize)
    {
        setPlain (processor, "lookahead", lookaheadMs);
        processor.setRateAndBufferSizeDetails (rate, blockSize);
        processor.prepareToPlay (rate, blockSize);
    }

    /** Fills the block with the input from sample `position` on. */
    void fillWithInput (juce::AudioBuffer<float>& buffer, int position)
    {
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample (ch, i, inputAt (ch, position + i));
    }
}

// Runs of blocks alternate between processing and bypass; every bypassed sample must be the
// input from `latency` samples earlier, including right after a switch, where the delay line
// must already hold what came in while processing.
TEST (Bypass, OutputIsTheInputDelayedByTheReportedLatencyAcrossSwitches)
{
    const struct
    {
        const char* what;
        float lookaheadMs;
        int channels, blockSize;
    } cases[] = {
        { "5 ms, stereo", 5.0f, 2, 512 },
        { "5 ms, stereo, small blocks", 5.0f, 2, 37 },
        { "20 ms, mono", 20.0f, 1, 256 },
        { "no look-ahead", 0.0f, 2, 128 },
    };
    const bool bypassedBlocks[] = { false, false, false, true, true, false, true, true, true, false, false, true };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        QuenlowAudioProcessor processor;
        prepare (processor, c.lookaheadMs, c.blockSize);
        const int latency = processor.getLatencySamples();
        EXPECT_EQ (latency, (int) std::lround (c.lookaheadMs * 48.0f));

        juce::MidiBuffer midi;
        juce::AudioBuffer<float> buffer (c.channels, c.blockSize);
        int position = 0;
        for (const bool bypassed : bypassedBlocks)
        {
            fillWithInput (buffer, position);

            if (bypassed)
                processor.processBlockBypassed (buffer, midi);
            else
                processor.processBlock (buffer, midi);

            if (bypassed)
            {
                for (int ch = 0; ch < c.channels; ++ch)
                    for (int i = 0; i < c.blockSize; ++i)
                        ASSERT_EQ (buffer.getSample (ch, i), inputAt (ch, position + i - latency))
                            << "sample " << position + i << ", channel " << ch;
            }

            position += c.blockSize;
        }
        EXPECT_EQ (processor.getLatencySamples(), latency);
    }
}

// Moving the look-ahead while bypassed moves the delay and the reported latency together, at
// the next block, as it does while processing.
TEST (Bypass, LookaheadMovedWhileBypassedChangesDelayAndLatencyTogether)
{
    QuenlowAudioProcessor processor;
    prepare (processor, 2.0f, 256);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 256);

    int position = 0;
    for (const float lookaheadMs : { 2.0f, 10.0f, 10.0f, 1.0f })
    {
        setPlain (processor, "lookahead", lookaheadMs);
        fillWithInput (buffer, position);

        processor.processBlockBypassed (buffer, midi);
        processor.reportRequestedLatency(); // the message thread's part
        const int latency = (int) std::lround (lookaheadMs * 48.0f);
        EXPECT_EQ (processor.getLatencySamples(), latency);
        for (int i = 0; i < 256; ++i)
            ASSERT_EQ (buffer.getSample (1, i), inputAt (1, position + i - latency)) << lookaheadMs << " ms, sample " << i;
        position += 256;
    }
}

// While bypassed the meters and the gain change keep their last readings, and nothing is
// allocated.
TEST (Bypass, MetersKeepTheirLastReadingsAndNothingIsAllocated)
{
    QuenlowAudioProcessor processor;
    prepare (processor, 5.0f, 512);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> buffer (2, 512);

    for (int ch = 0; ch < 2; ++ch)
        juce::FloatVectorOperations::fill (buffer.getWritePointer (ch), 0.8f, 512);
    processor.processBlock (buffer, midi);

    std::vector<float> readings { processor.gainChangeDb.load() };
    for (const auto& meter : processor.meters)
        readings.insert (readings.end(), { meter.levelDb.load(), meter.peakDb.load() });
    EXPECT_LT (readings[0], 0.0f);

    for (int block = 0; block < 3; ++block)
    {
        buffer.clear();
        ScopedAllocationCounter allocations;
        processor.processBlockBypassed (buffer, midi);
        EXPECT_EQ (allocations.count(), 0);
    }

    std::vector<float> after { processor.gainChangeDb.load() };
    for (const auto& meter : processor.meters)
        after.insert (after.end(), { meter.levelDb.load(), meter.peakDb.load() });
    EXPECT_EQ (after, readings);
}
