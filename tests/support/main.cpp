// Test entry point: every test process runs with a fresh, empty HOME, so the application-data
// folder (presets, settings) is a temporary one, removed again at exit, and no editor's
// update check leaves the machine.

#include "editor/UpdateCheck.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

int main (int argc, char** argv)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "quenlow-test-XXXXXX").string();
    const char* home = mkdtemp (pattern.data());
    if (home == nullptr)
        return 2;

    setenv ("HOME", home, 1);
    unsetenv ("XDG_CONFIG_HOME");

    // Every editor a test opens asks a closed loopback port instead of the maker's server,
    // so no test reaches beyond this machine; the update check's own tests start their own
    // local server.
    useUpdateEndpointForTesting ("http://127.0.0.1:9/quenlow/latest_version.txt");

    ::testing::InitGoogleTest (&argc, argv);
    const int result = RUN_ALL_TESTS();

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
