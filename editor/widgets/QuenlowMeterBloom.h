#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuenlowAudioProcessor;

/** Placeholder for a meter's glow; only the constructor the editor calls. A glow lies over
    its meter and lets every click through. */
class QuenlowMeterBloom : public juce::Component
{
public:
    QuenlowMeterBloom (QuenlowAudioProcessor& processor, int kind, int meterIndex, juce::Colour colour);
    ~QuenlowMeterBloom() override;

    void paint (juce::Graphics&) override;
};
