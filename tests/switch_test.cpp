// The two-position switch on its own: mouse, keyboard, silent updates and its drawing.

#include "support/EditorTestSupport.h"

#include "editor/widgets/QuenlowTwoPositionSwitch.h"

namespace
{
    struct SwitchTest : ::testing::Test
    {
        juce::ScopedJuceInitialiser_GUI gui;
        QuenlowTwoPositionSwitch sw { "SHAPE", "COMPRESS", "EXPAND" };
        std::vector<bool> reported;

        SwitchTest()
        {
            sw.setSize (136, 40);
            sw.onChange = [this] (bool state) { reported.push_back (state); };
        }

        void press (juce::Point<float> at, juce::ModifierKeys buttons)
        {
            const auto now = juce::Time::getCurrentTime();
            sw.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), at, buttons,
                            juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                            &sw, &sw, now, at, now, 1, false });
        }
    };

    using Keys = juce::KeyPress;
    using Mods = juce::ModifierKeys;

    /** Green channel at a point: the knob's body is far brighter than the empty track. */
    int greenAt (const juce::Image& image, float x, float y)
    {
        return image.getPixelAt (juce::roundToInt (x), juce::roundToInt (y)).getGreen();
    }

    int brightestIn (const juce::Image& image, juce::Rectangle<int> area)
    {
        int best = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                best = juce::jmax (best, (int) image.getPixelAt (x, y).getRed());
        return best;
    }
}

TEST_F (SwitchTest, EveryPressFlipsWhereverItLandsAndWhicheverButton)
{
    EXPECT_TRUE (sw.getWantsKeyboardFocus());

    press ({ 100.0f, 15.0f }, Mods::leftButtonModifier); // right half, while on the left
    EXPECT_TRUE (sw.getState());

    press ({ 100.0f, 15.0f }, Mods::leftButtonModifier); // right half again, while on the right
    EXPECT_FALSE (sw.getState());

    press ({ 10.0f, 35.0f }, Mods::rightButtonModifier);
    EXPECT_TRUE (sw.getState());

    press ({ 50.0f, 15.0f }, Mods (Mods::leftButtonModifier | Mods::shiftModifier));
    EXPECT_FALSE (sw.getState());

    EXPECT_EQ (reported, (std::vector<bool> { true, false, true, false }));
}

TEST_F (SwitchTest, ArrowsSetAPositionSpaceSetsRightAndModifiedKeysPassThrough)
{
    const struct
    {
        bool initial;
        Keys key;
        bool consumed;
        bool after;
        bool reports;
    } cases[] = {
        { false, Keys (Keys::rightKey), true, true, true },
        { true, Keys (Keys::leftKey), true, false, true },
        { false, Keys (Keys::leftKey), true, false, false }, // already left: consumed, nothing happens
        { true, Keys (Keys::rightKey), true, true, false },
        { false, Keys (Keys::spaceKey), true, true, true },
        { true, Keys (Keys::spaceKey), true, true, false }, // space sets, it does not toggle
        { false, Keys (Keys::rightKey, Mods::shiftModifier, 0), false, false, false },
        { false, Keys (Keys::spaceKey, Mods::ctrlModifier, 0), false, false, false },
        { true, Keys (Keys::leftKey, Mods::altModifier, 0), false, true, false },
        { false, Keys (Keys::upKey), false, false, false },
        { false, Keys ('x'), false, false, false },
    };

    for (const auto& c : cases)
    {
        sw.setState (c.initial, juce::dontSendNotification);
        reported.clear();
        SCOPED_TRACE (c.key.getTextDescription());

        EXPECT_EQ (sw.keyPressed (c.key), c.consumed);
        EXPECT_EQ (sw.getState(), c.after);
        EXPECT_EQ (reported.size(), c.reports ? 1u : 0u);
    }
}

TEST_F (SwitchTest, SilentUpdatesNeverReportAndUnchangedStatesDoNothing)
{
    sw.setState (true, juce::dontSendNotification);
    EXPECT_TRUE (sw.getState());
    EXPECT_TRUE (reported.empty());

    sw.setState (true, juce::sendNotificationSync);
    EXPECT_TRUE (reported.empty());

    sw.setState (false, juce::sendNotificationSync);
    EXPECT_EQ (reported, std::vector<bool> { false });

    // Without a callback presses and keys still move the knob.
    sw.onChange = nullptr;
    press ({ 1.0f, 1.0f }, Mods::leftButtonModifier);
    EXPECT_TRUE (sw.getState());
    EXPECT_TRUE (sw.keyPressed (Keys (Keys::leftKey)));
    EXPECT_FALSE (sw.getState());
}

TEST_F (SwitchTest, KnobSitsInTheHalfOfItsStateAndTheActiveTextIsBrighter)
{
    // At 136 x 40 the track is 82 wide from x = 27 and the knob's centre row is 14.25;
    // the knob is centred at a quarter (47.5) or three quarters (88.5) of the track.
    // At 272 x 80 every figure doubles apart from the knob's fixed 2.2 px inset.
    for (const float s : { 1.0f, 2.0f })
    {
        sw.setSize (juce::roundToInt (136 * s), juce::roundToInt (40 * s));
        const float knobRow = 9.0f * s + 1.1f + (10.5f * s - 2.2f) / 2.0f;
        const float leftKnob = sw.getWidth() / 2.0f - 41.0f * s + 20.5f * s;
        const float rightKnob = sw.getWidth() / 2.0f - 41.0f * s + 61.5f * s;
        const auto leftText = juce::Rectangle<float> (0.0f, 20.0f * s, sw.getWidth() / 2.0f, 19.0f * s).toNearestInt();
        const auto rightText = leftText.withX (sw.getWidth() / 2);
        SCOPED_TRACE (s);

        for (const bool state : { false, true })
        {
            sw.setState (state, juce::dontSendNotification);
            const auto image = renderComponent (sw);

            const int atKnob = greenAt (image, state ? rightKnob : leftKnob, knobRow);
            const int atOtherHalf = greenAt (image, state ? leftKnob : rightKnob, knobRow);
            EXPECT_GT (atKnob, 60);
            EXPECT_LT (atOtherHalf, 45);

            // Active text white at alpha 250, inactive at 194, over black
            const int active = brightestIn (image, state ? rightText : leftText);
            const int inactive = brightestIn (image, state ? leftText : rightText);
            EXPECT_GE (active, 235);
            EXPECT_LE (inactive, 200);
            EXPECT_GE (inactive, 170);
        }
    }
}
