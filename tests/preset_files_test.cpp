// The presets folder on disk: where it is, the exact text of a saved preset, the listing,
// the moves of files saved under former names, broken files, and writes that fail.

#include "support/PresetTestSupport.h"
#include "support/UnwritableFolders.h"

#include <cmath>
#include <cstring>

using namespace quenlow_test;

namespace
{
    // A well-formed preset that sets only ratio, to 12, where the built-in value is 3 as the
    // expected saved text shows; most tests use it as filler whose content does not matter.
    const char* const minimalPreset = "<Quenlow><PARAM id=\"ratio\" value=\"12.0\"/></Quenlow>";

    using PresetFiles = PresetsFolderTest;
}

TEST_F (PresetFiles, FolderIsInTheApplicationDataFolderAndMadeByEachProcessor)
{
#if JUCE_WINDOWS
    // Where Windows keeps the user's roaming application data, as it also tells every process
    const auto expected = juce::File (juce::SystemStats::getEnvironmentVariable ("APPDATA", {})).getChildFile ("Quenlow\\Presets");
#else
    const auto expected = home().getChildFile (".config/Quenlow/Presets"); // where the framework keeps application data on Linux
#endif
    // getPresetsFolder is static, so it answers before any processor exists.
    EXPECT_EQ (PresetManager::getPresetsFolder(), expected);
    // Asking for the path alone must leave the folder uncreated.
    EXPECT_FALSE (expected.exists());

    QuenlowAudioProcessor processor;
    // Constructing a processor is what creates the folder.
    EXPECT_TRUE (expected.isDirectory());
}

TEST_F (PresetFiles, SavedPresetIsTheFrameworksXmlTextByteForByte)
{
    QuenlowAudioProcessor processor;
    setPlain (processor, "threshold", -24.5f);
    setPlain (processor, "mode", 1.0f);
    setPlain (processor, "clip", 0.0f);
    setPlain (processor, "attack", 25.0f); // the default, 12, sits between two floats after normalising
    // A plain name with no slash is written as Exact.xml at the top of the presets folder.
    processor.presetManager.savePreset ("Exact");

    // The parameter state keeps its children sorted by parameter ID.
    const char* const expected =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
        "\r\n"
        "<Quenlow>\r\n"
        "  <PARAM id=\"attack\" value=\"25.0\"/>\r\n"
        "  <PARAM id=\"bandFocus\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"clip\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"crossover\" value=\"220.0\"/>\r\n"
        "  <PARAM id=\"direction\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"knee\" value=\"6.0\"/>\r\n"
        "  <PARAM id=\"lookahead\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"makeup\" value=\"100.0\"/>\r\n"
        "  <PARAM id=\"mode\" value=\"1.0\"/>\r\n"
        "  <PARAM id=\"ratio\" value=\"3.0\"/>\r\n"
        "  <PARAM id=\"release\" value=\"160.0\"/>\r\n"
        "  <PARAM id=\"shape\" value=\"0.0\"/>\r\n"
        "  <PARAM id=\"stereoLink\" value=\"1.0\"/>\r\n"
        "  <PARAM id=\"threshold\" value=\"-24.5\"/>\r\n"
        "  <PARAM id=\"wet\" value=\"1.0\"/>\r\n"
        "</Quenlow>\r\n";

    juce::MemoryBlock bytes;
    ASSERT_TRUE (presetsFolder().getChildFile ("Exact.xml").loadFileAsData (bytes));
    EXPECT_EQ (bytes.toString(), juce::String (expected));
    // Comparing the byte count as well pins the exact length, every "\r\n" line end included.
    EXPECT_EQ (bytes.getSize(), std::strlen (expected));
    EXPECT_EQ (filesBelow (presetsFolder()), juce::StringArray ({ "Exact.xml" })); // no temporary file left beside it
}

