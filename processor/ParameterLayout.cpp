#include "ParameterLayout.h"

// numParameters sizes the table: a row too few would leave an empty one at the end.
static_assert (parameterTable<DynamicsParams>.back().id != nullptr);

namespace
{
    std::unique_ptr<juce::RangedAudioParameter> createParameter (const ParameterRow<DynamicsParams>& row)
    {
        const juce::ParameterID id { row.id, 0 };

        switch (row.kind)
        {
            case ParameterKind::choice:
                return std::make_unique<juce::AudioParameterChoice> (id, row.name, juce::StringArray { row.choices[0], row.choices[1] },
                                                                     (int) row.defaultValue);

            case ParameterKind::toggle:
                return std::make_unique<juce::AudioParameterBool> (id, row.name, row.defaultValue > 0.5f);

            case ParameterKind::number:
                break;
        }

        const juce::NormalisableRange<float> range { row.start, row.end, row.interval, row.skew };

        // Both forms give the host the same parameter; without a label, the attributes are
        // left at their defaults.
        if (row.label == nullptr)
            return std::make_unique<juce::AudioParameterFloat> (id, row.name, range, row.defaultValue,
                                                                juce::AudioParameterFloatAttributes());

        return std::make_unique<juce::AudioParameterFloat> (id, row.name, range, row.defaultValue, row.label);
    }
}

juce::AudioProcessorValueTreeState::ParameterLayout createParameterLayout()
{
    juce::AudioProcessorValueTreeState::ParameterLayout layout;

    for (const auto& row : parameterTable<DynamicsParams>)
        layout.add (createParameter (row));

    return layout;
}
