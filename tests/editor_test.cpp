// The editor's binding to the processor: value texts, typed text, attachments, the hidden
// carriers of the switches and the timer tick.

#include "support/EditorTestSupport.h"

#include "processor/ParameterLayout.h"

#include <thread>

namespace
{
    using Editor = QuenlowAudioProcessorEditor;

    // Returns the slider's value box, taken as the first child that is a juce::Label; the tests
    // read and write a slider's displayed text through it.
    juce::Label& textBoxOf (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return *label;

        // Throwing instead of returning a reference means a slider built without a text box fails
        // the test that uses it.
        throw std::runtime_error ("slider without a text box");
    }

    /** Enters text in a slider's value box the way the box does when the user confirms what
        was typed: the box takes the text and tells its slider at once. (Opening the box's text
        editor would ask for keyboard focus, which a panel that is not on screen cannot take.) */
    void typeInto (juce::Slider& slider, const juce::String& text)
    {
        auto& box = textBoxOf (slider);
        // An ASSERT in a void helper returns only from this helper, so the calling test goes on;
        // the recorded failure still fails it.
        ASSERT_TRUE (box.isEditable());
        // Synchronous notification makes the slider parse the text and set its value before this
        // returns, so callers can read the parameter on the next line without dispatching
        // messages.
        box.setText (text, juce::sendNotificationSync);
    }

    /** Counts what reaches the host: value changes and gestures of any parameter. */
    struct HostSide : juce::AudioProcessorListener
    {
        // Both counts start at zero, and each test attaches a fresh instance, so any non-zero
        // count came from the step under test.
        int valueChanges = 0, gestures = 0;
        // Counted for every parameter index, so a write-back from any control shows up, not just
        // from the switch being tested.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override { ++valueChanges; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        // Only gesture begins are counted, so one click that opens and closes a single gesture
        // counts as 1.
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
    };

    // Pairs a parameter ID with a way to reach its switch in any editor, so one table serves both
    // the fixture's editor and panels created inside a test.
    struct SwitchBinding
    {
        const char* parameterId;
        std::function<QuenlowTwoPositionSwitch&(Editor&)> control;
    };

    // All five two-position switches; every switch test loops over this table and checks each
    // binding in turn.
    const SwitchBinding switchBindings[] = {
        { ParamIDs::shape, [] (Editor& e) -> QuenlowTwoPositionSwitch& { return *e.shapeSwitch; } },
        { ParamIDs::direction, [] (Editor& e) -> QuenlowTwoPositionSwitch& { return *e.directionSwitch; } },
        { ParamIDs::mode, [] (Editor& e) -> QuenlowTwoPositionSwitch& { return *e.modeSwitch; } },
        { ParamIDs::stereoLink, [] (Editor& e) -> QuenlowTwoPositionSwitch& { return *e.stereoLinkSwitch; } },
        { ParamIDs::clip, [] (Editor& e) -> QuenlowTwoPositionSwitch& { return *e.softClipSwitch; } },
    };

    // Builds a left-button press at (3, 3) inside c, with c as both the event and originating
    // component and a click count of 1, so mouseDown can be called directly on a panel that is
    // never shown on screen.
    juce::MouseEvent pressOn (juce::Component& c)
    {
        const juce::Point<float> at { 3.0f, 3.0f };
        return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                 juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                 juce::Time::getCurrentTime(), at, juce::Time::getCurrentTime(), 1, false };
    }
}

TEST_F (EditorFixture, ValueTextsCarryTheirUnitsAndNeverShowMinusZero)
{
    // A member pointer to a slider lets one table of cases address a different slider of the
    // editor on each row.
    const struct
    {
        juce::Slider Editor::*slider;
        double value;
        const char* text;
    } cases[] = {
        { &Editor::crossoverSlider, 99.9, "99.9 Hz" },
        { &Editor::crossoverSlider, 100.0, "100 Hz" },
        { &Editor::crossoverSlider, 220.0, "220 Hz" },
        { &Editor::crossoverSlider, 456.78, "456.78 Hz" },
        { &Editor::crossoverSlider, 1000.0, "1.00 kHz" },
        { &Editor::crossoverSlider, 2000.0, "2.00 kHz" },
        { &Editor::bandFocusSlider, -0.0004, "0.00" },
        { &Editor::bandFocusSlider, -0.25, "-0.25" },
        { &Editor::thresholdSlider, -0.0004, "0.0 dB" },
        { &Editor::thresholdSlider, -18.0, "-18.0 dB" },
        { &Editor::kneeSlider, -0.0004, "0.0 dB" },
        { &Editor::kneeSlider, 6.0, "6.0 dB" },
        { &Editor::ratioSlider, 20.0, "20.00:1" },
        { &Editor::ratioSlider, 3.0, "3.00:1" },
        { &Editor::makeupSlider, 100.0, "100%" },
        { &Editor::makeupSlider, 37.0, "37%" },
        { &Editor::attackSlider, 12.0, "12.0 ms" },
        { &Editor::releaseSlider, 160.0, "160 ms" },
        { &Editor::lookaheadSlider, 2.5, "2.5 ms" },
        { &Editor::wetSlider, 1.0, "100%" },
        { &Editor::wetSlider, 0.5, "50%" },
    };

    // getTextFromValue formats the given number directly, so these texts do not depend on the
    // parameters' current values; for example 1000 Hz switches to kHz with two decimals, and
    // -0.0004 rounds to zero and shows no minus sign.
    for (const auto& c : cases)
        EXPECT_EQ ((editor.get()->*c.slider).getTextFromValue (c.value), c.text) << c.value;
}

