#include "editor/widgets/QuenlowPresetLcd.h"

#include <gtest/gtest.h>

namespace
{
    // Lets a test place the marquee's cycle start in the past instead of waiting.
    struct TimedLcd : QuenlowPresetLcd
    {
        void startedAgo (double ms) { marqueeStartMs = juce::Time::getMillisecondCounterHiRes() - ms; }

        void noticeShownAgo (double ms)
        {
            startedAgo (ms);
            noticeStartMs = marqueeStartMs;
        }
    };

    juce::Image render (QuenlowPresetLcd& lcd)
    {
        juce::Image image (juce::Image::ARGB, lcd.getWidth(), lcd.getHeight(), true);
        juce::Graphics g (image);
        lcd.paint (g);
        return image;
    }

    // Dots are near-black brown on amber glass: a dark pixel is a lit dot.
    bool isDot (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getBrightness() < 0.35f; }

    // Checks one 5 x 7 cell at (x, y) against glyph rows written out independently here.
    void expectCell (const juce::Image& image, int x, int y, int p, std::array<int, 7> rows, const char* what)
    {
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c)
            {
                const bool expected = (rows[(size_t) r] >> (4 - c)) & 1;
                EXPECT_EQ (isDot (image, x + c * p + p / 2, y + r * p + p / 2), expected)
                    << what << " row " << r << " column " << c;
            }
    }
}

class PresetLcd : public ::testing::Test
{
protected:
    juce::ScopedJuceInitialiser_GUI gui;
};

TEST_F (PresetLcd, DrawsNumberAndNameWithTheDotFontAtScaleOne)
{
    QuenlowPresetLcd lcd;
    lcd.setSize (220, 30);
    lcd.setPreset (1, "lo", false);
    const auto image = render (lcd);

    // Number field at (18, 8) with 2 px dots; the name's window starts at x = 66.
    expectCell (image, 18, 8, 2, { 0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E }, "digit 0");
    expectCell (image, 30, 8, 2, { 0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E }, "digit 1");
    expectCell (image, 66, 8, 2, { 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F }, "L (upper-cased)");
    expectCell (image, 78, 8, 2, { 0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E }, "O (upper-cased)");

    // Between the number and the name there is only glass.
    for (int x = 42; x < 66; x += 2)
        EXPECT_FALSE (isDot (image, x, 15)) << x;
}

TEST_F (PresetLcd, DotsGrowWithHeightUpToTwiceTheirSize)
{
    const struct
    {
        int height, dot, x0;
    } cases[] = { { 20, 2, 18 }, { 30, 2, 18 }, { 45, 3, 25 }, { 60, 4, 32 }, { 90, 4, 32 } }; // 32.5 rounds to even
    for (const auto& c : cases)
    {
        QuenlowPresetLcd lcd;
        lcd.setSize (440, c.height);
        lcd.setPreset (8, "", false);
        const auto image = render (lcd);
        const float ih = (float) (c.height - 1) - 3.6f;
        const float s = juce::jlimit (1.0f, 2.0f, (float) c.height / 30.0f);
        const int y0 = juce::roundToInt (ih / 2.0f + 2.3f - 7.0f * s);
        // "8" in the second cell: its top row is 0x0E, so its dots start exactly one dot in.
        const int firstDotX = c.x0 + 6 * c.dot + c.dot;
        EXPECT_FALSE (isDot (image, firstDotX - 1, y0)) << c.height;
        EXPECT_TRUE (isDot (image, firstDotX, y0)) << c.height;
        EXPECT_TRUE (isDot (image, firstDotX + 3 * c.dot - 1, y0 + c.dot - 1)) << c.height;
        EXPECT_FALSE (isDot (image, firstDotX + 3 * c.dot, y0)) << c.height;
    }
}

TEST_F (PresetLcd, FontCoversExactlyItsFortyCharacters)
{
    const juce::String withGlyphs ("*-./0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ");
    for (auto ch : withGlyphs)
    {
        const auto rows = QuenlowPresetLcd::lcdGlyph (ch);
        EXPECT_TRUE (std::any_of (rows.begin(), rows.end(), [] (auto r) { return r != 0; })) << (char) ch;
        EXPECT_TRUE (std::all_of (rows.begin(), rows.end(), [] (auto r) { return r < 0x20; })) << (char) ch;
    }
    for (juce::juce_wchar ch : { (juce::juce_wchar) ' ', (juce::juce_wchar) 'a', (juce::juce_wchar) '#', (juce::juce_wchar) 0xe9 })
    {
        const auto rows = QuenlowPresetLcd::lcdGlyph (ch);
        EXPECT_TRUE (std::all_of (rows.begin(), rows.end(), [] (auto r) { return r == 0; }));
    }
}

TEST_F (PresetLcd, NumbersArePaddedToTwoDigitsButNeverCut)
{
    QuenlowPresetLcd lcd;
    lcd.setSize (220, 30);
    lcd.setPreset (123, "", false);
    const auto image = render (lcd);
    expectCell (image, 18, 8, 2, { 0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E }, "1");
    expectCell (image, 42, 8, 2, { 0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E }, "3");
}

TEST_F (PresetLcd, MarqueeScrollsOnlyNamesLongerThanTheWindow)
{
    const struct
    {
        const char* name;
        bool modified;
        float offsetAt1800;
    } cases[] = {
        { "ABCDEFGHIJKL", false, 0.0f },   // 12 characters fit
        { "ABCDEFGHIJ", true, 0.0f },      // 10 + " *" fit
        { "ABCDEFGHIJKLM", false, 12.0f }, // 13 characters: one 12 px step
        { "ABCDEFGHIJK", true, 12.0f },
        { "", false, 0.0f },
    };
    for (const auto& c : cases)
    {
        TimedLcd lcd;
        lcd.setSize (220, 30);
        lcd.setPreset (2, c.name, c.modified);
        lcd.startedAgo (1800.0);
        lcd.updateMarquee();
        EXPECT_EQ (lcd.getScrollOffset(), c.offsetAt1800) << c.name;
    }
}

