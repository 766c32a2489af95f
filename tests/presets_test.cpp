// Factory presets and the preset manager's operations: loading, saving, renaming, deleting,
// the modified test, names restored from a saved state, and names that must not escape the
// presets folder.

#include "support/PresetTestSupport.h"
#include "support/PublishedParameters.h"
#include "support/PublishedPresets.h"

#include "processor/FactoryPresets.h"

#include <atomic>
#include <cmath>
#include <thread>

using namespace quenlow_test;

namespace
{
    // Passes when every published parameter's plain value is within a tolerance that grows with
    // its size, abs(value) * 1e-5 + 1e-5. A value of 1500 allows 0.01501, and a value of 0 allows
    // 1e-5. Each failure names the preset and the parameter id.
    void expectPresetValues (QuenlowAudioProcessor& processor, const PublishedPreset& preset)
    {
        for (size_t i = 0; i < numPublishedParameters; ++i)
        {
            const auto* id = publishedParameters[i].id;
            EXPECT_NEAR (plainValue (processor, id), preset.values[i], std::abs (preset.values[i]) * 1.0e-5f + 1.0e-5f)
                << preset.name << " " << id;
        }
    }

    // Sets each published parameter, in table order, to the matching entry of its own table. A
    // later load must then write every parameter for expectPresetValues to pass. The table is
    // sized numPublishedParameters, so an extra initialiser fails to compile.
    void scramble (QuenlowAudioProcessor& processor)
    {
        const float odd[numPublishedParameters] = { 1234, -0.7f, -51, 1, 1, 17, 22, 3, 150, 1500, 12, 0.2f, 1, 0, 0 };
        for (size_t i = 0; i < numPublishedParameters; ++i)
            setPlain (processor, publishedParameters[i].id, odd[i]);
    }

    // The processor is declared before the reference to its presetManager, so it is built first
    // and the reference binds to a live member. Tests in this fixture share the presets folder
    // provided by PresetsFolderTest, and files saved earlier in a test are still there later in
    // it.
    class PresetManagerTest : public PresetsFolderTest
    {
    protected:
        QuenlowAudioProcessor processor;
        PresetManager& manager = processor.presetManager;
    };
}

//==============================================================================
TEST_F (PresetManagerTest, FactoryPresetGivesItsTableValuesWhateverTheStateBefore)
{
    // Stops the test if the processor's factory list and the published table differ in length,
    // since the loop below only covers the published entries.
    ASSERT_EQ (factoryPresets.size(), std::size (publishedFactoryPresets));

    for (const auto& preset : publishedFactoryPresets)
    {
        // Scrambling before each load shows that a factory preset sets all values itself and does
        // not depend on the previous preset.
        scramble (processor);
        manager.loadPreset (preset.name);
        expectPresetValues (processor, preset);
        EXPECT_EQ (manager.getCurrentPresetName(), preset.name);
        // Loading a factory preset makes its own values the reference for the modified test, so
        // right after loading it is unmodified.
        EXPECT_FALSE (manager.isModified()) << preset.name;
    }
}

TEST_F (PresetManagerTest, FactoryValuesArriveNormalisedThroughEachParametersRange)
{
    for (const auto& preset : publishedFactoryPresets)
    {
        manager.loadPreset (preset.name);

        for (size_t i = 0; i < numPublishedParameters; ++i)
        {
            const auto& p = publishedParameters[i];
            // Maps the plain value through the parameter's range and then raises it to the power
            // skew, as written here. For example, start 0, end 100 and skew 1 turn a value of 25
            // into 0.25.
            const float expected = std::pow ((preset.values[i] - p.start) / (p.end - p.start), p.skew);
            EXPECT_NEAR (processor.parameters.getParameter (p.id)->getValue(), expected, 1.0e-5f)
                << preset.name << " " << p.id;
        }
    }

    // Spot checks on one preset: wet must land exactly on the top of its range (1.0), and makeup
    // must come out at 0.35 once normalised.
    manager.loadPreset ("Factory/07 Add the Peaks");
    EXPECT_EQ (processor.parameters.getParameter ("wet")->getValue(), 1.0f);
    EXPECT_FLOAT_EQ (processor.parameters.getParameter ("makeup")->getValue(), 0.35f);
}

