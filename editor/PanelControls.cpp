/*
 * Turns parameter values into the text shown under the panel's knobs, and describes every laid-out
 * part as table rows that the editor walks. Each Rotary row ties a slider member to a parameter
 * id, a layout id, a canvas rectangle, a caption and one of the formatters above. Each Switch row
 * ties a switch member to a hidden carrier: a combo box for the first three rows, and a toggle
 * with its attachment for the last two. Each Part row gives a function that returns its component.
 * carrierState reads a switch's carrier and driveCarrier writes it, translating between the
 * visible two-position switch and that carrier.
 */
#include "editor/PanelControls.h"

#include "editor/Colours.h"
#include "processor/ParameterTable.h"

namespace
{
    // Below this magnitude a value prints as zero, so that a value a hair below zero never
    // shows as "-0.0".
    double withoutNegativeZero (double x)
    {
        // For example, -0.0003 returns 0.0, so formatDb prints "0.0 dB"; 0.0005 passes through
        // unchanged.
        return std::abs (x) < 0.0005 ? 0.0 : x;
    }

    juce::String formatBandFocus (double x)
    {
        return juce::String (withoutNegativeZero (x), 2);
    }

    juce::String formatDb (double x)
    {
        return juce::String (withoutNegativeZero (x), 1) + " dB";
    }

    juce::String formatCrossover (double hz)
    {
        // For example, 2500 Hz prints as "2.50 kHz", while 80 Hz falls to the last line and prints
        // as "80.0 Hz".
        if (hz >= 1000.0)
            return juce::String (hz / 1000.0, 2) + " kHz";

        // From 100 Hz up, whole values print without decimals and fractional ones keep theirs.
        return (hz < 100.0 ? juce::String (hz, 1) : juce::String (hz, 0)) + " Hz";
    }

    juce::String formatRatio (double x)
    {
        return juce::String (x, 2) + ":1";
    }

    juce::String formatPercent (double percent)
    {
        // Rounds to the nearest whole number first, so 49.6 prints as "50%".
        return juce::String (juce::roundToInt (percent)) + "%";
    }

    juce::String formatFraction (double x)
    {
        // Takes a fraction from 0 to 1: 0.25 becomes 25.0 and prints as "25%".
        return formatPercent (100.0 * x);
    }

    juce::String formatTenthsOfMs (double ms)
    {
        return juce::String (ms, 1) + " ms";
    }

    juce::String formatWholeMs (double ms)
    {
        return juce::String (ms, 0) + " ms";
    }

    template <typename Child>
    juce::Component* partOf (std::unique_ptr<Child>& child)
    {
        // Reads the pointer when called, so a Part row yields whatever component the editor holds
        // at that moment, or null if it is not built yet.
        return child.get();
    }
}

namespace PanelControls
{
    // clang-format off
    const std::array<Rotary, 10> rotaries { {
      //  slider                   parameter            layout id     canvas rectangle        caption        value text
        { &Editor::bandFocusSlider, ParamIDs::bandFocus, "low/high",   { 144, 156, 92, 112 }, "LOW / HIGH", formatBandFocus },
        { &Editor::crossoverSlider, ParamIDs::crossover, "crossover",  { 144, 292, 92, 112 }, "CUTOFF",     formatCrossover },
        { &Editor::thresholdSlider, ParamIDs::threshold, "threshold",  { 240, 156, 92, 112 }, "THRESH",     formatDb },
        { &Editor::ratioSlider,     ParamIDs::ratio,     "ratio",      { 336, 156, 92, 112 }, "RATIO",      formatRatio },
        { &Editor::kneeSlider,      ParamIDs::knee,      "knee",       { 432, 156, 92, 112 }, "KNEE",       formatDb },
        { &Editor::makeupSlider,    ParamIDs::makeup,    "makeup",     { 528, 156, 92, 112 }, "MAKEUP",     formatPercent },
        { &Editor::attackSlider,    ParamIDs::attack,    "attack",     { 240, 292, 92, 112 }, "ATTACK",     formatTenthsOfMs },
        { &Editor::releaseSlider,   ParamIDs::release,   "release",    { 336, 292, 92, 112 }, "RELEASE",    formatWholeMs },
        { &Editor::lookaheadSlider, ParamIDs::lookahead, "look ahead", { 432, 292, 92, 112 }, "AHEAD",      formatTenthsOfMs },
        { &Editor::wetSlider,       ParamIDs::wet,       "wet/dry",    { 528, 292, 92, 112 }, "DRY / WET",  formatFraction },
    } };

