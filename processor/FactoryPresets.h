#pragma once

#include <juce_core/juce_core.h>

#include "ParameterTable.h"

#include <array>

/** Number of values a factory preset sets: one per parameter. */
inline constexpr int numPresetParameters = numParameters;

/** The parameter IDs in host order (the order of parameterTable); a factory preset's values
    follow this order. */
extern const std::array<const char*, numPresetParameters> presetParameterIds;

/** One built-in preset: its full name ("Factory/NN Title") and the plain value of every
    parameter, in the parameters' own units, in the order of `presetParameterIds`. */
struct FactoryPreset
{
    const char* name;
    float values[numPresetParameters];
};

/** The nine built-in presets, in number order. */
extern const std::array<FactoryPreset, 9> factoryPresets;

/** The built-in preset whose name equals `name` exactly (case-sensitive), or nullptr. */
const FactoryPreset* findFactoryPreset (const juce::String& name) noexcept;