TEST_F (PresetManagerTest, OnlyTheHardLimiterAddsLatencyFromTheNextBlock)
{
    // The rate and block size are set before prepareToPlay, so latency is computed against 48 kHz.
    processor.setRateAndBufferSizeDetails (48000.0, 64);
    processor.prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    juce::MidiBuffer midi;

    // Loading does not change the reported latency by itself. The audio thread takes up the
    // request in processBlock, and reportRequestedLatency then applies it.
    manager.loadPreset ("Factory/08 Hard limiter");
    EXPECT_EQ (processor.getLatencySamples(), 0);
    buffer.clear();
    processor.processBlock (buffer, midi);
    processor.reportRequestedLatency();             // the message thread's part
    EXPECT_EQ (processor.getLatencySamples(), 240); // 5 ms at 48 kHz

    for (const auto& preset : publishedFactoryPresets)
    {
        if (juce::String (preset.name).contains ("Hard limiter"))
            continue;

        // Going back to the hard limiter before every other preset makes each pass start at 240
        // samples, so the pass checks that the latency drops to 0.
        manager.loadPreset ("Factory/08 Hard limiter");
        manager.loadPreset (preset.name);
        buffer.clear();
        processor.processBlock (buffer, midi);
        processor.reportRequestedLatency();
        EXPECT_EQ (processor.getLatencySamples(), 0) << preset.name;
    }
}

// Before the loop, ratio is changed so the manager is modified under "Default". Each refused name
// must leave the name, the mark and the whole parameter state exactly as they were.
TEST_F (PresetManagerTest, NamesThatAreNoPresetChangeNothing)
{
    setPlain (processor, "ratio", 7.0f);
    const auto before = processor.parameters.copyState();

    // Near misses of real names: wrong case, a trailing space, a missing folder, lowercase
    // "default", plus an unknown name and an empty one. Matching is exact.
    const char* notPresets[] = { "factory/08 hard limiter", "Factory/08 Hard Limiter", "Factory/08 Hard limiter ",
                                 "Hard limiter", "default", "No such preset", "" };
    for (const auto* name : notPresets)
    {
        EXPECT_FALSE (PresetManager::isFactoryOrDefault (name)) << name;
        EXPECT_FALSE (manager.loadFactoryPreset (name)) << name;
        manager.loadPreset (name);
        EXPECT_EQ (manager.getCurrentPresetName(), "Default") << name;
        EXPECT_TRUE (manager.isModified()) << name;
        EXPECT_TRUE (processor.parameters.copyState().isEquivalentTo (before)) << name;
    }

    EXPECT_TRUE (PresetManager::isFactoryOrDefault ("Default"));
    for (const auto& preset : publishedFactoryPresets)
        EXPECT_TRUE (PresetManager::isFactoryOrDefault (preset.name));
}

//==============================================================================
TEST_F (PresetManagerTest, NewManagerIsDefaultAndUnmodified)
{
    EXPECT_EQ (manager.getCurrentPresetName(), "Default");
    EXPECT_FALSE (manager.isModified());
}

TEST_F (PresetManagerTest, ModifiedUntilAChangedValueIsSetBackExactly)
{
    // "Mine" is saved from the untouched defaults, so all three names start from a known reference
    // that loading restores.
    manager.savePreset ("Mine");
    const char* presets[] = { "Default", "Factory/04 Dual Noise Gate", "Mine" };

    for (const auto* name : presets)
    {
        manager.loadPreset (name);
        EXPECT_FALSE (manager.isModified()) << name;

        auto* knee = processor.parameters.getParameter ("knee");
        const float former = knee->getValue();
        // setValueNotifyingHost takes a normalised value. Any change in knee sets the mark, and
        // writing back exactly the former value clears it again, because the comparison is against
        // the stored values and not a "touched" flag.
        knee->setValueNotifyingHost (former + 0.25f);
        EXPECT_TRUE (manager.isModified()) << name;
        knee->setValueNotifyingHost (former);
        EXPECT_FALSE (manager.isModified()) << name;
        EXPECT_EQ (manager.getCurrentPresetName(), name);
    }
}

