// The saved state that hosts keep with their projects: its exact layout, what comes back
// on restore (values and preset name), and blobs that must change nothing.

#include "support/PresetTestSupport.h"
#include "support/PublishedParameters.h"

#include <cstring>
#include <optional>
#include <string>

using namespace quenlow_test;

namespace
{
    // Hands over the bytes and the size just as a host does when it loads a project.
    void restoreState (QuenlowAudioProcessor& processor, const juce::MemoryBlock& block)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    // Assembles the value lowest byte first, so bytes 01 02 00 00 give 0x201 = 513; there is no
    // bounds check, so offset must leave four bytes inside the block.
    juce::uint32 readLittleEndian32 (const juce::MemoryBlock& block, size_t offset)
    {
        const auto* b = static_cast<const unsigned char*> (block.getData()) + offset;
        return (juce::uint32) b[0] | ((juce::uint32) b[1] << 8) | ((juce::uint32) b[2] << 16) | ((juce::uint32) b[3] << 24);
    }

    /** A blob in the saved-state layout, assembled byte by byte: magic, 32-bit length, text,
        zero byte. `lengthField` overrides the length when given. */
    juce::MemoryBlock makeBlob (const std::string& text, std::optional<juce::int32> lengthField = {},
                                juce::uint32 magic = 0x21324356)
    {
        // A negative override wraps around when cast to unsigned, so -5 is written as 0xFFFFFFFB,
        // which is how the negative-length case builds its blob.
        const auto length = (juce::uint32) lengthField.value_or ((juce::int32) text.size());
        std::string bytes;
        // Magic, then length, each written lowest byte first, make the 8-byte header; with the
        // text and the trailing zero the blob is text size + 9 bytes long.
        for (auto value : { magic, length })
            for (int shift = 0; shift < 32; shift += 8)
                bytes.push_back ((char) ((value >> shift) & 0xff));
        bytes += text;
        bytes.push_back ('\0');
        return juce::MemoryBlock (bytes.data(), bytes.size());
    }

    // A non-empty attributes string must begin with a space, as every case passes it.
    std::string stateXml (const std::string& attributes, const std::string& params)
    {
        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Quenlow" + attributes + ">" + params + "</Quenlow>";
    }

    using SavedState = PresetsFolderTest;
}

TEST_F (SavedState, BlobIsMagicLengthOneLineXmlAndAZero)
{
    QuenlowAudioProcessor processor;
    setPlain (processor, "attack", 25.0f); // lands exactly on a float, so its text is short
    setPlain (processor, "shape", 1.0f);
    processor.presetManager.restoreCurrentPresetName ("Tom & \"Jerry\" <1>"); // Windows refuses such a file name

    // Filling the block with 5000 bytes first shows that the saved state replaces both the block's
    // contents and its size, which the size check below confirms.
    juce::MemoryBlock block (5000);
    block.fillWith (0xAB); // the state replaces whatever the block held
    processor.getStateInformation (block);

    // Every published parameter appears once, ordered by id, at its default except attack and
    // shape; the preset name's &, quotes and angle brackets appear as entities.
    const std::string expectedText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> "
        "<Quenlow quenlowCurrentPreset=\"Tom &amp; &quot;Jerry&quot; &lt;1&gt;\">"
        "<PARAM id=\"attack\" value=\"25.0\"/>"
        "<PARAM id=\"bandFocus\" value=\"0.0\"/>"
        "<PARAM id=\"clip\" value=\"1.0\"/>"
        "<PARAM id=\"crossover\" value=\"220.0\"/>"
        "<PARAM id=\"direction\" value=\"0.0\"/>"
        "<PARAM id=\"knee\" value=\"6.0\"/>"
        "<PARAM id=\"lookahead\" value=\"0.0\"/>"
        "<PARAM id=\"makeup\" value=\"100.0\"/>"
        "<PARAM id=\"mode\" value=\"0.0\"/>"
        "<PARAM id=\"ratio\" value=\"3.0\"/>"
        "<PARAM id=\"release\" value=\"160.0\"/>"
        "<PARAM id=\"shape\" value=\"1.0\"/>"
        "<PARAM id=\"stereoLink\" value=\"1.0\"/>"
        "<PARAM id=\"threshold\" value=\"-18.0\"/>"
        "<PARAM id=\"wet\" value=\"1.0\"/>"
        "</Quenlow>";

    // 9 is the 8 header bytes plus the closing zero byte.
    ASSERT_EQ (block.getSize(), expectedText.size() + 9);
    const auto* bytes = static_cast<const char*> (block.getData());
    EXPECT_EQ (std::string (bytes, 4), "VC2!");
    EXPECT_EQ (readLittleEndian32 (block, 0), 0x21324356u);
    // The length field counts the text alone, without the header or the zero.
    EXPECT_EQ (readLittleEndian32 (block, 4), block.getSize() - 9);
    EXPECT_EQ (std::string (bytes + 8, expectedText.size()), expectedText);
    EXPECT_EQ (bytes[block.getSize() - 1], '\0');
}

