#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/QuenlowAudioProcessor.h"
#include "editor/PresetBar.h"
#include "editor/UncoveredAreaRepaint.h"
#include "editor/UpdateCheck.h"
#include "editor/lookandfeel/QuenlowLookAndFeel.h"
#include "editor/widgets/QuenlowGainMeter.h"
#include "editor/widgets/QuenlowMeterBloom.h"
#include "editor/widgets/QuenlowPanelSurface.h"
#include "editor/widgets/QuenlowPresetLcd.h"
#include "editor/widgets/QuenlowTransferDisplay.h"
#include "editor/widgets/QuenlowTwoPositionSwitch.h"
#include "editor/widgets/QuenlowVuMeter.h"

#include <map>
#include <memory>
#include <vector>

/** The effect's panel. It owns every child, binds ten rotary controls and five switches to
    the processor's parameters, and keeps itself current with one 33 ms timer.

    The definitions are split by concern: construction, parameter binding and the timer in
    QuenlowAudioProcessorEditor.cpp; layout and the panel's own drawing in EditorLayout.cpp;
    the preset bar in PresetBar.cpp. Each control's parameter, layout id and rectangle,
    caption and value text are one row of PanelControls.h.

    The children are public so that tests and tools can reach them; nothing outside the
    editor is meant to change them. */
