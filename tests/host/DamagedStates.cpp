/*
 * Builds the damaged-state corpus from one good saved state. Corpus splits the good state once,
 * through SavedState::split, into the processor's framed part and the wrapper's trailer after it.
 * Each generator then copies those bytes, damages them in one way and appends a Case. make runs
 * the generators in a fixed order and moves the list out, so it is meant for one call per Corpus.
 * The random cases come from fixed seeds, so every run yields the same bytes. frame wraps new XML
 * in the processor's framing, and addDocument puts the good trailer after it, so only the
 * processor part is damaged.
 */
#include "DamagedStates.h"

#include "SavedState.h"
#include "tests/support/PublishedParameters.h"

namespace DamagedStates
{
    namespace
    {
        constexpr size_t markSize = 15;   // "JUCEPrivateData"
        constexpr size_t lengthSize = 8;  // the private tree's length
        constexpr size_t paddingSize = 8; // zero bytes before the private tree

        juce::MemoryBlock join (const juce::MemoryBlock& a, const juce::MemoryBlock& b)
        {
            auto joined = a;
            joined.append (b.getData(), b.getSize());
            return joined;
        }

        // Writes the low numBytes bytes of value, least significant first, over bytes the block
        // already holds, so the block must reach offset + numBytes. Higher bits are dropped:
        // 0x100000000 written in 4 bytes becomes four zeros.
        void putLittleEndian (juce::MemoryBlock& block, size_t offset, juce::uint64 value, int numBytes)
        {
            for (int i = 0; i < numBytes; ++i)
                block[offset + (size_t) i] = (char) ((value >> (8 * i)) & 0xff);
        }

        // Each int keeps only its low 8 bits, so 0xff and -1 give the same byte.
        juce::MemoryBlock bytesOf (std::initializer_list<int> values)
        {
            juce::MemoryBlock block;
            for (auto v : values)
            {
                const auto b = (char) v;
                block.append (&b, 1);
            }
            return block;
        }

        juce::MemoryBlock text (const char* s) { return juce::MemoryBlock (s, std::strlen (s) + 1); } // with its zero

        /** The wrapper's trailer around the given private data, with its true length. */
        juce::MemoryBlock trailerAround (const juce::MemoryBlock& privateData)
        {
            // Layout from front to back: 8 zero bytes, the private data, its size as 8
            // little-endian bytes, then the 15-byte mark. The mark therefore ends the state, and
            // the length field sits just before it.
            juce::MemoryBlock trailer (paddingSize, true);
            trailer.append (privateData.getData(), privateData.getSize());
            juce::MemoryBlock length (lengthSize, true);
            putLittleEndian (length, 0, privateData.getSize(), (int) lengthSize);
            trailer.append (length.getData(), lengthSize);
            trailer.append (SavedState::trailerMark, markSize);
            return trailer;
        }

        // An empty valueForAll gives every parameter "1". Any other text, even a single space, is
        // written as it stands.
        juce::String params (const juce::String& valueForAll = {})
        {
            juce::String s;
            for (const auto& parameter : quenlow_test::publishedParameters)
                s << "<PARAM id=\"" << parameter.id << "\" value=\"" << (valueForAll.isEmpty() ? "1" : valueForAll) << "\"/>";
            return s;
        }

        // rootAttributes is pasted straight after the preset attribute, so it must begin with a
        // space to stay a separate attribute.
        juce::String document (const juce::String& rootAttributes, const juce::String& content)
        {
            return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Quenlow quenlowCurrentPreset=\"Damaged\""
                   + rootAttributes + ">" + content + "</Quenlow>";
        }

        class Corpus
        {
        public:
            // trailer is everything after the processor part. It is computed from processorPart,
            // which works only because processorPart is declared before trailer. Reordering those
            // fields would read a block that has not been built yet.
            explicit Corpus (const juce::MemoryBlock& good)
                : goodState (good),
                  processorPart (SavedState::split (good).processorPart),
                  trailer (static_cast<const char*> (good.getData()) + processorPart.getSize(),
                           good.getSize() - processorPart.getSize())
            {
            }

