// Saved states and preset files from outside: the XML check in front of the framework's parser,
// the reduction of what is read to the effect's own state, values kept as the numbers the
// parameters hold, and the VST3 wrapper's split of a state and its trailer.

#include "support/PresetTestSupport.h"

#include "processor/StateXml.h"
#include "vst3/WrapperState.h"

#include <cmath>
#include <optional>
#include <string>

using namespace quenlow_test;

namespace
{
    juce::String nested (int depth, const juce::String& inside = {})
    {
        return juce::String::repeatedString ("<x>", depth) + inside + juce::String::repeatedString ("</x>", depth);
    }

    juce::String withParams (const juce::String& rootAttributes, const juce::String& content)
    {
        return "<Quenlow" + rootAttributes + "><PARAM id=\"ratio\" value=\"7.5\"/>" + content + "</Quenlow>";
    }

    juce::MemoryBlock blob (const juce::String& xml)
    {
        juce::MemoryBlock block;
        const auto utf8 = xml.toStdString();
        const juce::uint32 magic = 0x21324356, length = (juce::uint32) utf8.size();
        for (auto value : { magic, length })
            for (int shift = 0; shift < 32; shift += 8)
            {
                const auto b = (char) ((value >> shift) & 0xff);
                block.append (&b, 1);
            }
        block.append (utf8.data(), utf8.size() + 1);
        return block;
    }

