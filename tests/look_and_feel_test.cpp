// The maker's palette and the product look-and-feel's rotary controls, value boxes and rubber-key
// buttons, rendered off-screen and probed pixel by pixel. Expected geometry is computed here from
// the drawing rules (centre, radius, arcs, key layers), not taken from the code under test.

#include "editor/Colours.h"
#include "editor/lookandfeel/QuenlowLookAndFeel.h"
#include "support/ImageProbes.h"

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

using probes::colourNear;

namespace
{
    constexpr float pi = juce::MathConstants<float>::pi;

    // The GUI initialiser is declared first, so it is built before the look-and-feel and torn down
    // after it. Each test gets a fresh pair, so nothing set on the look-and-feel in one test
    // reaches another.
    class LookAndFeelTest : public ::testing::Test
    {
    protected:
        juce::ScopedJuceInitialiser_GUI gui;
        QuenlowLookAndFeel lookAndFeel;
    };

    //==============================================================================
    // Palette

    struct PaletteEntry
    {
        // Holds a name for the failure trace, the framework colour ID and the expected colour as
        // 0xAARRGGBB.
        const char* name;
        int colourId;
        juce::uint32 argb;
    };

    // Each entry must come back identically from the maker's look-and-feel and from the product's.
    // An alpha byte of 00, as for the text box outline, makes that colour fully transparent.
    const PaletteEntry makersPalette[] = {
        { "window background", juce::ResizableWindow::backgroundColourId, 0xff111317 },
        { "rotary fill", juce::Slider::rotarySliderFillColourId, 0xff34d1ff },
        { "rotary outline", juce::Slider::rotarySliderOutlineColourId, 0xff282c35 },
        { "slider thumb", juce::Slider::thumbColourId, 0xff34d1ff },
        { "text box text", juce::Slider::textBoxTextColourId, 0xfff5f7fa },
        { "text box background", juce::Slider::textBoxBackgroundColourId, 0xff1c1f26 },
        { "text box outline", juce::Slider::textBoxOutlineColourId, 0x00000000 },
        { "combo background", juce::ComboBox::backgroundColourId, 0xff1c1f26 },
        { "combo outline", juce::ComboBox::outlineColourId, 0xff282c35 },
        { "combo arrow", juce::ComboBox::arrowColourId, 0xff34d1ff },
        { "combo text", juce::ComboBox::textColourId, 0xfff5f7fa },
        { "button", juce::TextButton::buttonColourId, 0xff1c1f26 },
        { "button on", juce::TextButton::buttonOnColourId, 0xff34d1ff },
        { "button text off", juce::TextButton::textColourOffId, 0xfff5f7fa },
        { "button text on", juce::TextButton::textColourOnId, 0xff111317 },
        { "menu background", juce::PopupMenu::backgroundColourId, 0xff1c1f26 },
        { "menu text", juce::PopupMenu::textColourId, 0xfff5f7fa },
        { "menu highlight", juce::PopupMenu::highlightedBackgroundColourId, 0xff34d1ff },
        { "menu highlighted text", juce::PopupMenu::highlightedTextColourId, 0xff111317 },
    };

    TEST_F (LookAndFeelTest, MakersPaletteAnswersEveryColourItSets)
    {
        TolvaneLookAndFeel makers;
        for (const auto& entry : makersPalette)
        {
            SCOPED_TRACE (entry.name);
            EXPECT_EQ (makers.findColour (entry.colourId).getARGB(), entry.argb);
            // The product look-and-feel is checked against the listed number rather than against
            // the maker's answer, so a change to either one fails here.
            EXPECT_EQ (lookAndFeel.findColour (entry.colourId).getARGB(), entry.argb);
        }
    }

    TEST_F (LookAndFeelTest, ColoursOutsideThePaletteKeepTheDarkScheme)
    {
        // A default LookAndFeel_V4 uses the framework's dark colour scheme. It is the reference
        // for every ID that the palette leaves alone.
        juce::LookAndFeel_V4 darkScheme;
        const int untouched[] = { juce::Label::textColourId, juce::TextEditor::backgroundColourId,
                                  juce::TextEditor::textColourId, juce::ScrollBar::thumbColourId,
                                  juce::Slider::trackColourId, juce::Slider::backgroundColourId,
                                  juce::AlertWindow::backgroundColourId, juce::PopupMenu::headerTextColourId,
                                  juce::ToggleButton::tickColourId };

        for (auto id : untouched)
            EXPECT_EQ (lookAndFeel.findColour (id), darkScheme.findColour (id)) << "colour id 0x" << juce::String::toHexString (id);
    }

    //==============================================================================
    // Rotary controls

    constexpr float trackStart = 1.2f * pi; // the framework's default rotary angles, which the panel keeps
    // The track runs clockwise from 1.2π to 2.8π, 1.6π (288°) in all, with angles measured from
    // straight up. Its middle, 2π, points straight up.
    constexpr float trackEnd = 2.8f * pi;
    // The unlit part of the track must show this colour wherever the value arc does not reach.
    const juce::Colour trackColour { 0xff202e31 };

