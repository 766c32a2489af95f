#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuenlowAudioProcessor;

/** Soft elliptical glow laid over a meter; it rises and brightens with the meter's reading:
    the level of one of the processor's level meters, or the gain change. */
class QuenlowMeterBloom : public juce::Component
{
public:
    /** What a glow follows: pass one of these as the constructor's kind. */
    static constexpr int levelGlow = 0;      // the level meter at meterIndex
    static constexpr int gainChangeGlow = 1; // the gain change; give noMeter as meterIndex
    static constexpr int noMeter = -1;

    QuenlowMeterBloom (QuenlowAudioProcessor& processor, int kind, int meterIndex, juce::Colour colour);
    ~QuenlowMeterBloom() override;

    void paint (juce::Graphics& g) override;

    /** Takes the reading and repaints where the glow was and where it is now when the
        reading moved it; the panel's tick calls it. Paint draws the reading taken here. */
    void updateReading();

    /** Everything the glow can cover at the current size, whatever the reading: it moves
        only up and down. */
    juce::Rectangle<int> getGlowReach() const noexcept;

private:
    /** The glow as the current reading and size place it; strength 0 draws nothing. */
    struct Glow
    {
        float strength = 0.0f;
        juce::Colour colour;
        float x0 = 0.0f, centreRow = 0.0f, travel = 0.0f;

        bool isVisible() const noexcept { return strength > 0.001f; }
        bool operator== (const Glow& other) const noexcept;

        /** The pixels the glow's ellipse may touch (empty when it draws nothing). */
        juce::Rectangle<int> area() const noexcept;
    };

    /** The published value that the glow follows: its meter's level or the gain change. */
    float takeReading() const noexcept;

    /** The glow for a reading at the current size. */
    Glow glowFor (float reading) const noexcept;

    QuenlowAudioProcessor& audioProcessor;
    int kind;
    int meterIndex;
    juce::Colour colour;
    float shownReading; // as the last tick took it
    Glow shownGlow;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlowMeterBloom)
};