    void restore (QuenlowAudioProcessor& processor, const juce::String& xml)
    {
        const auto block = blob (xml);
        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    /** Reads a document the way the effect does, as a saved state or as a preset file. */
    struct Reader
    {
        const char* name;
        void (*read) (QuenlowAudioProcessor&, const juce::String&);
    };

    const Reader readers[] = {
        { "saved state", [] (QuenlowAudioProcessor& p, const juce::String& xml) { restore (p, xml); } },
        { "preset file", [] (QuenlowAudioProcessor& p, const juce::String& xml) {
             writeTextFile (presetsFolder().getChildFile ("Hostile.xml"), xml);
             p.presetManager.loadPreset ("Hostile");
         } },
    };

    using HostileState = PresetsFolderTest;
}

TEST (PlainXml, TheEffectsOwnFormsAreAccepted)
{
    QuenlowAudioProcessor processor;
    const auto state = processor.parameters.copyState().createXml();

    const juce::String accepted[] = {
        state->toString(),                                             // a preset file as written
        state->toString (juce::XmlElement::TextFormat().singleLine()), // a saved state's text
        "<?xml version=\"1.0\" encoding='utf-8'?>\r\n<!-- note --><?pi x?>\n<Quenlow/>",
        "<Quenlow a='1' b = \"&amp;&lt;&gt;&quot;&apos;&#60;&#x3c;\">t&amp;t<![CDATA[<<]]><!-- <x> --></Quenlow> trailing",
        "<Quenlow>" + nested (StateXml::maxDepth - 1) + "</Quenlow>",
        "<Quenlow>" + juce::String::repeatedString ("<P a=\"1\"/>", StateXml::maxElements - 1) + "</Quenlow>",
    };

    for (const auto& text : accepted)
    {
        SCOPED_TRACE (text.substring (0, 120).toStdString());
        EXPECT_TRUE (StateXml::isPlainEnoughToParse (text));
        EXPECT_NE (StateXml::parse (text), nullptr);
    }
}

TEST (PlainXml, DeepWideAndUnusualDocumentsAreRefusedBeforeParsing)
{
    juce::String manyAttributes;
    for (int i = 0; i <= StateXml::maxAttributes; ++i)
        manyAttributes << " a" << i << "=\"\"";

    const juce::String refused[] = {
        "<Quenlow>" + nested (StateXml::maxDepth) + "</Quenlow>", // one level too deep
        "<Quenlow>" + nested (100000) + "</Quenlow>",
        "<Quenlow>" + juce::String::repeatedString ("<x>", 100000),                                // never closed
        "<Quenlow>" + juce::String::repeatedString ("<P/>", StateXml::maxElements) + "</Quenlow>", // one element too many
        "<Quenlow" + manyAttributes + "/>",                                                        // one attribute too many
        "<Quenlow a=\"" + juce::String::repeatedString ("z", StateXml::maxTextBytes) + "\"/>",     // too long
        "<!DOCTYPE Quenlow [<!ENTITY a \"&a;\">]><Quenlow>&a;</Quenlow>",                          // a document type
        "<Quenlow>&" + juce::String::repeatedString ("<x>", 1000) + ";</Quenlow>",                 // an entity of markup
        "<Quenlow>&unknown;</Quenlow>",
        "<Quenlow a=\"&#1\"/>",
        "<Quenlow a=\"&#x;\"/>",
        "<Quenlow a=\"&#1234567890123;\"/>", // broken references
        "<Quenlow a=1/>",                    // unquoted value
        "<Quenlow <!-- c --> a=\"1\"/>",     // markup in a tag
        "<Quenlow><!x></Quenlow>",
        juce::String::fromUTF8 ("<Qu\xc3\xa9nlow/>"), // a name beyond ASCII
        "<1Quenlow/>",
        "<Quenlow><-x/></Quenlow>",
        "<Quenlow .a=\"1\"/>",
        "<Quenlow 9=\"1\"/>", // names that start wrong
        "text before the root <Quenlow/>",
        "",
        "<Quenlow",
        "<Quenlow a=\"1/>",
        "<Quenlow><!-- open</Quenlow>",
        "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><Quenlow/>",
    };

    for (const auto& text : refused)
    {
        SCOPED_TRACE (text.substring (0, 120).toStdString());
        EXPECT_FALSE (StateXml::isPlainEnoughToParse (text));
        EXPECT_EQ (StateXml::parse (text), nullptr);
    }
}

TEST_F (HostileState, RefusedDocumentsChangeNothing)
{
    const juce::String documents[] = {
        withParams ({}, nested (100000)),
        withParams ({}, "&" + juce::String::repeatedString ("<x>", 30000) + ";"),
        "<!DOCTYPE Quenlow [<!ENTITY a \"&a;&a;\">]>" + withParams ({}, "&a;"),
        withParams ({}, juce::String::repeatedString ("<PARAM id=\"wet\" value=\"0\"/>", 50000)),
    };

    for (const auto& reader : readers)
    {
        for (const auto& document : documents)
        {
            SCOPED_TRACE (reader.name);
            QuenlowAudioProcessor processor;
            processor.presetManager.loadPreset ("Factory/02 Dual Gnarly Compression");
            setPlain (processor, "knee", 20.0f);
            const auto before = processor.parameters.copyState();

            reader.read (processor, document);

            EXPECT_TRUE (processor.parameters.copyState().isEquivalentTo (before));
            EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Factory/02 Dual Gnarly Compression");
            EXPECT_TRUE (processor.presetManager.isModified());
        }
    }
}

TEST_F (HostileState, OnlyTheParametersIdsAndValuesAreKept)
{
    // Foreign attributes, elements, text and nesting, a duplicate entry (the last one counts,
    // as the framework has it) and an entry under another tag.
    const juce::String document =
        "<Foreign junk=\"1\" quenlowCurrentPreset=\"Mine\" more=\"2\">"
        "<PARAM id=\"ratio\" value=\"4.0\" extra=\"x\"><child a=\"b\"><deeper/></child>text</PARAM>"
        "<PARAM id=\"ratio\" value=\"7.5\"/>"
        "<OTHER id=\"knee\" value=\"12.0\"/>"
        "<PARAM id=\"nonsense\" value=\"3\"/><x><y><z/></y></x>some text<![CDATA[cdata]]>"
        "</Foreign>";

    QuenlowAudioProcessor reference; // a fresh state: the effect's own shape
    const auto shape = reference.parameters.copyState();

    for (const auto& reader : readers)
    {
        SCOPED_TRACE (reader.name);
        QuenlowAudioProcessor processor;
        reader.read (processor, document);

        EXPECT_EQ (plainValue (processor, "ratio"), 7.5f);
        EXPECT_EQ (plainValue (processor, "knee"), 12.0f);

        const auto state = processor.parameters.copyState();
        EXPECT_EQ (state.getType(), shape.getType());
        EXPECT_EQ (state.getNumProperties(), 0);
        ASSERT_EQ (state.getNumChildren(), shape.getNumChildren());

        // In the order the document names them, then the rest in the fresh state's order.
        juce::StringArray expectedOrder ("ratio", "knee");
        for (const auto& child : shape)
            expectedOrder.addIfNotAlreadyThere (child.getProperty ("id").toString());

        for (int i = 0; i < state.getNumChildren(); ++i)
        {
            const auto child = state.getChild (i);
            EXPECT_EQ (child.getType(), shape.getChild (i).getType());
            EXPECT_EQ (child.getProperty ("id").toString(), expectedOrder[i]);
            ASSERT_EQ (child.getNumProperties(), 2);
            EXPECT_EQ (child.getPropertyName (0).toString(), "id");
            EXPECT_EQ (child.getPropertyName (1).toString(), "value");
            EXPECT_EQ (child.getNumChildren(), 0);
        }
    }
}

TEST_F (HostileState, StoredValuesAreTheNumbersTheParametersHold)
{
    // Expected plain values: the text read as a leading number (none: 0, beyond float:
    // infinite), clamped to the range (crossover 20..2000 Hz, wet 0..1, makeup 0..100 %,
    // direction a two-entry choice).
    const struct
    {
        const char* id;
        const char* text;
        float expected;
    } cases[] = {
        { "wet", "inf", 1.0f },
        { "wet", "-inf", 0.0f },
        { "wet", "1e39", 1.0f },
        { "wet", "5abc", 1.0f },
        { "wet", "", 0.0f },
        { "wet", "abc", 0.0f },
        { "crossover", "1e39", 2000.0f },
        { "crossover", "-1e39", 20.0f },
        { "crossover", "5abc", 20.0f },
        { "crossover", "", 20.0f },
        { "makeup", " 70 ", 70.0f },
        { "makeup", "250", 100.0f },
        { "makeup", "-3", 0.0f },
        { "makeup", "50.0000001", 50.0f },
        { "direction", "7", 1.0f },
        { "direction", "0.4", 0.0f },
        { "direction", "inf", 1.0f },
    };

    for (const auto& reader : readers)
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE (std::string (reader.name) + ", " + c.id + "=\"" + c.text + "\"");
            QuenlowAudioProcessor processor;

            // The parameter already holds the value the text clamps to, so it does not move.
            setPlain (processor, c.id, c.expected);
            ASSERT_EQ (plainValue (processor, c.id), c.expected);

            reader.read (processor, "<Quenlow><PARAM id=\"" + juce::String (c.id) + "\" value=\"" + c.text + "\"/></Quenlow>");
            EXPECT_EQ (plainValue (processor, c.id), c.expected);

            const auto stored = processor.parameters.state.getChildWithProperty ("id", c.id).getProperty ("value");
            EXPECT_FALSE (stored.isString());
            EXPECT_EQ ((float) stored, c.expected);

            // The next save and the next preset file write the number, not the text.
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (saved.getData(), (int) saved.getSize());
            ASSERT_NE (xml, nullptr);
            const auto* entry = xml->getChildByAttribute ("id", c.id);
            ASSERT_NE (entry, nullptr);
            const auto number = juce::var ((double) c.expected).toString(); // the framework's form of the number
            EXPECT_EQ (entry->getStringAttribute ("value"), number);

            processor.presetManager.savePreset ("Clean");
            const auto file = juce::parseXML (presetsFolder().getChildFile ("Clean.xml"));
            ASSERT_NE (file, nullptr);
            EXPECT_EQ (file->getChildByAttribute ("id", c.id)->getStringAttribute ("value"), number);
        }
    }
}

