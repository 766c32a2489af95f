#include "QuenlowAudioProcessorEditor.h"

#include "editor/Colours.h"
#include "editor/ShapeClippedContext.h"
#include "editor/WholeShapeRepaint.h"
#include "processor/ParameterLayout.h"

#include <functional>

namespace
{
    // Below this magnitude a value prints as zero, so that a value a hair below zero never
    // shows as "-0.0".
    double withoutNegativeZero (double x)
    {
        return std::abs (x) < 0.0005 ? 0.0 : x;
    }

    juce::String formatDb (double x)
    {
        return juce::String (withoutNegativeZero (x), 1) + " dB";
    }

    juce::String formatCrossover (double hz)
    {
        if (hz >= 1000.0)
            return juce::String (hz / 1000.0, 2) + " kHz";

        // From 100 Hz up, whole values print without decimals and fractional ones keep theirs.
        return (hz < 100.0 ? juce::String (hz, 1) : juce::String (hz, 0)) + " Hz";
    }

    juce::String formatPercent (double percent)
    {
        return juce::String (juce::roundToInt (percent)) + "%";
    }

    void addCarrierItems (juce::ComboBox& box, const juce::String& left, const juce::String& right)
    {
        box.addItem (left, 1);
        box.addItem (right, 2);
    }

    bool carrierState (const juce::ComboBox& box) { return box.getSelectedId() == 2; }
}

