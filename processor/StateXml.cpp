#include "StateXml.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <limits>
#include <vector>

namespace
{
    using Chars = juce::String::CharPointerType;

    /** ASCII characters of element and attribute names. The framework's parser also takes
        non-ASCII letters, so a name using them runs into a character this check refuses. */
    bool isNameStartCharacter (juce::juce_wchar c)
    {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':';
    }

    bool isNameCharacter (juce::juce_wchar c)
    {
        return isNameStartCharacter (c) || (c >= '0' && c <= '9') || c == '-' || c == '.';
    }

    /** Walks the text the way the framework's parser does and counts what it would build,
        refusing anything outside the plain form: an element nest, quoted attributes,
        comments and processing instructions between tags, CDATA sections, text, the five
        predefined entities and character references. Every accepted construct is one that
        the parser reads exactly as this walk does, so the counts are the parser's. */
    class PlainXmlCheck
    {
    public:
        explicit PlainXmlCheck (Chars text) : p (text) {}

        bool run()
        {
            skipWhitespace();

            if (startsWith ("<?xml") && ! declaration())
                return false;

            if (! skipMisc())
                return false;

            if (*p != '<')
                return false;

            // The root element, then its content, until the root's end tag: the parser reads
            // nothing after it.
            if (! startTag())
                return false;

            while (depth > 0)
            {
                const auto c = *p;

                if (c == 0)
                    return false;

                if (c == '<')
                {
                    if (auto* end = endOfSectionHere (true))
                    {
                        if (! skipPast (end))
                            return false;
                    }
                    else if (startsWith ("</"))
                    {
                        if (! skipPast (">"))
                            return false;
                        --depth;
                    }
                    else if (! startTag())
                        return false;
                }
                else if (c == '&')
                {
                    if (! entity())
                        return false;
                }
                else
                {
                    ++p;
                }
            }

            return true;
        }

    private:
        bool startsWith (const char* s) const
        {
            return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (s), (int) std::strlen (s)) == 0;
        }

        bool skipPast (const char* terminator)
        {
            const auto index = p.indexOf (juce::CharPointer_ASCII (terminator));

            if (index < 0)
                return false;

            p += index + (int) std::strlen (terminator);
            return true;
        }

        /** The XML declaration, with no encoding or a UTF one, which is what the text is. */
        bool declaration()
        {
            const auto start = p;

            if (! skipPast ("?>"))
                return false;

            // The encoding as the parser itself picks it out.
            const auto encoding = juce::String (start, p).fromFirstOccurrenceOf ("encoding", false, true).fromFirstOccurrenceOf ("=", false, false).fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false).trim();

