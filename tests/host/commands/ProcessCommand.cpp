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
        // Not const: the toggles below flip it, and it decides whether the current block is
        // compared with the delayed input.
        bool bypass = args.containsOption ("--bypass");

        // Blocks before which the host flips its bypass switch, as a user does during playback.
        juce::Array<int> toggles;
        for (const auto& text : juce::StringArray::fromTokens (args.getValueForOption ("--bypass-toggles"), ",", {}))
            toggles.add (text.getIntValue());

        hosted.useChannels (channels);
        hosted.applySettings (args);

        auto* bypassParameter = plugin.getBypassParameter();
        // Checked before any use, since both bypass paths dereference this pointer.
        if ((bypass || ! toggles.isEmpty()) && bypassParameter == nullptr)
            juce::ConsoleApplication::fail ("The plug-in has no bypass parameter");

        // Set before preparing, so the plug-in is bypassed from its first block.
        if (bypass)
            bypassParameter->setValue (1.0f);

        hosted.prepare (sampleRate, maximumBlock);
        // Read once after preparing. The closure below uses this value, while the report reads the
        // latency again at the end.
        const int latency = hosted.latency();

        // The input from `latency` samples earlier: what a latency-compensating host expects
        // from a bypassed plug-in.
        const auto delayedInput = [&] (int channel, juce::int64 index) {
            // With a latency of 64, sample 10 is expected to be silence and sample 100 to be the
            // test signal at sample 36.
            return index < latency ? 0.0f : testSignal (channel, index - latency, sampleRate);
        };

        juce::AudioBuffer<float> buffer (channels, maximumBlock);
        juce::int64 position = 0;
        bool finite = true;
        int bypassedBlocks = 0;
        float maxDifference = 0.0f;

        for (int b = 0; b < blocks; ++b)
        {
            // Block indices count from 0, so --bypass-toggles=10 flips before the eleventh block.
            // A block listed twice flips only once.
            if (toggles.contains (b))
            {
                bypass = ! bypass;
                bypassParameter->setValue (bypass ? 1.0f : 0.0f);
            }

            const int numSamples = blockSizeAt (b, maximumBlock, varying);
            // Shrinks within the storage allocated for maximumBlock without reallocating. The old
            // contents need not be kept, because the input overwrites them.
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
                    // The state after this block's toggle decides, so a block that switches bypass
                    // on is compared in full.
                    if (bypass)
                        maxDifference = juce::jmax (maxDifference, std::abs (out - delayedInput (c, position + i)));
                }
            }

            bypassedBlocks += bypass ? 1 : 0;
            position += numSamples;
        }

        report.add ("sample rate", juce::String (sampleRate));
        report.add ("channels", channels);
        report.add ("blocks", blocks);
        // Written as a String since position is a 64-bit count.
        report.add ("samples", juce::String (position));
        report.add ("bypassed blocks", bypassedBlocks);
        report.add ("latency", hosted.latency());
        report.add ("output finite", finite);

        // The difference is measured on every run but reported only when asked for.
        if (args.containsOption ("--diff-delayed-input"))
            report.add ("largest difference between bypassed output and input delayed by the latency",
                        juce::String (maxDifference));
    }
}

HostCommand processCommand()
{
    return { "process",
             "[--rate=HZ] [--block=N] [--blocks=N] [--channels=1|2] [--varying-blocks] [--bypass] [--bypass-toggles=B,...] "
             "[--diff-delayed-input] [--set=NAME=VALUE ...]",
             "runs the test signal through the plug-in block by block and reports on the output; with bypass on "
             "from the start or switched before the given blocks, compares the bypassed blocks with the input "
             "delayed by the latency",
             run };
}