            std::vector<Case> make()
            {
                truncations();
                bitFlips();
                processorLengthFields();
                trailerLengthFields();
                privateDataFields();
                deepNesting();
                hugeCounts();
                entities();
                notNumbers();
                randomBytes();
                return std::move (cases);
            }

        private:
            // Cases not marked mustBeRefused leave the outcome of restoring them open.
            void add (const char* category, const juce::String& description, juce::MemoryBlock bytes, bool mustBeRefused = false)
            {
                cases.push_back ({ category, description, std::move (bytes), mustBeRefused });
            }

            /** A document in the processor's framing, followed by the good trailer. */
            void addDocument (const char* category, const juce::String& description, const juce::String& xml)
            {
                add (category, description, join (frame (xml), trailer));
            }

            void truncations()
            {
                // Covers every proper prefix, from empty to one byte short, so every field is cut
                // at every point.
                for (size_t size = 0; size < goodState.getSize(); ++size)
                    add ("truncated", "first " + juce::String ((int) size) + " bytes",
                         juce::MemoryBlock (goodState.getData(), size));
            }

            void bitFlips()
            {
                const auto size = goodState.getSize();
                // Every single bit is flipped only in the first 12 bytes and the last 40. Those
                // bytes hold the framing and the start of the text, and the trailer's mark and
                // length field. The text between them is reached only by the random flips below.
                const size_t framing = 12, tail = 40;

                for (size_t byte = 0; byte < size; ++byte)
                {
                    // In a 100-byte state, bytes 12 to 59 are skipped here, because byte 60 plus
                    // 40 is no longer below 100.
                    if (byte >= framing && byte + tail < size)
                        continue;

                    for (int bit = 0; bit < 8; ++bit)
                    {
                        auto flipped = goodState;
                        flipped[byte] = (char) (flipped[byte] ^ (1 << bit));
                        add ("bit flips", "byte " + juce::String ((int) byte) + " bit " + juce::String (bit), flipped);
                    }
                }

                // The fixed seed keeps these states the same on every run.
                juce::Random random (12);

                for (int i = 0; i < 300; ++i)
                {
                    auto flipped = goodState;
                    // Makes one to four flips at random positions. Two flips can hit the same bit
                    // and cancel, leaving the good state.
                    const int flips = 1 + random.nextInt (4);
                    for (int f = 0; f < flips; ++f)
                    {
                        const auto byte = (size_t) random.nextInt ((int) size);
                        flipped[byte] = (char) (flipped[byte] ^ (1 << random.nextInt (8)));
                    }
                    add ("bit flips", "random " + juce::String (i), flipped);
                }
            }

            void processorLengthFields()
            {
                // The part is 4 bytes of "VC2!", a 4-byte length, the text and a closing zero, so
                // n is the length of the text alone. The values sit just around n and run up to
                // sizes past the signed and unsigned 32-bit limits.
                const auto n = (juce::int64) processorPart.getSize() - 9;
                const juce::int64 values[] = { 0, 1, 8, n - 1, n + 1, n + 1000, 0x7fffffff, 0x80000000LL, 0xfffffffeLL, 0xffffffffLL };

                for (auto value : values)
                {
                    auto state = goodState;
                    // Only the low 4 bytes of each value are written, at offset 4, over the length
                    // that follows "VC2!".
                    putLittleEndian (state, 4, (juce::uint64) value, 4);
                    add ("processor length field", juce::String (value), state);
                }
            }

