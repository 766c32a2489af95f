#pragma once

#include <cstddef>
#include <optional>

/** The VST3 state as the framework's wrapper writes it: the processor's state, then the
    wrapper's trailer: 8 zero bytes, its private data (a value tree in the framework's binary
    form, holding "Bypass"), the private data's length as a 64-bit little-endian number, and
    the 15 bytes "JUCEPrivateData".

    The framework's wrapper trusts the length field: a length larger than the state reads
    before the start of the buffer, and the subtraction wraps around into a huge processor
    size. The wrapper is patched at build time (vst3/patches/) to split a state with this
    function instead, which checks every size before it is used. */
namespace WrapperState
{
    // The wrapper writes a few dozen bytes of private data; far more is not its own.
    inline constexpr std::size_t maxPrivateDataSize = 64 * 1024;

    struct Parts
    {
        std::size_t processorStateSize = 0; // the processor's state: the first bytes of the data
        const void* privateData = nullptr;  // the wrapper's private data, or nullptr
        std::size_t privateDataSize = 0;
    };

    /** Splits a state. Data without the trailer's mark is all the processor's. Nothing
        (refused) when the mark is there but the trailer's length does not fit in the data,
        the private data is larger than maxPrivateDataSize, or it is not a value tree that
        the framework reads within its bytes (see isReadableValueTree). */
    std::optional<Parts> split (const void* data, std::size_t size);

    /** True when the bytes hold one value tree in the framework's binary form, nested at most
        a few levels, whose every count and length fits in the bytes that follow it, so the
        framework's reader neither runs past them nor allocates for counts that are not there. */
    bool isReadableValueTree (const void* data, std::size_t size);
}
