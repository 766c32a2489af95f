#pragma once

// The effect's 15 parameters as the product documents them, copied by hand for the unit
// tests and the test host. The tests hold the product to this list, so it must never be
// built from the product's own table (processor/ParameterTable.h): a slip there has to show
// up here as a difference. Plain C++ with no framework, so the test host, which only sees
// the plug-in through its bundle, can use it too.

#include <cstddef>
#include <iterator>

namespace quenlow_test
{
    enum class PublishedKind
    {
        number,
        choice, // plain value = index of the choice
        toggle  // plain value 0 (off) or 1 (on)
    };

    struct PublishedParameter
    {
        const char* id;
        const char* name;
        PublishedKind kind;
        float start, end, interval, skew; // choices and toggles: 0 to 1 in steps of 1
        float defaultValue;               // plain
        const char* label;                // "" when there is none
        const char* choices[2];           // a choice's two names
    };

    // clang-format off
    inline constexpr PublishedParameter publishedParameters[] = {
        // id            name              kind                     start   end      interval skew   default label choices
        { "crossover",  "Crossover",      PublishedKind::number,  20.0f,  2000.0f, 0.01f,  0.35f, 220.0f, "Hz", {} },
        { "bandFocus",  "Low / High",     PublishedKind::number,  -1.0f,  1.0f,    0.01f,  1.0f,  0.0f,   "",   {} },
        { "threshold",  "Threshold",      PublishedKind::number,  -60.0f, 0.0f,    0.1f,   1.0f,  -18.0f, "dB", {} },
        { "direction",  "Direction",      PublishedKind::choice,  0.0f,   1.0f,    1.0f,   1.0f,  0.0f,   "",   { "DOWN", "UP" } },
        { "mode",       "Mode",           PublishedKind::choice,  0.0f,   1.0f,    1.0f,   1.0f,  0.0f,   "",   { "NORMAL", "FISHY" } },
        { "ratio",      "Ratio",          PublishedKind::number,  1.0f,   20.0f,   0.01f,  0.4f,  3.0f,   ":1", {} },
        { "knee",       "Knee",           PublishedKind::number,  0.0f,   24.0f,   0.1f,   1.0f,  6.0f,   "dB", {} },
        { "makeup",     "Makeup",         PublishedKind::number,  0.0f,   100.0f,  1.0f,   1.0f,  100.0f, "%",  {} },
        { "attack",     "Attack",         PublishedKind::number,  0.1f,   200.0f,  0.1f,   0.35f, 12.0f,  "ms", {} },
        { "release",    "Release",        PublishedKind::number,  5.0f,   2000.0f, 1.0f,   0.35f, 160.0f, "ms", {} },
        { "lookahead",  "Look ahead",     PublishedKind::number,  0.0f,   20.0f,   0.1f,   1.0f,  0.0f,   "ms", {} },
        { "wet",        "Wet / Dry",      PublishedKind::number,  0.0f,   1.0f,    0.01f,  1.0f,  1.0f,   "",   {} },
        { "shape",      "Dynamics shape", PublishedKind::choice,  0.0f,   1.0f,    1.0f,   1.0f,  0.0f,   "",   { "COMPRESS", "EXPAND" } },
        { "stereoLink", "Stereo link",    PublishedKind::toggle,  0.0f,   1.0f,    1.0f,   1.0f,  1.0f,   "",   {} },
        { "clip",       "Soft clip",      PublishedKind::toggle,  0.0f,   1.0f,    1.0f,   1.0f,  1.0f,   "",   {} },
    };
    // clang-format on

    inline constexpr std::size_t numPublishedParameters = std::size (publishedParameters);
}
