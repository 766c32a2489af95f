#pragma once

#include <juce_data_structures/juce_data_structures.h>

/** The plug-in's saved state as the host stores it with a project, taken apart and put
    together by hand so that the host never relies on the plug-in's own reading or writing.

    The processor's part:  "VC2!", N (32-bit little-endian, the part's size - 9), N bytes of
    one-line XML, a zero byte.
    The VST3 wrapper's trailer after it:  8 zero bytes, a binary value tree "JUCEPrivateData",
    that tree's length (64-bit little-endian), the 15 bytes "JUCEPrivateData". */
namespace SavedState
{
    inline constexpr const char* trailerMark = "JUCEPrivateData";

    /** A state split into the processor's part and the wrapper's trailer. */
    struct Parts
    {
        juce::MemoryBlock processorPart;
        bool hasTrailer = false;
        bool trailerStartsWithZeros = false;
        juce::ValueTree privateData; // the trailer's tree; invalid when absent or unreadable
    };

    Parts split (const juce::MemoryBlock& state);

    /** The last `count` bytes as text (control bytes shown as '.'). */
    juce::String lastBytes (const juce::MemoryBlock& block, int count);

    /** True when the processor's part has the magic, a length field of its size - 9 and a
        final zero byte. */
    bool hasProcessorFraming (const juce::MemoryBlock& processorPart);

    /** The XML of the processor's part, or nullptr when its framing or XML is broken. */
    std::unique_ptr<juce::XmlElement> processorXml (const juce::MemoryBlock& processorPart);

    /** The state as the standalone program keeps it (no trailer) around the given XML text:
        the header, one space, then the document's lines trimmed and joined (one element per
        line in the text), so the XML sits on one line as the program writes it. */
    juce::MemoryBlock standaloneForm (const juce::String& documentWithoutHeader);

    /** The preset name stored in a state, read from the processor's part. */
    juce::String presetName (const juce::MemoryBlock& state);
}