            void trailerLengthFields()
            {
                const auto size = (juce::uint64) goodState.getSize();
                // The private data's size is the trailer minus its padding, length field and mark.
                const auto privateSize = (juce::uint64) (trailer.getSize() - paddingSize - lengthSize - markSize);
                const auto room = size - markSize - lengthSize; // what lies before the length field
                // The values lie around the true size and around room - paddingSize, the largest
                // length whose padding and data still fit before the field. They also include
                // values that wrap when taken away from zero in 64-bit unsigned arithmetic.
                const juce::uint64 values[] = {
                    0, privateSize - 1, privateSize + 1, room - paddingSize, room - paddingSize + 1, room, room + 1,
                    size, size + 1, 0x7fffffffULL, 0x80000000ULL, 0xffffffffULL, 0x100000000ULL,
                    0x7fffffffffffffffULL, 0x8000000000000000ULL, 0xffffffffffffffffULL, 0ULL - 8, 0ULL - size,
                    0ULL - size + 23, 0ULL - (size - 8)
                };

                for (auto value : values)
                {
                    auto state = goodState;
                    // Any value above room - paddingSize claims more bytes than lie between the
                    // start of the state and the padding, so that state must be refused. For a
                    // 1000-byte state, room is 977, so any length over 969 is refused.
                    putLittleEndian (state, (size_t) room, value, (int) lengthSize);
                    add ("trailer length field", juce::String::toHexString ((juce::int64) value), state,
                         value > room - paddingSize);
                }

                // States that are nothing but a trailer mark with a length before it.
                for (size_t stateSize = markSize; stateSize <= markSize + lengthSize + paddingSize + 8; ++stateSize)
                {
                    // State sizes run from the bare mark up to 8 bytes more than mark, length and
                    // padding need. Each size is tried with these five lengths.
                    for (juce::uint64 value : { (juce::uint64) 0, (juce::uint64) 1, (juce::uint64) 7, (juce::uint64) 8, 0ULL - 1 })
                    {
                        // The state starts as all zeros, with the mark copied to its very end.
                        juce::MemoryBlock state (stateSize, true);
                        std::memcpy (static_cast<char*> (state.getData()) + stateSize - markSize, SavedState::trailerMark, markSize);

                        bool fits = false;
                        if (stateSize >= markSize + lengthSize)
                        {
                            putLittleEndian (state, stateSize - markSize - lengthSize, value, (int) lengthSize);
                            const auto before = (juce::uint64) (stateSize - markSize - lengthSize);
                            // A length fits when the bytes before the field hold the padding plus
                            // at least that many bytes. A 31-byte state has 8 bytes before the
                            // field, so only a length of 0 fits there.
                            fits = before >= paddingSize && value <= before - paddingSize;
                        }
                        else
                        {
                            fits = true; // too short to hold a length: all of it is the processor's
                        }

                        add ("trailer length field", "trailer only, " + juce::String ((int) stateSize) + " bytes, length " + juce::String::toHexString ((juce::int64) value), state, ! fits);
                    }
                }
            }

