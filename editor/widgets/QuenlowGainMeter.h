#pragma once

#include "PaintedLayers.h"

#include <juce_gui_basics/juce_gui_basics.h>

class QuenlowAudioProcessor;

/** Bipolar meter of the processor's gain change over +-24 dB: boost segments upwards,
    reduction segments downwards, and the value written below the bar. */
class QuenlowGainMeter : public juce::Component
{
public:
    explicit QuenlowGainMeter (QuenlowAudioProcessor& processor);

    void paint (juce::Graphics& g) override;

    /** Takes the gain change and repaints the bar's column and the value below it when the
        reading or its text changed; the panel's tick calls it. Paint draws what it took. */
    void updateReading();

    /** The value written below the bar: one decimal and " dB", with no negative zero. */
    static juce::String valueText (float gainDb);

private:
    /** Which segments a gain change lights: 0 for none, k for the k lowest boost segments,
        8 + k for the k highest reduction segments. */
    static int wellState (float gain) noexcept;

    juce::Rectangle<float> wellBounds() const noexcept;
    juce::Rectangle<int> housingArea() const noexcept;
    juce::Rectangle<int> wellArea() const noexcept;

    void paintHousing (juce::Graphics& g) const;
    void paintRimGlow (juce::Graphics& g, float gain) const;
    void paintWell (juce::Graphics& g, int state) const;

    QuenlowAudioProcessor& audioProcessor;
    float shownGainDb;          // as the last tick took it
    juce::String shownText;     // and as it is written
    PreparedMeterLayers layers; // the housing and the well, copied in where that is exact

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlowGainMeter)
};
