// Test entry point: every test process runs with a fresh, empty HOME, so the application-data
// folder (presets, settings) is a temporary one, removed again at exit, and no editor's
// update check leaves the machine. Every test runs with the framework initialised on its thread.

#include "editor/UpdateCheck.h"
#include "support/Headless.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace
{
    /** A host has its message thread running before it creates a plug-in, and processors and
        editors start timers and post updates from their constructors. Each test therefore runs
        with the framework initialised on its own thread, which becomes the message thread, and
        shut down after it (tests that open their own initialiser just nest inside this one). */
    class FrameworkForEachTest : public ::testing::EmptyTestEventListener
    {
        void OnTestStart (const ::testing::TestInfo&) override { framework = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void OnTestEnd (const ::testing::TestInfo&) override { framework.reset(); }

        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> framework;
    };
}

int main (int argc, char** argv)
{
#if JUCE_WINDOWS
    // Windows keeps the application-data folder in the user's profile, where no variable of
    // this process can move it. The Windows tests run under Wine in a prefix of their own
    // (scripts/build-windows.sh) whose folder holds a marker file; they refuse to run anywhere
    // else, so they never touch a user's presets.
    if (! quenlow_test::isTestApplicationDataFolder())
    {
        std::fprintf (stderr, "Refusing to run: the application-data folder is not the test prefix's "
                              "(no quenlow-test-appdata in it)\n");
        return 2;
    }

    quenlow_test::emptyTestApplicationDataFolder();
#else
    std::string pattern = (std::filesystem::temp_directory_path() / "quenlow-test-XXXXXX").string();
    const char* home = mkdtemp (pattern.data());
    if (home == nullptr)
        return 2;

    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");
#endif

    // Every editor a test opens asks a closed loopback port instead of the maker's server,
    // so no test reaches beyond this machine; the update check's own tests start their own
    // local server.
    useUpdateEndpointForTesting ("http://127.0.0.1:9/quenlow/latest_version.txt");

    quenlow_test::stayHeadlessUnlessADisplayIsGiven();
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append (new FrameworkForEachTest());
    const int result = RUN_ALL_TESTS();

#if JUCE_WINDOWS
    quenlow_test::emptyTestApplicationDataFolder();
#else
    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
#endif
    return result;
}