            /** The private tree's own counts: properties, children, value sizes, array lengths. */
            void privateDataFields()
            {
                const auto type = text ("JUCEPrivateData");
                const auto bypass = text ("Bypass");
                const auto huge = bytesOf ({ 0x04, 0xff, 0xff, 0xff, 0x7f }); // 2^31 - 1 as a compressed int
                const auto one = bytesOf ({ 0x01, 0x01 });
                const auto zero = bytesOf ({ 0x00 });

                // Joins the pieces, in order, into the bytes of one private tree.
                auto privateTree = [&] (std::initializer_list<juce::MemoryBlock> pieces) {
                    juce::MemoryBlock tree;
                    for (const auto& piece : pieces)
                        tree.append (piece.getData(), piece.getSize());
                    return tree;
                };

                // Puts the tree behind the good processor part, with padding, its true length and
                // the mark. Only the tree's own counts are then wrong.
                auto addTree = [&] (const juce::String& description, const juce::MemoryBlock& tree, bool mustBeRefused) {
                    add ("private data fields", description, join (processorPart, trailerAround (tree)), mustBeRefused);
                };

                // The cases with counts this large must be refused. From "-1 properties" onward,
                // the outcome is left open.
                addTree ("2^31 - 1 properties", privateTree ({ type, huge }), true);
                addTree ("2^31 - 1 children", privateTree ({ type, zero, huge }), true);
                addTree ("binary value of 2^31 - 2 bytes", privateTree ({ type, one, bypass, huge, bytesOf ({ 8 }), zero }), true);
                addTree ("string value of 2^31 - 2 bytes", privateTree ({ type, one, bypass, huge, bytesOf ({ 5 }), zero }), true);
                addTree ("array of 2^31 - 1 values", privateTree ({ type, one, bypass, bytesOf ({ 0x01, 0x06, 0x07 }), huge, zero }), true);
                addTree ("-1 properties", privateTree ({ type, bytesOf ({ 0x81, 0x01 }) }), false);
                addTree ("-1 children", privateTree ({ type, zero, bytesOf ({ 0x81, 0x01 }) }), false);
                addTree ("value of -5 bytes", privateTree ({ type, one, bypass, bytesOf ({ 0x81, 0x05 }), zero }), false);
                addTree ("count of 5 bytes", privateTree ({ type, bytesOf ({ 0x05, 1, 0, 0, 0, 0 }), zero }), false);
                addTree ("count of 127 bytes", privateTree ({ type, bytesOf ({ 0x7f }), zero }), false);
                addTree ("no type", privateTree ({ zero, zero, zero }), false);
                addTree ("bypass as an int", privateTree ({ type, one, bypass, bytesOf ({ 0x01, 0x05, 0x01, 1, 0, 0, 0 }), zero }), false);
                addTree ("bypass true with a child", privateTree ({ type, one, bypass, bytesOf ({ 0x01, 0x01, 0x02 }), one, text ("c"), zero, zero }), false);

                // Nested deeper than any stack: trees in trees, arrays in arrays.
                juce::MemoryOutputStream deepTrees;
                // Repeats the same opening 100000 times and ends with one last level that closes
                // the nest. The whole tree is expected to be refused rather than read to the
                // bottom.
                for (int i = 0; i < 100000; ++i)
                    deepTrees << "a" << (char) 0 << (char) 0 << (char) 1 << (char) 1;
                deepTrees << "a" << (char) 0 << (char) 0 << (char) 0;
                addTree ("trees nested 100000 deep", deepTrees.getMemoryBlock(), true);

                juce::MemoryOutputStream deepArrays;
                deepArrays << type << (char) 1 << (char) 1 << bypass;
                // The same 5-byte group repeated 100000 times makes the nesting, and two zero
                // bytes end the tree.
                for (int i = 0; i < 100000; ++i)
                    deepArrays.write (bytesOf ({ 0x01, 0x03, 0x07, 0x01, 0x01 }).getData(), 5);
                deepArrays << (char) 0 << (char) 0;
                addTree ("arrays nested 100000 deep", deepArrays.getMemoryBlock(), true);
            }

            void deepNesting()
            {
                // Depths run from a handful up to 100000. Each depth comes in three shapes:
                // closed, never closed, and with attributes and comments that hold > and /
                // characters.
                for (int depth : { 6, 7, 8, 1000, 30000, 100000 })
                {
                    const auto opening = juce::String::repeatedString ("<x>", depth);
                    const auto closing = juce::String::repeatedString ("</x>", depth);
                    addDocument ("deep nesting", juce::String (depth) + " levels below the root",
                                 document ({}, params ("2") + opening + closing));
                    addDocument ("deep nesting", juce::String (depth) + " levels, never closed",
                                 document ({}, params ("2") + opening));
                    addDocument ("deep nesting", juce::String (depth) + " levels with attributes and comments",
                                 document ({}, juce::String::repeatedString ("<y a=\"&gt;/\"><!-- > -->", depth)
                                                   + juce::String::repeatedString ("</y>", depth)));
                }

                // A nest in an attribute value, which is text: fine at any depth.
                addDocument ("deep nesting", "markup inside an attribute value",
                             document (" a=\"" + juce::String::repeatedString ("<x>", 30000) + "\"", params ("3")));
            }