    /** A rotary slider set up the way the panel sets up its controls. */
    struct Rotary
    {
        // When a fill is given it becomes the slider's own rotary fill and thumb colour. With
        // std::nullopt the slider sets neither, so the look-and-feel's palette decides, which the
        // fill-colour test relies on. The bipolar cases, whose arcs are expected to start from the
        // track's middle, set the component ID "BipolarRotary".
        Rotary (QuenlowLookAndFeel& lookAndFeel, int width, int height, double minimum, double maximum, double value,
                bool bipolar, std::optional<juce::Colour> fill = accentCyan)
        {
            slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 88, 19);
            if (fill)
            {
                slider.setColour (juce::Slider::rotarySliderFillColourId, *fill);
                slider.setColour (juce::Slider::thumbColourId, *fill);
            }
            // The value text is white at alpha 240 of 255, with a transparent outline and
            // background. The value-box test uses this as its reference colour.
            slider.setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xf0ffffff));
            slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000));
            slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colour (0x00000000));
            if (bipolar)
                slider.setComponentID ("BipolarRotary");
            slider.setLookAndFeel (&lookAndFeel);
            slider.setRange (minimum, maximum);
            slider.setNumDecimalPlacesToDisplay (2);
            slider.setValue (value, juce::dontSendNotification);
            // Bounds are set last, so the value box is placed at the final size with this
            // look-and-feel already attached.
            slider.setBounds (0, 0, width, height);
        }

        // Detaching here leaves the slider with no reference to the fixture's look-and-feel once
        // the control is gone.
        ~Rotary() { slider.setLookAndFeel (nullptr); }

        juce::Image render() { return slider.createComponentSnapshot (slider.getLocalBounds()); }

        // The slider creates its value box as a child Label. The first Label found is returned,
        // and nullptr means no box was made.
        juce::Label* valueBox() const
        {
            for (auto* child : slider.getChildren())
                if (auto* label = dynamic_cast<juce::Label*> (child))
                    return label;
            return nullptr;
        }

        juce::Slider slider { juce::Slider::RotaryHorizontalVerticalDrag, juce::Slider::TextBoxBelow };
    };

    /** Where the knob and its arc sit in a control of the given size. */
    struct KnobGeometry
    {
        float cx, cy, radius, knobRadius;

        // For 92x112 the radius is 0.31·92 = 28.52, the centre is (46, 44.8) and the knob radius
        // is 0.68·28.52 = 19.3936. For 24x40, 0.31·24 = 7.44 is raised to the floor of 8.
        static KnobGeometry of (int width, int height)
        {
            const auto radius = std::max (0.31f * (float) std::min (width, height), 8.0f);
            return { (float) width / 2.0f, 0.4f * (float) height, radius, 0.68f * radius };
        }

        juce::Point<float> at (float angle, float distance) const
        {
            // Angle 0 points straight up and angles grow clockwise. Screen y grows downward, hence
            // the minus on the cosine.
            return { cx + distance * std::sin (angle), cy - distance * std::cos (angle) };
        }
    };

    float trackAngle (float fraction)
    {
        // Fraction 0 gives 1.2π (lower left), 0.5 gives 2π (straight up) and 1 gives 2.8π (lower
        // right). Fractions outside 0..1 are not clamped.
        return trackStart + fraction * (trackEnd - trackStart);
    }

    /** A pixel near the point at the angle whose whole square lies between the two radii, so that a
        stroke covering that ring covers it completely. */
    std::optional<juce::Point<int>> pixelInRing (const KnobGeometry& k, float angle, float innerRadius, float outerRadius)
    {
        // The nine candidates are the pixel under the ring's mid-radius point and its eight
        // neighbours, tried row by row from the top left. The first whose four corners all lie
        // strictly between the radii is returned; if none qualifies the result is nullopt, which
        // callers assert against.
        const auto mid = k.at (angle, (innerRadius + outerRadius) / 2.0f);
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
            {
                const auto px = (int) std::floor (mid.x) + dx;
                const auto py = (int) std::floor (mid.y) + dy;
                bool inside = true;
                for (auto [cornerX, cornerY] : { std::pair { 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1 } })
                {
                    const auto d = juce::Point<float> ((float) (px + cornerX), (float) (py + cornerY))
                                       .getDistanceFrom ({ k.cx, k.cy });
                    inside = inside && d > innerRadius && d < outerRadius;
                }
                if (inside)
                    return juce::Point<int> { px, py };
            }
        return std::nullopt;
    }

    const juce::Point<int> panelSizes[] = { { 92, 112 }, { 184, 224 } }; // a rotary control at 1x and 2x

    TEST_F (LookAndFeelTest, TrackAndKnobSitAtTheControlsGeometry)
    {
        // Centre at half the width and 0.4 of the height; arc radius 0.31 of the smaller side, at
        // least 8; knob radius 0.68 of that. The first two are the panel's control at 1x and 2x.
        struct Case
        {
            int width, height;
            float cx, cy, radius, knobRadius;
            bool checkSides;
        };
        // In the 92x112 row, cx = 92/2 = 46, cy = 0.4·112 = 44.8, radius = 0.31·92 = 28.52 and
        // knob radius = 0.68·28.52. The sides are measured only on the two panel sizes.
        const Case cases[] = {
            { 92, 112, 46.0f, 44.8f, 28.52f, 19.3936f, true },
            { 184, 224, 92.0f, 89.6f, 57.04f, 38.7872f, true },
            { 24, 40, 12.0f, 16.0f, 8.0f, 5.44f, false }, // the arc radius never goes below 8
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
            Rotary rotary (lookAndFeel, c.width, c.height, 0.0, 1.0, 0.0, false); // pointer and value arc bottom left
            const auto image = rotary.render();
            const auto column = (int) std::floor (c.cx);
            const auto row = (int) std::floor (c.cy);

            // Ink of the 3-px track across one straight cut: its total width and its centre line.
            auto measureTrack = [&] (int from, int to, bool alongColumn) {
                // Sums alpha over [from, to) along a column or a row. It returns that total with
                // the alpha-weighted mean of the pixel centres (i + 0.5), so a fully covered 3-px
                // stroke gives 3 and its centre line.
                float ink = 0.0f, moment = 0.0f;
                for (int i = from; i < to; ++i)
                {
                    const auto a = alongColumn ? probes::alphaOf (image, column, i) : probes::alphaOf (image, i, row);
                    ink += a;
                    moment += a * ((float) i + 0.5f);
                }
                return std::pair { ink, moment / ink };
            };

            // The column at cx is cut from the top down to the knob's top edge, so it crosses the
            // track once, at 12 o'clock. For 92x112 this covers rows 0 to 24 (knob top floor(44.8
            // − 19.39) = 25) and expects the stroke centred at 44.8 − 28.52 = 16.28.
            const auto knobTop = (int) std::floor (c.cy - c.knobRadius);
            const auto [topInk, topCentre] = measureTrack (0, knobTop, true);
            EXPECT_NEAR (topInk, 3.0f, 0.06f);
            EXPECT_NEAR (topCentre, c.cy - c.radius, 0.06f);

            if (c.checkSides)
            {
                // The side cuts stop one pixel short of the knob's edge, clear of its shadow, and
                // cross the track at 9 and 3 o'clock. With the value at minimum, no value arc
                // reaches those points. For 92x112 the centres should be 46 ∓ 28.52.
                const auto shadowLeft = (int) std::floor (c.cx - c.knobRadius - 1.0f);
                const auto [leftInk, leftCentre] = measureTrack (0, shadowLeft, false);
                EXPECT_NEAR (leftInk, 3.0f, 0.06f);
                EXPECT_NEAR (leftCentre, c.cx - c.radius, 0.06f);

                const auto shadowRight = (int) std::ceil (c.cx + c.knobRadius + 1.0f);
                const auto [rightInk, rightCentre] = measureTrack (shadowRight, c.width, false);
                EXPECT_NEAR (rightInk, 3.0f, 0.06f);
                EXPECT_NEAR (rightCentre, c.cx + c.radius, 0.06f);
            }

            // The knob body is opaque: its top edge is where the column's coverage begins.
            const auto start = (int) std::floor (c.cy - c.radius + 1.5f) + 1;
            float uncovered = 0.0f;
            // start = floor(cy − radius + 1.5) + 1 is the first whole row below the track's inner
            // edge. Summing the missing coverage from there to the centre row gives where the
            // opaque knob begins. For 92x112, start = floor(17.78) + 1 = 18, and 18 plus the
            // uncovered amount should come to 44.8 − 19.39 = 25.41.
            for (int y = start; y < row; ++y)
                uncovered += 1.0f - probes::alphaOf (image, column, y);
            EXPECT_NEAR ((float) start + uncovered, c.cy - c.knobRadius, 0.1f);
        }
    }

    struct RotaryCase
    {
        const char* name;
        double minimum, maximum, value;
        bool bipolar;
        float arcFrom, arcTo; // the value arc, as fractions of the track from its start
        float amount;         // how far the control is from its resting point, 0..1

        // The value's share of its range: the default row gives (−18 + 60)/60 = 0.7, and band
        // focus −0.5 gives 0.25.
        float position() const { return (float) ((value - minimum) / (maximum - minimum)); }
        bool hasArc() const { return arcTo > arcFrom; }
    };

    // In the bipolar rows the arc runs between the value and the track's middle. The amount is the
    // distance from the middle as a share of half the range, so +0.005 gives position 0.5025 and
    // amount 0.005. In the other rows the amount equals the position.
    const RotaryCase rotaryCases[] = {
        { "minimum", 0.0, 1.0, 0.0, false, 0.0f, 0.0f, 0.0f },
        { "just above minimum", 0.0, 1.0, 0.01, false, 0.0f, 0.01f, 0.01f },
        { "first step with end dot", 0.0, 1.0, 0.02, false, 0.0f, 0.02f, 0.02f },
        { "default", -60.0, 0.0, -18.0, false, 0.0f, 0.7f, 0.7f },
        { "maximum", 0.0, 1.0, 1.0, false, 0.0f, 1.0f, 1.0f },
        { "band focus -1", -1.0, 1.0, -1.0, true, 0.0f, 0.5f, 1.0f },
        { "band focus -0.5", -1.0, 1.0, -0.5, true, 0.25f, 0.5f, 0.5f },
        { "band focus 0", -1.0, 1.0, 0.0, true, 0.5f, 0.5f, 0.0f },
        { "band focus +0.005", -1.0, 1.0, 0.005, true, 0.5f, 0.5025f, 0.005f },
        { "band focus +1", -1.0, 1.0, 1.0, true, 0.5f, 1.0f, 1.0f },
    };

    TEST_F (LookAndFeelTest, ValueArcCoversItsRangeAndTheTrackTheRest)
    {
        // The 1.6π track is about 5.03 rad long, so 0.2 rad is a margin of about 0.04 of the
        // track.
        constexpr float margin = 0.2f / (trackEnd - trackStart); // keeps probes clear of caps and the end dot

        for (const auto& c : rotaryCases)
            for (auto size : panelSizes)
            {
                SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (size.x) + "x" + juce::String (size.y));
                Rotary rotary (lookAndFeel, size.x, size.y, c.minimum, c.maximum, c.value, c.bipolar);
                const auto image = rotary.render();
                const auto k = KnobGeometry::of (size.x, size.y);

                // Takes 41 samples, 0.025 apart, and skips those within the margin of an arc end.
                // An arc shorter than twice the margin, such as just above minimum (0 to 0.01), is
                // therefore never probed as value, though its track beyond 0.04 still is.
                for (int step = 0; step <= 40; ++step)
                {
                    const auto f = (float) step / 40.0f;
                    const auto onValue = f > c.arcFrom + margin && f < c.arcTo - margin;
                    const auto onTrack = f < c.arcFrom - margin || f > c.arcTo + margin;
                    if (! onValue && ! onTrack)
                        continue;

                    // The ±1.45 ring keeps the whole probe pixel inside the 3-px stroke.
                    const auto probe = pixelInRing (k, trackAngle (f), k.radius - 1.45f, k.radius + 1.45f);
                    ASSERT_TRUE (probe.has_value()) << "fraction " << f;
                    EXPECT_TRUE (colourNear (image.getPixelAt (probe->x, probe->y), onValue ? accentCyan : trackColour, 8))
                        << "fraction " << f;
                }
            }
    }

    TEST_F (LookAndFeelTest, GlowAroundTheValueArcGrowsWithTheAmount)
    {
        for (const auto& c : rotaryCases)
        {
            // Only the default, maximum, band focus −1, −0.5 and +1 rows have arcs of at least 0.1
            // of the track, long enough to probe at their middle.
            if (c.arcTo - c.arcFrom < 0.1f)
                continue;

            for (auto size : panelSizes)
            {
                SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (size.x) + "x" + juce::String (size.y));
                Rotary rotary (lookAndFeel, size.x, size.y, c.minimum, c.maximum, c.value, c.bipolar);
                const auto image = rotary.render();
                const auto k = KnobGeometry::of (size.x, size.y);

                // Just outside the 3-px arc only the 8-px glow is left.
                const auto angle = trackAngle ((c.arcFrom + c.arcTo) / 2.0f);
                // The ring from radius + 1.55 to radius + 3.95 lies just beyond the stroke's outer
                // edge at radius + 1.5 and within the glow's 4-px reach. The glow's expected alpha
                // is 0.05 + 0.15·amount, for example 0.155 at the default's 0.7 and 0.2 at
                // maximum.
                const auto probe = pixelInRing (k, angle, k.radius + 1.55f, k.radius + 3.95f);
                ASSERT_TRUE (probe.has_value());
                EXPECT_TRUE (colourNear (image.getPixelAt (probe->x, probe->y), accentCyan.withAlpha (0.05f + 0.15f * c.amount), 2));

                // Past the glow, nothing.
                const auto outside = k.at (angle, k.radius + 5.5f);
                EXPECT_EQ (probes::alphaOf (image, (int) std::floor (outside.x), (int) std::floor (outside.y)), 0.0f);
            }
        }
    }

    TEST_F (LookAndFeelTest, EndDotMarksTheValueOnlyAboveTheThreshold)
    {
        for (const auto& c : rotaryCases)
        {
            if (! c.hasArc())
                continue;

            for (auto size : panelSizes)
            {
                SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (size.x) + "x" + juce::String (size.y));
                Rotary rotary (lookAndFeel, size.x, size.y, c.minimum, c.maximum, c.value, c.bipolar);
                const auto image = rotary.render();
                // The arc's end sits at the value's own track angle on the arc radius. For bipolar
                // values that is the end away from the middle.
                const auto end = KnobGeometry::of (size.x, size.y).at (trackAngle (c.position()), KnobGeometry::of (size.x, size.y).radius);

                // The 0.015 threshold splits the rows. Just above minimum (0.01) and band focus
                // +0.005 get no dot and show the plain arc colour. The first step (0.02) gets a
                // dot of alpha 0.45 + 0.35·0.02 = 0.457.
                const auto hasDot = c.amount > 0.015f;
                const auto expected = hasDot ? accentCyan.overlaidWith (accentCyan.brighter (0.25f).withAlpha (0.45f + 0.35f * c.amount))
                                             : accentCyan;
                EXPECT_TRUE (colourNear (image.getPixelAt ((int) std::floor (end.x), (int) std::floor (end.y)), expected, 6));
            }
        }
    }

    TEST_F (LookAndFeelTest, PointerPointsAtTheValue)
    {
        for (const auto& c : rotaryCases)
            for (auto size : panelSizes)
            {
                SCOPED_TRACE (juce::String (c.name) + " at " + juce::String (size.x) + "x" + juce::String (size.y));
                Rotary rotary (lookAndFeel, size.x, size.y, c.minimum, c.maximum, c.value, c.bipolar);
                const auto image = rotary.render();
                const auto k = KnobGeometry::of (size.x, size.y);

                // The brightest direction halfway along the pointer.
                float brightestAngle = 0.0f, brightest = -1.0f;
                // Samples 144 directions, 2.5° apart, at 0.44 of the knob radius. Brightness is
                // the sum of the RGB channels, and on a tie the first direction found is kept.
                for (int step = 0; step < 144; ++step)
                {
                    const auto angle = 2.0f * pi * (float) step / 144.0f;
                    const auto p = k.at (angle, 0.44f * k.knobRadius);
                    const auto colour = image.getPixelAt ((int) std::floor (p.x), (int) std::floor (p.y));
                    const auto brightness = colour.getFloatRed() + colour.getFloatGreen() + colour.getFloatBlue();
                    if (brightness > brightest)
                    {
                        brightest = brightness;
                        brightestAngle = angle;
                    }
                }

                // The expected angle is the value's track angle folded into 0..2π. For the default
                // row, 1.2π + 0.7·1.6π = 2.32π becomes 0.32π.
                const auto expected = std::fmod (trackAngle (c.position()), 2.0f * pi);
                auto difference = std::abs (brightestAngle - expected);
                difference = std::min (difference, 2.0f * pi - difference);
                EXPECT_LT (difference, juce::degreesToRadians (10.0f));
            }
    }

    TEST_F (LookAndFeelTest, ValueArcTakesTheSlidersOwnFillOrThePalettes)
    {
        // The second case expects the palette's rotary fill, the same number as in the maker's
        // palette, because the slider sets no fill of its own.
        const std::pair<std::optional<juce::Colour>, juce::Colour> cases[] = {
            { accentAmber, accentAmber },
            { std::nullopt, juce::Colour (0xff34d1ff) },
        };

        for (const auto& [own, expected] : cases)
        {
            // Value 1 fills the whole track, so the middle probe lies on the value arc.
            Rotary rotary (lookAndFeel, 92, 112, 0.0, 1.0, 1.0, false, own);
            const auto image = rotary.render();
            const auto k = KnobGeometry::of (92, 112);
            const auto probe = pixelInRing (k, trackAngle (0.5f), k.radius - 1.45f, k.radius + 1.45f);
            ASSERT_TRUE (probe.has_value());
            EXPECT_TRUE (colourNear (image.getPixelAt (probe->x, probe->y), expected, 8));
        }
    }

    //==============================================================================
    // Value boxes

    TEST_F (LookAndFeelTest, ValueBoxSpansTheWidthUnderTheArc)
    {
        // Box height 19 at 1x growing with the control's height up to 2x; top at the arc's lowest
        // reach (0.31 of the smaller side below a centre at 0.4 of the height), rounded up, but never
        // so low that the box leaves the control.
        struct Case
        {
            // For 92x140 the scale is 140/112 = 1.25, so the box is 19·1.25 = 23.75 → 24 high with
            // its top at ceil(56 + 28.52) = 85. For 240x300 the scale would be 2.68 but the height
            // stops at 38. For 200x60 the arc reaches 24 + 18.6 = 42.6, so the top would be 43,
            // but a 19-px box would then end at 62, so it moves up to 60 − 19 = 41.
            int width, height;
            juce::Rectangle<int> box;
        };
        const Case cases[] = {
            { 92, 112, { 0, 74, 92, 19 } },    // the panel's control at 1x
            { 184, 224, { 0, 147, 184, 38 } }, // and at 2x
            { 92, 140, { 0, 85, 92, 24 } },    // 1.25x: 23.75 rounds to 24
            { 240, 300, { 0, 195, 240, 38 } }, // the box stops growing at 2x
            { 200, 60, { 0, 41, 200, 19 } },   // a flat control keeps its box inside
        };

        for (const auto& c : cases)
        {
            SCOPED_TRACE (juce::String (c.width) + "x" + juce::String (c.height));
            Rotary rotary (lookAndFeel, c.width, c.height, 0.0, 1.0, 0.5, false);
            // The slider area is the whole control, and the box lies inside it below the arc.
            const auto layout = lookAndFeel.getSliderLayout (rotary.slider);
            EXPECT_EQ (layout.sliderBounds, juce::Rectangle<int> (0, 0, c.width, c.height));
            EXPECT_EQ (layout.textBoxBounds, c.box);
            ASSERT_NE (rotary.valueBox(), nullptr);
            EXPECT_EQ (rotary.valueBox()->getBounds(), c.box);
        }
    }

    TEST_F (LookAndFeelTest, ValueBoxDrawsOnlyItsBoldTextCentred)
    {
        for (auto size : panelSizes)
        {
            SCOPED_TRACE (juce::String (size.x) + "x" + juce::String (size.y));
            Rotary rotary (lookAndFeel, size.x, size.y, 0.0, 1.0, 0.5, false);
            // Loud box colours that must not show: the value box has no background or border.
            rotary.slider.setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::red);
            rotary.slider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::lime);
            rotary.slider.lookAndFeelChanged(); // rebuilds the box with the new colours
            auto* box = rotary.valueBox();
            ASSERT_NE (box, nullptr);
            ASSERT_EQ (box->getText(), "0.50");

            const auto image = rotary.render();
            // s is 1 at the panel's 112-px height and 2 at 224, and scales the 11-px bold font.
            const auto s = (float) size.y / 112.0f;
            const auto area = box->getBounds();
            const auto coverage = probes::textCoverage (size.x, size.y, "0.50", juce::Font (11.0f * s, juce::Font::bold),
                                                        area, juce::Justification::centred);

            float ink = 0.0f;
            int mismatches = 0;
            for (int y = area.getY(); y < area.getBottom(); ++y)
                for (int x = area.getX(); x < area.getRight(); ++x)
                {
                    const auto cover = coverage.getPixelAt (x, y).getFloatAlpha();
                    ink += cover;
                    // Each pixel must be white at the reference coverage times the text's 240/255
                    // alpha, and transparent where coverage is 0. A red background or lime outline
                    // showing anywhere would fail the match.
                    const auto match = colourNear (image.getPixelAt (x, y), juce::Colours::white.withAlpha (cover * 240.0f / 255.0f), 3);
                    // Only the first mismatch is reported in full; the post-increment counts the
                    // rest.
                    if (! match && mismatches++ == 0)
                        ADD_FAILURE() << "first text mismatch at " << x << "," << y << ": " << match.message();
                }
            // The ink floor checks that the reference rendering put text in the box, so zero
            // mismatches cannot come from comparing empty areas.
            EXPECT_GT (ink, 10.0f * s);
            EXPECT_EQ (mismatches, 0);
        }
    }

    juce::Image snapshotWith (juce::Component& component, juce::LookAndFeel& lookAndFeel)
    {
        // The look-and-feel is attached only for the snapshot and then removed, so the same
        // component can next be drawn with another one.
        component.setLookAndFeel (&lookAndFeel);
        auto image = component.createComponentSnapshot (component.getLocalBounds());
        component.setLookAndFeel (nullptr);
        return image;
    }

    bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    TEST_F (LookAndFeelTest, LabelsAndButtonsWithoutTheProductsRolesKeepTheFrameworksDrawing)
    {
        TolvaneLookAndFeel makers;

        // A label with no component ID and a button without "PresetRubber" must draw exactly as
        // they do under the maker's look-and-feel. The dark red pixel at (1, 1) and the mostly
        // opaque button centre show that something was drawn at all.
        juce::Label label ({}, "Label");
        label.setColour (juce::Label::backgroundColourId, juce::Colours::darkred);
        label.setBounds (0, 0, 80, 24);
        const auto labelImage = snapshotWith (label, lookAndFeel);
        EXPECT_TRUE (sameImages (labelImage, snapshotWith (label, makers)));
        EXPECT_EQ (labelImage.getPixelAt (1, 1), juce::Colours::darkred);

        juce::TextButton button ("OK");
        button.setBounds (0, 0, 62, 30);
        const auto buttonImage = snapshotWith (button, lookAndFeel);
        EXPECT_TRUE (sameImages (buttonImage, snapshotWith (button, makers)));
        EXPECT_GT (buttonImage.getPixelAt (31, 15).getFloatAlpha(), 0.5f);
    }

    //==============================================================================
    // Rubber-key buttons

    constexpr int keyMargin = 4; // room around the key for what is drawn beyond its bounds

    /** Draws a key's background and text straight through the look-and-feel into an image with a
        margin, the mouse and press states given as the framework gives them. */
    juce::Image renderKey (QuenlowLookAndFeel& lookAndFeel, juce::TextButton& key, bool over, bool down)
    {
        // The image is cleared to transparent and is 4 px larger on every side, with the origin
        // moved so that key coordinate (0, 0) lands at image (4, 4). A drop shadow or focus ring
        // outside the key therefore stays visible. Red is passed as the button colour; the
        // expected body colours in keyStates do not depend on it.
        juce::Image image (juce::Image::ARGB, key.getWidth() + 2 * keyMargin, key.getHeight() + 2 * keyMargin, true);
        juce::Graphics g (image);
        g.setOrigin (keyMargin, keyMargin);
        lookAndFeel.drawButtonBackground (g, key, juce::Colours::red, over, down);
        lookAndFeel.drawButtonText (g, key, over, down);
        return image;
    }

    juce::Colour keyPixel (const juce::Image& image, int x, int y)
    {
        return probes::pixel (image, x + keyMargin, y + keyMargin);
    }

    struct KeyState
    {
        const char* name;
        bool enabled, over, down;
        juce::uint32 top, bottom; // the key body's gradient
        int belowKeyAlpha;        // row just below the key: drop shadow, or the sunken body's edge
        float topLineAlpha;       // 0 when the key is pressed (no top highlight)
        float textAlpha;
    };

    // Normal and mouse over differ only in the body's top colour and the text. Pressed darkens the
    // bottom and drops the top line.
    const KeyState keyStates[] = {
        { "normal", true, false, false, 0xff35464b, 0xff1b2b2f, 82, 0.12f, 0.82f },
        { "mouse over", true, true, false, 0xff3c4d51, 0xff1b2b2f, 82, 0.12f, 0.94f },
        // Pressed: no drop shadow; the sunken body reaches 0.2 px into the row and the inner
        // shadow's lower edge 0.1 px.
        { "pressed", true, true, true, 0xff3c4d51, 0xff121d20, 57, 0.0f, 0.94f },
        // The framework may report a disabled key as under the mouse; it must not light up.
        { "disabled", false, true, false, 0xff35464b, 0xff1b2b2f, 0, 0.05f, 0.3f },
    };

    /** The key body's colour at pixel row y, for a key of height keyHeight. */
    juce::Colour keyBody (const KeyState& state, int keyHeight, int y)
    {
        // The gradient runs from y = 0.8 to height − 0.8 and is sampled at pixel centres. For
        // height 30 and row 14, t = (14.5 − 0.8)/28.4 ≈ 0.482. Rows outside the span clamp to the
        // end colours.
        const auto h = (float) keyHeight - 1.6f;
        const auto t = juce::jlimit (0.0f, 1.0f, ((float) y + 0.5f - 0.8f) / h);
        return juce::Colour (state.top).interpolatedWith (juce::Colour (state.bottom), t);
    }

    struct Key
    {
        Key (const juce::String& text, int width, int height, bool enabled = true) : button (text)
        {
            // The look-and-feel draws a button with the component ID "PresetRubber" as a rubber
            // key. Without that ID a TextButton keeps the framework's drawing, as the earlier test
            // expects.
            button.setComponentID ("PresetRubber");
            button.setBounds (0, 0, width, height);
            button.setEnabled (enabled);
        }

        juce::TextButton button;
    };

    TEST_F (LookAndFeelTest, RubberKeyBodyShadowAndEdgesFollowItsState)
    {
        for (const auto& state : keyStates)
        {
            SCOPED_TRACE (state.name);
            Key key ("SAVE", 62, 30, state.enabled);
            const auto image = renderKey (lookAndFeel, key.button, state.over, state.down);

            EXPECT_TRUE (colourNear (keyPixel (image, 6, 14), keyBody (state, 30, 14), 3));
            // Row 30 is the first row below a 30-px key. There each state's alpha must be within 5
            // of its listed value, which is 0 for the disabled key.
            EXPECT_NEAR (keyPixel (image, 31, 30).getAlpha(), state.belowKeyAlpha, 5);

            if (! state.down)
            {
                // A 0.7-px top highlight and a 0.8-px dark lower edge.
                const auto topLine = keyBody (state, 30, 1).overlaidWith (juce::Colours::white.withAlpha (0.7f * state.topLineAlpha));
                // The test expects row 1 to show white at 0.7 of the state's highlight alpha over
                // the body. Row 28 likewise shows black at 0.4 with 0.8 coverage.
                EXPECT_TRUE (colourNear (keyPixel (image, 31, 1), topLine, 3));
                const auto lowerEdge = keyBody (state, 30, 28).overlaidWith (juce::Colours::black.withAlpha (0.8f * 0.4f));
                EXPECT_TRUE (colourNear (keyPixel (image, 31, 28), lowerEdge, 3));
            }

            // Without keyboard focus nothing is drawn around the key.
            EXPECT_EQ (keyPixel (image, -1, 15).getAlpha(), 0);
            EXPECT_EQ (keyPixel (image, 31, -1).getAlpha(), 0);
        }
    }

    /** How opaque white would have to be over the key body to give this pixel. */
    float captionAlpha (const juce::Image& image, const KeyState& state, int keyHeight, int x, int y)
    {
        const auto body = keyBody (state, keyHeight, y);
        const auto pixel = keyPixel (image, x, y);
        // Solves pixel = body + a·(255 − body) for a, using the green channel alone. a is 0 on
        // bare body and 1 on pure white.
        return ((float) pixel.getGreen() - (float) body.getGreen()) / (255.0f - (float) body.getGreen());
    }

    juce::Rectangle<int> captionInk (const juce::Image& image, const KeyState& state, juce::Rectangle<int> key)
    {
        // Only pixels at least 3 px inside the key are searched, and a pixel counts as caption
        // above 0.15. Coordinates are moved into image space for the search and back into key
        // space afterwards.
        return probes::inkBounds (key.reduced (3).translated (keyMargin, keyMargin), [&] (int x, int y) { return captionAlpha (image, state, key.getHeight(), x - keyMargin, y - keyMargin) > 0.15f; })
            .translated (-keyMargin, -keyMargin);
    }

    TEST_F (LookAndFeelTest, RubberKeyCaptionColourAndPressedOffset)
    {
        const juce::Rectangle<int> bounds (0, 0, 124, 60); // SAVE at 2x, so the strokes have solid pixels
        juce::Rectangle<int> restingInk;

        for (const auto& state : keyStates)
        {
            SCOPED_TRACE (state.name);
            Key key ("SAVE", bounds.getWidth(), bounds.getHeight(), state.enabled);
            const auto image = renderKey (lookAndFeel, key.button, state.over, state.down);

            float strongest = 0.0f;
            for (int y = 8; y < bounds.getHeight() - 8; ++y)
                for (int x = 8; x < bounds.getWidth() - 8; ++x)
                    strongest = std::max (strongest, captionAlpha (image, state, bounds.getHeight(), x, y));
            EXPECT_NEAR (strongest, state.textAlpha, 0.02f);

            const auto ink = captionInk (image, state, bounds);
            EXPECT_NEAR (ink.getCentreX(), bounds.getCentreX(), 1);
            // keyStates lists mouse over just before pressed, so restingInk holds the mouse-over
            // caption when the pressed row compares against it. The pressed caption must be
            // exactly that box, one pixel lower.
            if (! state.down && state.enabled)
                restingInk = ink;
            if (state.down)
            {
                EXPECT_EQ (ink, restingInk.translated (0, 1));
            }
        }
    }

    TEST_F (LookAndFeelTest, RubberKeyCaptionGrowsWithTheKeyBetween1xAnd2x)
    {
        const auto& normal = keyStates[0];
        auto inkHeight = [&] (int keyHeight) {
            Key key ("SAVE", 124, keyHeight);
            const auto image = renderKey (lookAndFeel, key.button, false, false);
            return captionInk (image, normal, key.button.getLocalBounds()).getHeight();
        };

        const auto at1x = inkHeight (30);
        EXPECT_GE (at1x, 7); // bold capitals of an 11-px font
        EXPECT_LE (at1x, 10);
        EXPECT_EQ (inkHeight (20), at1x); // no smaller below 30 px
        // Between 30 and 60 px the caption scales with the key, so at 45 px it is 1.5 times the 1x
        // height, within a pixel of rounding.
        EXPECT_NEAR (inkHeight (45), 1.5 * at1x, 1.0);
        EXPECT_NEAR (inkHeight (60), 2 * at1x, 1.0);
        EXPECT_EQ (inkHeight (90), inkHeight (60)); // no larger above 60 px
    }

    TEST_F (LookAndFeelTest, ArrowKeysShowChevronsPointingTheirWay)
    {
        const auto& normal = keyStates[0];
        for (auto [width, height] : { std::pair { 42, 30 }, { 84, 60 } })
            for (auto text : { "<", ">" })
            {
                SCOPED_TRACE (juce::String (text) + " at height " + juce::String (height));
                Key key (text, width, height);
                const auto image = renderKey (lookAndFeel, key.button, false, false);
                const auto s = (float) height / 30.0f;
                const auto cx = (float) width / 2.0f;
                const auto cy = (float) height / 2.0f;

                // 7 s wide and 12 s tall along the stroke's centre line, plus half the 1.8 s stroke.
                const auto ink = captionInk (image, normal, key.button.getLocalBounds());
                // For 42x30 the ink should span 21 ± (3.5 + 0.9), that is 16.6 to 25.4 across, and
                // 15 ± (6 + 0.9), that is 8.1 to 21.9 down, each within a pixel.
                const auto reach = 0.9f * s;
                EXPECT_NEAR ((float) ink.getX(), cx - 3.5f * s - reach, 1.0f);
                EXPECT_NEAR ((float) ink.getRight(), cx + 3.5f * s + reach, 1.0f);
                EXPECT_NEAR ((float) ink.getY(), cy - 6.0f * s - reach, 1.0f);
                EXPECT_NEAR ((float) ink.getBottom(), cy + 6.0f * s + reach, 1.0f);

                // The tip is on the side the arrow points to; the open side is empty at mid-height.
                const auto pointsLeft = juce::String (text) == "<";
                // At mid-height the chevron's tip lies 3.5·s from the centre on the side it points
                // to, while the same distance on the other side falls between its arms.
                const auto tipX = (int) std::floor (pointsLeft ? cx - 3.5f * s : cx + 3.5f * s);
                const auto openX = (int) std::floor (pointsLeft ? cx + 3.5f * s : cx - 3.5f * s);
                EXPECT_GT (captionAlpha (image, normal, height, tipX, (int) cy), 0.3f);
                EXPECT_LT (captionAlpha (image, normal, height, openX, (int) cy), 0.05f);
            }
    }

    TEST_F (LookAndFeelTest, LongCaptionStaysOnOneLineInsideTheKey)
    {
        const auto& normal = keyStates[0];
        // The ink must stay within the key's 80 px yet fill more than 60 of them. A height of at
        // most 12 px means one line of the 11-px font.
        Key key ("Update to v10.20.300", 80, 25);
        const auto image = renderKey (lookAndFeel, key.button, false, false);
        const auto ink = captionInk (image, normal, key.button.getLocalBounds());

        EXPECT_GE (ink.getX(), 0);
        EXPECT_LE (ink.getRight(), 80);
        EXPECT_GT (ink.getWidth(), 60);
        EXPECT_LE (ink.getHeight(), 12); // one line of an 11-px font
    }
} // namespace