TEST_F (PresetManagerTest, InitialiseAfterChangesRestoresEveryDefaultUnmodified)
{
    scramble (processor);
    manager.initialisePreset();

    // A newly built processor supplies the defaults. The comparison is exact, so initialisePreset
    // must write every default as-is.
    QuenlowAudioProcessor fresh;
    for (const auto& p : publishedParameters)
        EXPECT_EQ (plainValue (processor, p.id), plainValue (fresh, p.id)) << p.id;

    EXPECT_EQ (manager.getCurrentPresetName(), "Default");
    EXPECT_FALSE (manager.isModified());
}

TEST_F (PresetManagerTest, SaveTrimsTheNameAndRefusesDefaultAndEmptyNames)
{
    // savedAs is the name the preset is stored under after the typed name is trimmed. nullptr
    // marks a refused save, which leaves the manager on "Default" and modified. Lowercase
    // "default" is accepted, so refusal matches "Default" case-sensitively after trimming.
    const struct
    {
        const char* typed;
        const char* savedAs;
    } cases[] = {
        { "  Night Bus  ", "Night Bus" },
        { "default", "default" },
        { "Drums/Room v1.2", "Drums/Room v1.2" },
        { "~draft", "~draft" },
        { " Default ", nullptr },
        { "Default", nullptr },
        { "", nullptr },
        { " \t ", nullptr },
    };

    for (const auto& c : cases)
    {
        // Each case starts from "Default" with threshold changed, so a refused save is seen to
        // leave the modified mark set.
        manager.initialisePreset();
        setPlain (processor, "threshold", -33.0f);
        manager.savePreset (c.typed);

        if (c.savedAs == nullptr)
        {
            // Listed by name, since Windows' file names ignore case ("default.xml" is saved).
            EXPECT_FALSE (filesBelow (presetsFolder()).contains ("Default.xml")) << c.typed;
            EXPECT_EQ (manager.getCurrentPresetName(), "Default") << c.typed;
            EXPECT_TRUE (manager.isModified()) << c.typed;
            continue;
        }

        // Built by hand: File::getChildFile would read "~draft" as a user's home folder.
        const juce::File expectedFile (presetsFolder().getFullPathName() + "/" + c.savedAs + ".xml");
        // A saved name becomes current and unmodified, and counts as a user preset.
        EXPECT_TRUE (expectedFile.existsAsFile()) << c.typed;
        EXPECT_EQ (manager.getCurrentPresetName(), c.savedAs);
        EXPECT_FALSE (manager.isModified()) << c.typed;
        EXPECT_TRUE (PresetManager::isUserPreset (c.savedAs)) << c.typed;
    }

    // Exactly four files remain. The slash in "Drums/Room v1.2" makes a subfolder, and none of the
    // refused names wrote a file.
    EXPECT_EQ (filesBelow (presetsFolder()), juce::StringArray ({ "Drums/Room v1.2.xml", "Night Bus.xml", "default.xml", "~draft.xml" }));
    EXPECT_FALSE (PresetManager::getAllPresetNames().contains ("default")); // equals "Default" ignoring case
}

TEST_F (PresetManagerTest, SavedPresetLoadsBackWithItsValues)
{
    // The initialise between save and load resets both values, so the load has to bring them back
    // from the file.
    setPlain (processor, "crossover", 640.0f);
    setPlain (processor, "mode", 1.0f);
    manager.savePreset ("Bus/Glue");

    manager.initialisePreset();
    manager.loadPreset ("Bus/Glue");

    EXPECT_NEAR (plainValue (processor, "crossover"), 640.0f, 0.01f);
    EXPECT_EQ (plainValue (processor, "mode"), 1.0f);
    EXPECT_EQ (manager.getCurrentPresetName(), "Bus/Glue");
    EXPECT_FALSE (manager.isModified());
}

