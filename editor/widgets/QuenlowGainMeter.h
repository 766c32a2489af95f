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

    /** Repaints the bar's column and the value below it when the gain change moved; the
        panel's tick calls it. */
    void updateReading();

private:
    QuenlowAudioProcessor& audioProcessor;
    float shownGainDb;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlowGainMeter)
};
