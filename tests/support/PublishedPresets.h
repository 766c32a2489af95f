#pragma once

// The nine factory presets as the product documents them, copied by hand for the tests. Like
// the parameter list beside it, it must never be built from the product's own table
// (processor/FactoryPresets.cpp): a slip there has to show up here as a difference. Plain C++
// with no framework, and it includes its neighbour by a path of its own, so the test host
// can use it too.

#include "PublishedParameters.h"

#include <cstddef>
#include <iterator>

namespace quenlow_test
{
    /** A factory preset: its name and a value for each parameter, in host order. */
    struct PublishedPreset
    {
        const char* name;
        float values[numPublishedParameters];
    };

    // clang-format off
    inline constexpr PublishedPreset publishedFactoryPresets[] = {
        { "Factory/01 Dual Soft Compression", { 85, 0, -18, 0, 1, 2.2f, 12, 61, 24, 280, 0, 1, 0, 1, 1 } },
        { "Factory/02 Dual Gnarly Compression", { 150, 0, -27, 0, 0, 10, 0, 84, 5.6f, 75, 0, 1, 0, 0, 1 } },
        { "Factory/03 Single Vocal Leveller", { 20, 1, -24, 0, 1, 2.5f, 10, 100, 18, 360, 0, 1, 0, 1, 0 } },
        { "Factory/04 Dual Noise Gate", { 150, 0, -45.2f, 0, 0, 2.7f, 2, 100, 188.6f, 5, 0, 1, 1, 1, 0 } },
        { "Factory/05 Single Noise Gate", { 20, 1, -42, 0, 0, 10, 1, 100, 89, 5, 0, 1, 1, 1, 0 } },
        { "Factory/06 Keep the Peaks", { 170, 0, -22.6f, 1, 1, 1.45f, 12, 100, 43.6f, 60, 0, 1, 0, 0, 1 } },
        { "Factory/07 Add the Peaks", { 150, 0, -12, 1, 0, 2.8f, 2, 35, 0.5f, 110, 0, 1, 1, 0, 1 } },
        { "Factory/08 Hard limiter", { 20, 1, -3, 0, 0, 20, 0, 100, 1, 31, 5, 1, 0, 0, 1 } },
        { "Factory/09 Soft-knee Dual Band Compression", { 60, 0, -25.4f, 0, 1, 8.67f, 13.5f, 50, 10.6f, 116, 0, 1, 0, 0, 1 } },
    };
    // clang-format on

    inline constexpr std::size_t numFactoryPresets = std::size (publishedFactoryPresets);

    /** The name of factory preset 1 to 9, e.g. "Factory/07 Add the Peaks". */
    constexpr const char* factoryPresetName (int number) { return publishedFactoryPresets[number - 1].name; }
}
