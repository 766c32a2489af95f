#pragma once

// Where the tests' own files go. On Linux every test process has a temporary HOME of its own
// (tests/support/main.cpp). On Windows the application-data folder lies in the user's profile;
// the tests run under Wine in a prefix of their own (scripts/build-windows.sh), whose folder
// carries a marker file, and only such a folder is ever emptied.

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace quenlow_test
{
#if JUCE_WINDOWS
    inline juce::File testHome()
    {
        return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    }

    inline constexpr const char* testApplicationDataMarker = "quenlow-test-appdata";

    inline bool isTestApplicationDataFolder() { return testHome().getChildFile (testApplicationDataMarker).existsAsFile(); }

    /** Removes everything in the test prefix's application-data folder except its marker. */
    inline void emptyTestApplicationDataFolder()
    {
        if (! isTestApplicationDataFolder())
            return;

        for (const auto& child : testHome().findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
            if (child.getFileName() != testApplicationDataMarker)
                child.deleteRecursively();
    }
#else
    inline juce::File testHome()
    {
        return juce::File (juce::String (std::getenv ("HOME")));
    }
#endif
}