            return encoding.isEmpty() || encoding.startsWithIgnoreCase ("utf-");
        }

        void skipWhitespace()
        {
            while (*p != 0 && juce::CharacterFunctions::isWhitespace (*p))
                ++p;
        }

        /** Whitespace, comments and processing instructions before the root. A document type
            declaration is refused: its entities can expand into more markup. */
        bool skipMisc()
        {
            for (;;)
            {
                skipWhitespace();

                auto* end = endOfSectionHere (false);

                if (end == nullptr)
                    return ! startsWith ("<!");

                if (! skipPast (end))
                    return false;
            }
        }

        /** The end marker of a comment, processing instruction or (where `cdataAllowed`) CDATA
            section that starts here, or nullptr: the parser reads past each of these whole. */
        const char* endOfSectionHere (bool cdataAllowed) const
        {
            if (startsWith ("<!--"))
                return "-->";

            if (cdataAllowed && startsWith ("<![CDATA["))
                return "]]>";

            if (startsWith ("<?"))
                return "?>";

            return nullptr;
        }

        /** The parser reads a name from any run of name characters, but one that starts with
            a digit, '-' or '.' is no XML name, and the framework's Debug build stops on it. */
        bool name()
        {
            if (! isNameStartCharacter (*p))
                return false;

            while (isNameCharacter (*p))
                ++p;

            return true;
        }

        /** "&amp;" and the like, "&#60;", "&#x3C;": each read by the parser as one character
            and nothing more. */
        bool entity()
        {
            ++p;

            for (auto* predefined : { "amp;", "quot;", "apos;", "lt;", "gt;" })
            {
                const auto length = (int) std::strlen (predefined);

                if (p.compareIgnoreCaseUpTo (juce::CharPointer_ASCII (predefined), length) == 0)
                {
                    p += length;
                    return true;
                }
            }

            if (*p != '#')
                return false;

            ++p;
            const bool hex = *p == 'x' || *p == 'X';
            const int maxDigits = hex ? 8 : 12; // the parser's own limits

            if (hex)
                ++p;

            int digits = 0;

            while (hex ? juce::CharacterFunctions::getHexDigitValue (*p) >= 0 : (*p >= '0' && *p <= '9'))
            {
                ++p;

                if (++digits > maxDigits)
                    return false;
            }

            if (digits == 0 || *p != ';')
                return false;

            ++p;
            return true;
        }

        bool quotedValue()
        {
            const auto quote = *p;

            if (quote != '"' && quote != '\'')
                return false;

            ++p;

            for (;;)
            {
                const auto c = *p;

                if (c == 0)
                    return false;

                if (c == quote)
                {
                    ++p;
                    return true;
                }

                if (c == '&')
                {
                    if (! entity())
                        return false;
                }
                else
                {
                    ++p;
                }
            }
        }

        bool startTag()
        {
            ++p; // '<'

            if (! name() || ++elements > StateXml::maxElements)
                return false;

            for (;;)
            {
                skipWhitespace();

                if (startsWith ("/>"))
                {
                    p += 2;
                    return true;
                }

                if (*p == '>')
                {
                    ++p;
                    return ++depth <= StateXml::maxDepth;
                }

                if (! name() || ++attributes > StateXml::maxAttributes)
                    return false;

                skipWhitespace();

                if (*p != '=')
                    return false;

                ++p;
                skipWhitespace();

                if (! quotedValue())
                    return false;
            }
        }

        Chars p;
        int depth = 0;
        int elements = 0;
        int attributes = 0;
    };
}

namespace StateXml
{
    bool isPlainEnoughToParse (const juce::String& text)
    {
        if (text.getNumBytesAsUTF8() > (size_t) maxTextBytes)
            return false;

        return PlainXmlCheck (text.getCharPointer()).run();
    }

    std::unique_ptr<juce::XmlElement> parse (const juce::String& text)
    {
        if (! isPlainEnoughToParse (text))
            return {};

        return juce::parseXML (text);
    }

    juce::ValueTree toParameterState (const juce::XmlElement& document,
                                      const juce::ValueTree& shape,
                                      juce::AudioProcessorValueTreeState& parameters)
    {
        static const juce::Identifier idProperty ("id");
        static const juce::Identifier valueProperty ("value");

        struct Entry
        {
            juce::ValueTree shapeChild;
            juce::String id;
            const juce::XmlElement* source = nullptr;
            int firstSeen = std::numeric_limits<int>::max();
        };

        std::vector<Entry> entries;

        for (const auto& shapeChild : shape)
            entries.push_back ({ shapeChild, shapeChild.getProperty (idProperty).toString() });

        // The framework lets the last child with an ID set the parameter; so does this. The
        // entries keep the document's order, and those it lacks follow in the shape's order.
        int position = 0;

        for (const auto* child : document.getChildIterator())
        {
            const auto id = child->getStringAttribute (idProperty);

            for (auto& entry : entries)
            {
                if (entry.id == id)
                {
                    entry.firstSeen = std::min (entry.firstSeen, position);
                    entry.source = child;
                }
            }

            ++position;
        }

        std::stable_sort (entries.begin(), entries.end(),
                          [] (const Entry& a, const Entry& b) { return a.firstSeen < b.firstSeen; });

        juce::ValueTree state (shape.getType());

        for (const auto& entry : entries)
        {
            auto* parameter = parameters.getParameter (entry.id);

            if (parameter == nullptr)
                continue;

            const auto number = (entry.source != nullptr && entry.source->hasAttribute (valueProperty))
                                    ? (float) entry.source->getStringAttribute (valueProperty).getDoubleValue()
                                    : (float) entry.shapeChild.getProperty (valueProperty);

            if (std::isnan (number))
                return {};

            const auto actual = parameter->convertFrom0to1 (parameter->convertTo0to1 (number));

            juce::ValueTree child (entry.shapeChild.getType());
            child.setProperty (idProperty, entry.id, nullptr);
            child.setProperty (valueProperty, actual, nullptr);
            state.appendChild (child, nullptr);
        }

        return state;
    }
}
