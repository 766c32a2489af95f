#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

/** Reading the parameter state from XML text: a saved state handed back by a host, or a
    preset file. Both come from outside the effect and may be damaged or hostile, so the text
    is checked before the framework's parser sees it (the parser recurses once per nesting
    level and has costs that grow faster than the text), and the parsed document is reduced
    to the parameter state's own shape before anything keeps it. */
namespace StateXml
{
    // The effect writes a root element with 15 children: 2 levels, 16 elements, 31
    // attributes, about 1 KB. The bounds leave room for hand-edited files and later versions.
    inline constexpr int maxTextBytes = 1024 * 1024;
    inline constexpr int maxDepth = 8;
    inline constexpr int maxElements = 256;
    inline constexpr int maxAttributes = 1024;

    /** The parsed document, or nullptr when the text is not XML or lies outside the plain
        form that the effect and the framework write: longer than maxTextBytes, nested deeper
        than maxDepth, more than maxElements elements or maxAttributes attributes in all, a
        document type declaration, an encoding other than a UTF one, an entity other than the
        five predefined ones and character references, or markup inside a tag. */
    std::unique_ptr<juce::XmlElement> parse (const juce::String& text);

    /** True when the text passes the checks of parse(), so that the framework's parser can
        be given it. */
    bool isPlainEnoughToParse (const juce::String& text);

    /** A tree of the shape of `shape` (its type, and one child of the same type and ID for
        each of its children) holding nothing but each parameter's ID and value, the children
        in the order in which the document names them, then those it lacks in `shape`'s order.
        A value comes from the document's last child element with that "id" attribute, or
        from `shape` when there is none or it has no "value"; it is read as the framework
        reads numbers (leading number, 0 when none, overflow to infinity) and then stored as
        the value the parameter will actually take (clamped to its range, snapped to its
        steps), so no text of the document survives. Everything else of the document is
        dropped. Returns an invalid tree when a value reads as not-a-number: such a state
        would poison the audio path, so it is refused like text that does not parse. */
    juce::ValueTree toParameterState (const juce::XmlElement& document,
                                      const juce::ValueTree& shape,
                                      juce::AudioProcessorValueTreeState& parameters);
}