QuenlowAudioProcessorEditor::QuenlowAudioProcessorEditor (QuenlowAudioProcessor& p)
    : juce::AudioProcessorEditor (p), audioProcessor (p)
{
    setLookAndFeel (editorLookAndFeel.get()); // every child inherits it

    // The panel repaints only what changed; this keeps those partial repaints pixel-exact.
    setCachedComponentImage (new WholeShapeRepaint (*this, [this] { return drawnShapes(); }));

    setResizable (true, true);

    auto* limits = getConstrainer();
    limits->setMinimumSize (designWidth, designHeight);
    limits->setMaximumSize (2 * designWidth, 2 * designHeight);
    limits->setFixedAspectRatio ((double) designWidth / (double) designHeight);

    addChildComponent (canvas);

    panelSurface = std::make_unique<QuenlowPanelSurface>();
    addAndMakeVisible (*panelSurface);

    presetLcd = std::make_unique<QuenlowPresetLcd>();
    presetLcd->onClick = [this] { showPresetMenu(); };
    addAndMakeVisible (*presetLcd);

    for (auto* button : { &previousButton, &nextButton, &saveButton, &initButton, &actionsButton })
    {
        button->setComponentID (QuenlowLookAndFeel::presetRubberId);
        addAndMakeVisible (*button);
    }

    previousButton.setTooltip ("Previous preset");
    nextButton.setTooltip ("Next preset");
    saveButton.setTooltip ("Save preset");
    initButton.setTooltip ("Restore Default");
    actionsButton.setTooltip ("Preset actions");
    previousButton.onClick = [this] { loadPreviousPreset(); };
    nextButton.onClick = [this] { loadNextPreset(); };
    saveButton.onClick = [this] { saveCurrentPreset(); };
    initButton.onClick = [this] { restoreDefaultPreset(); };
    actionsButton.onClick = [this] { showPresetActionsMenu(); };

    updateButton.setComponentID (QuenlowLookAndFeel::presetRubberId);
    updateButton.setVisible (false);
    updateButton.setTooltip ("Open the Quenlow download page");
    updateButton.onClick = [] { openDownloadPage(); };
    addChildComponent (updateButton);

    inputMeter  = std::make_unique<QuenlowVuMeter> (p, QuenlowAudioProcessor::inputMeter, accentAmber, "DRY");
    lowMeter    = std::make_unique<QuenlowVuMeter> (p, QuenlowAudioProcessor::lowMeter, accentAmber, "LOW");
    highMeter   = std::make_unique<QuenlowVuMeter> (p, QuenlowAudioProcessor::highMeter, accentCyan, "HIGH");
    outputMeter = std::make_unique<QuenlowVuMeter> (p, QuenlowAudioProcessor::outputMeter, accentCyan, "WET");
    gainMeter = std::make_unique<QuenlowGainMeter> (p);
    transferDisplay = std::make_unique<QuenlowTransferDisplay> (p);

    // Glows in the order input, low, high, gain, output; positionBlooms relies on it.
    // They stay on top of every sibling and let clicks through.
    constexpr auto levelGlow = QuenlowMeterBloom::levelGlow;
    meterBlooms.push_back (std::make_unique<QuenlowMeterBloom> (p, levelGlow, QuenlowAudioProcessor::inputMeter, accentAmber));
    meterBlooms.push_back (std::make_unique<QuenlowMeterBloom> (p, levelGlow, QuenlowAudioProcessor::lowMeter, accentAmber));
    meterBlooms.push_back (std::make_unique<QuenlowMeterBloom> (p, levelGlow, QuenlowAudioProcessor::highMeter, accentCyan));
    meterBlooms.push_back (std::make_unique<QuenlowMeterBloom> (p, QuenlowMeterBloom::gainChangeGlow, QuenlowMeterBloom::noMeter, accentCyan));
    meterBlooms.push_back (std::make_unique<QuenlowMeterBloom> (p, levelGlow, QuenlowAudioProcessor::outputMeter, accentCyan));

    for (auto& bloom : meterBlooms)
        addAndMakeVisible (*bloom);

    for (juce::Component* c : std::initializer_list<juce::Component*> { inputMeter.get(), lowMeter.get(), highMeter.get(),
                                                                        outputMeter.get(), gainMeter.get(), transferDisplay.get() })
        addAndMakeVisible (*c);

    struct RotaryBinding
    {
        juce::Slider& slider;
        const char* parameterId;
        const char* layoutId;
        std::function<juce::String (double)> text;
    };

    const RotaryBinding rotaries[] = {
        { bandFocusSlider, ParamIDs::bandFocus, "low/high",   [] (double x) { return juce::String (withoutNegativeZero (x), 2); } },
        { crossoverSlider, ParamIDs::crossover, "crossover",  formatCrossover },
        { thresholdSlider, ParamIDs::threshold, "threshold",  formatDb },
        { ratioSlider,     ParamIDs::ratio,     "ratio",      [] (double x) { return juce::String (x, 2) + ":1"; } },
        { kneeSlider,      ParamIDs::knee,      "knee",       formatDb },
        { makeupSlider,    ParamIDs::makeup,    "makeup",     formatPercent },
        { attackSlider,    ParamIDs::attack,    "attack",     [] (double x) { return juce::String (x, 1) + " ms"; } },
        { releaseSlider,   ParamIDs::release,   "release",    [] (double x) { return juce::String (x, 0) + " ms"; } },
        { lookaheadSlider, ParamIDs::lookahead, "look ahead", [] (double x) { return juce::String (x, 1) + " ms"; } },
        { wetSlider,       ParamIDs::wet,       "wet/dry",    [] (double x) { return formatPercent (100.0 * x); } },
    };

    for (auto& r : rotaries)
    {
        auto& s = r.slider;
        s.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        s.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 88, 19);
        s.setTextValueSuffix ({}); // the value texts carry their units
        s.setColour (juce::Slider::rotarySliderFillColourId, accentCyan);
        s.setColour (juce::Slider::thumbColourId, accentCyan);
        s.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xf0ffffff));
        s.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
        s.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
        addAndMakeVisible (s);
    }

    bandFocusSlider.setComponentID (QuenlowLookAndFeel::bipolarRotaryId);

    // The attachment gives each slider its range, default and the parameter's own
    // text-to-value conversion, which reads typed text.
    for (auto& r : rotaries)
        sliderAttachments.push_back (std::make_unique<APVTS::SliderAttachment> (audioProcessor.parameters, r.parameterId, r.slider));

    for (auto& r : rotaries)
        r.slider.textFromValueFunction = r.text;

    for (auto& r : rotaries)
        r.slider.updateText();

    for (auto* box : { &shapeBox, &directionBox, &modeBox })
    {
        box->setJustificationType (juce::Justification::centred);
        addChildComponent (*box);
    }

    // Items before attachments, so each attachment's first update selects the current choice.
    addCarrierItems (shapeBox, "COMPRESS", "EXPAND");
    addCarrierItems (directionBox, "DOWN", "UP");
    addCarrierItems (modeBox, "NORMAL", "FISHY");
    comboAttachments.push_back (std::make_unique<APVTS::ComboBoxAttachment> (audioProcessor.parameters, ParamIDs::shape, shapeBox));
    comboAttachments.push_back (std::make_unique<APVTS::ComboBoxAttachment> (audioProcessor.parameters, ParamIDs::direction, directionBox));
    comboAttachments.push_back (std::make_unique<APVTS::ComboBoxAttachment> (audioProcessor.parameters, ParamIDs::mode, modeBox));

    addChildComponent (stereoLinkToggle);
    stereoLinkAttachment = std::make_unique<APVTS::ButtonAttachment> (audioProcessor.parameters, ParamIDs::stereoLink, stereoLinkToggle);
    addChildComponent (clipToggle);
    clipAttachment = std::make_unique<APVTS::ButtonAttachment> (audioProcessor.parameters, ParamIDs::clip, clipToggle);

    shapeSwitch      = std::make_unique<QuenlowTwoPositionSwitch> ("SHAPE", "COMPRESS", "EXPAND");
    directionSwitch  = std::make_unique<QuenlowTwoPositionSwitch> ("DIRECTION", "DOWN", "UP");
    modeSwitch       = std::make_unique<QuenlowTwoPositionSwitch> ("MODE", "NORMAL", "FISHY");
    stereoLinkSwitch = std::make_unique<QuenlowTwoPositionSwitch> ("STEREO LINK", "OFF", "ON");
    softClipSwitch   = std::make_unique<QuenlowTwoPositionSwitch> ("SOFT CLIP", "OFF", "ON");

    for (auto* sw : { shapeSwitch.get(), directionSwitch.get(), modeSwitch.get(), stereoLinkSwitch.get(), softClipSwitch.get() })
        addAndMakeVisible (*sw);

    // A user change goes to the carrier, whose attachment sets the parameter as one gesture.
    // The combo box notifies its attachment asynchronously; the toggle's click is posted.
    auto driveBox = [] (juce::ComboBox& box)
    {
        return [&box] (bool on) { box.setSelectedId (on ? 2 : 1, juce::sendNotificationAsync); };
    };
    auto driveToggle = [] (juce::ToggleButton& toggle)
    {
        return [&toggle] (bool on)
        {
            if (toggle.getToggleState() != on)
                toggle.triggerClick();
        };
    };

    shapeSwitch->onChange      = driveBox (shapeBox);
    directionSwitch->onChange  = driveBox (directionBox);
    modeSwitch->onChange       = driveBox (modeBox);
    stereoLinkSwitch->onChange = driveToggle (stereoLinkToggle);
    softClipSwitch->onChange   = driveToggle (clipToggle);

    layoutComponents = {
        { "canvas", &canvas },
        { "dynamics panel", panelSurface.get() },
        { "input meter", inputMeter.get() },
        { "low meter", lowMeter.get() },
        { "high meter", highMeter.get() },
        { "gain meter", gainMeter.get() },
        { "output meter", outputMeter.get() },
        { "transfer", transferDisplay.get() },
    };

    for (auto& r : rotaries)
        layoutComponents[r.layoutId] = &r.slider;

    layoutComponents["shape"] = shapeSwitch.get();
    layoutComponents["direction"] = directionSwitch.get();
    layoutComponents["mode"] = modeSwitch.get();
    layoutComponents["stereo link"] = stereoLinkSwitch.get();
    layoutComponents["soft clip"] = softClipSwitch.get();

    layoutRects = makeDefaultLayout();

    // Each child fills its paths within a box around each path rather than over the whole
    // area being repainted (the surface keeps its own image and is only copied).
    for (auto* child : getChildren())
        if (child->getCachedComponentImage() == nullptr)
            child->setCachedComponentImage (new ShapeClippedPainting (*child));

    setSize (designWidth, designHeight);

    refreshPresetDisplay();

    // The answer arrives on the message thread only if it names a newer version, and only
    // while this editor and its button still exist.
    startUpdateCheck (updateUrl, makeUpdateNotice (*this, updateButton));

    startTimer (editorTickMs);
}

