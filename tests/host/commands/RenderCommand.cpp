// Plays the test signal with a little white noise through the plug-in, block by block, and keeps
// the run in a file: the settings made before preparing (--set) and between blocks (--automate),
// the block sizes, the input and the output. The unit tests play the same run through the
// processor in-process and compare the two outputs sample by sample.

#include "HostCommand.h"
#include "HostedPlugin.h"
#include "RenderRecord.h"
#include "TestPlayback.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace
{
    // Broadband content for the crossover and the detectors, the same in every run.
    constexpr float noiseAmplitude = 0.05f;
    // A fixed seed gives every run the same noise.
    constexpr juce::int64 noiseSeed = 20240611;

    // The record keeps the normalised values the host sent, which the in-process run sets again.
    std::vector<RenderRecord::Setting> settingsFrom (const juce::ArgumentList& args, int blocks, const HostedPlugin& hosted)
    {
        std::vector<RenderRecord::Setting> settings;

        for (const auto& text : CommandLine::allValues (args, "--set"))
        {
            const auto setting = CommandLine::parameterSetting (text);
            // Block 0 means the setting is made before preparing.
            settings.push_back ({ 0, setting.name, hosted.normalisedValue (setting.name, setting.plainValue) });
        }

        for (const auto& text : CommandLine::allValues (args, "--automate"))
        {
            const auto blockText = text.upToFirstOccurrenceOf (":", false, false).trim();
            const int block = blockText.getIntValue();

            // Digits only rules out signs and other text. The block must be at least 1, since 0
            // means before preparing, and below blocks: with 100 blocks, 1 to 99.
            if (! blockText.containsOnly ("0123456789") || block < 1 || block >= blocks)
                juce::ConsoleApplication::fail ("Expected --automate=BLOCK:NAME=VALUE with BLOCK from 1 to "
                                                + juce::String (blocks - 1) + ", got: " + text);

            // The text after the first colon is read as NAME=VALUE, as for --set.
            const auto setting = CommandLine::parameterSetting (text.fromFirstOccurrenceOf (":", false, false));
            settings.push_back ({ block, setting.name, hosted.normalisedValue (setting.name, setting.plainValue) });
        }

        return settings;
    }

    void run (const juce::ArgumentList& args, Report& report)
    {
        HostedPlugin hosted (CommandLine::bundle (args));

        const auto outputFile = args.getFileForOption ("--out");
        const double sampleRate = CommandLine::number (args, "--rate", 48000);
        const int maximumBlock = (int) CommandLine::number (args, "--block", 512);
        const int blocks = (int) CommandLine::number (args, "--blocks", 100);
        const int channels = (int) CommandLine::number (args, "--channels", 2);
        const bool varying = args.containsOption ("--varying-blocks");

        if (maximumBlock < 1 || blocks < 1)
            juce::ConsoleApplication::fail ("Expected --block and --blocks of at least 1");

        RenderRecord record;
        record.sampleRate = sampleRate;
        record.maximumBlockSize = maximumBlock;
        record.settings = settingsFrom (args, blocks, hosted);

        // Sizes are fixed and stored before playing, so the in-process run can replay the same
        // cut.
        for (int b = 0; b < blocks; ++b)
            record.blockSizes.push_back (blockSizeAt (b, maximumBlock, varying));

        // The total sizes the input and output buffers: 100 fixed blocks of 512 give 51200
        // samples.
        const int totalSamples = std::accumulate (record.blockSizes.begin(), record.blockSizes.end(), 0);
        record.input.setSize (channels, totalSamples);
        record.output.setSize (channels, totalSamples);

        juce::Random noise (noiseSeed);
        // Samples outer and channels inner, so the noise is drawn in interleaved order. Swapping
        // the loops would change the input the record holds.
        for (int i = 0; i < totalSamples; ++i)
            for (int c = 0; c < channels; ++c)
                record.input.setSample (c, i, testSignal (c, i, sampleRate) + noiseAmplitude * (2.0f * noise.nextFloat() - 1.0f));

        hosted.useChannels (channels);

        // Sends every setting recorded for this block, in the order they were given on the command
        // line.
        const auto applySettingsBefore = [&] (int block) {
            for (const auto& setting : record.settings)
                if (setting.beforeBlock == block)
                    hosted.set (setting.parameterName, setting.normalisedValue);
        };

        // The values set before preparing are the ones the plug-in prepares with.
        applySettingsBefore (0);
        hosted.prepare (sampleRate, maximumBlock);

        juce::AudioBuffer<float> buffer (channels, maximumBlock);
        int position = 0;

        for (int b = 0; b < blocks; ++b)
        {
            // Block 0's settings were already sent before preparing and are not sent again.
            if (b > 0)
                applySettingsBefore (b);

            const int numSamples = record.blockSizes[(size_t) b];
            // Shrinks within the storage for maximumBlock without reallocating; the copy below
            // fills every sample.
            buffer.setSize (channels, numSamples, false, false, true);

            for (int c = 0; c < channels; ++c)
                buffer.copyFrom (c, 0, record.input, c, position, numSamples);

            hosted.process (buffer);

            for (int c = 0; c < channels; ++c)
                record.output.copyFrom (c, position, buffer, c, 0, numSamples);

            position += numSamples;
        }

        bool finite = true;
        bool changed = false;

        for (int c = 0; c < channels; ++c)
        {
            for (int i = 0; i < totalSamples; ++i)
            {
                finite = finite && std::isfinite (record.output.getSample (c, i));
                // Exact comparison: an output equal to the input at every sample of every channel
                // reports no change.
                changed = changed || record.output.getSample (c, i) != record.input.getSample (c, i);
            }
        }

        // The file is written before the report, and a failed write ends the run.
        if (! record.writeTo (outputFile))
            juce::ConsoleApplication::fail ("Could not write the run to " + outputFile.getFullPathName());

        report.add ("sample rate", juce::String (sampleRate));
        report.add ("channels", channels);
        report.add ("blocks", blocks);
        report.add ("samples", totalSamples);
        // Counted from the record, so these counts agree with what the file holds.
        report.add ("settings before preparing",
                    (int) std::count_if (record.settings.begin(), record.settings.end(),
                                         [] (const auto& s) { return s.beforeBlock == 0; }));
        report.add ("settings during playback",
                    (int) std::count_if (record.settings.begin(), record.settings.end(),
                                         [] (const auto& s) { return s.beforeBlock > 0; }));
        // Read after the last block and all automation, unlike the values set before preparing.
        report.add ("latency at the end", hosted.latency());
        report.add ("output finite", finite);
        report.add ("output differs from input", changed);
    }
}

HostCommand renderCommand()
{
    return { "render",
             "--out=FILE [--rate=HZ] [--block=N] [--blocks=N] [--channels=1|2] [--varying-blocks] "
             "[--set=NAME=VALUE ...] [--automate=BLOCK:NAME=VALUE ...]",
             "plays the test signal with noise through the plug-in and writes settings, input and output to FILE",
             run };
}
