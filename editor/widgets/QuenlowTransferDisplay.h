#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

class QuenlowAudioProcessor;

/** Highest recent level of one band, held for a second at a time. Advanced once per tick of
    the panel's clock. */
struct PeakHold
{
    float heldDb = -100.0f;
    double holdStartMs = 0.0; // in ms of juce::Time::getMillisecondCounterHiRes
    bool active = false;

    /** A new maximum restarts the hold; after the hold time the next level above the silence
        gate moves the hold there; with silence the hold fades out and ends. */
    void update (float levelDb, double nowMs) noexcept;

    static constexpr float silenceDb = -96.0f;
    static constexpr double holdMs = 1000.0;
    static constexpr double fadeMs = 250.0;
};

/** Plot of the dynamics law: output level against input level from -60 to +6 dB, with grid,
    threshold marker, the engine's own static curve, a live dot per band and its peak hold. */
class QuenlowTransferDisplay : public juce::Component
{
public:
    explicit QuenlowTransferDisplay (QuenlowAudioProcessor& processor);
    ~QuenlowTransferDisplay() override;

    void paint (juce::Graphics& g) override;

    /** One tick of the panel's clock at `nowMs` (juce::Time::getMillisecondCounterHiRes):
        takes the curve's settings and the bands' levels, advances both peak holds with those
        levels, then repaints the whole plot when the settings changed, or else only where a
        dot or a hold marker moved, appeared, faded or went. Paint draws what the tick took. */
    void updateDisplay (double nowMs);

private:
    /** What the display shows, as a tick takes it: the six values the curve depends on and
        the two bands' levels. */
    struct Reading
    {
        std::array<float, 6> curve {}; // threshold, ratio, knee, makeup, expand, upward
        float lowDb = -100.0f, highDb = -100.0f;
    };

    Reading takeReading() const noexcept;

    /** Where each band's dot and hold marker sit on the plot as the display stands. */
    struct Marks
    {
        juce::Point<float> lowDot, highDot;
        juce::Point<float> lowHold, highHold;
        float lowHoldFade = 0.0f, highHoldFade = 0.0f; // 0: no marker

        bool operator== (const Marks&) const noexcept;
    };

    juce::Rectangle<float> plotArea() const noexcept;
    Marks marksFor (const Reading& reading) const noexcept;

    QuenlowAudioProcessor& audioProcessor;
    PeakHold lowPeakHold;
    PeakHold highPeakHold;
    double holdClockMs; // the time of the last tick, at which the hold markers are drawn
    Reading shown;      // as the last tick took it
    Marks shownMarks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlowTransferDisplay)
};

/** Output level in dB of the static curve (gain change plus automatic makeup) at an input level. */
float transferCurveDb (float inputDb, float thresholdDb, float ratio, float kneeDb,
                       float makeupPercent, bool expand, bool upward) noexcept;

/** How strongly a hold marker shows at `nowMs`: 1 during the hold, falling to 0 over the fade. */
float peakHoldFade (const PeakHold& hold, double nowMs) noexcept;

/** Draws a band's hold marker on the curve inside `plot`, fading after the hold time. */
void drawPeakHold (juce::Graphics& g, juce::Rectangle<float> plot, const PeakHold& hold, double nowMs,
                   float thresholdDb, float ratio, float kneeDb, float makeupPercent,
                   bool expand, bool upward, juce::Colour colour);

/** Draws a band's live dot on the curve inside `plot` at the band's level. */
void drawLiveDot (juce::Graphics& g, juce::Rectangle<float> plot, float levelDb,
                  float thresholdDb, float ratio, float kneeDb, float makeupPercent,
                  bool expand, bool upward, juce::Colour colour);