TEST_F (SavedState, RoundTripGivesBackValuesAndPresetName)
{
    const struct
    {
        const char* preset;
        bool userPreset;
    } cases[] = {
        { "Default", false },
        { "Factory/06 Keep the Peaks", false },
        { "Factory/08 Hard limiter", false },
        { "Mixes/Bus Glue", true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.preset);
        QuenlowAudioProcessor processor;
        if (c.userPreset)
        {
            // The user preset's values differ from the defaults, so a restore that fell back to
            // defaults would fail the comparison.
            setPlain (processor, "crossover", 555.0f);
            setPlain (processor, "direction", 1.0f);
            processor.presetManager.savePreset (c.preset);
        }
        else
        {
            processor.presetManager.loadPreset (c.preset);
        }

        // Snapshot taken before the changes below, used to check both restore targets.
        float saved[numPublishedParameters];
        for (size_t i = 0; i < numPublishedParameters; ++i)
            saved[i] = plainValue (processor, publishedParameters[i].id);
        const auto block = savedState (processor);

        // Into the same instance after changes, and into a fresh one.
        setPlain (processor, "ratio", 19.0f);
        setPlain (processor, "stereoLink", 0.0f);
        processor.presetManager.loadPreset ("Factory/02 Dual Gnarly Compression");
        QuenlowAudioProcessor fresh;

        for (auto* target : { &processor, &fresh })
        {
            restoreState (*target, block);
            for (size_t i = 0; i < numPublishedParameters; ++i)
                EXPECT_EQ (plainValue (*target, publishedParameters[i].id), saved[i]) << publishedParameters[i].id;
            EXPECT_EQ (target->presetManager.getCurrentPresetName(), c.preset);
            EXPECT_FALSE (target->presetManager.isModified());
            // The preset name travels only in the saved blob and must not be left behind in the
            // parameter tree.
            EXPECT_FALSE (target->parameters.state.hasProperty ("quenlowCurrentPreset"));
        }
    }
}

TEST_F (SavedState, ModifiedStateComesBackModifiedAndSavesAgainToTheSameBytes)
{
    QuenlowAudioProcessor processor;
    processor.presetManager.loadPreset ("Factory/03 Single Vocal Leveller");
    setPlain (processor, "knee", 21.0f);
    const auto block = savedState (processor);

    const auto xml = juce::AudioProcessor::getXmlFromBinary (block.getData(), (int) block.getSize());
    ASSERT_NE (xml, nullptr);
    // A modified preset is saved with the attribute present but empty.
    EXPECT_TRUE (xml->hasAttribute ("quenlowCurrentPreset"));
    EXPECT_EQ (xml->getStringAttribute ("quenlowCurrentPreset"), "");

    QuenlowAudioProcessor restored;
    restoreState (restored, block);
    EXPECT_EQ (restored.presetManager.getCurrentPresetName(), "Default");
    EXPECT_TRUE (restored.presetManager.isModified());
    EXPECT_EQ (plainValue (restored, "knee"), 21.0f);
    // 20 comes from the factory preset and not from the default of 220, so this shows the preset's
    // values survive along with the changed knee.
    EXPECT_EQ (plainValue (restored, "crossover"), 20.0f);
    // Saving the restored state again must give the same bytes, so the empty attribute and the
    // modified flag are stable across repeated round trips.
    EXPECT_EQ (savedState (restored), block);

    // Set back to the defaults, the values are "Default" itself.
    restored.presetManager.initialisePreset();
    // initialisePreset resets every value to its default, and that state counts as "Default"
    // unmodified.
    EXPECT_FALSE (restored.presetManager.isModified());
}

TEST_F (SavedState, RestoredNameFollowsTheAttribute)
{
    const struct
    {
        std::string attributes;
        const char* name;
        bool modified;
    } cases[] = {
        { " quenlowCurrentPreset=\"Hard limiter\"", "Factory/08 Hard limiter", false },
        { " quenlowCurrentPreset=\"Factory/07 Add the Peas\"", "Factory/07 Add the Peaks", false },
        { " quenlowCurrentPreset=\"hard limiter\"", "hard limiter", false },
        { " quenlowCurrentPreset=\"Gone/Missing\"", "Gone/Missing", false },
        // No name: the knee's 9 dB differ from the default 6 dB.
        { " quenlowCurrentPreset=\"\"", "Default", true },
        { "", "Default", true },
    };

    for (const auto& c : cases)
    {
        QuenlowAudioProcessor processor;
        restoreState (processor, makeBlob (stateXml (c.attributes, "<PARAM id=\"knee\" value=\"9.0\"/>")));
        EXPECT_EQ (processor.presetManager.getCurrentPresetName(), c.name) << c.attributes;
        EXPECT_EQ (plainValue (processor, "knee"), 9.0f) << c.attributes;
        EXPECT_EQ (processor.presetManager.isModified(), c.modified) << c.attributes;
        // Like the round-trip test, the attribute must not remain in the parameter state after
        // restore.
        EXPECT_FALSE (processor.parameters.copyState().hasProperty ("quenlowCurrentPreset"));
    }
}

