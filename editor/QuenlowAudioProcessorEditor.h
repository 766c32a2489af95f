#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "processor/QuenlowAudioProcessor.h"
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
    QuenlowAudioProcessorEditor.cpp; layout and the panel's own drawing in EditorLayout.cpp.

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

    /** One tick of the panel's clock: switches follow their parameters, the meter glows
        follow their meters, and everything repaints. */
    void timerCallback() override;

    /** Wraps each meter glow around its meter. */
    void positionBlooms();

    /** The canvas rectangles of the 23 laid-out components, by layout id. */
    static std::map<juce::String, juce::Rectangle<int>> makeDefaultLayout();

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
    std::map<int, juce::String> presetMenuIds;

    std::map<juce::String, juce::Component*> layoutComponents;
    std::map<juce::String, juce::Rectangle<int>> layoutRects;

    using APVTS = juce::AudioProcessorValueTreeState;
    std::vector<std::unique_ptr<APVTS::SliderAttachment>> sliderAttachments;
    std::vector<std::unique_ptr<APVTS::ComboBoxAttachment>> comboAttachments;
    std::unique_ptr<APVTS::ButtonAttachment> stereoLinkAttachment, clipAttachment;

    float uiScale = 1.0f; // pixels per canvas unit; set by resized()

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlowAudioProcessorEditor)
};