TEST_F (PresetManagerTest, SavedFactoryNameOverridesTheBuiltInValuesUntilDeleted)
{
    const juce::String name ("Factory/07 Add the Peaks");
    manager.loadPreset (name);
    setPlain (processor, "ratio", 4.0f);
    // Saving under a factory name writes a user file at the matching path inside the presets
    // folder. That file then takes the place of the built-in values for loads.
    manager.savePreset (name);

    EXPECT_TRUE (presetsFolder().getChildFile ("Factory").getChildFile ("07 Add the Peaks.xml").existsAsFile());
    EXPECT_TRUE (PresetManager::isUserPreset (name));
    EXPECT_TRUE (PresetManager::isFactoryOrDefault (name));
    EXPECT_EQ (PresetManager::getAllPresetNames().size(), 10);

    manager.initialisePreset();
    manager.loadPreset (name);
    // With the user file present, loading the factory name gives the saved ratio of 4 and not the
    // built-in one.
    EXPECT_NEAR (plainValue (processor, "ratio"), 4.0f, 1.0e-4f);

    EXPECT_TRUE (manager.deletePreset (name));
    EXPECT_EQ (manager.getCurrentPresetName(), "Default"); // not the built-in values
    // Deleting the current preset initialises, so ratio returns to its default of 3 and the preset
    // is unmodified.
    EXPECT_EQ (plainValue (processor, "ratio"), 3.0f);
    EXPECT_FALSE (manager.isModified());
    EXPECT_FALSE (PresetManager::isUserPreset (name));

    manager.loadPreset (name);
    // Once the file is gone, the same name loads the built-in table again, with ratio 2.8.
    EXPECT_NEAR (plainValue (processor, "ratio"), 2.8f, 1.0e-4f);
}

TEST_F (PresetManagerTest, RenameMovesTheFileAndTheCurrentNameFollows)
{
    manager.savePreset ("Old");
    // The new name is trimmed before use, and "Archive/New" puts the file in a subfolder. Because
    // "Old" was current after the save, the current name moves with it.
    EXPECT_TRUE (manager.renamePreset ("Old", "  Archive/New  "));

    EXPECT_FALSE (presetsFolder().getChildFile ("Old.xml").exists());
    EXPECT_TRUE (presetsFolder().getChildFile ("Archive/New.xml").existsAsFile());
    EXPECT_EQ (manager.getCurrentPresetName(), "Archive/New");
    EXPECT_FALSE (manager.isModified());
}

TEST_F (PresetManagerTest, RenamingWhileModifiedKeepsTheModifiedMark)
{
    // Two passes: one renames the current preset and the other renames a different one. Each pass
    // uses its own names because files from the first pass stay in the folder.
    for (const bool renameCurrent : { true, false })
    {
        SCOPED_TRACE (renameCurrent ? "the current preset" : "another preset");
        const juce::String other = renameCurrent ? "Other A" : "Other B";
        const juce::String current = renameCurrent ? "Current A" : "Current B";
        const juce::String renamed = renameCurrent ? "Renamed A" : "Renamed B";

        manager.savePreset (other);
        setPlain (processor, "attack", 20.0f);
        // "Current" is saved with attack at 20 and becomes the current preset. Setting attack to
        // 50 afterwards makes it modified.
        manager.savePreset (current);
        setPlain (processor, "attack", 50.0f);
        ASSERT_TRUE (manager.isModified());

        EXPECT_TRUE (manager.renamePreset (renameCurrent ? current : other, renamed));
        // Renaming the current preset moves the current name to the new name. Renaming another
        // preset leaves it alone.
        EXPECT_EQ (manager.getCurrentPresetName(), renameCurrent ? renamed : current);
        EXPECT_TRUE (manager.isModified());

        // The mark still compares with what the current preset's file holds.
        setPlain (processor, "attack", 20.0f);
        EXPECT_FALSE (manager.isModified());
    }
}

TEST_F (PresetManagerTest, RefusedRenameChangesNothing)
{
    // "Taken" is saved last, so it is current. Changing knee then makes it modified, and every
    // refused rename must keep both facts.
    manager.savePreset ("Kept");
    manager.savePreset ("Taken");
    setPlain (processor, "knee", 3.0f);
    const auto filesBefore = filesBelow (presetsFolder());

    // Refusals fall into three groups. Targets that trim to "Default", to nothing, or to an
    // existing preset are refused. So are sources with no user file: a missing name, "Default",
    // and a factory name that was never saved.
    const struct
    {
        const char* from;
        const char* to;
    } refused[] = {
        { "Kept", "Default" },
        { "Kept", "  Default  " },
        { "Kept", "   " },
        { "Kept", "" },
        { "Kept", "Taken" },
        { "Kept", " Taken " },
        { "Missing", "Anything" },
        { "Default", "Anything" },
        { "Factory/01 Dual Soft Compression", "Anything" },
    };

    for (const auto& r : refused)
    {
        EXPECT_FALSE (manager.renamePreset (r.from, r.to)) << r.from << " -> " << r.to;
        // A refused rename moves, creates and removes no file.
        EXPECT_EQ (filesBelow (presetsFolder()), filesBefore);
        EXPECT_EQ (manager.getCurrentPresetName(), "Taken");
        EXPECT_TRUE (manager.isModified());
    }
}

