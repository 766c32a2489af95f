#include "WrapperState.h"

#include <cstdint>
#include <cstring>

namespace
{
    constexpr char mark[] = "JUCEPrivateData";
    constexpr std::size_t markSize = sizeof (mark) - 1;
    constexpr std::size_t lengthSize = 8;
    constexpr std::size_t paddingSize = 8; // zero bytes before the private data
    constexpr int maxNesting = 8;          // trees in trees, arrays in arrays

    std::uint64_t littleEndian64 (const unsigned char* bytes)
    {
        std::uint64_t value = 0;

        for (int i = 7; i >= 0; --i)
            value = (value << 8) | bytes[i];

        return value;
    }

    /** Follows the framework's reader of binary value trees (ValueTree::readFromStream and
        var::readFromStream) byte for byte without building anything, and fails wherever that
        reader would go past the end, loop or allocate for a count that the remaining bytes
        cannot hold, or nest deeper than maxNesting. */
    class ValueTreeCheck
    {
    public:
        ValueTreeCheck (const unsigned char* data, std::size_t size) : bytes (data), end (size) {}

        bool run() { return tree (0) && position == end; }

    private:
        std::size_t remaining() const { return end - position; }

        bool byte (unsigned char& b)
        {
            if (position == end)
                return false;

            b = bytes[position++];
            return true;
        }

        bool skip (std::size_t count)
        {
            if (count > remaining())
                return false;

            position += count;
            return true;
        }

        /** The framework's compressed int: a size byte (1 to 4, top bit for the sign), then
            that many little-endian bytes. */
        bool compressedInt (std::int64_t& value)
        {
            unsigned char sizeByte = 0;

            if (! byte (sizeByte))
                return false;

            const int count = sizeByte & 0x7f;

            if (count > 4 || (std::size_t) count > remaining())
                return false;

            std::uint32_t magnitude = 0;

            for (int i = 0; i < count; ++i)
                magnitude |= (std::uint32_t) bytes[position++] << (8 * i);

            const auto asInt = (std::int64_t) (std::int32_t) magnitude; // as the reader casts it
            value = (sizeByte & 0x80) != 0 ? -asInt : asInt;
            return true;
        }

        /** A zero-terminated string; `isEmpty` tells whether it had no characters. */
        bool string (bool& isEmpty)
        {
            const auto start = position;

            for (unsigned char b = 1; b != 0;)
                if (! byte (b))
                    return false;

            isEmpty = position == start + 1;
            return true;
        }

        bool variant (int nesting)
        {
            std::int64_t numBytes = 0;

            if (! compressedInt (numBytes))
                return false;

            if (numBytes <= 0)
                return true;

            unsigned char marker = 0;

            if (! byte (marker))
                return false;

            switch (marker)
            {
                case 1: return skip (4); // int
                case 2:                  // true
                case 3: return true;     // false
                case 4:                  // double
                case 6: return skip (8); // int64
                case 7:                  // array: a count, then the elements
                {
                    std::int64_t count = 0;

                    if (nesting >= maxNesting || ! compressedInt (count) || count > (std::int64_t) remaining())
                        return false;

                    for (std::int64_t i = 0; i < count; ++i)
                        if (! variant (nesting + 1))
                            return false;

                    return true;
                }
                default: return skip ((std::size_t) (numBytes - 1)); // string, binary, others: skipped
            }
        }

        bool tree (int nesting)
        {
            bool typeIsEmpty = false;

            if (nesting > maxNesting || ! string (typeIsEmpty))
                return false;

            if (typeIsEmpty)
                return true; // the reader stops at an invalid tree

            std::int64_t numProperties = 0;

            if (! compressedInt (numProperties) || numProperties < 0)
                return false;

            for (std::int64_t i = 0; i < numProperties; ++i)
            {
                bool nameIsEmpty = false;

                if (! string (nameIsEmpty) || (! nameIsEmpty && ! variant (nesting)))
                    return false;
            }

            // The reader reserves room for all the children before it reads any.
            std::int64_t numChildren = 0;

            if (! compressedInt (numChildren) || numChildren > (std::int64_t) remaining())
                return false;

            for (std::int64_t i = 0; i < numChildren; ++i)
            {
                if (remaining() == 0 || bytes[position] == 0)
                    return remaining() > 0 && skip (1); // an empty type ends the reading here

                if (! tree (nesting + 1))
                    return false;
            }

            return true;
        }

        const unsigned char* bytes;
        std::size_t position = 0;
        const std::size_t end;
    };
}

namespace WrapperState
{
    bool isReadableValueTree (const void* data, std::size_t size)
    {
        return data != nullptr && ValueTreeCheck (static_cast<const unsigned char*> (data), size).run();
    }

    std::optional<Parts> split (const void* data, std::size_t size)
    {
        const auto* bytes = static_cast<const unsigned char*> (data);
        Parts parts;
        parts.processorStateSize = size;

        if (data == nullptr || size < markSize + lengthSize || std::memcmp (bytes + size - markSize, mark, markSize) != 0)
            return parts;

        // The mark is there: from here on the trailer must be whole.
        const auto privateDataSize = littleEndian64 (bytes + size - markSize - lengthSize);
        const auto room = size - markSize - lengthSize;

        if (room < paddingSize || privateDataSize > room - paddingSize || privateDataSize > maxPrivateDataSize)
            return std::nullopt;

        const auto privateDataStart = room - (std::size_t) privateDataSize;

        if (privateDataSize > 0 && ! isReadableValueTree (bytes + privateDataStart, (std::size_t) privateDataSize))
            return std::nullopt;

        parts.processorStateSize = privateDataStart - paddingSize;
        parts.privateData = privateDataSize > 0 ? bytes + privateDataStart : nullptr;
        parts.privateDataSize = (std::size_t) privateDataSize;
        return parts;
    }
}