TEST_F (EditorFixture, ValueBoxesShowTheParametersThroughTheValueTexts)
{
    // The boxes start from the parameter defaults as the editor formats them.
    EXPECT_EQ (textBoxOf (editor->crossoverSlider).getText(), "220 Hz");
    EXPECT_EQ (textBoxOf (editor->wetSlider).getText(), "100%");
    EXPECT_EQ (textBoxOf (editor->ratioSlider).getText(), "3.00:1");

    // No message dispatch is needed between setting the parameter and reading the box: the texts
    // are expected to follow at once.
    setPlainValue (ParamIDs::crossover, 1000.0f);
    setPlainValue (ParamIDs::threshold, -42.5f);
    EXPECT_EQ (textBoxOf (editor->crossoverSlider).getText(), "1.00 kHz");
    EXPECT_EQ (textBoxOf (editor->thresholdSlider).getText(), "-42.5 dB");
}

TEST_F (EditorFixture, TypedTextIsReadByTheParametersOwnConversion)
{
    const struct
    {
        juce::Slider Editor::*slider;
        const char* id;
        const char* typed;
        float plain;
        const char* shown;
    } cases[] = {
        { &Editor::crossoverSlider, ParamIDs::crossover, "2.5 kHz", 20.0f, "20.0 Hz" }, // 2.5 Hz, clamped to the minimum
        { &Editor::crossoverSlider, ParamIDs::crossover, "456.78", 456.78f, "456.78 Hz" },
        { &Editor::wetSlider, ParamIDs::wet, "50", 1.0f, "100%" },
        { &Editor::wetSlider, ParamIDs::wet, "0.5", 0.5f, "50%" },
        { &Editor::thresholdSlider, ParamIDs::threshold, "-30 dB", -30.0f, "-30.0 dB" },
    };

    for (const auto& c : cases)
    {
        auto& slider = editor.get()->*c.slider;
        typeInto (slider, c.typed);
        // Compared with a tolerance because the value passes through the parameter's normalised
        // form on its way in.
        EXPECT_NEAR (plainValue (c.id), c.plain, 1.0e-3f) << c.typed;
        EXPECT_EQ (textBoxOf (slider).getText(), c.shown) << c.typed;
    }
}

TEST_F (EditorFixture, EachRotaryControlIsBoundToItsParameter)
{
    const struct
    {
        juce::Slider Editor::*slider;
        const char* id;
        float value;
    } cases[] = {
        { &Editor::bandFocusSlider, ParamIDs::bandFocus, -0.4f },
        { &Editor::crossoverSlider, ParamIDs::crossover, 800.0f },
        { &Editor::thresholdSlider, ParamIDs::threshold, -33.0f },
        { &Editor::ratioSlider, ParamIDs::ratio, 7.5f },
        { &Editor::kneeSlider, ParamIDs::knee, 12.0f },
        { &Editor::makeupSlider, ParamIDs::makeup, 40.0f },
        { &Editor::attackSlider, ParamIDs::attack, 55.0f },
        { &Editor::releaseSlider, ParamIDs::release, 900.0f },
        { &Editor::lookaheadSlider, ParamIDs::lookahead, 4.0f },
        { &Editor::wetSlider, ParamIDs::wet, 0.3f },
    };

    for (const auto& c : cases)
    {
        auto& slider = editor.get()->*c.slider;
        auto& param = parameter (c.id);
        SCOPED_TRACE (c.id);

        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxBelow);
        EXPECT_TRUE (slider.isTextBoxEditable());

        // Double-click returns to the parameter's default.
        EXPECT_TRUE (slider.isDoubleClickReturnEnabled());
        // The double-click target is the default converted from the 0-to-1 range to the slider's
        // plain range, so it tracks whatever default the parameter layout declares.
        EXPECT_NEAR (slider.getDoubleClickReturnValue(), param.convertFrom0to1 (param.getDefaultValue()), 1.0e-4);

        // The slider is expected to follow the parameter at once, with no tick or dispatch in
        // between.
        setPlainValue (c.id, c.value);
        EXPECT_NEAR (slider.getValue(), c.value, 1.0e-4);
    }

    // Only the band focus slider carries this component ID; wet stands for the sliders that carry
    // none.
    EXPECT_EQ (editor->bandFocusSlider.getComponentID(), "BipolarRotary");
    EXPECT_EQ (editor->wetSlider.getComponentID(), "");
}

