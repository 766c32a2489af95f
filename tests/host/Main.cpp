// A command-line VST3 host for the built plug-in. It loads the bundle the way a DAW does and
// reports what it sees; with --expect=FILE it also compares the report with FILE and fails on
// any difference, which is how the CTest cases in this folder use it.

#include "HostCommand.h"
#include "tests/support/Headless.h"

#include <juce_events/juce_events.h>

#include <cstdlib>
#include <filesystem>
#include <iostream>

namespace
{
#if JUCE_WINDOWS
    /** Windows keeps the application-data folder in the user's profile, where no variable of
        this process can move it. The Windows checks run under Wine in a prefix of their own
        (scripts/build-windows.sh) whose folder holds a marker file; the host refuses to run
        anywhere else, and removes the product's folder there before and after each run. */
    class TemporaryHome
    {
    public:
        TemporaryHome()
        {
            const auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

            if (! appData.getChildFile ("quenlow-test-appdata").existsAsFile())
            {
                std::cerr << "Refusing to run: " << appData.getFullPathName()
                          << " is not the test prefix's application-data folder (no quenlow-test-appdata)\n";
                std::exit (2);
            }

            productFolder = appData.getChildFile ("Quenlow");
            productFolder.deleteRecursively();
        }

        ~TemporaryHome() { productFolder.deleteRecursively(); }

    private:
        juce::File productFolder;
    };
#else
    /** Plug-in instances create their presets folder under HOME: give the process an empty
        temporary one so that no run touches the user's files or sees another run's. */
    class TemporaryHome
    {
    public:
        TemporaryHome()
        {
            std::string pattern = (std::filesystem::temp_directory_path() / "quenlow-host-XXXXXX").string();
            if (mkdtemp (pattern.data()) == nullptr)
                return;

            path = pattern;
            setenv ("HOME", path.c_str(), 1);
            unsetenv ("XDG_CONFIG_HOME");
        }

        ~TemporaryHome()
        {
            std::error_code ignored;
            if (! path.empty())
                std::filesystem::remove_all (path, ignored);
        }

    private:
        std::string path;
    };
#endif

    void runAndReport (const HostCommand& command, const juce::ArgumentList& args)
    {
        Report report;
        command.run (args, report);
        std::cout << report.text() << std::flush;

        if (! args.containsOption ("--expect"))
            return;

        const auto expectedFile = args.getExistingFileForOption ("--expect");
        const auto differences = report.differencesFrom (expectedFile.loadFileAsString());

        if (! differences.isEmpty())
            juce::ConsoleApplication::fail ("The report differs from " + expectedFile.getFullPathName() + ":\n  "
                                            + differences.joinIntoString ("\n  "));
    }
}

int main (int argc, char* argv[])
{
    quenlow_test::stayHeadlessUnlessADisplayIsGiven(); // the plug-in inside reads it too
    const TemporaryHome home;
    const juce::ScopedJuceInitialiser_GUI messageManager;

    juce::ConsoleApplication app;

    for (const auto& command : allHostCommands())
        app.addCommand ({ command.name,
                          command.name + " BUNDLE " + command.options + " [--expect=FILE]",
                          command.summary,
                          {},
                          [command] (const juce::ArgumentList& args) { runAndReport (command, args); } });

    app.addHelpCommand ("--help|-h", "Quenlow test host: loads a VST3 bundle and reports what a host sees.", false);

    return app.findAndRunCommand (juce::ArgumentList (argc, argv), true);
}