TEST_F (PresetLcd, MarqueeHoldsStepsHoldsAndStartsOver)
{
    TimedLcd lcd;
    lcd.setSize (220, 30);
    lcd.setPreset (2, "ABCDEFGHIJKLM", false);

    const struct
    {
        double elapsedMs;
        float offset;
    } timeline[] = {
        { 0.0, 0.0f },
        { 1500.0, 0.0f },
        { 1700.0, 0.0f },
        { 1730.0, 12.0f },
        { 3200.0, 12.0f },
        { 3230.0, 0.0f },
    };
    for (const auto& t : timeline)
    {
        lcd.startedAgo (t.elapsedMs);
        lcd.updateMarquee();
        EXPECT_EQ (lcd.getScrollOffset(), t.offset) << t.elapsedMs << " ms";
    }

    // The scrolled name is drawn 12 px further left inside its window: "B" now opens it.
    lcd.startedAgo (2000.0);
    lcd.updateMarquee();
    const auto image = render (lcd);
    expectCell (image, 66, 8, 2, { 0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E }, "B");
}

TEST_F (PresetLcd, NewNameRestartsTheMarqueeButModifiedFlagAloneDoesNot)
{
    TimedLcd lcd;
    lcd.setSize (220, 30);
    lcd.setPreset (2, "ABCDEFGHIJKLM", false);
    lcd.startedAgo (2000.0);
    lcd.updateMarquee();
    ASSERT_EQ (lcd.getScrollOffset(), 12.0f);

    lcd.setPreset (2, "ABCDEFGHIJKLM", true);
    EXPECT_EQ (lcd.getScrollOffset(), 12.0f);
    EXPECT_TRUE (lcd.isModified());

    lcd.setPreset (2, "abcdefghijklmn", true);
    EXPECT_EQ (lcd.getScrollOffset(), 0.0f);
    EXPECT_EQ (lcd.getPresetText(), "ABCDEFGHIJKLMN");
    lcd.updateMarquee();
    EXPECT_EQ (lcd.getScrollOffset(), 0.0f);
}

TEST_F (PresetLcd, ClickOpensOnlyWhenReleasedInside)
{
    QuenlowPresetLcd lcd;
    lcd.setSize (220, 30);
    int clicks = 0;
    lcd.onClick = [&] { ++clicks; };

    auto release = [&] (juce::Point<float> at, juce::ModifierKeys mods) {
        auto source = juce::Desktop::getInstance().getMainMouseSource();
        lcd.mouseUp (juce::MouseEvent (source, at, mods, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &lcd, &lcd,
                                       juce::Time::getCurrentTime(), { 10.0f, 10.0f }, juce::Time::getCurrentTime(), 1, false));
    };

    release ({ 10.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier);
    release ({ 219.0f, 29.0f }, juce::ModifierKeys::rightButtonModifier);
    EXPECT_EQ (clicks, 2);
    release ({ 220.0f, 10.0f }, juce::ModifierKeys::leftButtonModifier);
    release ({ 10.0f, -1.0f }, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (clicks, 2);
}

TEST_F (PresetLcd, NoticeTakesTheNamesPlaceForOnePassOfItsMarqueeOrFourSeconds)
{
    // At 220 x 30 the name's window is 142 px wide and a character takes 12 px. A notice of
    // 29 characters is (6 x 29 - 1) x 2 = 346 px wide: 204 px too many, 17 steps of 225 ms
    // between two holds of 1500 ms, 6825 ms in all. One of 9 characters fits and stays the minimum of 4000 ms.
    const struct
    {
        const char* notice;
        double lastsMs;
    } cases[] = {
        { "NOT SAVED - PERMISSION DENIED", 17 * 225.0 + 2 * 1500.0 },
        { "NOT SAVED", 4000.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.notice);
        TimedLcd lcd;
        lcd.setSize (220, 30);
        lcd.setPreset (7, "Keys", true);
        lcd.showNotice (juce::String (c.notice).toLowerCase());
        EXPECT_EQ (lcd.getNoticeText(), c.notice);

        // The notice is drawn where the name was, without the modified mark; the number stays.
        const auto image = render (lcd);
        expectCell (image, 66, 8, 2, { 0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11 }, "N");
        expectCell (image, 30, 8, 2, { 0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08 }, "7");

        lcd.noticeShownAgo (c.lastsMs - 20.0);
        lcd.updateMarquee();
        EXPECT_EQ (lcd.getNoticeText(), c.notice);

        lcd.noticeShownAgo (c.lastsMs + 20.0);
        lcd.updateMarquee();
        EXPECT_TRUE (lcd.getNoticeText().isEmpty());
        EXPECT_EQ (lcd.getScrollOffset(), 0.0f);
        expectCell (render (lcd), 66, 8, 2, { 0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11 }, "K");
    }

    // Cleared at once, and clearing nothing changes nothing.
    TimedLcd lcd;
    lcd.setSize (220, 30);
    lcd.showNotice ("NOT SAVED");
    lcd.clearNotice();
    EXPECT_TRUE (lcd.getNoticeText().isEmpty());
    lcd.clearNotice();
    EXPECT_EQ (lcd.getPresetText(), "DEFAULT");
}
