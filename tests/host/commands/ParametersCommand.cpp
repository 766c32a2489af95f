// The parameter list as a host shows it: VST3 parameter ID, title, units, normalised default,
// step count (0 for continuous) and flags, in host order.

#include "HostCommand.h"
#include "HostedPlugin.h"

namespace
{
    void run (const juce::ArgumentList& args, Report& report)
    {
        HostedPlugin hosted (CommandLine::bundle (args));
        auto& plugin = hosted.instance();
        const auto& parameters = plugin.getParameters();

        // The count comes first, then one line per parameter, numbered from 1 in host order.
        report.add ("parameters", parameters.size());

        for (int i = 0; i < parameters.size(); ++i)
        {
            auto* parameter = parameters[i];
            // Only parameters of this type carry an ID; any other parameter shows id=?.
            const auto* hostedParameter = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter);
            // One less than the number of values: a two-state switch gives 1, and a continuous
            // parameter gives 0.
            const int stepCount = parameter->isDiscrete() ? parameter->getNumSteps() - 1 : 0;

            juce::StringArray flags;
            if (parameter->isAutomatable())
                flags.add ("automatable");
            if (parameter == plugin.getBypassParameter())
                flags.add ("bypass");

            // The default is printed with four decimals, and the name is limited to 1024
            // characters.
            report.add ("parameter " + juce::String (i + 1),
                        "id=" + (hostedParameter != nullptr ? hostedParameter->getParameterID() : juce::String ("?"))
                            + " name=" + Report::quoted (parameter->getName (1024))
                            + " label=" + Report::quoted (parameter->getLabel())
                            + " default=" + juce::String (parameter->getDefaultValue(), 4)
                            + " steps=" + juce::String (stepCount)
                            + " flags=" + flags.joinIntoString (","));
        }
    }
}

HostCommand parametersCommand()
{
    return { "parameters", "", "the parameters in host order with ID, name, label, default, steps and flags", run };
}
