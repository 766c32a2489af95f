#pragma once

#include "PaintedLayers.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <utility>

class QuenlowAudioProcessor;

/** Vertical 16-segment meter of one of the processor's level meters, with its held-peak line
    and a dB scale. The panel's tick calls updateReading, which takes the published level and
    peak and repaints the bar when they changed in a way that shows; paint draws the reading
    that the tick took. */
class QuenlowVuMeter : public juce::Component
{
public:
    QuenlowVuMeter (QuenlowAudioProcessor& processor, int meterIndex, juce::Colour colour, juce::String caption);
    ~QuenlowVuMeter() override;

    void paint (juce::Graphics& g) override;

    /** Repaints the bar's column when the level or the peak moved within the range that the
        drawing shows; the housing, caption and scale never change with the reading. */
    void updateReading();

private:
    /** Level and peak as far as they change the drawing: both axes end at -60 and +6 dB. */
    std::pair<float, float> visibleReading() const noexcept;

    /** Everything that the level and the peak draw: the well's rim glow, the segments and the
        peak line with its glows. */
    juce::Rectangle<int> readingArea() const noexcept;

    /** How many segments from the bottom up a level lights. */
    static int litSegments (float level) noexcept;

    juce::Rectangle<float> wellBounds() const noexcept;
    juce::Rectangle<int> housingArea() const noexcept;
    juce::Rectangle<int> wellArea() const noexcept;

    void paintHousing (juce::Graphics& g) const;
    void paintRimGlow (juce::Graphics& g, float level) const;
    void paintWell (juce::Graphics& g, int litSegments) const;

    QuenlowAudioProcessor& audioProcessor;
    int meterIndex;
    juce::Colour colour;
    juce::String caption;
    std::pair<float, float> shownReading; // level and peak as the last tick took them
    PreparedMeterLayers layers;           // the housing and the well, copied in where that is exact

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlowVuMeter)
};
