#pragma once

#include "Report.h"

#include <functional>
#include <vector>

/** One subcommand of the test host:  quenlow_testhost NAME BUNDLE [--option=value ...]
    A command loads the bundle, looks at one aspect of it the way a host does and writes what
    it saw into the report. Failures to load or to run end the program through
    juce::ConsoleApplication::fail with a message on standard error. */
struct HostCommand
{
    juce::String name;
    juce::String options; // for the help text
    juce::String summary;
    std::function<void (const juce::ArgumentList&, Report&)> run;
};

/** Every subcommand, in the order of the help text. A new command is a function below,
    defined in its own file under commands/, and one entry in allHostCommands(). */
std::vector<HostCommand> allHostCommands();

HostCommand factoryCommand();
HostCommand describeCommand();
HostCommand parametersCommand();
HostCommand latencyCommand();
HostCommand processCommand();
HostCommand stateCommand();
HostCommand restoreCommand();
HostCommand renderCommand();
HostCommand burstsCommand();
HostCommand damagedStatesCommand();
HostCommand presetNamesCommand();
HostCommand instancesCommand();
HostCommand longBlocksCommand();
HostCommand latencyWhilePlayingCommand();

/** Reading the command line shared by all commands. */
namespace CommandLine
{
    /** The bundle, the argument after the command name. */
    juce::File bundle (const juce::ArgumentList& args);

    /** The number given as --option=N, or the fallback when the option is absent. */
    double number (const juce::ArgumentList& args, const char* option, double fallback);

    /** The values of every --option=value, in command-line order. */
    juce::StringArray allValues (const juce::ArgumentList& args, const char* option);

    /** A parameter value given as NAME=VALUE, VALUE plain as the plug-in shows it: a number in
        the parameter's unit, or a choice's or switch's name. HostedPlugin::normalisedValue
        converts it. */
    struct ParameterSetting
    {
        juce::String name;
        juce::String plainValue;
    };

    ParameterSetting parameterSetting (const juce::String& text);
}