TEST_F (PresetFiles, ListingIsDefaultFactoryAndUserNamesSortedIgnoringCase)
{
    // With no folder on disk the listing does not fail; it gives only the built-in names.
    EXPECT_EQ (PresetManager::getAllPresetNames(), builtInPresetNames()); // folder missing

    QuenlowAudioProcessor processor; // creates the empty folder
    EXPECT_EQ (PresetManager::getAllPresetNames(), builtInPresetNames());

    const auto folder = presetsFolder();
    // Names that match built-in ones in any case ("Default.xml", "DEFAULT.xml" and the two factory
    // files) add no entries of their own, notes.txt lacks the extension, and files at any depth
    // give names containing "/".
    for (const auto* relative : { "bass line.xml", "Amber/Pad.xml", "Zeta.xml", "Factory/07 Add the Peaks.xml",
                                  "Default.xml", "DEFAULT.xml", "Deep/Er/Still.xml", ".hidden.xml", "notes.txt",
                                  "FACTORY/01 DUAL SOFT COMPRESSION.xml" })
        writeTextFile (folder.getChildFile (relative), minimalPreset);
    // A directory named with the extension must not be taken for a preset file.
    folder.getChildFile ("Folder.xml").createDirectory(); // a folder is no preset

    // "Default" and the factory presets keep their places between the user's, sorted
    // without regard to case.
    juce::StringArray expected { ".hidden", "Amber/Pad", "bass line", "Deep/Er/Still" };
    // Worked order, ignoring case: ".hidden" comes first because '.' sorts before letters,
    // "Deep/Er/Still" precedes "Default" because after "De" 'e' comes before 'f', and "Zeta"
    // follows every "Factory/" name.
    expected.addArray (builtInPresetNames());
    expected.add ("Zeta");
    EXPECT_EQ (PresetManager::getAllPresetNames(), expected);
}

TEST_F (PresetFiles, UpperCaseExtensionIsListedOnlyWhereFileNamesIgnoreCase)
{
    writeTextFile (presetsFolder().getChildFile ("Loud.XML"), minimalPreset);
    // "Loud.XML" counts as a preset only where the file system treats ".XML" and ".xml" as one
    // extension.
    EXPECT_EQ (PresetManager::getAllPresetNames().contains ("Loud"), ! juce::File::areFileNamesCaseSensitive());
}

TEST_F (PresetFiles, DefaultIsNeverReadFromAFile)
{
    QuenlowAudioProcessor processor;
    // The file on disk sets ratio to 12, so reading it would show up as 12.
    writeTextFile (presetsFolder().getChildFile ("Default.xml"), minimalPreset);
    setPlain (processor, "ratio", 5.0f);

    processor.presetManager.loadPreset ("Default");
    // 3 is neither the file's 12 nor the 5 just set, so "Default" resets to built-in values
    // instead of reading the file or keeping the current state.
    EXPECT_EQ (plainValue (processor, "ratio"), 3.0f);
    EXPECT_FALSE (PresetManager::isUserPreset ("Default"));
}

TEST_F (PresetFiles, PresetWithAnotherRootTagLoadsAllTheSame)
{
    QuenlowAudioProcessor processor;
    writeTextFile (presetsFolder().getChildFile ("Foreign.xml"),
                   "<Elsewhere><PARAM id=\"ratio\" value=\"12.0\"/><PARAM id=\"unknown\" value=\"1.0\"/></Elsewhere>");

    // The foreign root tag and the unknown id are both tolerated; only the known ratio is applied.
    processor.presetManager.loadPreset ("Foreign");
    EXPECT_EQ (plainValue (processor, "ratio"), 12.0f);
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Foreign");
    // A successful load clears the modified mark.
    EXPECT_FALSE (processor.presetManager.isModified());
}

TEST_F (PresetFiles, BrokenFilesChangeNothingOrFallBackToTheBuiltInValues)
{
    // As a user preset each text must leave the state untouched; under a factory name it must
    // still give that preset's built-in values.
    const char* const broken[] = {
        "",
        "not xml at all",
        "<Quenlow><PARAM id=\"ratio\" value=\"12.0\"/>",          // cut short
        "<Quenlow><PARAM id=\"ratio\" value=\"nan\"/></Quenlow>", // would poison the audio path
        "<Quenlow><PARAM id=\"ratio\" value=\"12.0\"></Quenlow>", // mismatched tags
    };

    for (const auto* text : broken)
    {
        SCOPED_TRACE (text);
        // A fresh processor for each text keeps one case's state from leaking into the next; both
        // files are overwritten on every pass.
        QuenlowAudioProcessor processor;
        auto& manager = processor.presetManager;
        writeTextFile (presetsFolder().getChildFile ("Broken.xml"), text);
        writeTextFile (presetsFolder().getChildFile ("Factory/05 Single Noise Gate.xml"), text);
        setPlain (processor, "knee", 20.0f);
        // The snapshot is taken after the knee change, so a load that altered any parameter would
        // differ from it.
        const auto before = processor.parameters.copyState();

        EXPECT_TRUE (PresetManager::getAllPresetNames().contains ("Broken")); // still listed
        manager.loadPreset ("Broken");
        EXPECT_TRUE (processor.parameters.copyState().isEquivalentTo (before));
        // The failed load keeps the former name and the modified mark that the knee change set.
        EXPECT_EQ (manager.getCurrentPresetName(), "Default");
        EXPECT_TRUE (manager.isModified());

        manager.loadPreset ("Factory/05 Single Noise Gate");
        // Ratio 10 and knee 1 arrive even though the file under this factory name is broken, so
        // factory values do not depend on that file.
        EXPECT_EQ (plainValue (processor, "ratio"), 10.0f);
        EXPECT_EQ (plainValue (processor, "knee"), 1.0f);
        EXPECT_EQ (manager.getCurrentPresetName(), "Factory/05 Single Noise Gate");
        // This covers the "nan" case: the value must not reach the parameter.
        EXPECT_FALSE (std::isnan (plainValue (processor, "ratio")));
    }
}

