// A run of audio blocks through the plug-in, as a host's playback sends them, with the test
// signal of TestPlayback.h as input.

#include "HostCommand.h"
#include "HostedPlugin.h"
#include "TestPlayback.h"

#include <cmath>

namespace
{
    void run (const juce::ArgumentList& args, Report& report)
    {
        HostedPlugin hosted (CommandLine::bundle (args));
        auto& plugin = hosted.instance();

        const double sampleRate = CommandLine::number (args, "--rate", 48000);
        const int maximumBlock = (int) CommandLine::number (args, "--block", 512);
        const int blocks = (int) CommandLine::number (args, "--blocks", 100);
        const int channels = (int) CommandLine::number (args, "--channels", 2);
        const bool varying = args.containsOption ("--varying-blocks");
        const bool bypass = args.containsOption ("--bypass");

        hosted.useChannels (channels);
        hosted.applySettings (args);

        if (bypass)
        {
            if (auto* bypassParameter = plugin.getBypassParameter())
                bypassParameter->setValue (1.0f);
            else
                juce::ConsoleApplication::fail ("The plug-in has no bypass parameter");
        }

        hosted.prepare (sampleRate, maximumBlock);

        juce::AudioBuffer<float> buffer (channels, maximumBlock);
        juce::int64 position = 0;
        bool finite = true;
        float maxDifference = 0.0f;

        for (int b = 0; b < blocks; ++b)
        {
            const int numSamples = blockSizeAt (b, maximumBlock, varying);
            buffer.setSize (channels, numSamples, false, false, true);

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < numSamples; ++i)
                    buffer.setSample (c, i, testSignal (c, position + i, sampleRate));

            hosted.process (buffer);

            for (int c = 0; c < channels; ++c)
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    const float out = buffer.getSample (c, i);
                    finite = finite && std::isfinite (out);
                    maxDifference = juce::jmax (maxDifference, std::abs (out - testSignal (c, position + i, sampleRate)));
                }
            }

            position += numSamples;
        }

        report.add ("sample rate", juce::String (sampleRate));
        report.add ("channels", channels);
        report.add ("blocks", blocks);
        report.add ("samples", juce::String (position));
        report.add ("bypassed", bypass);
        report.add ("latency", hosted.latency());
        report.add ("output finite", finite);

        if (args.containsOption ("--diff-input"))
            report.add ("largest difference between output and input", juce::String (maxDifference));
    }
}

HostCommand processCommand()
{
    return { "process",
             "[--rate=HZ] [--block=N] [--blocks=N] [--channels=1|2] [--varying-blocks] [--bypass] [--diff-input] [--set=NAME=VALUE ...]",
             "runs the test signal through the plug-in block by block and reports on the output", run };
}
