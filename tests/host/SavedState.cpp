/*
 * Takes apart and builds a saved state by byte offsets. split reads the wrapper's trailer
 * backwards from the end, checking its mark and length. It keeps the bytes before the padding as
 * the processor's part. hasProcessorFraming and processorXml check and read that part.
 * standaloneForm writes the same framing around given XML. presetName chains split and
 * processorXml.
 */
#include "SavedState.h"

#include <algorithm>
#include <cstring>

namespace SavedState
{
    namespace
    {
        constexpr const char magic[] = { 'V', 'C', '2', '!' };
        constexpr size_t markSize = 15;   // "JUCEPrivateData"
        constexpr size_t lengthSize = 8;  // the private tree's length
        constexpr size_t paddingSize = 8; // zero bytes before the private tree

        // Builds the value from bytes[7] down, each shift moving earlier bytes up, so the first
        // byte ends least significant: bytes 1,0,0,0,0,0,0,0 give 1.
        juce::uint64 littleEndian64 (const juce::uint8* bytes)
        {
            juce::uint64 value = 0;
            for (int i = 7; i >= 0; --i)
                value = (value << 8) | bytes[i];
            return value;
        }

        juce::uint32 littleEndian32 (const juce::uint8* bytes)
        {
            return (juce::uint32) bytes[0] | ((juce::uint32) bytes[1] << 8)
                   | ((juce::uint32) bytes[2] << 16) | ((juce::uint32) bytes[3] << 24);
        }
    }

    Parts split (const juce::MemoryBlock& state)
    {
        Parts parts;
        const auto* bytes = static_cast<const juce::uint8*> (state.getData());
        const size_t size = state.getSize();

        // Without a recognisable trailer, the whole state stays the processor's part and
        // hasTrailer stays false.
        parts.processorPart = state;

        // The state must hold at least the mark, the length and the padding (15 + 8 + 8 = 31
        // bytes) and end with the mark.
        if (size < markSize + lengthSize + paddingSize
            || std::memcmp (bytes + size - markSize, trailerMark, markSize) != 0)
            return parts;

        const auto treeSize = littleEndian64 (bytes + size - markSize - lengthSize);

        // Bounds the tree by the bytes left once the mark, the length and the padding are taken,
        // so the subtractions below cannot wrap. For example, a 100-byte state allows a tree of at
        // most 69 bytes.
        if (treeSize > size - markSize - lengthSize - paddingSize)
            return parts;

        // For a 100-byte state with a 20-byte tree: treeStart = 100 - 15 - 8 - 20 = 57 and
        // paddingStart = 49, so the processor's part is bytes 0 to 48.
        const size_t treeStart = size - markSize - lengthSize - (size_t) treeSize;
        const size_t paddingStart = treeStart - paddingSize;

        parts.hasTrailer = true;
        // Non-zero padding is reported, not rejected, so such a trailer still splits.
        parts.trailerStartsWithZeros = std::all_of (bytes + paddingStart, bytes + treeStart,
                                                    [] (juce::uint8 b) { return b == 0; });
        parts.privateData = juce::ValueTree::readFromData (bytes + treeStart, (size_t) treeSize);
        parts.processorPart = juce::MemoryBlock (bytes, paddingStart);
        return parts;
    }

    juce::String lastBytes (const juce::MemoryBlock& block, int count)
    {
        const auto* bytes = static_cast<const char*> (block.getData());
        const int size = (int) block.getSize();
        juce::String text;

        // Starts at 0 when count exceeds the size, so a shorter block is shown whole.
        for (int i = juce::jmax (0, size - count); i < size; ++i)
            text << (juce::CharacterFunctions::isPrintable (bytes[i]) ? juce::String::charToString (bytes[i]) : ".");

        return text;
    }

    bool hasProcessorFraming (const juce::MemoryBlock& part)
    {
        const auto* bytes = static_cast<const juce::uint8*> (part.getData());
        const size_t size = part.getSize();

        // Magic (4), length (4) and the final zero (1) take 9 bytes, so the length field must
        // equal size - 9. A 20-byte part carries 11 bytes of XML.
        return size > 9
               && std::memcmp (bytes, magic, sizeof (magic)) == 0
               && littleEndian32 (bytes + 4) == size - 9
               && bytes[size - 1] == 0;
    }

    std::unique_ptr<juce::XmlElement> processorXml (const juce::MemoryBlock& part)
    {
        if (! hasProcessorFraming (part))
            return nullptr;

        // The XML starts after the magic and the length at offset 8, and its size - 9 bytes leave
        // out the final zero.
        const auto* text = static_cast<const char*> (part.getData()) + 8;
        return juce::parseXML (juce::String::fromUTF8 (text, (int) part.getSize() - 9));
    }

    juce::MemoryBlock standaloneForm (const juce::String& documentWithoutHeader)
    {
        juce::String xml ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> ");

        // Lines are trimmed and joined with nothing between them, so the given text must break
        // only between elements.
        for (const auto& line : juce::StringArray::fromLines (documentWithoutHeader))
            xml << line.trim();

        const auto utf8 = xml.toStdString();
        // Counts the header and the joined XML in UTF-8 bytes, which is the size - 9 that
        // hasProcessorFraming expects.
        const auto length = (juce::uint32) utf8.size();
        // Least significant byte first, the order littleEndian32 reads back.
        const juce::uint8 lengthBytes[] = { juce::uint8 (length), juce::uint8 (length >> 8),
                                            juce::uint8 (length >> 16), juce::uint8 (length >> 24) };

        juce::MemoryBlock blob;
        blob.append (magic, sizeof (magic));
        blob.append (lengthBytes, sizeof (lengthBytes));
        blob.append (utf8.data(), utf8.size());
        const char zero = 0;
        blob.append (&zero, 1);
        return blob;
    }

    juce::String presetName (const juce::MemoryBlock& state)
    {
        // Going through split lets states with and without the wrapper's trailer read alike.
        // Broken framing or XML, or a missing attribute, gives "(none)".
        if (const auto xml = processorXml (split (state).processorPart))
            if (xml->hasAttribute ("quenlowCurrentPreset"))
                return xml->getStringAttribute ("quenlowCurrentPreset");

        return "(none)";
    }
}
