/*
 * Lists every subcommand and reads the command-line arguments that all of them share. Any argument
 * these readers cannot use ends the program through juce::ConsoleApplication::fail instead of
 * returning.
 */
#include "HostCommand.h"

#include <filesystem>

std::vector<HostCommand> allHostCommands()
{
    return { factoryCommand(), describeCommand(), parametersCommand(), latencyCommand(), processCommand(),
             stateCommand(), restoreCommand(), renderCommand(), burstsCommand(), damagedStatesCommand(),
             presetNamesCommand(), instancesCommand(), longBlocksCommand(), latencyWhilePlayingCommand() };
}

namespace CommandLine
{
    juce::File bundle (const juce::ArgumentList& args)
    {
        // args[0] is the command name, so the bundle must be args[1], and it must not look like an
        // option.
        if (args.size() < 2 || args[1].isOption())
            juce::ConsoleApplication::fail ("Expected the path of a .vst3 bundle after the command name");

        // Resolved like a host resolves its plug-in paths, so that "x/../.." forms work too.
        std::error_code error;
        // The error_code overload reports failure in error instead of throwing. A path that
        // resolves but is not a directory also fails.
        const auto path = std::filesystem::weakly_canonical (args[1].resolveAsFile().getFullPathName().toStdString(), error);
        const juce::File bundle (juce::String (path.string()));

        if (error || ! bundle.isDirectory())
            juce::ConsoleApplication::fail ("Could not find the bundle: " + args[1].text);

        return bundle;
    }

    double number (const juce::ArgumentList& args, const char* option, double fallback)
    {
        if (! args.containsOption (option))
            return fallback;

        const auto text = args.getValueForOption (option).trim();

        // Only digits, '.', '-', '+' and 'e' pass, so "1e3" is read as 1000 while "1E3" and "0x10"
        // fail. Text such as "1-2" passes the check and goes to getDoubleValue unchanged.
        if (! text.containsOnly ("0123456789.-+e"))
            juce::ConsoleApplication::fail (juce::String ("Expected a number: ") + option + "=" + text);

        return text.getDoubleValue();
    }

    juce::StringArray allValues (const juce::ArgumentList& args, const char* option)
    {
        juce::StringArray values;

        // Only long options count, so --set=a and --set=b both come back, in command-line order.
        for (int i = 0; i < args.size(); ++i)
            if (args[i].isLongOption (option))
                values.add (args[i].getLongOptionValue());

        return values;
    }

    ParameterSetting parameterSetting (const juce::String& text)
    {
        // Splits at the last '=', so "a=b=3" gives the name "a=b" and the value "3". The value is
        // trimmed but the name is not.
        const auto name = text.upToLastOccurrenceOf ("=", false, false);
        const auto plainValue = text.fromLastOccurrenceOf ("=", false, false).trim();

        if (name.isEmpty() || plainValue.isEmpty())
            juce::ConsoleApplication::fail ("Expected NAME=VALUE, got: " + text);

        return { name, plainValue };
    }
}
