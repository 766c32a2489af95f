#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuenlowAudioProcessor;

/** Placeholder for the gain-change meter; only the constructor the editor calls. */
class QuenlowGainMeter : public juce::Component
{
public:
    explicit QuenlowGainMeter (QuenlowAudioProcessor& processor);

    void paint (juce::Graphics&) override;
};
