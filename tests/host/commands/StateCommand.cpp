// A project saved and reopened: the host keeps the plug-in's state, the parameters move on, and
// the saved state is handed back. The starting state is a file restored first in the standalone
// program's form, so that it carries a preset name; --bypass saves it with the plug-in bypassed.

#include "HostCommand.h"
#include "HostedPlugin.h"
#include "SavedState.h"

namespace
{
    /** The plug-in's own parameters as the host sees them (normalised), without "Bypass". */
    juce::Array<float> parameterValues (juce::AudioPluginInstance& plugin)
    {
        juce::Array<float> values;
        for (auto* parameter : plugin.getParameters())
            if (parameter != plugin.getBypassParameter())
                values.add (parameter->getValue());
        return values;
    }

    juce::String countEqual (const juce::Array<float>& a, const juce::Array<float>& b)
    {
        int equal = 0;
        for (int i = 0; i < a.size(); ++i)
            equal += a[i] == b[i] ? 1 : 0;
        return juce::String (equal) + " of " + juce::String (a.size());
    }

    void reportTrailer (Report& report, const juce::String& prefix, const SavedState::Parts& parts)
    {
        report.add (prefix + "trailer: 8 zero bytes and a JUCEPrivateData tree",
                    parts.hasTrailer && parts.trailerStartsWithZeros && parts.privateData.hasType ("JUCEPrivateData"));
        report.add (prefix + "trailer bypass", (bool) parts.privateData.getProperty ("Bypass", false));
    }

    void run (const juce::ArgumentList& args, Report& report)
    {
        HostedPlugin hosted (CommandLine::bundle (args));
        auto& plugin = hosted.instance();
        auto* bypass = plugin.getBypassParameter();

        if (bypass == nullptr)
            juce::ConsoleApplication::fail ("The plug-in has no bypass parameter");

        hosted.prepare (48000.0, 512);
        hosted.restoreState (SavedState::standaloneForm (args.getExistingFileForOption ("--from").loadFileAsString()));
        hosted.processSilence();

        if (args.containsOption ("--bypass"))
        {
            bypass->setValue (1.0f);
            hosted.processSilence();
        }

        // Saving the project.
        const auto saved = hosted.savedState();
        const auto savedParts = SavedState::split (saved);
        const auto savedValues = parameterValues (plugin);

        report.add ("saved state ends with", Report::quoted (SavedState::lastBytes (saved, 15)));
        reportTrailer (report, "saved ", savedParts);
        report.add ("saved processor part: VC2!, length of size - 9, final zero",
                    SavedState::hasProcessorFraming (savedParts.processorPart));
        report.add ("saved preset name", Report::quoted (SavedState::presetName (saved)));

        // Working on: every parameter moves to the other end of its range, bypass goes off.
        for (auto* parameter : plugin.getParameters())
            parameter->setValue (parameter == bypass ? 0.0f : (parameter->getValue() < 0.5f ? 1.0f : 0.0f));
        hosted.processSilence();

        report.add ("parameters as saved after the change", countEqual (savedValues, parameterValues (plugin)));
        report.add ("bypassed after the change", bypass->getValue() >= 0.5f);
        report.add ("preset name saved after the change", Report::quoted (SavedState::presetName (hosted.savedState())));

        // Reopening the project.
        hosted.restoreState (saved);
        hosted.processSilence();

        const auto again = hosted.savedState();
        const auto againParts = SavedState::split (again);

        report.add ("parameters as saved after restoring", countEqual (savedValues, parameterValues (plugin)));
        report.add ("bypassed after restoring", bypass->getValue() >= 0.5f);
        report.add ("preset name saved after restoring", Report::quoted (SavedState::presetName (again)));
        reportTrailer (report, "after restoring, ", againParts);
        report.add ("processor part saved after restoring equals the first one",
                    againParts.processorPart == savedParts.processorPart);
    }
}

HostCommand stateCommand()
{
    return { "state", "--from=FILE [--bypass]",
             "saves the state, changes every parameter, restores the state and reports what came back", run };
}