TEST_F (EditorFixture, HeaderButtonsCarryTheirTextsAndTheUpdateNoticeStartsHidden)
{
    const struct
    {
        juce::TextButton Editor::*button;
        const char* text;
        const char* tooltip;
    } cases[] = {
        { &Editor::previousButton, "<", "Previous preset" },
        { &Editor::nextButton, ">", "Next preset" },
        { &Editor::saveButton, "SAVE", "Save preset" },
        { &Editor::initButton, "INIT", "Restore Default" },
        { &Editor::actionsButton, "...", "Preset actions" },
        { &Editor::updateButton, "Update available", "Open the Quenlow download page" },
    };

    for (const auto& c : cases)
    {
        auto& button = editor.get()->*c.button;
        EXPECT_EQ (button.getButtonText(), c.text);
        EXPECT_EQ (button.getName(), c.text);
        EXPECT_EQ (button.getTooltip(), c.tooltip);
        // Every header button shares the same component ID, name and text.
        EXPECT_EQ (button.getComponentID(), "PresetRubber");
        // Every button is visible except the update notice, which starts hidden.
        EXPECT_EQ (button.isVisible(), &button != &editor->updateButton) << c.text;
    }
}

TEST_F (EditorFixture, TheTimerTicksEvery33Milliseconds)
{
    // A separate processor and its own editor are used, and the editor must itself be a
    // juce::Timer that is already running when created.
    QuenlowAudioProcessor otherProcessor;
    std::unique_ptr<juce::AudioProcessorEditor> running { otherProcessor.createEditor() };
    auto* timer = dynamic_cast<juce::Timer*> (running.get());
    ASSERT_NE (timer, nullptr);
    EXPECT_TRUE (timer->isTimerRunning());
    EXPECT_EQ (timer->getTimerInterval(), 33);
}

TEST_F (EditorFixture, EachSwitchShowsItsParameterFromTheFirstFrame)
{
    // The defaults (COMPRESS, DOWN, NORMAL, stereo link on, soft clip on), then every switch
    // the other way; each time a new panel is painted before its timer has ever ticked.
    for (const bool flipped : { false, true })
    {
        // The second pass keeps the flipped values from the loop below: the parameters live in the
        // fixture's processor and persist across both passes.
        SCOPED_TRACE (flipped ? "every switch flipped" : "defaults");

        if (flipped)
            for (const auto& b : switchBindings)
                setPlainValue (b.parameterId, plainValue (b.parameterId) > 0.5f ? 0.0f : 1.0f);

        // A new panel is built and rendered before any timer callback, so the switch states must
        // come from construction alone.
        const auto panel = createEditor();
        ASSERT_NE (panel, nullptr);
        const auto frame = renderComponent (*panel);

        for (const auto& b : switchBindings)
        {
            SCOPED_TRACE (b.parameterId);
            const bool on = plainValue (b.parameterId) > 0.5f;
            const auto& sw = b.control (*panel);
            EXPECT_EQ (sw.getState(), on);

            // At scale 1 the knob's centre is 20.5 px left or right of the switch's centre,
            // 14.25 px below its top; it is far brighter than the empty half of the track.
            const auto bounds = sw.getBounds().toFloat();
            // Reads the green channel at a horizontal offset dx from the switch's centre, at the
            // knob's height, with both coordinates rounded to the nearest pixel.
            const auto greenAt = [&frame, &bounds] (float dx) {
                return (int) frame.getPixelAt (juce::roundToInt (bounds.getCentreX() + dx), juce::roundToInt (bounds.getY() + 14.25f)).getGreen();
            };
            // The knob side must be brighter by more than 40 levels of green: with the switch on,
            // the pixel at +20.5 px is compared with the one at -20.5 px, and with it off, the
            // other way round.
            EXPECT_GT (greenAt (on ? 20.5f : -20.5f), greenAt (on ? -20.5f : 20.5f) + 40);
        }
    }
}