class QuenlowAudioProcessorEditor : public juce::AudioProcessorEditor,
                                    public juce::Timer
{
public:
    explicit QuenlowAudioProcessorEditor (QuenlowAudioProcessor&);
    ~QuenlowAudioProcessorEditor() override;

    void paint (juce::Graphics&) override;
    void paintOverChildren (juce::Graphics&) override;
    void resized() override;

    /** One tick of the panel's clock: switches follow their parameters, the preset display
        follows the preset and the folder, the meter glows follow their meters, and each
        widget that shows published values repaints what of it changed. */
    void timerCallback() override;

    /** Wraps each meter glow around its meter. */
    void positionBlooms();

    /** Boxes around everything drawn on the panel that a partial repaint must hold whole
        from side to side (see WholeShapeRepaint): every child that draws, with the reach of
        those that draw beyond their bounds, the title, the preset display's glow and the
        captions. The panel surface is left out: it is an image, copied pixel by pixel. */
    std::vector<juce::Rectangle<int>> drawnShapes() const;

    /** The canvas rectangles of the 23 laid-out components, by layout id. */
    static std::map<juce::String, juce::Rectangle<int>> makeDefaultLayout();

    //==============================================================================
    // Preset bar. The bar keeps no preset state of its own: name, list and modified state
    // are read afresh from the processor's preset manager whenever they are needed.

    /** Shows the current preset's number, name and modified mark, and enables the arrows
        that have somewhere to go. Runs on every tick and after every preset action. */
    void refreshPresetDisplay();

    /** Loads a preset by its full name, then refreshes the display. */
    void loadPreset (const juce::String& name);

    /** "<" and ">": the neighbouring entry of the preset list; no wrap-around, and a name
        that is not in the list moves nowhere. */
    void loadPreviousPreset();
    void loadNextPreset();

    /** Saves the current state under a name and refreshes the display. When the file cannot
        be written, name and modified mark stay as they were and the display shows why for a
        few seconds, or until the next preset action. */
    void savePresetAs (const juce::String& name);

    /** "SAVE": saves a user, factory or "Default" name in place; any other name (no file
        behind it) asks for a name first. */
    void saveCurrentPreset();

    /** "INIT": back to "Default". */
    void restoreDefaultPreset();

    /** Opens the preset menu below the display; the answer arrives in handlePresetMenuResult. */
    void showPresetMenu();

    /** Opens the actions menu at the "..." button; the answer arrives in
        handleActionsMenuResult together with the name that was current when it opened. */
    void showPresetActionsMenu();

    /** The preset menu as it stands now: a "Factory" section with "Default" and the factory
        presets, numbered, and a "User" section when user presets exist; the current preset
        in the accent colour. Refills presetMenuIds. */
    juce::PopupMenu buildPresetMenu();

    /** The preset menu's minimum width for the list as it stands now. */
    static int presetMenuWidth();

    /** "Save As...", "Rename...", "Delete", "Initialize"; renaming and deleting only for a
        user preset. */
    static juce::PopupMenu buildPresetActionsMenu (const juce::String& currentName);

    /** Menu completions: 0 (dismissed) and unknown ids do nothing. */
    void handlePresetMenuResult (int result);
    void handleActionsMenuResult (int result, const juce::String& menuName);

    // The order of these members is the order of construction and, reversed, of
    // destruction: attachments go before the controls they bind.

    QuenlowAudioProcessor& audioProcessor;

    // Ahead of every child, so that it outlives all components that use it.
    std::unique_ptr<QuenlowLookAndFeel> editorLookAndFeel = std::make_unique<QuenlowLookAndFeel>();

    std::unique_ptr<QuenlowPanelSurface> panelSurface;
    juce::Component canvas; // never shown; always covers the whole editor

    std::unique_ptr<QuenlowVuMeter> inputMeter, lowMeter, highMeter, outputMeter;
    std::unique_ptr<QuenlowGainMeter> gainMeter;
    std::vector<std::unique_ptr<QuenlowMeterBloom>> meterBlooms; // input, low, high, gain, output

    std::unique_ptr<QuenlowTwoPositionSwitch> shapeSwitch, directionSwitch, modeSwitch,
        stereoLinkSwitch, softClipSwitch;
    std::unique_ptr<QuenlowTransferDisplay> transferDisplay;
    std::unique_ptr<QuenlowPresetLcd> presetLcd;

    juce::Slider bandFocusSlider, crossoverSlider, thresholdSlider, ratioSlider, kneeSlider,
        makeupSlider, attackSlider, releaseSlider, lookaheadSlider, wetSlider;

    // Hidden carriers: each switch drives one of these, and they carry the attachments.
    juce::ComboBox shapeBox, directionBox, modeBox;
    juce::ToggleButton stereoLinkToggle { "STEREO LINK" }, clipToggle { "SOFT CLIP" };

    juce::TextButton previousButton { "<" }, nextButton { ">" }, saveButton { "SAVE" },
        initButton { "INIT" }, actionsButton { "..." },
        updateButton { "Update available" };

    juce::String updateUrl { editorUpdateEndpoint() };
    std::map<int, juce::String> presetMenuIds; // preset-menu item id -> full preset name

    /** Opens the preset-name dialog: showPresetNameDialog in the product; tests put a
        stand-in here to answer the dialog without a window. */
    PresetNameDialog presetNameDialog = showPresetNameDialog;

    std::map<juce::String, juce::Component*> layoutComponents;
    std::map<juce::String, juce::Rectangle<int>> layoutRects;

    using APVTS = juce::AudioProcessorValueTreeState;
    std::vector<std::unique_ptr<APVTS::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<APVTS::ComboBoxAttachment>> comboAttachments;
    std::unique_ptr<APVTS::ButtonAttachment> stereoLinkAttachment, clipAttachment;

    float uiScale = 1.0f; // pixels per canvas unit; set by resized()

    // Redraws what a closed menu or dialog covered, which the partial repaints would not.
    UncoveredAreaRepaint uncoveredAreaRepaint { *this };

private:
    // The constructor's steps, in the order it runs them.
    void setUpWindow();               // look-and-feel, partial repaints, size limits
    void addPanelBackground();        // the hidden canvas and the panel surface
    void addPresetBar();              // display, preset buttons, update notice
    void addMeters();                 // level and gain meters, transfer display, glows
    void addRotaryControls();         // styled, bound, with the panel's value texts
    void addSwitches();               // carriers bound to parameters, switches driving them
    void fillLayoutTables();          // layoutComponents and layoutRects
    void clipChildPaintingToShapes(); // each child's painting clipped to its shapes

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlowAudioProcessorEditor)
};
