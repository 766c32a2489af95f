#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuenlowAudioProcessor;

/** Bipolar meter of the processor's gain change over +-24 dB: boost segments upwards,
    reduction segments downwards, and the value written below the bar. */
class QuenlowGainMeter : public juce::Component
{
public:
    explicit QuenlowGainMeter (QuenlowAudioProcessor& processor);

    void paint (juce::Graphics& g) override;

private:
    QuenlowAudioProcessor& audioProcessor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlowGainMeter)
};
