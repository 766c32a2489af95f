// The built VST3 bundle and the processor compiled into this program must turn the same run into
// the same output, sample for sample: the wrapper around the processor must neither change the
// parameter values, nor split or reorder blocks, nor touch the audio. The test host plays a run
// through the bundle and records it (host/RenderRecord.h); this test plays the record again
// in-process. CTest runs it once per recorded run, naming the file in QUENLOW_BUNDLE_RENDER.

#include "host/RenderRecord.h"
#include "processor/QuenlowAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace
{
    // Looks the parameter up by its display name, using the first one found, and returns nullptr
    // when no parameter has that name.
    juce::AudioProcessorParameter* parameterNamed (juce::AudioProcessor& processor, const juce::String& name)
    {
        for (auto* parameter : processor.getParameters())
            if (parameter->getName (1024) == name)
                return parameter;
        return nullptr;
    }

    /** Sets the record's values for one block as the VST3 wrapper passes a host's values on:
        the normalised value as a float, to a parameter whose value differs. */
    ::testing::AssertionResult applySettings (juce::AudioProcessor& processor, const RenderRecord& record, int block)
    {
        // Every setting is scanned on each call, and only those recorded for this block are
        // applied, in the order they were recorded. A second setting for the same parameter in the
        // same block overrides the first.
        for (const auto& setting : record.settings)
        {
            if (setting.beforeBlock != block)
                continue;

            auto* parameter = parameterNamed (processor, setting.parameterName);
            if (parameter == nullptr)
                return ::testing::AssertionFailure() << "no parameter named \"" << setting.parameterName << "\"";

            // The comparison is exact on the float, so a value already in place is not set again.
            if (parameter->getValue() != setting.normalisedValue)
                parameter->setValueNotifyingHost (setting.normalisedValue);
        }
        return ::testing::AssertionSuccess();
    }

    // Three blocks of 4, 1 and 3 samples add up to the 8 samples of each buffer. Settings arrive
    // before blocks 0 and 2.
    RenderRecord smallRecord()
    {
        RenderRecord record;
        record.sampleRate = 44100.0;
        record.maximumBlockSize = 4;
        record.blockSizes = { 4, 1, 3 };
        record.settings = { { 0, "Look ahead", 0.25f }, { 2, "Wet / Dry", 0.5f } };
        record.input.setSize (2, 8);
        record.output.setSize (2, 8);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 8; ++i)
            {
                // Input and output ramps differ by channel and by sample, so a swapped channel or
                // shifted sample shows up when the record is read back.
                record.input.setSample (c, i, 0.125f * (float) (i - c));
                record.output.setSample (c, i, -0.5f * (float) (i + c));
            }
        return record;
    }
}

