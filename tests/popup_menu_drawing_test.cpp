// The product look-and-feel's popup menus: background, items, the current preset's framed row,
// separators, section headers, scroll marks, font and row sizes, drawn through the look-and-feel's
// menu methods into images and probed.

#include "editor/Colours.h"
#include "editor/lookandfeel/QuenlowLookAndFeel.h"
#include "support/ImageProbes.h"

#include <gtest/gtest.h>

using probes::colourNear;

namespace
{
    // Members are built in declaration order, so the GUI initialiser is up before the
    // look-and-feel and still up when it is destroyed. Every test draws with the same
    // default-constructed options.
    class PopupMenuDrawingTest : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI gui;
        QuenlowLookAndFeel lookAndFeel;
        juce::PopupMenu::Options options;
    };

    // Models a pixel only partly covered by a shape by scaling the colour's own alpha by the
    // covered fraction. For example, 0xb8000000 has alpha 184/255 ≈ 0.72, and at coverage 0.5 that
    // becomes ≈ 0.36.
    juce::Colour withCoverage (juce::uint32 argb, float coverage)
    {
        const juce::Colour colour (argb);
        return colour.withAlpha (colour.getFloatAlpha() * coverage);
    }

    TEST_F (PopupMenuDrawingTest, BackgroundIsADarkRoundedPanelWithACyanEdge)
    {
        constexpr int width = 240, height = 120;
        // Cleared to transparent, so any pixel the panel does not touch reads alpha 0, as the
        // corner check below requires.
        juce::Image image (juce::Image::ARGB, width, height, true);
        {
            // The braces end the Graphics before any pixel is read.
            juce::Graphics g (image);
            lookAndFeel.drawPopupMenuBackgroundWithOptions (g, width, height, options);
        }

        // Vertical gradient between the top and bottom of the panel's half-pixel-inset rectangle.
        auto gradientAt = [] (int y) {
            // Adding 0.5 samples the pixel centre, and subtracting 0.5 removes the rectangle's
            // half-pixel inset at the top. Dividing by height - 1 spans the inset rectangle. For y
            // = 60 this gives t = 60 / 119 ≈ 0.504.
            const auto t = ((float) y + 0.5f - 0.5f) / (float) (height - 1);
            return juce::Colour (0xff223439).interpolatedWith (juce::Colour (0xff101b1e), t);
        };

        // The centre pixel (120, 60) carries only the gradient, with no rim or edge over it.
        EXPECT_TRUE (colourNear (image.getPixelAt (width / 2, height / 2), gradientAt (height / 2), 3));

        // Column 1: the 1-px dark rim covers half of it, the 0.7-px cyan edge 0.65 of it.
        const auto edge = gradientAt (60).overlaidWith (withCoverage (0xb8000000, 0.5f)).overlaidWith (withCoverage (0x3d38d7f4, 0.65f));
        // Colour at column 1 is built the same way the renderer stacks the layers: first the
        // gradient, then the dark rim at half coverage, then the cyan edge at 0.65 coverage.
        EXPECT_TRUE (colourNear (image.getPixelAt (1, 60), edge, 3));

        // Row 1 at the top adds the faint white highlight line over the rims (four 8-bit blends
        // stacked, hence the wider tolerance).
        const auto top = gradientAt (1)
                             .overlaidWith (withCoverage (0xb8000000, 0.5f))
                             .overlaidWith (withCoverage (0x3d38d7f4, 0.65f))
                             .overlaidWith (withCoverage (0x12ffffff, 0.7f));
        EXPECT_TRUE (colourNear (image.getPixelAt (width / 2, 1), top, 5));

        // Nothing outside the rounded corners.
        for (auto [x, y] : { std::pair { 0, 0 }, { width - 1, 0 }, { 0, height - 1 }, { width - 1, height - 1 } })
            EXPECT_EQ (image.getPixelAt (x, y).getAlpha(), 0) << x << "," << y;
    }

    /** The renderer scales glyph coverage by a translucent colour's alpha in 8-bit steps, a few
        percent off an exact product on solid pixels. */
    int textTolerance (float coverage)
    {
        // The tolerance grows with coverage. Empty background pixels get 4, and fully inked pixels
        // get 4 + 8 = 12.
        return 4 + juce::roundToInt (8.0f * coverage);
    }

    // One item state and the pixels it should produce.
    struct ItemCase
    {
        const char* name;
        bool enabled, current, highlighted;
        juce::uint32 box; // colour inside the row's rounded box (transparent: no box)
        // For example, 199 / 255 ≈ 0.78 opacity for plain text; disabled rows keep 71 whether or
        // not the mouse is over them.
        int textAlpha;    // out of 255
        bool framed;      // the current preset's row has a cyan edge
    };

    // A row is framed exactly when it is the current preset. Hovering changes the box colour but
    // not the frame.
    const ItemCase itemCases[] = {
        { "plain", true, false, false, 0x00000000, 199, false },
        { "under the mouse", true, false, true, 0x13ffffff, 235, false },
        { "current preset", true, true, false, 0x2138d7f4, 242, true },
        { "current preset under the mouse", true, true, true, 0x3338d7f4, 242, true },
        { "disabled", false, false, false, 0x00000000, 71, false },
        { "disabled under the mouse", false, false, true, 0x13ffffff, 71, false },
        { "disabled current under the mouse", false, true, true, 0x3338d7f4, 71, true },
    };

    TEST_F (PopupMenuDrawingTest, ItemsShowTheirStateInBoxAndTextColour)
    {
        constexpr int width = 240, height = 27;
        const juce::String text ("02  Single Vocal Leveller");
        // The reference glyph coverage comes from the same text and 13-px font, placed 14 px in
        // from each side. Box, frame and text colours are then checked against it.
        const auto coverage = probes::textCoverage (width, height, text, juce::Font (13.0f),
                                                    { 14, 0, width - 28, height }, juce::Justification::centredLeft);

        for (const auto& c : itemCases)
        {
            SCOPED_TRACE (c.name);
            juce::PopupMenu::Item item (text);
            item.isEnabled = c.enabled;
            // A row is marked current only by giving it exactly accentCyan; the test further down
            // shows any other colour leaves the row unchanged.
            if (c.current)
                item.colour = accentCyan;

            juce::Image image (juce::Image::ARGB, width, height, true);
            {
                juce::Graphics g (image);
                lookAndFeel.drawPopupMenuItemWithOptions (g, { 0, 0, width, height }, c.highlighted, item, options);
            }

            const juce::Colour box (c.box);
            // Columns 6 and 233 lie inside the box but outside the text area, which starts at x =
            // 14. So they show the box colour alone, or transparency where there is no box.
            EXPECT_TRUE (colourNear (image.getPixelAt (6, 13), box, 2));
            EXPECT_TRUE (colourNear (image.getPixelAt (width - 7, 13), box, 2));

            // The box's 0.7-px edge straddles its top at y = 1, leaving 0.35 of it in row 0.
            EXPECT_NEAR (image.getPixelAt (width / 2, 0).getAlpha(), c.framed ? 0.35f * 0x57 : 0.0f, 3.0f);
            // Column 2 lies left of the box, so it stays empty in every state.
            EXPECT_EQ (image.getPixelAt (2, 13).getAlpha(), 0);

            // The text: white at its alpha times the reference coverage, over the box.
            int mismatches = 0;
            // The scan skips 3 rows at the top and bottom and 10 columns at each side, keeping
            // clear of the box edge and frame. Inside it, each pixel must equal the text colour
            // blended over the box.
            for (int y = 3; y < height - 3; ++y)
                for (int x = 10; x < width - 10; ++x)
                {
                    const auto cover = coverage.getPixelAt (x, y).getFloatAlpha();
                    const auto textColour = juce::Colours::white.withAlpha (cover * (float) c.textAlpha / 255.0f);
                    const auto match = colourNear (image.getPixelAt (x, y), box.overlaidWith (textColour), textTolerance (cover));
                    // Only the first mismatch is reported in detail. The rest are counted so that
                    // one bad row cannot flood the log.
                    if (! match && mismatches++ == 0)
                        ADD_FAILURE() << "first text mismatch at " << x << "," << y << ": " << match.message();
                }
            EXPECT_EQ (mismatches, 0);
        }
    }

    TEST_F (PopupMenuDrawingTest, ItemColourOtherThanTheProductCyanChangesNothing)
    {
        juce::PopupMenu::Item plain ("Save As...");
        auto coloured = plain;
        coloured.colour = juce::Colour (0xff34d1ff); // the maker's cyan, close but not the product's

        // Each call renders into a fresh transparent 240 × 27 image with the item not highlighted.
        auto render = [this] (const juce::PopupMenu::Item& item) {
            juce::Image image (juce::Image::ARGB, 240, 27, true);
            juce::Graphics g (image);
            lookAndFeel.drawPopupMenuItemWithOptions (g, { 0, 0, 240, 27 }, false, item, options);
            return image;
        };

        const auto a = render (plain);
        const auto b = render (coloured);
        // ASSERT stops at the first differing pixel, which is enough to show the colour had an
        // effect.
        for (int y = 0; y < 27; ++y)
            for (int x = 0; x < 240; ++x)
                ASSERT_EQ (a.getPixelAt (x, y), b.getPixelAt (x, y)) << x << "," << y;
    }

    TEST_F (PopupMenuDrawingTest, SeparatorIsAThinDarkLineInsetTenPixels)
    {
        // The line sits at the row's integer half height; a 0.7-px line on a pixel boundary leaves
        // 0.35 of its alpha in each of the two rows it straddles.
        struct Case
        {
            int width, height, lineY;
        };
        // Heights 10 and 11 both put the line at row 5 through integer halving. Width 300 checks
        // that the 10-px inset is measured from each side, not fixed.
        const Case cases[] = { { 240, 10, 5 }, { 240, 11, 5 }, { 300, 10, 5 } };
        // 0.35 × 0x70 = 0.35 × 112 ≈ 39 alpha in each straddled row.
        const auto expectedAlpha = 0.35f * 0x70;

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
            // The text is not drawn, because every pixel off the line must be transparent.
            juce::PopupMenu::Item separator ("ignored");
            separator.isSeparator = true;

            juce::Image image (juce::Image::ARGB, c.width, c.height, true);
            {
                juce::Graphics g (image);
                // Drawn highlighted, which adds nothing for a separator.
                lookAndFeel.drawPopupMenuItemWithOptions (g, { 0, 0, c.width, c.height }, true, separator, options);
            }

            for (int y = 0; y < c.height; ++y)
                for (int x = 0; x < c.width; ++x)
                {
                    // For the 240-wide cases this means rows 4 and 5, columns 10 to 229.
                    const auto onLine = (y == c.lineY - 1 || y == c.lineY) && x >= 10 && x < c.width - 10;
                    const auto pixel = image.getPixelAt (x, y);
                    ASSERT_NEAR (pixel.getAlpha(), onLine ? expectedAlpha : 0.0f, 2.0f) << x << "," << y;
                    if (onLine)
                    {
                        ASSERT_TRUE (colourNear (pixel, juce::Colours::black.withAlpha (expectedAlpha / 255.0f), 2));
                    }
                }
        }
    }

    TEST_F (PopupMenuDrawingTest, SectionHeaderIsSmallBoldCyanCapitals)
    {
        constexpr int width = 240, height = 19;
        juce::Image image (juce::Image::ARGB, width, height, true);
        {
            juce::Graphics g (image);
            // The header is given "Factory" but is checked against "FACTORY", so the look-and-feel
            // draws it uppercased.
            lookAndFeel.drawPopupMenuSectionHeaderWithOptions (g, { 0, 0, width, height }, "Factory", options);
        }

        // The reference is bold 9-px text in an area starting 4 px down and 14 px in from each
        // side.
        const auto coverage = probes::textCoverage (width, height, "FACTORY", juce::Font (9.0f, juce::Font::bold),
                                                    { 14, 4, width - 28, height - 4 }, juce::Justification::centredLeft);
        float ink = 0.0f;
        int mismatches = 0;
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
            {
                const auto cover = coverage.getPixelAt (x, y).getFloatAlpha();
                ink += cover;
                // 0xb2 gives the cyan text an alpha of 178, scaled by glyph coverage. Where
                // coverage is 0, the pixel must be transparent within a tolerance of 4.
                const auto match = colourNear (image.getPixelAt (x, y), withCoverage (0xb238d7f4, cover), textTolerance (cover));
                if (! match && mismatches++ == 0)
                    ADD_FAILURE() << "first text mismatch at " << x << "," << y << ": " << match.message();
            }
        // Total ink must be above 15. Without that, an empty reference would let every pixel match
        // trivially.
        EXPECT_GT (ink, 15.0f);
        EXPECT_EQ (mismatches, 0);
    }

    TEST_F (PopupMenuDrawingTest, ScrollMarksPointUpAndDown)
    {
        // A zone of 240 x 16: the marks are 8 wide and 4 tall around (120, 8).
        constexpr int width = 240, height = 16;
        // Each direction is drawn alone into a clear image, so any background would show up.
        auto render = [this] (bool up) {
            juce::Image image (juce::Image::ARGB, width, height, true);
            juce::Graphics g (image);
            lookAndFeel.drawPopupMenuUpDownArrowWithOptions (g, width, height, up, options);
            return image;
        };

        const auto up = render (true);
        const auto down = render (false);

        // Up: tip at (120, 6), ends at (116, 10) and (124, 10). Down: mirrored.
        EXPECT_GT (up.getPixelAt (119, 6).getAlpha(), 60);
        EXPECT_GT (up.getPixelAt (116, 9).getAlpha(), 60);
        // This point is level with the tip but 3 px to its left, outside the mark.
        EXPECT_EQ (up.getPixelAt (116, 6).getAlpha(), 0);
        // The point just under the tip stays empty, so the mark is two strokes meeting at the tip
        // rather than a filled triangle.
        EXPECT_EQ (up.getPixelAt (119, 9).getAlpha(), 0);

        // This is the up mark mirrored, with rows 6 and 9 swapped.
        EXPECT_GT (down.getPixelAt (119, 9).getAlpha(), 60);
        EXPECT_GT (down.getPixelAt (116, 6).getAlpha(), 60);
        EXPECT_EQ (down.getPixelAt (116, 9).getAlpha(), 0);
        EXPECT_EQ (down.getPixelAt (119, 6).getAlpha(), 0);

        for (const auto& image : { up, down })
        {
            int strongest = 0;
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x)
                {
                    const auto pixel = image.getPixelAt (x, y);
                    // The 8-px marks span columns 116 to 124. Anything more than 6 px from column
                    // 120 must be untouched.
                    if (std::abs (x - width / 2) > 6)
                    {
                        ASSERT_EQ (pixel.getAlpha(), 0) << x << "," << y; // no background
                    }
                    if (pixel.getAlpha() > 60)
                    {
                        // Only strongly inked pixels have their colour checked, which leaves out
                        // faint anti-aliased fringes.
                        EXPECT_TRUE (colourNear (pixel, accentCyan.withAlpha (pixel.getAlpha()), 4));
                    }
                    strongest = std::max (strongest, (int) pixel.getAlpha());
                }
            // The peak alpha, 0xb8 = 184, is the strokes' own opacity.
            EXPECT_NEAR (strongest, 0xb8, 2);
        }
    }

    TEST_F (PopupMenuDrawingTest, MenuFontIsThePlainDefaultTypefaceAt13)
    {
        const auto font = lookAndFeel.getPopupMenuFont();
        // The height is compared exactly. 13 is the height the item test's reference text uses.
        EXPECT_EQ (font.getHeight(), 13.0f);
        EXPECT_FALSE (font.isBold());
        EXPECT_FALSE (font.isItalic());
        // The font is compared against the default sans-serif name, not a specific typeface.
        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName());
    }

    TEST_F (PopupMenuDrawingTest, RowSizes)
    {
        const juce::String longName ("User/Mastering/Very Long Preset Name For A Wide Stereo Bus Compression Setting");
        // The label width plus 36 px of margins. For example, a 300-px label needs a 336-px row.
        const auto longWidth = juce::roundToInt (juce::Font (13.0f).getStringWidthFloat (longName)) + 36;
        // This guard keeps the long case above the 220-px minimum, so it really tests growth
        // beyond it.
        ASSERT_GT (longWidth, 220);

        struct Case
        {
            const char* name;
            juce::String text;
            bool separator;
            // The section-header cases pass a standard height of -1. They expect 13 px with text
            // and 5 px without, and a width of 0, as separators do.
            int standardHeight, width, height;
        };
        const Case cases[] = {
            { "separator", {}, true, 0, 0, 10 },
            { "section header", "Factory", false, -1, 0, 13 },
            { "unnamed section header", {}, false, -1, 0, 5 },
            { "short item", "01  Default", false, 0, 220, 27 },
            { "long item", longName, false, 0, longWidth, 27 },
            { "taller standard height", "Delete", false, 30, 220, 30 },
            { "lower standard height", "Delete", false, 20, 220, 27 },
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (c.name);
            // Both outputs start at -1, so a call that leaves them unset fails both checks.
            int width = -1, height = -1;
            // Items are at least 220 × 27. A standard height of 30 raises the row to 30, while 20
            // cannot lower it below 27.
            lookAndFeel.getIdealPopupMenuItemSizeWithOptions (c.text, c.separator, c.standardHeight, width, height, options);
            EXPECT_EQ (width, c.width);
            EXPECT_EQ (height, c.height);
        }
    }
} // namespace