TEST_F (SavedState, NamesNoPresetCanHaveAreDroppedAndNeverSavedAgain)
{
    const struct
    {
        const char* what;
        std::string attribute; // as XML text
    } cases[] = {
        { "100000 characters", std::string (100000, 'n') },
        { "a control character", "Mine&#1;" },
        { "CR LF", "Two&#13;&#10;lines" },
        { "a file name of 256 bytes", std::string (252, 'n') },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        QuenlowAudioProcessor processor;
        restoreState (processor, makeBlob (stateXml (" quenlowCurrentPreset=\"" + c.attribute + "\"", "<PARAM id=\"knee\" value=\"9.0\"/>")));
        // Each of these names is rejected, so the restore falls back to "Default", marked modified
        // because the knee is not at its default.
        EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Default");
        EXPECT_TRUE (processor.presetManager.isModified());

        const auto saved = savedState (processor);
        // Staying under 2048 bytes shows the 100000-character name is not written out again.
        EXPECT_LT (saved.getSize(), 2048u);
        const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
        ASSERT_NE (xml, nullptr);
        EXPECT_EQ (xml->getStringAttribute ("quenlowCurrentPreset"), "");
    }
}

TEST_F (SavedState, AnyParsingXmlSetsTheParametersItNames)
{
    // The knee is set away from its default so that the restore is seen to reset parameters the
    // XML leaves out.
    QuenlowAudioProcessor processor;
    setPlain (processor, "knee", 20.0f);
    // The root element has a different tag name and one PARAM has an unknown id; neither stops the
    // known parameter from being applied.
    const std::string text = "<Something quenlowCurrentPreset=\"Mine\"><PARAM id=\"ratio\" value=\"7.5\"/>"
                             "<PARAM id=\"nonsense\" value=\"1\"/></Something>";
    restoreState (processor, makeBlob (text));

    EXPECT_EQ (plainValue (processor, "ratio"), 7.5f);
    EXPECT_EQ (plainValue (processor, "knee"), 6.0f); // not named: back to its default
    EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Mine");
}

TEST_F (SavedState, LengthBeyondTheDataTakesTheBytesThatAreThere)
{
    QuenlowAudioProcessor processor;
    const auto text = stateXml ("", "<PARAM id=\"release\" value=\"700.0\"/>");
    // The length field points 1000 bytes past the end, yet the whole text is present, so the
    // restore succeeds.
    auto block = makeBlob (text, (juce::int32) text.size() + 1000);
    restoreState (processor, block);
    EXPECT_EQ (plainValue (processor, "release"), 700.0f);
}

TEST_F (SavedState, InvalidBlobsChangeNothing)
{
    const auto goodText = stateXml (" quenlowCurrentPreset=\"Hard limiter\"", "<PARAM id=\"ratio\" value=\"12.0\"/>");
    const auto good = makeBlob (goodText);

    const struct
    {
        const char* what;
        juce::MemoryBlock blob;
    } cases[] = {
        { "empty", juce::MemoryBlock() },
        { "eight bytes", juce::MemoryBlock (good.getData(), 8) },
        { "other magic", makeBlob (goodText, {}, 0x21324357) },
        { "zero length", makeBlob (goodText, 0) },
        { "negative length", makeBlob (goodText, -5) },
        { "not xml", makeBlob ("just some words") },
        { "cut short", makeBlob (goodText.substr (0, goodText.size() - 12)) },
        { "length cuts the text", makeBlob (goodText, 60) },
        { "too long, cut data", juce::MemoryBlock (good.getData(), good.getSize() - 20) },
        { "nan value", makeBlob (stateXml ("", "<PARAM id=\"ratio\" value=\"nan\"/>")) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        QuenlowAudioProcessor processor;
        // A factory preset plus a changed threshold gives a named, modified starting point, so any
        // partial restore would change either the values, the name or the flag.
        processor.presetManager.loadPreset ("Factory/01 Dual Soft Compression");
        setPlain (processor, "threshold", -40.0f);
        const auto before = processor.parameters.copyState();

        processor.setStateInformation (c.blob.getData(), (int) c.blob.getSize());

        // The whole parameter tree is compared, not only selected values, so a change to any
        // parameter is caught.
        EXPECT_TRUE (processor.parameters.copyState().isEquivalentTo (before));
        EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Factory/01 Dual Soft Compression");
        EXPECT_TRUE (processor.presetManager.isModified());
    }

    QuenlowAudioProcessor control; // the same text in a well-formed blob is accepted
    restoreState (control, good);
    EXPECT_EQ (plainValue (control, "ratio"), 12.0f);
}
