#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuenlowAudioProcessor;

/** Highest recent level of one band, held for a second at a time. Advanced once per paint. */
struct PeakHold
{
    float heldDb = -100.0f;
    double holdStartMs = 0.0;  // in ms of juce::Time::getMillisecondCounterHiRes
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

private:
    QuenlowAudioProcessor& audioProcessor;
    PeakHold lowPeakHold;
    PeakHold highPeakHold;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlowTransferDisplay)
};

/** Output level in dB of the static curve (gain change plus automatic makeup) at an input level. */
float transferCurveDb (float inputDb, float thresholdDb, float ratio, float kneeDb,
                       float makeupPercent, bool expand, bool upward) noexcept;

/** Draws a band's hold marker on the curve inside `plot`, fading after the hold time. */
void drawPeakHold (juce::Graphics& g, juce::Rectangle<float> plot, const PeakHold& hold, double nowMs,
                   float thresholdDb, float ratio, float kneeDb, float makeupPercent,
                   bool expand, bool upward, juce::Colour colour);

/** Draws a band's live dot on the curve inside `plot` at the band's level. */
void drawLiveDot (juce::Graphics& g, juce::Rectangle<float> plot, float levelDb,
                  float thresholdDb, float ratio, float kneeDb, float makeupPercent,
                  bool expand, bool upward, juce::Colour colour);
