// The latency while the host plays: one thread processes blocks without pause, as a host's
// audio thread does, while this (the message) thread moves the look-ahead, reads the latency
// through the component's processor interface again and again and takes the plug-in's change
// notifications. Each new look-ahead must reach the host as the latency; a data race between
// the two threads shows under ThreadSanitizer.

#include "HostCommand.h"
#include "HostedPlugin.h"
#include "TestPlayback.h"
#include "Vst3Sdk.h"
#include "Watchdog.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <set>
#include <thread>

namespace
{
    void run (const juce::ArgumentList& args, Report& report)
    {
        const double sampleRate = CommandLine::number (args, "--rate", 48000);
        const int blockSize = (int) CommandLine::number (args, "--block", 256);
        const auto lookaheads = juce::StringArray::fromTokens (args.getValueForOption ("--lookaheads"), ",", {});

        if (lookaheads.isEmpty())
            juce::ConsoleApplication::fail ("Expected --lookaheads=MS[,MS...]");

        Watchdog watchdog (watchdogSeconds (args, 60.0), "latency-while-playing");

        HostedPlugin hosted (CommandLine::bundle (args));
        hosted.useChannels (2);
        hosted.prepare (sampleRate, blockSize);

        Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> processor (hosted.component());
        if (processor == nullptr)
            juce::ConsoleApplication::fail ("The plug-in's component has no audio processor interface");

        // Every latency the look-ahead may ask for during the run: its value at the start and
        // each value given, in samples at this rate.
        std::set<int> possibleLatencies { hosted.latency() };
        for (const auto& ms : lookaheads)
            possibleLatencies.insert ((int) std::lround (ms.getDoubleValue() * sampleRate / 1000.0));

        std::atomic<bool> playing { true };
        std::thread audioThread ([&] {
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::int64 position = 0;

            while (playing.load())
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < blockSize; ++i)
                        buffer.setSample (c, i, testSignal (c, position + i, sampleRate));

                hosted.process (buffer);
                position += blockSize;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        });

        bool onlyPossibleLatenciesRead = true;

        for (const auto& ms : lookaheads)
        {
            watchdog.step ("look-ahead " + ms + " ms");
            hosted.set ("Look ahead", hosted.normalisedValue ("Look ahead", ms));
            const int expected = (int) std::lround (ms.getDoubleValue() * sampleRate / 1000.0);

            // Until the host has been told the new latency, or for at most a few seconds: read it
            // through the processor interface, as a host does when it updates its delay
            // compensation, and let the notifications in.
            const auto deadline = juce::Time::getMillisecondCounter() + 5000;

            while (hosted.instance().getLatencySamples() != expected && juce::Time::getMillisecondCounter() < deadline)
            {
                for (int i = 0; i < 20; ++i)
                    onlyPossibleLatenciesRead = possibleLatencies.count ((int) processor->getLatencySamples()) != 0
                                                && onlyPossibleLatenciesRead;

                juce::MessageManager::getInstance()->runDispatchLoopUntil (1);
            }

            report.add ("look-ahead " + ms + " ms: latency the host was told", hosted.instance().getLatencySamples());
        }

        playing = false;
        audioThread.join();

        report.add ("latency read while playing was always one the look-ahead asked for", onlyPossibleLatenciesRead);
    }
}

HostCommand latencyWhilePlayingCommand()
{
    return { "latency-while-playing", "--lookaheads=MS[,MS...] [--rate=HZ] [--block=N] [--watchdog=SECONDS]",
             "moves the look-ahead while another thread processes and reads the latency meanwhile", run };
}
