/*
 * Builds, at compile time, the list of parameter IDs in parameter-table order, then defines the
 * nine factory presets, whose value columns follow that same order. findFactoryPreset looks one of
 * them up by its full name.
 */
#include "FactoryPresets.h"

#include "GainComputer.h"

namespace
{
    // Copies only the id of each table row. Because the function is constexpr, the array can be
    // filled before any other file's start-up code reads it.
    constexpr std::array<const char*, numPresetParameters> idsInTableOrder()
    {
        std::array<const char*, numPresetParameters> ids {};

        // The array is sized numPresetParameters, which equals numParameters, so every index names
        // an existing table row.
        for (size_t i = 0; i < ids.size(); ++i)
            ids[i] = parameterTable<DynamicsParams>[i].id;

        return ids;
    }
}

// A constant initialiser: in place before any start-up code of another file runs.
const std::array<const char*, numPresetParameters> presetParameterIds = idsInTableOrder();

// clang-format off
const std::array<FactoryPreset, 9> factoryPresets {{
    //                                               xover  focus thresh  dir mode ratio  knee  makeup attack  release look wet shape link clip
    { "Factory/01 Dual Soft Compression",           { 85.0f, 0.0f, -18.0f, 0, 1,  2.2f, 12.0f,  61.0f,  24.0f, 280.0f, 0, 1, 0, 1, 1 } },
    { "Factory/02 Dual Gnarly Compression",         {150.0f, 0.0f, -27.0f, 0, 0, 10.0f,  0.0f,  84.0f,   5.6f,  75.0f, 0, 1, 0, 0, 1 } },
    { "Factory/03 Single Vocal Leveller",           { 20.0f, 1.0f, -24.0f, 0, 1,  2.5f, 10.0f, 100.0f,  18.0f, 360.0f, 0, 1, 0, 1, 0 } },
    { "Factory/04 Dual Noise Gate",                 {150.0f, 0.0f, -45.2f, 0, 0,  2.7f,  2.0f, 100.0f, 188.6f,   5.0f, 0, 1, 1, 1, 0 } },
    { "Factory/05 Single Noise Gate",               { 20.0f, 1.0f, -42.0f, 0, 0, 10.0f,  1.0f, 100.0f,  89.0f,   5.0f, 0, 1, 1, 1, 0 } },
    { "Factory/06 Keep the Peaks",                  {170.0f, 0.0f, -22.6f, 1, 1, 1.45f, 12.0f, 100.0f,  43.6f,  60.0f, 0, 1, 0, 0, 1 } },
    { "Factory/07 Add the Peaks",                   {150.0f, 0.0f, -12.0f, 1, 0,  2.8f,  2.0f,  35.0f,   0.5f, 110.0f, 0, 1, 1, 0, 1 } },
    { "Factory/08 Hard limiter",                    { 20.0f, 1.0f,  -3.0f, 0, 0, 20.0f,  0.0f, 100.0f,   1.0f,  31.0f, 5, 1, 0, 0, 1 } },
    { "Factory/09 Soft-knee Dual Band Compression", { 60.0f, 0.0f, -25.4f, 0, 1, 8.67f, 13.5f,  50.0f,  10.6f, 116.0f, 0, 1, 0, 0, 1 } },
}};
// clang-format on

const FactoryPreset* findFactoryPreset (const juce::String& name) noexcept
{
    // A linear scan over the nine entries. The juce::String comparison is exact and
    // case-sensitive, and the first entry whose name matches is returned.
    for (const auto& preset : factoryPresets)
        if (name == preset.name)
            return &preset;

    // Reached when no preset's name matches, for example a name that differs only in letter case.
    return nullptr;
}