//==============================================================================
namespace
{
    const char mark[] = "JUCEPrivateData";

    juce::MemoryBlock privateTree (bool bypass)
    {
        juce::ValueTree tree ("JUCEPrivateData");
        tree.setProperty ("Bypass", bypass, nullptr);
        juce::MemoryOutputStream out;
        tree.writeToStream (out);
        return out.getMemoryBlock();
    }

    /** processor part + 8 zero bytes + private data + its length (or `lengthField`) + mark */
    juce::MemoryBlock withTrailer (const juce::MemoryBlock& processorPart, const juce::MemoryBlock& privateData,
                                   std::optional<juce::uint64> lengthField = {})
    {
        juce::MemoryOutputStream out;
        out << processorPart;
        out.writeInt64 (0);
        out << privateData;
        out.writeInt64 ((juce::int64) lengthField.value_or (privateData.getSize()));
        out.write (mark, 15);
        return out.getMemoryBlock();
    }
}

TEST (WrapperStateSplit, AStateAsTheWrapperWritesItSplitsIntoItsParts)
{
    const juce::MemoryBlock processorPart ("VC2!abcdefgh", 12);

    for (bool bypass : { false, true })
    {
        const auto tree = privateTree (bypass);
        const auto state = withTrailer (processorPart, tree);
        const auto parts = WrapperState::split (state.getData(), state.getSize());

        ASSERT_TRUE (parts.has_value());
        EXPECT_EQ (parts->processorStateSize, processorPart.getSize());
        EXPECT_EQ (parts->privateDataSize, tree.getSize());
        EXPECT_EQ (parts->privateData, static_cast<const char*> (state.getData()) + processorPart.getSize() + 8);
    }

    // Without the mark, everything is the processor's; so is a state too short to hold a trailer.
    for (size_t size : { (size_t) 0, (size_t) 5, processorPart.getSize() })
    {
        const auto parts = WrapperState::split (processorPart.getData(), size);
        ASSERT_TRUE (parts.has_value());
        EXPECT_EQ (parts->processorStateSize, size);
        EXPECT_EQ (parts->privateDataSize, 0u);
    }

    // A trailer with no private data and no processor part.
    const auto empty = withTrailer ({}, {});
    const auto parts = WrapperState::split (empty.getData(), empty.getSize());
    ASSERT_TRUE (parts.has_value());
    EXPECT_EQ (parts->processorStateSize, 0u);
    EXPECT_EQ (parts->privateDataSize, 0u);
}

