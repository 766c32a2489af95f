#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuenlowAudioProcessor;

/** Placeholder: the level meter is drawn by its own widget; this stand-in only holds the
    constructor the editor calls. */
class QuenlowVuMeter : public juce::Component
{
public:
    QuenlowVuMeter (QuenlowAudioProcessor& processor, int meterIndex, juce::Colour colour, juce::String caption);
    ~QuenlowVuMeter() override;

    void paint (juce::Graphics&) override;
};
