#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** Parameter IDs, in the order hosts see them. They are stored in saved projects and
    preset files, and hosts derive automation IDs from them: never rename one. */
namespace ParamIDs
{
    inline constexpr const char* crossover  = "crossover";
    inline constexpr const char* bandFocus  = "bandFocus";
    inline constexpr const char* threshold  = "threshold";
    inline constexpr const char* direction  = "direction";
    inline constexpr const char* mode       = "mode";
    inline constexpr const char* ratio      = "ratio";
    inline constexpr const char* knee       = "knee";
    inline constexpr const char* makeup     = "makeup";
    inline constexpr const char* attack     = "attack";
    inline constexpr const char* release    = "release";
    inline constexpr const char* lookahead  = "lookahead";
    inline constexpr const char* wet        = "wet";
    inline constexpr const char* shape      = "shape";
    inline constexpr const char* stereoLink = "stereoLink";
    inline constexpr const char* clip       = "clip";
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout();