QuenlowAudioProcessorEditor::~QuenlowAudioProcessorEditor()
{
    // The children still repaint this editor as they are removed below; the widening would
    // ask for the layout of children already destroyed.
    setCachedComponentImage (nullptr);
    setLookAndFeel (nullptr);
}

void QuenlowAudioProcessorEditor::timerCallback()
{
    // Switches follow their carriers silently, so a parameter change made elsewhere never
    // comes back to the host as a user change.
    shapeSwitch->setState (carrierState (shapeBox), juce::dontSendNotification);
    directionSwitch->setState (carrierState (directionBox), juce::dontSendNotification);
    modeSwitch->setState (carrierState (modeBox), juce::dontSendNotification);
    stereoLinkSwitch->setState (stereoLinkToggle.getToggleState(), juce::dontSendNotification);
    softClipSwitch->setState (clipToggle.getToggleState(), juce::dontSendNotification);

    refreshPresetDisplay(); // other instances may change the presets folder
    presetLcd->updateMarquee();

    positionBlooms();

    // Each widget that shows published values repaints where its drawing changed, so an
    // idle panel paints nothing at all. Everything else repaints itself when it changes.
    for (auto* meter : { inputMeter.get(), lowMeter.get(), highMeter.get(), outputMeter.get() })
        meter->updateReading();

    gainMeter->updateReading();

    for (auto& bloom : meterBlooms)
        bloom->updateReading();

    transferDisplay->updateDisplay (juce::Time::getMillisecondCounterHiRes());
}
