#pragma once

// Shared helpers for the preset and saved-state tests.

#include "processor/PresetManager.h"
#include "processor/QuenlowAudioProcessor.h"
#include "support/ProcessorTestSupport.h"
#include "support/PublishedPresets.h"
#include "support/TestHome.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ostream>

namespace juce
{
    /** Lets test failures show file lists as text. */
    inline void PrintTo (const StringArray& strings, std::ostream* os)
    {
        *os << "{ \"" << strings.joinIntoString ("\", \"") << "\" }";
    }
}

namespace quenlow_test
{
    inline juce::File presetsFolder() { return PresetManager::getPresetsFolder(); }

    /** Every preset there is before the user saves one: "Default", then the factory presets. */
    inline juce::StringArray builtInPresetNames()
    {
        juce::StringArray names { "Default" };
        for (const auto& preset : publishedFactoryPresets)
            names.add (preset.name);
        return names;
    }

    /** A factory preset's name without its folder and number, e.g. "Add the Peaks". */
    inline juce::String factoryPresetTitle (int number)
    {
        return juce::String (factoryPresetName (number)).fromFirstOccurrenceOf (" ", false, false);
    }

    inline juce::File writeTextFile (const juce::File& file, const juce::String& text)
    {
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text, false, false, nullptr);
        return file;
    }

    /** Relative paths ("/" between levels) of every file below a folder, sorted. */
    inline juce::StringArray filesBelow (const juce::File& folder)
    {
        juce::StringArray paths;
        for (const auto& f : folder.findChildFiles (juce::File::findFiles, true, "*"))
            paths.add (f.getRelativePathFrom (folder).replaceCharacter (juce::File::getSeparatorChar(), '/'));
        paths.sort (false);
        return paths;
    }

    /** Each test starts and ends with an empty presets folder. The folder lives in the
        temporary HOME that tests/support/main.cpp sets up (on Windows in the test prefix's
        application-data folder); the fixture refuses to wipe anything else. */
    class PresetsFolderTest : public ::testing::Test
    {
    protected:
        void SetUp() override { wipeHome(); }
        void TearDown() override { wipeHome(); }

        static juce::File home() { return testHome(); }

    private:
        static void wipeHome()
        {
#if JUCE_WINDOWS
            ASSERT_TRUE (isTestApplicationDataFolder()) << "refusing to wipe " << home().getFullPathName();
            emptyTestApplicationDataFolder();
#else
            const auto folder = home();
            ASSERT_TRUE (folder.getFileName().startsWith ("quenlow-test-")) << "refusing to wipe " << folder.getFullPathName();
            for (const auto& child : folder.findChildFiles (juce::File::findFilesAndDirectories, false, "*"))
                child.deleteRecursively();
#endif
        }
    };
}