            void hugeCounts()
            {
                juce::String attributes;
                attributes.preallocateBytes (50000 * 24); // appending alone would copy the growing text each time
                // Counts down, so the names run from a49999 to a0. The longest attribute, "
                // a49999=\"49999\"", is 15 bytes, well inside the 24 reserved for each.
                for (int i = 50000; --i >= 0;)
                    attributes << " a" << i << "=\"" << i << "\"";
                addDocument ("huge counts", "50000 root attributes", document (attributes, params()));

                juce::String bounded;
                for (int i = 1000; --i >= 0;)
                    bounded << " a" << i << "=\"" << i << "\"";
                addDocument ("huge counts", "1000 root attributes", document (bounded, params()));

                // In integer division, 100000 / 15 is 6666 copies of the whole parameter list, so
                // every parameter id repeats thousands of times.
                addDocument ("huge counts", "100000 parameter entries",
                             document ({}, juce::String::repeatedString (params ("4"), 100000 / 15)));
                addDocument ("huge counts", "200 parameter entries",
                             document ({}, juce::String::repeatedString (params ("5"), 200 / 15)));
                addDocument ("huge counts", "100000 foreign elements with text",
                             document ({}, params() + juce::String::repeatedString ("<junk k=\"v\">t</junk>", 100000)));
                addDocument ("huge counts", "one attribute of a megabyte",
                             document (" big=\"" + juce::String::repeatedString ("z", 1 << 20) + "\"", params()));
                // Built without document(), so this root has no XML declaration before it.
                addDocument ("huge counts", "a preset name of 100 KB",
                             "<Quenlow quenlowCurrentPreset=\"" + juce::String::repeatedString ("n", 100000) + "\">" + params ("6") + "</Quenlow>");
            }

            void entities()
            {
                // The entity is defined through itself, so expanding it never ends.
                addDocument ("entities", "recursive entity",
                             "<!DOCTYPE Quenlow [<!ENTITY a \"&a;&a;\">]><Quenlow>&a;" + params() + "</Quenlow>");

                juce::String laughs ("<!DOCTYPE Quenlow [<!ENTITY l0 \"ha\">");
                // Each of l1 to l11 is ten references to the level below. &l11; therefore stands
                // for 10^11 copies of "ha", which is 2 * 10^11 characters.
                for (int i = 1; i < 12; ++i)
                    laughs << "<!ENTITY l" << i << " \"" << juce::String::repeatedString ("&l" + juce::String (i - 1) + ";", 10) << "\">";
                addDocument ("entities", "entities expanding ten times per level",
                             laughs + "]><Quenlow quenlowCurrentPreset=\"&l11;\">" + params() + "</Quenlow>");

                addDocument ("entities", "an entity name that is markup, 30000 deep",
                             document ({}, "&" + juce::String::repeatedString ("<x>", 30000) + ";" + params()));
                // The DOCTYPE names a device file that never ends as its external subset, and &x;
                // is never declared.
                addDocument ("entities", "an external entity",
                             "<!DOCTYPE Quenlow SYSTEM \"/dev/zero\"><Quenlow>&x;" + params() + "</Quenlow>");
                // Holds decimal and hex references, one to a zero character and one to a code
                // point far past the Unicode range. Every parameter value is also written as a
                // reference.
                addDocument ("entities", "character references", document (" n=\"&#60;&#x3C;&#0;&#99999999;\"", params ("&#49;")));
                addDocument ("entities", "broken character references",
                             document (" n=\"&#1\" m=\"&#x\"", params ("&#") + "&#1234567890123456789;"));
            }