// A per-process file size limit makes the write fail half-way; Windows has no such limit.
#if ! JUCE_WINDOWS
TEST_F (PresetFiles, FailedWriteKeepsTheFormerFileWhole)
{
    QuenlowAudioProcessor processor;
    auto& manager = processor.presetManager;
    // The first save writes the whole former file that the failed save must preserve.
    manager.savePreset ("Precious");

    const auto file = presetsFolder().getChildFile ("Precious.xml");
    const auto former = file.loadFileAsString();
    // At over 200 characters the file is well past the 100-byte limit below, so the new text is
    // sure to be cut short.
    ASSERT_GT (former.length(), 200);

    setPlain (processor, "ratio", 9.0f);
    {
        // The limit object is destroyed at the end of this block, so the checks that follow read
        // the file without it.
        const FileSizeLimit limit (100); // the new text cannot be written in full
        EXPECT_TRUE (manager.savePreset ("Precious").failed());
    }

    // The former text must still be there in full, not a truncated mix of old and new.
    EXPECT_EQ (file.loadFileAsString(), former);
    EXPECT_EQ (filesBelow (presetsFolder()), juce::StringArray ({ "Precious.xml" }));
    // The file still holds the former values, so the change stays marked.
    EXPECT_EQ (manager.getCurrentPresetName(), "Precious");
    EXPECT_TRUE (manager.isModified());
}
#endif

TEST_F (PresetFiles, SaveThatCannotBeWrittenChangesNothingAndGivesTheSystemsReason)
{
    for (const auto& c : unwritableFolders())
    {
        SCOPED_TRACE (c.what);
        // Each case starts again from a reset presets folder, so one case's arrangement cannot
        // affect the next.
        resetPresetsFolder();

        QuenlowAudioProcessor processor;
        auto& manager = processor.presetManager;
        // A loaded factory preset plus a change gives a named, modified state whose name and mark
        // must both survive the failure.
        manager.loadPreset ("Factory/03 Single Vocal Leveller");
        setPlain (processor, "knee", 21.0f);

        {
            // The condition object lives only until the end of this block, so the checks after the
            // block run with the folder restored.
            const auto condition = c.arrange();
            // The snapshot covers the whole home folder, not just the presets folder, so a
            // temporary file left anywhere beside it would be seen.
            const auto filesBefore = filesBelow (home());
            const auto result = manager.savePreset (c.name);

            EXPECT_TRUE (result.failed());
#if JUCE_WINDOWS
            EXPECT_TRUE (result.reason.isNotEmpty());
#else
            // Elsewhere the reason must match the expected text of the case exactly.
            EXPECT_EQ (result.reason, c.reason);
#endif
            EXPECT_EQ (filesBelow (home()), filesBefore); // no preset, no temporary file left
        }

        EXPECT_EQ (manager.getCurrentPresetName(), "Factory/03 Single Vocal Leveller");
        EXPECT_TRUE (manager.isModified());
        // A failed save must not add the name to the listing.
        EXPECT_FALSE (PresetManager::getAllPresetNames().contains (c.name));
    }
}

