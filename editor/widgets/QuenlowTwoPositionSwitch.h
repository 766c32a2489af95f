#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

/** A slide switch for a two-valued parameter: a short track with a knob in its left or
    right half and the two value texts below, the active one brighter. It knows nothing of
    parameters; it holds a bool and reports user changes through onChange. A click flips
    it, the left arrow sets it false, the right arrow and space set it true. */
class QuenlowTwoPositionSwitch : public juce::Component
{
public:
    QuenlowTwoPositionSwitch (juce::String title, juce::String leftText, juce::String rightText);
    ~QuenlowTwoPositionSwitch() override;

    bool getState() const noexcept { return state; }

    /** Moves the knob. With dontSendNotification the owner can follow a parameter changed
        elsewhere without the change coming back through onChange. */
    void setState (bool newState, juce::NotificationType notification);

    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void paint (juce::Graphics&) override;

    /** Called with the new state after each change made by the user. */
    std::function<void (bool)> onChange;

private:
    juce::String title; // the caption is drawn by the owner above the switch
    juce::String leftText;
    juce::String rightText;
    bool state = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlowTwoPositionSwitch)
};