TEST (WrapperStateSplit, LengthsThatDoNotFitAreRefused)
{
    const juce::MemoryBlock processorPart ("VC2!abcdefgh", 12);
    const auto tree = privateTree (true);
    const auto size = processorPart.getSize() + 8 + tree.getSize() + 8 + 15;
    const auto largestThatFits = size - 15 - 8 - 8; // everything before it but the zero bytes

    const juce::uint64 lengths[] = { largestThatFits + 1, size - 23, size - 22, size, size + 1,
                                     0x80000000ULL, 0xffffffffULL, 0x8000000000000000ULL, ~0ULL, 0ULL - size };

    for (auto length : lengths)
    {
        SCOPED_TRACE (length);
        const auto state = withTrailer (processorPart, tree, length);
        EXPECT_FALSE (WrapperState::split (state.getData(), state.getSize()).has_value());
    }

    // States of nothing but a mark with a length in front: 23 to 30 bytes cannot hold the zeros.
    for (size_t stateSize = 23; stateSize < 31; ++stateSize)
    {
        juce::MemoryBlock state (stateSize, true);
        std::memcpy (static_cast<char*> (state.getData()) + stateSize - 15, mark, 15);
        EXPECT_FALSE (WrapperState::split (state.getData(), state.getSize()).has_value()) << stateSize;
    }

    // Private data beyond the bound, even when it is a readable tree.
    juce::ValueTree big ("JUCEPrivateData");
    big.setProperty ("pad", juce::String::repeatedString ("p", (int) WrapperState::maxPrivateDataSize), nullptr);
    juce::MemoryOutputStream out;
    big.writeToStream (out);
    const auto state = withTrailer (processorPart, out.getMemoryBlock());
    EXPECT_FALSE (WrapperState::split (state.getData(), state.getSize()).has_value());
}