TEST_F (PresetManagerTest, DeletingTheCurrentPresetInitialises)
{
    manager.savePreset ("Doomed");
    setPlain (processor, "release", 900.0f);
    // The second save overwrites "Doomed" with release 900, so the file holds a value other than
    // the default.
    manager.savePreset ("Doomed");

    EXPECT_TRUE (manager.deletePreset ("Doomed"));
    EXPECT_FALSE (presetsFolder().getChildFile ("Doomed.xml").exists());
    EXPECT_EQ (manager.getCurrentPresetName(), "Default");
    // After the delete, release is back at its default of 160, which shows the values were reset
    // and not reloaded from the deleted file.
    EXPECT_EQ (plainValue (processor, "release"), 160.0f);
    EXPECT_FALSE (manager.isModified());
}

TEST_F (PresetManagerTest, DeletingSomethingElseKeepsTheCurrentPreset)
{
    manager.savePreset ("Other");
    manager.loadPreset ("Factory/02 Dual Gnarly Compression");
    setPlain (processor, "wet", 0.5f);

    EXPECT_TRUE (manager.deletePreset ("Other"));
    // Deleting a preset that is not current keeps the current name and its modified mark.
    EXPECT_EQ (manager.getCurrentPresetName(), "Factory/02 Dual Gnarly Compression");
    EXPECT_TRUE (manager.isModified());

    // A hand-written "Default.xml" still cannot be deleted by name. Neither can a missing preset,
    // a factory preset without a user file, or "Other", which is already gone.
    writeTextFile (presetsFolder().getChildFile ("Default.xml"), "<Quenlow/>");
    for (const auto* name : { "Default", "Missing", "Factory/03 Single Vocal Leveller", "Other" })
        EXPECT_FALSE (manager.deletePreset (name)) << name;
    EXPECT_TRUE (presetsFolder().getChildFile ("Default.xml").existsAsFile());
}

TEST_F (PresetManagerTest, RestoredNamesMapFormerNamesAndKeepOthers)
{
    const struct
    {
        const char* found;
        const char* current;
    } cases[] = {
        { "Hard limiter", "Factory/08 Hard limiter" },
        { "hard limiter", "hard limiter" },
        { "Factory/07 Add the Peas", "Factory/07 Add the Peaks" },
        { "Soft-knee Dual Band Compression", "Factory/09 Soft-knee Dual Band Compression" },
        { "Some/Lost Preset", "Some/Lost Preset" },
        { "../../outside", "../../outside" }, // only a name; no file is touched
    };

    for (const auto& c : cases)
    {
        // Knee is set to a different value before each case, 1 + strlen(found); "Hard limiter"
        // gives 13. The preset is still unmodified after the restore, so a restored name takes the
        // current values as its reference.
        setPlain (processor, "knee", 1.0f + (float) std::strlen (c.found));
        manager.restoreCurrentPresetName (c.found);
        EXPECT_EQ (manager.getCurrentPresetName(), c.current);
        EXPECT_FALSE (manager.isModified()) << c.found;
    }
}

TEST_F (PresetManagerTest, NoNameOrOneNoPresetCanHaveRestoresAsDefaultMeasuredAgainstTheDefaults)
{
    // None of these can be a preset name: the empty name, names with control characters, and names
    // over the length limits.
    const juce::String noNames[] = {
        "",
        "Mine\x01",
        "Two\r\nlines",
        "Tab\tbed",
        juce::String::repeatedString ("n", 252),           // with ".xml", one byte more than a file name
        "Bank/" + juce::String::repeatedString ("n", 256), // a folder level too long
        juce::String::repeatedString ("n/", 2100),         // a path longer than any system takes
    };

    for (const auto& name : noNames)
    {
        SCOPED_TRACE (name.substring (0, 40).toStdString());
        // couldBePresetName rejects every name in the list, so the restore falls back to
        // "Default".
        EXPECT_FALSE (PresetManager::couldBePresetName (name));

        // Other values than the defaults: modified against "Default".
        setPlain (processor, "knee", 1.0f);
        manager.restoreCurrentPresetName (name);
        EXPECT_EQ (manager.getCurrentPresetName(), "Default");
        // With knee at 1, the values differ from the defaults, so "Default" shows as modified.
        EXPECT_TRUE (manager.isModified());

        // The defaults themselves: "Default", as it is.
        setPlain (processor, "knee", 6.0f);
        manager.restoreCurrentPresetName (name);
        EXPECT_FALSE (manager.isModified());
    }

    // 251 characters plus ".xml" make 255, which is accepted. So is a 255-character folder level
    // followed by more levels.
    EXPECT_TRUE (PresetManager::couldBePresetName (juce::String::repeatedString ("n", 251)));
    EXPECT_TRUE (PresetManager::couldBePresetName ("Bank/" + juce::String::repeatedString ("n", 255) + "/Mine"));
}