TEST (BundleRender, ProcessorInProcessGivesTheBundlesOutput)
{
    const char* path = std::getenv ("QUENLOW_BUNDLE_RENDER");
    // Without the environment variable there is no record to replay, so the test is skipped rather
    // than failed.
    if (path == nullptr)
        GTEST_SKIP() << "QUENLOW_BUNDLE_RENDER names no recorded run (CTest sets it after the host's render)";

    const auto record = RenderRecord::readFrom (juce::File (juce::String (path)));
    ASSERT_TRUE (record.has_value()) << "cannot read the run recorded in " << path;

    const int channels = record->input.getNumChannels();
    const int totalSamples = record->input.getNumSamples();
    ASSERT_GT (totalSamples, 0);

    QuenlowAudioProcessor processor;
    // One channel selects mono; any other count asks for stereo, and the assertion fails if the
    // processor refuses that layout.
    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    ASSERT_TRUE (processor.setBusesLayout ({ { set }, { set } }));

    // The first block's settings go in before preparation, so prepareToPlay already sees them.
    ASSERT_TRUE (applySettings (processor, *record, 0));
    // Rate and maximum block size are set before prepareToPlay, in the same order as a host's.
    processor.setRateAndBufferSizeDetails (record->sampleRate, record->maximumBlockSize);
    processor.prepareToPlay (record->sampleRate, record->maximumBlockSize);

    juce::AudioBuffer<float> buffer (channels, record->maximumBlockSize);
    juce::MidiBuffer midi;
    int position = 0;
    int mismatches = 0;
    float largestDifference = 0.0f;
    juce::String firstMismatch;

    for (int b = 0; b < (int) record->blockSizes.size(); ++b)
    {
        // Block 0's settings were applied before prepareToPlay and must not be applied a second
        // time.
        if (b > 0)
        {
            ASSERT_TRUE (applySettings (processor, *record, b));
        }

        const int numSamples = record->blockSizes[(size_t) b];
        // With avoidReallocating set, the buffer shrinks to this block's size inside its storage
        // for the maximum size. The content is not kept, because it is overwritten next.
        buffer.setSize (channels, numSamples, false, false, true);
        for (int c = 0; c < channels; ++c)
            buffer.copyFrom (c, 0, record->input, c, position, numSamples);

        processor.processBlock (buffer, midi);

        for (int c = 0; c < channels; ++c)
        {
            for (int i = 0; i < numSamples; ++i)
            {
                const float ours = buffer.getSample (c, i);
                const float bundles = record->output.getSample (c, position + i);

                // Only exact equality counts; any difference at all is a mismatch.
                if (ours == bundles)
                    continue;

                // Only the first mismatch is described, with nine decimal places. Later mismatches
                // only add to the count and to the largest difference.
                if (mismatches++ == 0)
                    firstMismatch = "channel " + juce::String (c) + ", sample " + juce::String (position + i)
                                    + " (block " + juce::String (b) + "): bundle " + juce::String (bundles, 9)
                                    + ", in-process " + juce::String (ours, 9);
                largestDifference = std::max (largestDifference, std::abs (ours - bundles));
            }
        }

        position += numSamples;
    }

    processor.releaseResources();

    // The total printed is channels × samples from the record's input. Samples after the last
    // recorded block are not compared.
    EXPECT_EQ (mismatches, 0) << "of " << channels * totalSamples << " samples; first at "
                              << firstMismatch << "; largest difference " << largestDifference;
}

TEST (BundleRender, RecordReadsBackAsWrittenAndRefusesATruncatedFile)
{
    const auto file = juce::File::createTempFile (".qrender");
    const auto written = smallRecord();
    ASSERT_TRUE (written.writeTo (file));

    const auto read = RenderRecord::readFrom (file);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->sampleRate, written.sampleRate);
    EXPECT_EQ (read->maximumBlockSize, written.maximumBlockSize);
    EXPECT_EQ (read->blockSizes, written.blockSizes);
    ASSERT_EQ (read->settings.size(), written.settings.size());
    for (size_t s = 0; s < written.settings.size(); ++s)
    {
        EXPECT_EQ (read->settings[s].beforeBlock, written.settings[s].beforeBlock);
        EXPECT_EQ (read->settings[s].parameterName, written.settings[s].parameterName);
        EXPECT_EQ (read->settings[s].normalisedValue, written.settings[s].normalisedValue);
    }
    // Pairs each buffer read back with the one written, so input and output are checked sample by
    // sample with the same loop.
    for (const auto& [got, want] : { std::pair { &read->input, &written.input }, std::pair { &read->output, &written.output } })
    {
        ASSERT_EQ (got->getNumChannels(), want->getNumChannels());
        ASSERT_EQ (got->getNumSamples(), want->getNumSamples());
        for (int c = 0; c < want->getNumChannels(); ++c)
            for (int i = 0; i < want->getNumSamples(); ++i)
                EXPECT_EQ (got->getSample (c, i), want->getSample (c, i));
    }

    juce::MemoryBlock bytes;
    ASSERT_TRUE (file.loadFileAsData (bytes));
    // Dropping the last float's worth of bytes must make readFrom refuse the file rather than
    // return a partial record.
    ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize() - sizeof (float)));
    EXPECT_FALSE (RenderRecord::readFrom (file).has_value());

    file.deleteFile();
}
