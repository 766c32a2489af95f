#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuenlowAudioProcessor;

/** Vertical 16-segment meter of one of the processor's level meters, with its held-peak line
    and a dB scale. Reads the published level and peak on every paint; keeps nothing. */
class QuenlowVuMeter : public juce::Component
{
public:
    QuenlowVuMeter (QuenlowAudioProcessor& processor, int meterIndex, juce::Colour colour, juce::String caption);
    ~QuenlowVuMeter() override;

    void paint (juce::Graphics& g) override;

private:
    QuenlowAudioProcessor& audioProcessor;
    int meterIndex;
    juce::Colour colour;
    juce::String caption;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlowVuMeter)
};