TEST (PresetNames, DisplayNameDropsTheFactoryPrefixAndNumber)
{
    const struct
    {
        const char* name;
        const char* shown;
    } cases[] = {
        { "Default", "Default" },
        { "Factory/07 Add the Peaks", "Add the Peaks" },
        { "Factory/07X", "07X" },
        { "Factory/07 ", "07 " },
        { "Factory/AB Title", "AB Title" },
        { "Factory/7 Title", "7 Title" },
        { "factory/07 Add the Peaks", "factory/07 Add the Peaks" },
        { "Drums/07 Room", "Drums/07 Room" },
        { "Factory/Sub/Mine", "Sub/Mine" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (PresetManager::getDisplayName (c.name), c.shown) << c.name;
}

//==============================================================================
// Preset names come from a dialog or from a host's project; none may reach outside the folder.

TEST_F (PresetManagerTest, NamesLeadingOutsideTheFolderAreRefusedEverywhere)
{
    // "Bait.xml" is written one level above the presets folder, which is where "../Bait" would
    // resolve.
    const auto base = presetsFolder().getParentDirectory(); // <appdata>/Quenlow
    manager.savePreset ("Inside");
    setPlain (processor, "threshold", -7.0f);

    // A valid preset file waiting just outside the folder, where "../Bait" would lead.
    const auto bait = writeTextFile (base.getChildFile ("Bait.xml"),
                                     "<Quenlow><PARAM id=\"threshold\" value=\"-50.0\"/></Quenlow>");
    // Snapshots of the parameter state and of every file under the home folder. Each name in the
    // loop is checked against them.
    const auto stateBefore = processor.parameters.copyState();
    const auto homeBefore = filesBelow (home());

    // The list covers parent steps with either separator, mixed with "." and "Sub" levels,
    // absolute POSIX paths, UNC paths, rooted paths, drive-letter paths, and the bait file's own
    // full path without ".xml".
    const juce::StringArray escaping {
        "../Bait",
        "Sub/../../Bait",
        "..",
        "../..",
        "..\\Bait",
        "Sub\\..\\..\\Bait",
        ".. /Bait",
        ".../Bait",
        "./../Bait",
        "/tmp/quenlow-escape",
        "\\\\server\\share\\x",
        "\\rooted",
        "C:Bait",
        "C:\\Bait",
        "c:/Bait",
        bait.getFullPathName().dropLastCharacters (4),
    };

    for (const auto& name : escaping)
    {
        SCOPED_TRACE (name.toStdString());
        EXPECT_FALSE (PresetManager::isContainedPresetName (name));
        EXPECT_EQ (PresetManager::getPresetFile (name), juce::File());
        EXPECT_FALSE (PresetManager::isUserPreset (name));

        // Every operation with an escaping name must have no effect. Nothing is saved or loaded,
        // rename and delete return false, and "Inside" stays current and modified.
        manager.savePreset (name);
        manager.loadPreset (name);
        EXPECT_FALSE (manager.renamePreset ("Inside", name));
        EXPECT_FALSE (manager.deletePreset (name));

        EXPECT_EQ (manager.getCurrentPresetName(), "Inside");
        EXPECT_TRUE (manager.isModified());
        EXPECT_TRUE (processor.parameters.copyState().isEquivalentTo (stateBefore));
        EXPECT_EQ (filesBelow (home()), homeBefore);
    }

    // Checks that the save did not write a file at the absolute path either, and that the bait
    // file is still in place.
    EXPECT_FALSE (juce::File ("/tmp/quenlow-escape.xml").exists());
    EXPECT_TRUE (bait.existsAsFile());
}

TEST (PresetNames, OrdinaryNamesStayInsideTheFolder)
{
    // Each expected path is the presets folder joined with the relative file, with "/" replaced by
    // the platform separator. Names with dots, a leading "~" or a leading "." still resolve inside
    // the folder.
    const auto folder = PresetManager::getPresetsFolder();
    const struct
    {
        const char* name;
        const char* relativeFile;
    } cases[] = {
        { "Night Bus", "Night Bus.xml" },
        { "v1.2 final", "v1.2 final.xml" },
        { "Drums/Room/Wide", "Drums/Room/Wide.xml" },
        { "Factory/07 Add the Peaks", "Factory/07 Add the Peaks.xml" },
        { "~draft", "~draft.xml" },
        { "a..b", "a..b.xml" },
        { ".hidden", ".hidden.xml" },
        { "Default", "Default.xml" },
    };
    for (const auto& c : cases)
    {
        EXPECT_TRUE (PresetManager::isContainedPresetName (c.name)) << c.name;
        EXPECT_EQ (PresetManager::getPresetFile (c.name).getFullPathName(),
                   (folder.getFullPathName() + "/" + c.relativeFile).replaceCharacter ('/', juce::File::getSeparatorChar()))
            << c.name;
    }
}

//==============================================================================
TEST_F (PresetManagerTest, TwoInstancesSeeEachOthersSaves)
{
    // Both processors use the same presets folder on disk. getAllPresetNames is static, so a save
    // by one instance is listed and loadable in the other at once.
    QuenlowAudioProcessor other;
    setPlain (processor, "knee", 18.0f);
    processor.presetManager.savePreset ("Shared/From One");

    EXPECT_TRUE (PresetManager::getAllPresetNames().contains ("Shared/From One"));
    other.presetManager.loadPreset ("Shared/From One");
    EXPECT_NEAR (plainValue (other, "knee"), 18.0f, 1.0e-4f);
    EXPECT_EQ (other.presetManager.getCurrentPresetName(), "Shared/From One");

    other.presetManager.savePreset ("Shared/From Two");
    // A delete made through the second instance removes the preset the first one saved.
    other.presetManager.deletePreset ("Shared/From One");
    const auto names = PresetManager::getAllPresetNames();
    EXPECT_TRUE (names.contains ("Shared/From Two"));
    EXPECT_FALSE (names.contains ("Shared/From One"));
}

TEST_F (PresetManagerTest, SavedStateNeverPairsOnePresetsNameWithAnothersValues)
{
    // One thread loads factory presets while another saves the state, as a host may do
    // during a preset change. Whenever a blob names a factory preset, its values must be
    // that preset's.
    std::atomic<bool> done { false };
    // The loader goes through all factory presets 100 times and then sets done. The main thread
    // keeps saving state until it sees done.
    std::thread loader ([&] {
        for (int round = 0; round < 100; ++round)
            for (const auto& preset : publishedFactoryPresets)
                manager.loadPreset (preset.name);
        done = true;
    });

    int checked = 0;
    while (! done)
    {
        const auto block = savedState (processor);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
        ASSERT_NE (xml, nullptr);
        // The preset name is stored as the "quenlowCurrentPreset" attribute on the root element of
        // the saved XML.
        const auto name = xml->getStringAttribute ("quenlowCurrentPreset");

        for (const auto& preset : publishedFactoryPresets)
        {
            // Only blobs naming a factory preset can be checked against a table. Other names are
            // skipped.
            if (name != preset.name)
                continue;

            ++checked;
            for (size_t i = 0; i < numPublishedParameters; ++i)
            {
                const auto* id = publishedParameters[i].id;
                const auto* param = xml->getChildByAttribute ("id", id);
                ASSERT_NE (param, nullptr);
                // Uses the same relative tolerance as expectPresetValues, applied to each PARAM
                // child found by its id.
                ASSERT_NEAR (param->getDoubleAttribute ("value"), preset.values[i], std::abs (preset.values[i]) * 1.0e-5 + 1.0e-5)
                    << name << " " << id;
            }
        }
    }
    loader.join();
    // At least one saved blob must have named a factory preset, or the check above never ran.
    EXPECT_GT (checked, 0);
}
