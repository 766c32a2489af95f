#include "ParameterLayout.h"

namespace
{
    using Range = juce::NormalisableRange<float>;

    std::unique_ptr<juce::AudioParameterFloat> labelledFloat (const char* id, const char* name, Range range,
                                                              float defaultValue, const char* label)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 0 }, name, range,
                                                            defaultValue, label);
    }

    std::unique_ptr<juce::AudioParameterFloat> unlabelledFloat (const char* id, const char* name, Range range,
                                                                float defaultValue)
    {
        return std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { id, 0 }, name, range,
                                                            defaultValue, juce::AudioParameterFloatAttributes());
    }

    std::unique_ptr<juce::AudioParameterChoice> choice (const char* id, const char* name,
                                                        juce::StringArray choices)
    {
        return std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { id, 0 }, name, choices, 0);
    }

    std::unique_ptr<juce::AudioParameterBool> toggle (const char* id, const char* name, bool defaultValue)
    {
        return std::make_unique<juce::AudioParameterBool> (juce::ParameterID { id, 0 }, name, defaultValue);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    layout.add (labelledFloat (ParamIDs::crossover, "Crossover", { 20.0f, 2000.0f, 0.01f, 0.35f }, 220.0f, "Hz"));
    layout.add (unlabelledFloat (ParamIDs::bandFocus, "Low / High", { -1.0f, 1.0f, 0.01f, 1.0f }, 0.0f));
    layout.add (labelledFloat (ParamIDs::threshold, "Threshold", { -60.0f, 0.0f, 0.1f, 1.0f }, -18.0f, "dB"));
    layout.add (choice (ParamIDs::direction, "Direction", { "DOWN", "UP" }));
    layout.add (choice (ParamIDs::mode, "Mode", { "NORMAL", "FISHY" }));
    layout.add (labelledFloat (ParamIDs::ratio, "Ratio", { 1.0f, 20.0f, 0.01f, 0.4f }, 3.0f, ":1"));
    layout.add (labelledFloat (ParamIDs::knee, "Knee", { 0.0f, 24.0f, 0.1f, 1.0f }, 6.0f, "dB"));
    layout.add (labelledFloat (ParamIDs::makeup, "Makeup", { 0.0f, 100.0f, 1.0f, 1.0f }, 100.0f, "%"));
    layout.add (labelledFloat (ParamIDs::attack, "Attack", { 0.1f, 200.0f, 0.1f, 0.35f }, 12.0f, "ms"));
    layout.add (labelledFloat (ParamIDs::release, "Release", { 5.0f, 2000.0f, 1.0f, 0.35f }, 160.0f, "ms"));
    layout.add (labelledFloat (ParamIDs::lookahead, "Look ahead", { 0.0f, 20.0f, 0.1f, 1.0f }, 0.0f, "ms"));
    layout.add (unlabelledFloat (ParamIDs::wet, "Wet / Dry", { 0.0f, 1.0f, 0.01f, 1.0f }, 1.0f));
    layout.add (choice (ParamIDs::shape, "Dynamics shape", { "COMPRESS", "EXPAND" }));
    layout.add (toggle (ParamIDs::stereoLink, "Stereo link", true));
    layout.add (toggle (ParamIDs::clip, "Soft clip", true));

    return layout;
}
