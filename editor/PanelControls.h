#pragma once

// The panel's parts, one row each. Everything the editor does per control reads these rows:
// the constructor's binding, the layout table and the layout ids, the captions, the repaint
// shapes and the timer's switch updates. Rows are in the order in which the editor declares,
// builds, binds and captions the controls.

#include "editor/QuenlowAudioProcessorEditor.h"

#include <array>

namespace PanelControls
{
    using Editor = QuenlowAudioProcessorEditor;

    /** A rotary control bound to a number parameter. */
    struct Rotary
    {
        juce::Slider Editor::*slider;
        const char* parameterId;
        const char* layoutId;
        juce::Rectangle<int> canvasRect;
        const char* caption;                // drawn by the panel above the control
        juce::String (*valueText) (double); // the value box's text, units included
    };

    /** A two-position switch bound to a two-valued parameter through a hidden carrier: a combo
        box with the items leftText (id 1) and rightText (id 2) for a choice parameter, or a
        toggle button with its attachment for an on/off parameter. */
    struct Switch
    {
        std::unique_ptr<QuenlowTwoPositionSwitch> Editor::*control;
        const char* parameterId;
        const char* layoutId;
        juce::Rectangle<int> canvasRect;
        const char* title;     // drawn by the panel above the switch: its caption
        const char* leftText;  // state false
        const char* rightText; // state true
        juce::ComboBox Editor::*carrierBox = nullptr;
        juce::ToggleButton Editor::*carrierToggle = nullptr;
        std::unique_ptr<Editor::APVTS::ButtonAttachment> Editor::*toggleAttachment = nullptr;

        /** The state the carrier holds, and so the parameter. */
        bool carrierState (const Editor&) const;

        /** Hands a user's change to the carrier, whose attachment sets the parameter as one
            gesture: the combo box notifies its attachment asynchronously, the toggle's click
            is posted. A carrier that already holds the state is left alone. */
        void driveCarrier (Editor&, bool on) const;
    };

    /** A laid-out part that is not a control: the canvas, the panel surface, the meters and
        the transfer display. */
    struct Part
    {
        const char* layoutId;
        juce::Rectangle<int> canvasRect;
        juce::Component* (*component) (Editor&);
    };

    extern const std::array<Rotary, 10> rotaries;
    extern const std::array<Switch, 5> switches;
    extern const std::array<Part, 8> otherParts;
}
