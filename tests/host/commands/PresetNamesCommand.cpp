// The preset name a project keeps: a state saved while modified comes back modified and saves
// again to the same bytes, and a name that no preset could have is dropped on restoring
// rather than carried into every later save. The starting state is a file in the standalone
// program's form, which carries a preset name.

#include "HostCommand.h"
#include "HostedPlugin.h"
#include "SavedState.h"

namespace
{
    /** Short names as they are, long ones by their length. */
    juce::String shown (const juce::String& name)
    {
        return name.length() <= 40 ? Report::quoted (name) : "(" + juce::String (name.length()) + " characters)";
    }

    void run (const juce::ArgumentList& args, Report& report)
    {
        const auto bundle = CommandLine::bundle (args);
        const auto document = args.getExistingFileForOption ("--from").loadFileAsString();
        const juce::String nameAttribute ("quenlowCurrentPreset=\"");
        const auto storedName = document.fromFirstOccurrenceOf (nameAttribute, false, false).upToFirstOccurrenceOf ("\"", false, false);

        if (storedName.isEmpty())
            juce::ConsoleApplication::fail ("The state file carries no preset name");

        // Working on a preset: one parameter moves, and the project is saved.
        HostedPlugin first (bundle);
        first.prepare (48000.0, 512);
        first.restoreState (SavedState::standaloneForm (document));
        first.processSilence();

        auto& moved = *first.instance().getParameters()[0];
        moved.setValue (moved.getValue() < 0.5f ? 1.0f : 0.0f);
        first.processSilence();

        const auto modified = first.savedState();
        report.add ("preset name saved while modified", Report::quoted (SavedState::presetName (modified)));

        // Reopening the project in another instance, and saving it again.
        HostedPlugin reopened (bundle);
        reopened.prepare (48000.0, 512);
        reopened.restoreState (modified);
        reopened.processSilence();

        const auto again = reopened.savedState();
        report.add ("preset name saved after reopening", Report::quoted (SavedState::presetName (again)));
        report.add ("processor part saved after reopening equals the first one",
                    SavedState::split (again).processorPart == SavedState::split (modified).processorPart);

        // States whose name is replaced, as XML text; the values stay those of the file.
        const struct
        {
            const char* what;
            juce::String name;
        } cases[] = {
            { "100000 characters", juce::String::repeatedString ("n", 100000) },
            { "a control character", "Mine&#1;" },
            { "CR LF", "Two&#13;&#10;lines" },
            { "a level of 252 bytes", "Bank/" + juce::String::repeatedString ("n", 252) },
            { "251 bytes", juce::String::repeatedString ("n", 251) },
            { "a user preset in a folder", "Bank/Mine" },
        };

        for (const auto& c : cases)
        {
            reopened.restoreState (SavedState::standaloneForm (document.replace (nameAttribute + storedName, nameAttribute + c.name)));
            reopened.processSilence();

            const auto saved = reopened.savedState();
            report.add (juce::String (c.what) + ": preset name saved next", shown (SavedState::presetName (saved)));
            report.add (juce::String (c.what) + ": processor part under 2 KB", SavedState::split (saved).processorPart.getSize() < 2048);
        }
    }
}

HostCommand presetNamesCommand()
{
    return { "preset-names", "--from=FILE",
             "saves a modified state, reopens it in another instance, and restores states with names no preset can have", run };
}
