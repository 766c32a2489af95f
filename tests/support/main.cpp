// Test entry point: every test process runs with a fresh, empty HOME, so the application-data
// folder (presets, settings) is a temporary one, removed again at exit, and no editor's
// update check leaves the machine.

#include "editor/UpdateCheck.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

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

    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();

   #if JUCE_WINDOWS
    quenlow_test::emptyTestApplicationDataFolder();
   #else
    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
   #endif
    return result;
}