    // A row with no carrierBox must set carrierToggle, because carrierState falls through to it.
    const std::array<Switch, 5> switches { {
      //  switch                     parameter             layout id      canvas rectangle      title          left        right     carrier
        { &Editor::shapeSwitch,      ParamIDs::shape,      "shape",       { 192, 96, 136, 40 }, "SHAPE",       "COMPRESS", "EXPAND", &Editor::shapeBox },
        { &Editor::directionSwitch,  ParamIDs::direction,  "direction",   { 328, 96, 136, 40 }, "DIRECTION",   "DOWN",     "UP",     &Editor::directionBox },
        { &Editor::modeSwitch,       ParamIDs::mode,       "mode",        { 464, 96, 136, 40 }, "MODE",        "NORMAL",   "FISHY",  &Editor::modeBox },
        { &Editor::stereoLinkSwitch, ParamIDs::stereoLink, "stereo link", { 600, 96, 136, 40 }, "STEREO LINK", "OFF",      "ON",     nullptr, &Editor::stereoLinkToggle, &Editor::stereoLinkAttachment },
        { &Editor::softClipSwitch,   ParamIDs::clip,       "soft clip",   { 952, 96, 148, 40 }, "SOFT CLIP",   "OFF",      "ON",     nullptr, &Editor::clipToggle,       &Editor::clipAttachment },
    } };

    // The lambdas capture nothing, so they convert to the plain function pointers that Part
    // stores.
    const std::array<Part, 8> otherParts { {
        { "canvas",         { 0, 0, designWidth, designHeight }, [] (Editor& e) -> juce::Component* { return &e.canvas; } },
        { "dynamics panel", { 20, 76, 1072, 336 },               [] (Editor& e) { return partOf (e.panelSurface); } },
        { "input meter",    { 976, 156, 52, 248 },               [] (Editor& e) { return partOf (e.inputMeter); } },
        { "low meter",      { 28, 156, 52, 248 },                [] (Editor& e) { return partOf (e.lowMeter); } },
        { "high meter",     { 84, 156, 52, 248 },                [] (Editor& e) { return partOf (e.highMeter); } },
        { "gain meter",     { 868, 156, 104, 248 },              [] (Editor& e) { return partOf (e.gainMeter); } },
        { "output meter",   { 1032, 156, 52, 248 },              [] (Editor& e) { return partOf (e.outputMeter); } },
        { "transfer",       { 624, 156, 240, 248 },              [] (Editor& e) { return partOf (e.transferDisplay); } },
    } };
    // clang-format on

    bool Switch::carrierState (const Editor& editor) const
    {
        // Id 2 is the rightText item, meaning state true; id 1, or no selection at all (id 0),
        // gives false.
        if (carrierBox != nullptr)
            return (editor.*carrierBox).getSelectedId() == 2;

        return (editor.*carrierToggle).getToggleState();
    }

    void Switch::driveCarrier (Editor& editor, bool on) const
    {
        if (carrierBox != nullptr)
        {
            (editor.*carrierBox).setSelectedId (on ? 2 : 1, juce::sendNotificationAsync);
            return;
        }

        auto& toggle = editor.*carrierToggle;

        // triggerClick flips the toggle, so clicking when the toggle already matches would move
        // the parameter to the opposite state.
        if (toggle.getToggleState() != on)
            toggle.triggerClick();
    }
}
