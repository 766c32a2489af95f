// The latency a host is told: after preparing with the defaults, after the --set values have
// reached the processor with one block of playback, and after preparing again at each rate.

#include "HostCommand.h"
#include "HostedPlugin.h"

namespace
{
    void run (const juce::ArgumentList& args, Report& report)
    {
        HostedPlugin hosted (CommandLine::bundle (args));
        const int blockSize = (int) CommandLine::number (args, "--block", 512);

        juce::Array<double> rates;
        for (const auto& rate : juce::StringArray::fromTokens (args.getValueForOption ("--rates"), ",", {}))
            rates.add (rate.getDoubleValue());

        if (rates.isEmpty() || rates.contains (0.0))
            juce::ConsoleApplication::fail ("Expected --rates=RATE[,RATE...]");

        const auto atRate = [] (double rate) { return " at " + juce::String (rate) + " Hz"; };

        hosted.prepare (rates[0], blockSize);
        report.add ("latency after preparing" + atRate (rates[0]), hosted.latency());

        hosted.applySettings (args);
        juce::AudioBuffer<float> silence (2, blockSize);
        silence.clear();
        hosted.process (silence);
        report.add ("latency after one block with the settings", hosted.latency());

        for (const auto rate : rates)
        {
            hosted.prepare (rate, blockSize);
            report.add ("latency after preparing" + atRate (rate), hosted.latency());
        }
    }
}

HostCommand latencyCommand()
{
    return { "latency", "--rates=RATE[,RATE...] [--block=N] [--set=NAME=VALUE ...]",
             "the reported latency before and after the settings and after preparing at each rate", run };
}
