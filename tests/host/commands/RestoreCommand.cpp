// A state in the standalone program's form (no wrapper trailer) handed to the plug-in, as when a
// state file saved by the program is opened in a host: the values and the preset name it brings,
// and the latency the host sees before and after the next block.

#include "HostCommand.h"
#include "HostedPlugin.h"
#include "SavedState.h"

#include <sstream>

namespace
{
    /** A plain value as a person writes it: 20, -3, 8.67. */
    juce::String plain (double value)
    {
        std::ostringstream text;
        text << value;
        return text.str();
    }

    void run (const juce::ArgumentList& args, Report& report)
    {
        HostedPlugin hosted (CommandLine::bundle (args));
        const auto state = SavedState::standaloneForm (args.getExistingFileForOption ("--from").loadFileAsString());

        hosted.prepare (CommandLine::number (args, "--rate", 48000), 512);
        report.add ("restored state has a trailer", SavedState::split (state).hasTrailer);
        report.add ("latency before restoring", hosted.latency());

        hosted.restoreState (state);
        report.add ("latency after restoring, before the next block", hosted.latency());

        hosted.processSilence();
        report.add ("latency after the next block", hosted.latency());

        const auto saved = hosted.savedState();
        report.add ("preset name saved next", Report::quoted (SavedState::presetName (saved)));

        if (const auto xml = SavedState::processorXml (SavedState::split (saved).processorPart))
            for (const auto* parameter : xml->getChildWithTagNameIterator ("PARAM"))
                report.add ("saved " + parameter->getStringAttribute ("id"), plain (parameter->getDoubleAttribute ("value")));
        else
            report.add ("saved state", juce::String ("(unreadable)"));
    }
}

HostCommand restoreCommand()
{
    return { "restore", "--from=FILE [--rate=HZ]",
             "restores a state in the standalone program's form and reports values, preset name and latency", run };
}
