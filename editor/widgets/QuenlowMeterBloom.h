#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuenlowAudioProcessor;

/** Soft elliptical glow laid over a meter; it rises and brightens with the meter's reading.
    Kind 0 follows the level of one of the processor's level meters, kind 1 the gain change. */
class QuenlowMeterBloom : public juce::Component
{
public:
    QuenlowMeterBloom (QuenlowAudioProcessor& processor, int kind, int meterIndex, juce::Colour colour);
    ~QuenlowMeterBloom() override;

    void paint (juce::Graphics& g) override;

private:
    QuenlowAudioProcessor& audioProcessor;
    int kind;
    int meterIndex;
    juce::Colour colour;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlowMeterBloom)
};
