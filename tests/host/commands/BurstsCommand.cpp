// Hostile audio through the plug-in: the test signal with bursts of NaN, infinities, huge
// finite values and a single overflowing sample, as a broken plug-in or a bad file upstream
// might send them. For each burst the report counts the output samples that are not finite,
// while the burst's blocks last and from the block after the burst's last block on.

#include "HostCommand.h"
#include "HostedPlugin.h"
#include "TestPlayback.h"

#include <cmath>
#include <limits>

namespace
{
    struct Burst
    {
        const char* name;
        float (*sample) (int n, int channel); // n counts from the burst's first sample
    };

    constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
    constexpr float inf = std::numeric_limits<float>::infinity();
    constexpr float biggest = std::numeric_limits<float>::max();

    const Burst bursts[] = {
        { "NaN", [] (int, int) { return notANumber; } },
        { "+inf", [] (int, int) { return inf; } },
        { "-inf", [] (int, int) { return -inf; } },
        { "+/-FLT_MAX", [] (int n, int) { return n % 2 == 0 ? biggest : -biggest; } },
        { "NaN in channel 0", [] (int, int channel) { return channel == 0 ? notANumber : 0.5f; } },
        { "one sample of 1e20", [] (int n, int) { return n == 0 ? 1.0e20f : 0.1f; } },
    };

    constexpr int blocksBetweenBursts = 40;

    void run (const juce::ArgumentList& args, Report& report)
    {
        HostedPlugin hosted (CommandLine::bundle (args));

        const double sampleRate = CommandLine::number (args, "--rate", 48000);
        const int maximumBlock = (int) CommandLine::number (args, "--block", 512);
        const int channels = (int) CommandLine::number (args, "--channels", 2);
        const int burstLength = (int) CommandLine::number (args, "--burst-length", 700);
        const bool varying = args.containsOption ("--varying-blocks");

        hosted.useChannels (channels);
        hosted.applySettings (args);
        hosted.prepare (sampleRate, maximumBlock);

        // Block b's first sample, for every block of the run.
        const int numBursts = (int) std::size (bursts);
        const int blocks = blocksBetweenBursts * (numBursts + 1);
        std::vector<juce::int64> blockStarts { 0 };
        for (int b = 0; b < blocks; ++b)
            blockStarts.push_back (blockStarts.back() + blockSizeAt (b, maximumBlock, varying));

        // Burst k starts a third into block 40 (k + 1) and lasts burstLength samples.
        const auto burstStart = [&] (int k) {
            const int block = blocksBetweenBursts * (k + 1);
            return blockStarts[(size_t) block] + (blockStarts[(size_t) block + 1] - blockStarts[(size_t) block]) / 3;
        };

        std::vector<int> nonFiniteDuring ((size_t) numBursts), nonFiniteAfter ((size_t) numBursts);
        juce::AudioBuffer<float> buffer (channels, maximumBlock);
        int burst = -1;         // the last burst that has started
        bool burstOver = false; // its last sample lay in an earlier block

        for (int b = 0; b < blocks; ++b)
        {
            const auto start = blockStarts[(size_t) b];
            const int numSamples = (int) (blockStarts[(size_t) b + 1] - start);
            buffer.setSize (channels, numSamples, false, false, true);

            if (burst + 1 < numBursts && burstStart (burst + 1) < start + numSamples)
            {
                ++burst;
                burstOver = false;
            }
            else if (burst >= 0 && burstStart (burst) + burstLength <= start)
            {
                burstOver = true;
            }

            for (int c = 0; c < channels; ++c)
            {
                for (int i = 0; i < numSamples; ++i)
                {
                    const auto n = burst >= 0 ? start + i - burstStart (burst) : -1;
                    buffer.setSample (c, i, n >= 0 && n < burstLength ? bursts[burst].sample ((int) n, c) : testSignal (c, start + i, sampleRate));
                }
            }

            hosted.process (buffer);

            if (burst < 0)
                continue;

            for (int c = 0; c < channels; ++c)
                for (int i = 0; i < numSamples; ++i)
                    if (! std::isfinite (buffer.getSample (c, i)))
                        ++(burstOver ? nonFiniteAfter : nonFiniteDuring)[(size_t) burst];
        }

        report.add ("sample rate", juce::String (sampleRate));
        report.add ("channels", channels);
        report.add ("blocks", blocks);
        report.add ("burst length", burstLength);
        report.add ("latency", hosted.latency());

        for (int k = 0; k < numBursts; ++k)
        {
            report.add (juce::String (bursts[k].name) + ": non-finite output samples in the burst's blocks",
                        nonFiniteDuring[(size_t) k]);
            report.add (juce::String (bursts[k].name) + ": non-finite output samples from the next block on",
                        nonFiniteAfter[(size_t) k]);
        }
    }
}

HostCommand burstsCommand()
{
    return { "bursts",
             "[--rate=HZ] [--block=N] [--channels=1|2] [--varying-blocks] [--burst-length=N] [--set=NAME=VALUE ...]",
             "plays the test signal with bursts of NaN, infinities and huge values through the plug-in and counts "
             "the output samples that are not finite, during each burst's blocks and after them",
             run };
}