TEST (WrapperStateSplit, PrivateDataIsCheckedAgainstTheFrameworksReader)
{
    // Trees as the framework writes them, with every kind of value, read within their bytes.
    juce::ValueTree tree ("JUCEPrivateData");
    tree.setProperty ("Bypass", true, nullptr);
    tree.setProperty ("int", 7, nullptr);
    tree.setProperty ("int64", (juce::int64) 1 << 40, nullptr);
    tree.setProperty ("double", 0.25, nullptr);
    tree.setProperty ("string", "text", nullptr);
    tree.setProperty ("binary", juce::MemoryBlock ("\0\1\2", 3), nullptr);
    tree.setProperty ("array", juce::Array<juce::var> { 1, "two", juce::Array<juce::var> { 3.0 } }, nullptr);
    tree.appendChild (juce::ValueTree ("child").setProperty ("x", 1, nullptr), nullptr);
    tree.getChild (0).appendChild (juce::ValueTree ("grandchild"), nullptr);

    juce::MemoryOutputStream written;
    tree.writeToStream (written);
    EXPECT_TRUE (WrapperState::isReadableValueTree (written.getData(), written.getDataSize()));

    // Counts that the bytes cannot hold, which the framework's reader would loop on or
    // allocate for, nesting deeper than any stack, and trees cut short.
    auto bytes = [] (std::initializer_list<int> values) {
        juce::MemoryOutputStream out;
        out.write ("T", 2); // the type "T" and its zero
        for (auto v : values)
            out.writeByte ((char) v);
        return out.getMemoryBlock();
    };

    const juce::MemoryBlock refused[] = {
        bytes ({ 0x04, 0xff, 0xff, 0xff, 0x7f }),                                       // 2^31 - 1 properties
        bytes ({ 0x00, 0x04, 0xff, 0xff, 0xff, 0x7f }),                                 // 2^31 - 1 children
        bytes ({ 0x01, 0x01, 'b', 0, 0x04, 0xff, 0xff, 0xff, 0x7f, 8, 0 }),             // a binary value of 2 GB
        bytes ({ 0x01, 0x01, 'a', 0, 0x01, 0x06, 7, 0x04, 0xff, 0xff, 0xff, 0x7f, 0 }), // an array of 2^31 - 1 values
        bytes ({ 0x81, 0x01 }),                                                         // -1 properties
        bytes ({ 0x05, 1, 0, 0, 0, 0, 0 }),                                             // a count of 5 bytes
        bytes ({ 0x01, 0x01, 'i', 0, 0x01, 0x05, 1, 1, 0 }),                            // an int cut short
        bytes ({ 0x00 }),                                                               // no child count
        bytes ({ 0x00, 0x00, 'x' }),                                                    // bytes after the tree
    };

    for (const auto& block : refused)
        EXPECT_FALSE (WrapperState::isReadableValueTree (block.getData(), block.getSize()))
            << juce::String::toHexString (block.getData(), (int) block.getSize());

    juce::MemoryOutputStream deep;
    for (int i = 0; i < 20; ++i)
        deep << "a" << (char) 0 << (char) 0 << (char) 1 << (char) 1;
    deep << "a" << (char) 0 << (char) 0 << (char) 0;
    EXPECT_FALSE (WrapperState::isReadableValueTree (deep.getData(), deep.getDataSize()));
}