TEST_F (EditorFixture, SwitchesFollowHostAutomationAtTheNextTickWithoutWritingBack)
{
    // One tick and a dispatch first, so every switch and its carrier agree with the parameters
    // before any change is made.
    editor->timerCallback();
    dispatchPendingMessages();

    for (const auto& b : switchBindings)
    {
        SCOPED_TRACE (b.parameterId);
        auto& sw = b.control (*editor);
        const bool target = ! sw.getState();

        // The host changes the parameter on its own thread, the way the plug-in wrapper does.
        auto& param = parameter (b.parameterId);
        // The value is set and listeners are notified on a thread other than the message thread,
        // so the attachment's update reaches the carrier only through the message queue.
        std::thread hostThread ([&param, target] {
            param.setValue (target ? 1.0f : 0.0f);
            param.sendValueChangedMessageToListeners (target ? 1.0f : 0.0f);
        });
        hostThread.join();

        dispatchPendingMessages(); // the attachment moves the hidden carrier
        EXPECT_EQ (sw.getState(), ! target) << "the switch waits for the tick";

        // From here on, anything reaching the host would be an echo of its own change.
        HostSide host;
        // Attached only after the host's own change, so the counts cover only what the tick and
        // the following dispatch send.
        processor.addListener (&host);

        // The tick copies the parameter into the switch.
        editor->timerCallback();
        EXPECT_EQ (sw.getState(), target);

        dispatchPendingMessages();
        EXPECT_EQ (plainValue (b.parameterId) > 0.5f, target);
        // No value change and no gesture: following automation must not write back to the host.
        EXPECT_EQ (host.valueChanges, 0);
        EXPECT_EQ (host.gestures, 0);
        processor.removeListener (&host);
    }
}

TEST_F (EditorFixture, AClickOnASwitchSetsItsParameterAsOneGesture)
{
    // Brings every switch in line with its parameter before any clicks.
    editor->timerCallback();

    for (const auto& b : switchBindings)
    {
        SCOPED_TRACE (b.parameterId);
        auto& sw = b.control (*editor);
        const bool before = sw.getState();

        HostSide host;
        processor.addListener (&host);

        // The press flips the switch's state at once, before any messages are dispatched.
        sw.mouseDown (pressOn (sw));
        EXPECT_EQ (sw.getState(), ! before);

        dispatchPendingMessages(); // the carrier reports to its attachment asynchronously
        EXPECT_EQ (plainValue (b.parameterId) > 0.5f, ! before);
        // One press yields exactly one gesture begin and one value change.
        EXPECT_EQ (host.gestures, 1);
        EXPECT_EQ (host.valueChanges, 1);

        processor.removeListener (&host);
    }
}

TEST_F (EditorFixture, ASwitchWhoseCarrierAlreadyHoldsTheNewStateChangesNoParameter)
{
    // Stereo link goes off elsewhere: the carrier follows at once, the switch only at the
    // next tick, so it still sits right. Flipping it to off asks for what the parameter
    // already holds.
    setPlainValue (ParamIDs::stereoLink, 0.0f);
    dispatchPendingMessages();
    // Preconditions: the switch still shows on because no tick has run, while the carrier already
    // shows off.
    ASSERT_TRUE (editor->stereoLinkSwitch->getState());
    ASSERT_FALSE (editor->stereoLinkToggle.getToggleState());

    HostSide host;
    processor.addListener (&host);

    editor->stereoLinkSwitch->mouseDown (pressOn (*editor->stereoLinkSwitch));
    dispatchPendingMessages();

    // The switch turns off, but the carrier already held that state, so nothing reaches the host.
    EXPECT_FALSE (editor->stereoLinkSwitch->getState());
    EXPECT_LT (plainValue (ParamIDs::stereoLink), 0.5f);
    EXPECT_EQ (host.valueChanges, 0);
    EXPECT_EQ (host.gestures, 0);
    processor.removeListener (&host);
}

TEST_F (EditorFixture, HiddenCarriersHoldTheSwitchParameters)
{
    // Each carrier is a child of the editor that is never shown; the attachments bind the switch
    // parameters to these carriers.
    for (auto* carrier : std::initializer_list<juce::Component*> { &editor->shapeBox, &editor->directionBox, &editor->modeBox,
                                                                   &editor->stereoLinkToggle, &editor->clipToggle })
    {
        EXPECT_EQ (carrier->getParentComponent(), editor.get());
        EXPECT_FALSE (carrier->isVisible());
    }

    setPlainValue (ParamIDs::direction, 1.0f);
    setPlainValue (ParamIDs::clip, 0.0f);
    // Combo-box item IDs start at 1, so a plain direction of 1 selects the item with ID 2, whose
    // text is "UP".
    EXPECT_EQ (editor->directionBox.getSelectedId(), 2);
    EXPECT_EQ (editor->directionBox.getText(), "UP");
    EXPECT_FALSE (editor->clipToggle.getToggleState());
}