// Windows' paths stop at 260 characters unless long paths are enabled, so there the folder
// cannot hold these names at all.
#if ! JUCE_WINDOWS
TEST_F (PresetFiles, EveryNameTheFolderCanHoldSavesAndLoads)
{
    // A file name holds 255 bytes, ".xml" included.
    const juce::String accented (juce::CharPointer_UTF8 ("\xc3\xa9"));
    // Worked byte counts: 251 bytes plus ".xml" makes 255, the limit; 125 two-byte accented
    // characters plus "x" also make 251; "Bank/" places a 255-byte file name one folder down.
    const juce::String names[] = {
        nameOfBytes (240),
        nameOfBytes (251),
        juce::String::repeatedString (accented, 125) + "x", // 251 bytes of UTF-8
        "Bank/" + nameOfBytes (251),
    };

    QuenlowAudioProcessor processor;
    auto& manager = processor.presetManager;

    for (int i = 0; i < (int) std::size (names); ++i)
    {
        const auto& name = names[i];
        SCOPED_TRACE (name.getNumBytesAsUTF8());
        // Knee takes the values 10, 11, 12 and 13 in turn, so each load must bring back that
        // name's own value.
        const float knee = 10.0f + (float) i;
        setPlain (processor, "knee", knee);

        EXPECT_EQ (manager.savePreset (name).outcome, PresetManager::SaveResult::Outcome::saved);
        EXPECT_TRUE (PresetManager::getPresetFile (name).existsAsFile());
        EXPECT_TRUE (PresetManager::getAllPresetNames().contains (name));
        EXPECT_EQ (manager.getCurrentPresetName(), name);

        // Resetting first means the load itself has to restore knee and the name.
        manager.initialisePreset();
        manager.loadPreset (name);
        EXPECT_EQ (manager.getCurrentPresetName(), name);
        EXPECT_EQ (plainValue (processor, "knee"), knee);
        EXPECT_FALSE (manager.isModified());
    }

    // Nothing but the presets: no temporary file stays behind.
    EXPECT_EQ (filesBelow (presetsFolder()).size(), (int) std::size (names));
}
#endif

TEST_F (PresetFiles, OverwriteReplacesTheWholeFile)
{
    QuenlowAudioProcessor processor;
    const auto file = writeTextFile (presetsFolder().getChildFile ("Again.xml"),
                                     juce::String::repeatedString ("<!-- padding -->\n", 400) + minimalPreset);
    processor.presetManager.savePreset ("Again");

    const auto text = file.loadFileAsString();
    EXPECT_FALSE (text.contains ("padding"));
    // The file must end at the closing tag with nothing from the old content behind it.
    EXPECT_TRUE (text.endsWith ("</Quenlow>\r\n"));
    EXPECT_EQ (filesBelow (presetsFolder()), juce::StringArray ({ "Again.xml" }));
}

// Each pair maps a file saved under a former name to where its preset lives now.
TEST_F (PresetFiles, LegacyFilesMoveToTheirCurrentNamesUnlessThatWouldOverwrite)
{
    const struct
    {
        const char* former;
        const char* current;
    } pairs[] = {
        { "Factory/07 Add the Peas.xml", "Factory/07 Add the Peaks.xml" },
        { "Hard limiter.xml", "Factory/08 Hard limiter.xml" },
        { "Soft-knee Dual Band Compression.xml", "Factory/09 Soft-knee Dual Band Compression.xml" },
    };

    // Only the former file: it moves.
    for (const auto& p : pairs)
        writeTextFile (presetsFolder().getChildFile (p.former), juce::String ("<Quenlow former=\"") + p.former + "\"/>");
    {
        // Constructing the processor performs the moves; the braces destroy it before the checks.
        QuenlowAudioProcessor processor;
    }
    for (const auto& p : pairs)
    {
        EXPECT_FALSE (presetsFolder().getChildFile (p.former).exists()) << p.former;
        // The moved file still holds its own former name, so it is the same content moved, not a
        // new file.
        EXPECT_TRUE (presetsFolder().getChildFile (p.current).loadFileAsString().contains (p.former)) << p.current;
    }
    // After the moves every file bears a built-in name, so the listing is exactly the built-ins.
    EXPECT_EQ (PresetManager::getAllPresetNames(), builtInPresetNames());

    // Both exist: nothing moves, and the former file is listed under its own name.
    for (const auto& p : pairs)
        writeTextFile (presetsFolder().getChildFile (p.former), "<Quenlow again=\"1\"/>");
    {
        // A second processor runs with both the former and the current files present.
        QuenlowAudioProcessor processor;
    }
    for (const auto& p : pairs)
    {
        EXPECT_TRUE (presetsFolder().getChildFile (p.former).loadFileAsString().contains ("again")) << p.former;
        // The current file still holds the first content, so the former one did not overwrite it.
        EXPECT_TRUE (presetsFolder().getChildFile (p.current).loadFileAsString().contains (p.former)) << p.current;
    }
    const auto names = PresetManager::getAllPresetNames();
    EXPECT_TRUE (names.contains ("Hard limiter"));
    EXPECT_TRUE (names.contains ("Soft-knee Dual Band Compression"));
    EXPECT_TRUE (names.contains ("Factory/07 Add the Peas"));
    // 13 is the built-in names plus the three former names now listed beside them.
    EXPECT_EQ (names.size(), 13);
}
