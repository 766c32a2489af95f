// Blocks longer than the host announced when it prepared the plug-in, as some hosts send after
// a buffer-size change: the plug-in must give the same audio as when the host itself cuts each
// block into pieces of the announced size.

#include "HostCommand.h"
#include "HostedPlugin.h"
#include "TestPlayback.h"
#include "Watchdog.h"

#include <cmath>
#include <vector>

namespace
{
    struct Run
    {
        double sampleRate;
        int preparedBlock, channels, totalSamples;
    };

    /** Plays the test signal through a fresh instance prepared for run.preparedBlock samples; the
        host sends blocks of hostBlock samples, each cut into pieces of at most pieceLimit
        samples before it reaches the plug-in. Returns the output, channel after channel. */
    std::vector<float> play (const juce::ArgumentList& args, const Run& run, int hostBlock, int pieceLimit)
    {
        HostedPlugin hosted (CommandLine::bundle (args));
        hosted.useChannels (run.channels);
        hosted.applySettings (args);
        hosted.prepare (run.sampleRate, run.preparedBlock);

        std::vector<float> output ((size_t) (run.channels * run.totalSamples));
        juce::AudioBuffer<float> buffer;

        for (int blockStart = 0; blockStart < run.totalSamples; blockStart += hostBlock)
        {
            const int blockEnd = juce::jmin (run.totalSamples, blockStart + hostBlock);

            for (int start = blockStart; start < blockEnd; start += pieceLimit)
            {
                const int numSamples = juce::jmin (pieceLimit, blockEnd - start);
                buffer.setSize (run.channels, numSamples, false, false, true);

                for (int c = 0; c < run.channels; ++c)
                    for (int i = 0; i < numSamples; ++i)
                        buffer.setSample (c, i, testSignal (c, start + i, run.sampleRate));

                hosted.process (buffer);

                for (int c = 0; c < run.channels; ++c)
                    for (int i = 0; i < numSamples; ++i)
                        output[(size_t) (c * run.totalSamples + start + i)] = buffer.getSample (c, i);
            }
        }

        return output;
    }

    juce::String comparison (const std::vector<float>& got, const std::vector<float>& expected, int totalSamples)
    {
        for (size_t i = 0; i < got.size(); ++i)
            if (got[i] != expected[i])
                return "no, first difference at sample " + juce::String ((int) i % totalSamples) + " of channel "
                       + juce::String ((int) i / totalSamples);

        return "yes";
    }

    void run (const juce::ArgumentList& args, Report& report)
    {
        const Run run { CommandLine::number (args, "--rate", 48000), (int) CommandLine::number (args, "--block", 64),
                        (int) CommandLine::number (args, "--channels", 2), (int) CommandLine::number (args, "--samples", 16384) };

        juce::Array<int> hostBlocks;
        for (const auto& text : juce::StringArray::fromTokens (args.getValueForOption ("--host-blocks"), ",", {}))
            hostBlocks.add (text.getIntValue());

        if (hostBlocks.isEmpty() || hostBlocks.contains (0) || run.preparedBlock < 1 || run.totalSamples < 1)
            juce::ConsoleApplication::fail ("Expected --host-blocks=N[,N...], a --block and --samples above 0");

        Watchdog watchdog (watchdogSeconds (args, 60.0), "long-blocks");
        bool carriesSignal = false;

        for (const int hostBlock : hostBlocks)
        {
            const auto what = "blocks of " + juce::String (hostBlock) + " samples, prepared for "
                              + juce::String (run.preparedBlock);

            watchdog.step (what + ", cut by the host");
            const auto expected = play (args, run, hostBlock, run.preparedBlock);

            watchdog.step (what + ", sent whole");
            const auto got = play (args, run, hostBlock, hostBlock);

            report.add (what + ": same output as when the host cuts them", comparison (got, expected, run.totalSamples));

            for (const float sample : expected)
                carriesSignal = carriesSignal || std::abs (sample) > 0.01f;
        }

        // Equal outputs prove little if both are silent.
        report.add ("the output carries the signal", carriesSignal);
    }
}

HostCommand longBlocksCommand()
{
    return { "long-blocks", "--host-blocks=N[,N...] [--block=N] [--rate=HZ] [--channels=1|2] [--samples=N] [--set=NAME=VALUE ...] [--watchdog=SECONDS]",
             "blocks longer than the prepared size against the same audio cut into prepared-size pieces", run };
}
