#include "QuenlowAudioProcessorEditor.h"

#include "editor/Colours.h"
#include "editor/ShapeClippedContext.h"
#include "editor/WholeShapeRepaint.h"
#include "editor/PanelControls.h"

// The constructor runs the steps below in the order in which the panel is put together:
// window, background, preset bar, meters, rotary controls, switches, layout; then the first
// layout pass, the preset display, the update check and the clock.
QuenlowAudioProcessorEditor::QuenlowAudioProcessorEditor (QuenlowAudioProcessor& p)
    : juce::AudioProcessorEditor (p), audioProcessor (p)
{
    setUpWindow();
    addPanelBackground();
    addPresetBar();
    addMeters();
    addRotaryControls();
    addSwitches();
    fillLayoutTables();
    clipChildPaintingToShapes();

    setSize (designWidth, designHeight); // runs the first layout pass

    refreshPresetDisplay();

    // The answer arrives on the message thread only if it names a newer version, and only
    // while this editor and its button still exist.
    startUpdateCheck (updateUrl, makeUpdateNotice (*this, updateButton));

    startTimer (editorTickMs);
}

void QuenlowAudioProcessorEditor::setUpWindow()
{
    setLookAndFeel (editorLookAndFeel.get()); // every child inherits it

    // The panel repaints only what changed; this keeps those partial repaints pixel-exact.
    setCachedComponentImage (new WholeShapeRepaint (*this, [this] { return drawnShapes(); }));

    setResizable (true, true);

    auto* limits = getConstrainer();
    limits->setMinimumSize (designWidth, designHeight);
    limits->setMaximumSize (2 * designWidth, 2 * designHeight);
    limits->setFixedAspectRatio ((double) designWidth / (double) designHeight);
}

void QuenlowAudioProcessorEditor::addPanelBackground()
{
    addChildComponent (canvas);

    // The rearmost visible child: every control is drawn over it.
    panelSurface = std::make_unique<QuenlowPanelSurface>();
    addAndMakeVisible (*panelSurface);
}

void QuenlowAudioProcessorEditor::addPresetBar()
{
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
}

void QuenlowAudioProcessorEditor::addMeters()
{
    auto& p = audioProcessor;

    inputMeter = std::make_unique<QuenlowVuMeter> (p, QuenlowAudioProcessor::inputMeter, accentAmber, "DRY");
    lowMeter = std::make_unique<QuenlowVuMeter> (p, QuenlowAudioProcessor::lowMeter, accentAmber, "LOW");
    highMeter = std::make_unique<QuenlowVuMeter> (p, QuenlowAudioProcessor::highMeter, accentCyan, "HIGH");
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
}

void QuenlowAudioProcessorEditor::addRotaryControls()
{
    for (const auto& r : PanelControls::rotaries)
    {
        auto& s = this->*r.slider;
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
    // text-to-value conversion, which reads typed text; the value text is the panel's own.
    for (const auto& r : PanelControls::rotaries)
    {
        sliderAttachments.push_back (std::make_unique<APVTS::SliderAttachment> (audioProcessor.parameters, r.parameterId, this->*r.slider));
        (this->*r.slider).textFromValueFunction = r.valueText;
    }

    for (const auto& r : PanelControls::rotaries)
        (this->*r.slider).updateText();
}

void QuenlowAudioProcessorEditor::addSwitches()
{
    using PanelControls::switches;

    // Items before attachments, so each attachment's first update selects the current choice.
    for (const auto& s : switches)
    {
        if (s.carrierBox != nullptr)
        {
            auto& box = this->*s.carrierBox;
            box.setJustificationType (juce::Justification::centred);
            addChildComponent (box);
            box.addItem (s.leftText, 1);
            box.addItem (s.rightText, 2);
        }
    }

    for (const auto& s : switches)
        if (s.carrierBox != nullptr)
            comboAttachments.push_back (std::make_unique<APVTS::ComboBoxAttachment> (audioProcessor.parameters, s.parameterId, this->*s.carrierBox));

    for (const auto& s : switches)
    {
        if (s.carrierToggle != nullptr)
        {
            addChildComponent (this->*s.carrierToggle);
            this->*s.toggleAttachment = std::make_unique<APVTS::ButtonAttachment> (audioProcessor.parameters, s.parameterId, this->*s.carrierToggle);
        }
    }

    // A user change goes to the carrier; the parameter comes back through the timer. Each
    // switch starts in its carrier's state, so the first frame already shows the parameter.
    for (const auto& s : switches)
    {
        auto& control = this->*s.control;
        control = std::make_unique<QuenlowTwoPositionSwitch> (s.title, s.leftText, s.rightText);
        control->setState (s.carrierState (*this), juce::dontSendNotification);
        addAndMakeVisible (*control);
        control->onChange = [this, &s] (bool on) { s.driveCarrier (*this, on); };
    }
}

void QuenlowAudioProcessorEditor::fillLayoutTables()
{
    for (const auto& part : PanelControls::otherParts)
        layoutComponents[part.layoutId] = part.component (*this);

    for (const auto& r : PanelControls::rotaries)
        layoutComponents[r.layoutId] = &(this->*r.slider);

    for (const auto& s : PanelControls::switches)
        layoutComponents[s.layoutId] = (this->*s.control).get();

    layoutRects = makeDefaultLayout();
}

void QuenlowAudioProcessorEditor::clipChildPaintingToShapes()
{
    // Each child fills its paths within a box around each path rather than over the whole
    // area being repainted (the surface keeps its own image and is only copied).
    for (auto* child : getChildren())
        if (child->getCachedComponentImage() == nullptr)
            child->setCachedComponentImage (new ShapeClippedPainting (*child));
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
    uncoveredAreaRepaint.update();

    // Switches follow their carriers silently, so a parameter change made elsewhere never
    // comes back to the host as a user change.
    for (const auto& s : PanelControls::switches)
        (this->*s.control)->setState (s.carrierState (*this), juce::dontSendNotification);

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