            /** Values that are out of range or not numbers, for every parameter. Each state comes
                twice in a row, so that the second restore finds each value clamped to what the
                parameter already holds. */
            void notNumbers()
            {
                const char* const values[] = { "inf", "-inf", "1e39", "-1e39", "5abc", "", "abc", "nan", "-nan",
                                               "0x10", " 7 ", "1e-50", "-0", "3.4028236e38", "&#8734;" };

                for (auto* value : values)
                {
                    for (const auto& parameter : quenlow_test::publishedParameters)
                    {
                        juce::String content;
                        for (const auto& other : quenlow_test::publishedParameters)
                            content << "<PARAM id=\"" << other.id << "\" value=\"" << (&other == &parameter ? juce::String (value) : "1") << "\"/>";

                        // The same document is added twice, and only the description differs.
                        for (auto* pass : { "", ", again" })
                            addDocument ("not numbers", juce::String (parameter.id) + "=\"" + value + "\"" + pass, document ({}, content));
                    }
                }

                // Holds a single PARAM with no value attribute, and no other parameter at all.
                addDocument ("not numbers", "every value missing", document ({}, "<PARAM id=\"ratio\"/>"));
                // A single space is not empty text, so params writes value=" " for every
                // parameter.
                addDocument ("not numbers", "every value empty", document ({}, params (" ")));
            }

            void randomBytes()
            {
                juce::Random random (34);
                // Keeps the text alone: it skips "VC2!" and the 4-byte length and drops the
                // closing zero.
                const auto goodText = juce::String::fromUTF8 (static_cast<const char*> (processorPart.getData()) + 8,
                                                              (int) processorPart.getSize() - 9);

                for (int i = 0; i < 200; ++i)
                {
                    // Sizes run from 0 to 1999 bytes. Even-numbered blocks of at least 8 bytes
                    // start with "VC2!", and every fourth block gets the good trailer after it.
                    juce::MemoryBlock bytes ((size_t) random.nextInt (2000), true);
                    random.fillBitsRandomly (bytes.getData(), bytes.getSize());
                    if (i % 2 == 0 && bytes.getSize() >= 8)
                        std::memcpy (bytes.getData(), "VC2!", 4);
                    add ("random", "random bytes " + juce::String (i), i % 4 == 0 ? join (bytes, trailer) : bytes);
                }

                // The good text with markup characters strewn into it.
                const char markup[] = "<>&\"'/=;#!?[]-x ";
                for (int i = 0; i < 300; ++i)
                {
                    auto mutated = goodText;
                    // Makes one to six edits, each replacing one character or inserting one at a
                    // random place.
                    for (int m = 1 + random.nextInt (6); --m >= 0;)
                    {
                        const int at = random.nextInt (mutated.length());
                        // Subtracting one from sizeof leaves out the array's closing zero, so only
                        // the 16 markup characters can be picked.
                        const auto c = juce::String::charToString ((juce::juce_wchar) markup[random.nextInt ((int) sizeof (markup) - 1)]);
                        mutated = random.nextBool() ? mutated.replaceSection (at, 1, c) : mutated.replaceSection (at, 0, c);
                    }
                    addDocument ("random", "mutated text " + juce::String (i), mutated);
                }
            }

            const juce::MemoryBlock goodState;
            const juce::MemoryBlock processorPart;
            const juce::MemoryBlock trailer;
            // Filled by the generators in make's order, then moved out at its end.
            std::vector<Case> cases;
        };
    }

    juce::MemoryBlock frame (const juce::String& xmlText)
    {
        // The length counts the UTF-8 bytes, not the characters, and leaves out the closing zero.
        // For example, "é" gives a length field of 2 and an 11-byte block.
        const auto utf8 = xmlText.toStdString();
        juce::MemoryBlock block;
        block.append ("VC2!", 4);
        juce::MemoryBlock length (4, true);
        putLittleEndian (length, 0, (juce::uint64) utf8.size(), 4);
        block.append (length.getData(), 4);
        block.append (utf8.data(), utf8.size());
        const char zero = 0;
        block.append (&zero, 1);
        return block;
    }

    std::vector<Case> make (const juce::MemoryBlock& goodState)
    {
        // Builds a fresh Corpus on each call, so each call returns the full list.
        return Corpus (goodState).make();
    }
}
