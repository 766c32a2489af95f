// Level meters, gain meter and meter glows, rendered off-screen with published readings set
// directly on the processor, then probed where the drawing's colours are fixed.

#include "editor/widgets/QuenlowGainMeter.h"
#include "editor/widgets/QuenlowMeterBloom.h"
#include "editor/widgets/QuenlowTransferDisplay.h"
#include "editor/widgets/QuenlowVuMeter.h"
#include "processor/QuenlowAudioProcessor.h"
#include "support/MeterWidgetPanel.h"
#include "support/WidgetRendering.h"

#include <gtest/gtest.h>

using namespace WidgetRendering;

namespace
{
    const juce::Colour cyan { 0xff38d7f4 };
    const juce::Colour amber { 0xffffb354 };

    // A lit segment's body runs from the colour brightened by 0.18 to the colour darkened by
    // 0.12; half-way down it shows the midpoint of those two.
    const juce::Colour litCyanCentre = midway (juce::Colour (0xff56ddf5), juce::Colour (0xff32bfd9));
    const juce::Colour litAmberCentre = midway (juce::Colour (0xffffbe6e), juce::Colour (0xffe39f4b));

    // A pixel counts as unlit when no channel reaches 90; the lit centres above sit far brighter,
    // so a half-lit segment still fails both checks.
    bool looksUnlit (juce::Colour c) { return std::max ({ c.getRed(), c.getGreen(), c.getBlue() }) < 90; }

    // Each test gets a fresh fixture, so readings stored by one test never reach another. Members
    // are built in declaration order, so the GUI initialiser exists before the processor and
    // outlives it.
    struct MeterWidgets : ::testing::Test
    {
        juce::ScopedJuceInitialiser_GUI gui;
        QuenlowAudioProcessor processor;

        // Writes both published values of one meter. A widget only picks them up when its
        // updateReading() runs, so each test calls that before rendering.
        void setLevel (int meter, float levelDb, float peakDb)
        {
            processor.meters[(size_t) meter].levelDb.store (levelDb);
            processor.meters[(size_t) meter].peakDb.store (peakDb);
        }
    };
}

TEST_F (MeterWidgets, LevelMeterLightsEverySegmentAtOrBelowTheLevelInTheColourOfItsThreshold)
{
    struct Case
    {
        float levelDb;
        int litSegments;
    };
    // Each of the 16 segments covers 66/16 = 4.125 dB from -60 dB, and segment i lights once the
    // level reaches -60 + 4.125 i. So -55.875 dB is exactly the first threshold, and 6.0 dB
    // exactly the last. -30 dB gives 30/4.125 ≈ 7.27, so 7 segments. 20 dB stays clamped at 16.
    const Case cases[] = { { -100.0f, 0 }, { -55.875f, 1 }, { -30.0f, 7 }, { -12.0f, 11 }, { 5.9f, 15 }, { 6.0f, 16 }, { 20.0f, 16 } };

    for (int scale : { 1, 2 })
    {
        QuenlowVuMeter meter (processor, QuenlowAudioProcessor::highMeter, cyan, "HIGH");
        meter.setSize (52 * scale, 248 * scale);
        const float cx = 26.0f * (float) scale;
        // At 1x this gives 248 - 56 = 192, the same bar height the peak test hard-codes. At 2x it
        // gives 440, and segments are (440 - 30)/16 = 25.625 px.
        const float b = (float) meter.getHeight() - 56.0f; // bar height
        const float segmentHeight = (b - 30.0f) / 16.0f;

        for (const auto& c : cases)
        {
            setLevel (QuenlowAudioProcessor::highMeter, c.levelDb, -100.0f);
            meter.updateReading(); // the panel's tick, which takes the reading
            const auto r = render (meter, panelBackground, 4,
                                   "vu_meter_" + juce::String (scale) + "x_level_" + juce::String (c.levelDb));

            for (int i = 1; i <= 16; ++i)
            {
                // Segments stack upwards from b + 35 with a 2 px gap. At 1x segment 1 spans
                // 214.875 to 225, so its middle is sampled at 219.9375, 5 px right of the centre
                // column.
                const float top = b + 35.0f - (float) i * (segmentHeight + 2.0f);
                const auto pixel = r.at (cx + 5.0f, top + segmentHeight * 0.5f);
                // Segment 12 is the first whose threshold, -60 + 12 × 4.125 = -10.5 dB, lies above
                // -12 dB. Segment 11's threshold is -14.625 dB.
                const auto lit = i >= 12 ? litAmberCentre : litCyanCentre; // amber above -12 dB
                SCOPED_TRACE (testing::Message() << scale << "x, level " << c.levelDb << ", segment " << i
                                                 << ", pixel " << pixel.toDisplayString (false));
                if (i <= c.litSegments)
                    EXPECT_LE (rgbDistance (pixel, lit), 8);
                else
                    EXPECT_TRUE (looksUnlit (pixel));
            }
        }
    }
}

TEST_F (MeterWidgets, PeakLineTurnsFromWhiteTowardsRedNearFullScale)
{
    QuenlowVuMeter meter (processor, QuenlowAudioProcessor::inputMeter, amber, "DRY");
    meter.setSize (52, 248);
    const float b = 192.0f;

    // Peaks chosen so that the 1.15 px line is centred on a pixel row.
    struct Case
    {
        float peakDb;
        juce::Colour expected;
    };
    const juce::Colour red (0xffff3b30);
    // q is how far the -4.828125 dB peak lies between -6 and 0 dB: 1.171875/6 = 0.1953125. The
    // expected green and blue channels sit that fraction of the way from amber's to red's, so q =
    // 0 would give amber and q = 1 red.
    const float q = (-4.828125f + 6.0f) / 6.0f;
    const Case cases[] = {
        { -25.453125f, juce::Colours::white },
        { -4.828125f, juce::Colour ((juce::uint8) 255,
                                    (juce::uint8) std::lround (0xb3 + q * (0x3b - 0xb3)),
                                    (juce::uint8) std::lround (0x54 + q * (0x30 - 0x54))) },
        { 0.0f, red },
        { 2.046875f, red },
    };

    for (const auto& c : cases)
    {
        setLevel (QuenlowAudioProcessor::inputMeter, -100.0f, c.peakDb);
        meter.updateReading();
        const auto r = render (meter, panelBackground, 4, "vu_meter_peak_" + juce::String (c.peakDb));
        // Same mapping as the level bar, with 66 dB over b px. For -25.453125 dB, 34.546875/66 ×
        // 192 = 100.5, so the sampled row is 225 - 100.5 = 124.5. Column 31 is 5 px right of the
        // centre.
        const float row = b + 33.0f - b * juce::jlimit (0.0f, 1.0f, (c.peakDb + 60.0f) / 66.0f);
        const auto pixel = r.at (31.0f, row);
        SCOPED_TRACE (testing::Message() << "peak " << c.peakDb << ", pixel " << pixel.toDisplayString (false));
        EXPECT_LE (rgbDistance (pixel, c.expected), 20); // alpha 240 over the well and the glow
    }
}

TEST_F (MeterWidgets, ScaleLabelsAppearOnlyFromTheDesignWidthOn)
{
    // Returns the brightest pixel, on a 0–255 scale, in the strip left of the well. Only scale
    // labels put bright pixels there.
    const auto brightestLabelPixel = [] (const Rendering& r, int width) {
        int brightest = 0;
        for (int y = 28; y < 210; ++y)               // the scale's rows, above the gain meter's value text
            for (int x = 3; x < width / 2 - 13; ++x) // left of either well
                brightest = std::max (brightest, (int) (r.at ((float) x, (float) y).getBrightness() * 255.0f));
        return brightest;
    };

    struct Case
    {
        bool vuMeter;
        int width;
        bool expectScale;
    };
    // Each widget is tried one pixel either side of the width at which its scale appears: 52 for
    // the level meter and 72 for the gain meter.
    for (const auto& c : { Case { true, 51, false }, Case { true, 52, true },
                           Case { false, 71, false }, Case { false, 72, true } })
    {
        std::unique_ptr<juce::Component> meter;
        if (c.vuMeter)
            meter = std::make_unique<QuenlowVuMeter> (processor, QuenlowAudioProcessor::lowMeter, amber, "LOW");
        else
            meter = std::make_unique<QuenlowGainMeter> (processor);
        meter->setSize (c.width, 248);

        const auto r = render (*meter, panelBackground, 4, juce::String (c.vuMeter ? "vu" : "gain") + "_meter_width_" + juce::String (c.width));
        SCOPED_TRACE (testing::Message() << (c.vuMeter ? "level" : "gain") << " meter, width " << c.width);
        // The gap between 150 and 110 keeps dim housing pixels from being mistaken for label text,
        // and faint text from passing as absent.
        if (c.expectScale)
            EXPECT_GT (brightestLabelPixel (r, c.width), 150);
        else
            EXPECT_LT (brightestLabelPixel (r, c.width), 110);
    }
}

TEST_F (MeterWidgets, GainMeterLightsBoostUpwardsInCyanAndReductionDownwardsInAmber)
{
    struct Case
    {
        float gainDb;
        int boostLit;
        int reductionLit;
    };
    // Each of the 8 segments per direction stands for 3 dB, and segment k lights once the
    // magnitude reaches 3k. So 2.9 dB lights none and 7 dB lights two. 24 dB fills all eight, and
    // anything beyond stays at eight.
    const Case cases[] = { { 0.0f, 0, 0 }, { 2.9f, 0, 0 }, { 3.0f, 1, 0 }, { 7.0f, 2, 0 }, { -3.0f, 0, 1 }, { -7.0f, 0, 2 }, { -24.0f, 0, 8 }, { -30.0f, 0, 8 }, { 30.0f, 8, 0 } };

    for (int scale : { 1, 2 })
    {
        QuenlowGainMeter meter (processor);
        meter.setSize (104 * scale, 248 * scale);
        const float cx = 52.0f * (float) scale;
        // At 1x the two halves share 248 - 74 = 174 px: half = 87, zero row 121, segments 9.125 px
        // high on an 11.125 px pitch. At 2x half = 211 and segments are 24.625 px.
        const float half = ((float) meter.getHeight() - 74.0f) / 2.0f;
        const float zeroRow = half + 34.0f;
        const float segmentHeight = (half - 14.0f) / 8.0f;
        const float pitch = segmentHeight + 2.0f;

        for (const auto& c : cases)
        {
            processor.gainChangeDb.store (c.gainDb);
            meter.updateReading();
            const auto r = render (meter, panelBackground, 4,
                                   "gain_meter_" + juce::String (scale) + "x_gain_" + juce::String (c.gainDb));

            for (int k = 1; k <= 8; ++k)
            {
                // Boost segment k ends 2 px above the zero row minus (k - 1) pitches, and
                // reduction segment k starts (k - 1) pitches below it. Each is sampled at its
                // middle, for example rows 116.4375 and 125.5625 for k = 1 at 1x.
                const auto boost = r.at (cx, zeroRow + 2.0f - (float) k * pitch + segmentHeight * 0.5f);
                const auto reduction = r.at (cx, zeroRow + (float) (k - 1) * pitch + segmentHeight * 0.5f);
                SCOPED_TRACE (testing::Message() << scale << "x, gain " << c.gainDb << ", segment " << k
                                                 << ", boost " << boost.toDisplayString (false)
                                                 << ", reduction " << reduction.toDisplayString (false));
                if (k <= c.boostLit)
                    EXPECT_LE (rgbDistance (boost, litCyanCentre), 8);
                else
                    EXPECT_TRUE (looksUnlit (boost));

                if (k <= c.reductionLit)
                    EXPECT_LE (rgbDistance (reduction, litAmberCentre), 8);
                else
                    EXPECT_TRUE (looksUnlit (reduction));
            }
        }
    }
}

TEST_F (MeterWidgets, GainValueIsWrittenWithOneDecimalAndNeverAsNegativeZero)
{
    // -0.04 and -0.0 both round to zero and must print without a sign, while -0.06 rounds away to
    // -0.1.
    const std::pair<float, const char*> cases[] = { { 0.0f, "0.0 dB" }, { -0.0f, "0.0 dB" }, { -0.04f, "0.0 dB" }, { 0.04f, "0.0 dB" }, { -0.06f, "-0.1 dB" }, { 0.06f, "0.1 dB" }, { -3.0f, "-3.0 dB" }, { 5.5f, "5.5 dB" }, { -30.0f, "-30.0 dB" } };

    for (const auto& [gainDb, text] : cases)
        EXPECT_EQ (QuenlowGainMeter::valueText (gainDb), juce::String (text)) << "gain " << gainDb;
}

namespace
{
    // Alpha of the glow's radial gradient at a distance from its centre, from its stops.
    float expectedGlowAlpha (float strength, float distance)
    {
        // Each stop is a position, as a fraction of the 43 px radius, and an alpha before scaling
        // by strength.
        const float stops[][2] = { { 0.0f, 0.3f }, { 0.32f, 0.135f }, { 0.66f, 0.04f }, { 0.86f, 0.008f }, { 1.0f, 0.0f } };
        const float t = distance / 43.0f;
        // Interpolates linearly inside the first of the four spans whose end reaches t. For
        // example 15.5 px gives t ≈ 0.3605, which falls between 0.32 and 0.66 at u ≈ 0.119, so
        // alpha ≈ 0.1237 × 255 ≈ 31.5 at strength 1. Past the radius the result is 0.
        for (int i = 0; i < 4; ++i)
            if (t <= stops[i + 1][0])
            {
                const float u = (t - stops[i][0]) / (stops[i + 1][0] - stops[i][0]);
                return 255.0f * strength * (stops[i][1] + u * (stops[i + 1][1] - stops[i][1]));
            }
        return 0.0f;
    }
}

TEST_F (MeterWidgets, GlowFollowsTheReadingInHeightStrengthAndColourAndSparesTheBar)
{
    // A bloom around a 104 x 248 meter: centre column 76, travel 174.
    constexpr float bloomWidth = 152.0f, bloomHeight = 296.0f, x0 = 76.0f, travel = 174.0f;
    // The bloom is 48 px wider and taller than the meter, so x0 = 76 is its centre. Level glows
    // centre at travel + 58 - travel × (dB + 60)/66, with strength (dB + 60)/66. Gain glows centre
    // at travel/2 + 58 - travel × dB/48, with strength |dB|/24.
    constexpr int level = QuenlowMeterBloom::levelGlow, gainChange = QuenlowMeterBloom::gainChangeGlow;

    struct Case
    {
        int kind;
        float reading;
        juce::Colour constructed;
        juce::Colour expected;
        float strength;
        float centreRow;
    };
    const Case cases[] = {
        { level, 6.0f, cyan, amber, 1.0f, 58.0f },                                             // full scale, hot: amber
        { level, -12.0f, cyan, cyan, 48.0f / 66.0f, travel + 58.0f - travel * 48.0f / 66.0f }, // at -12 dB still its own colour
        { level, -30.0f, amber, amber, 30.0f / 66.0f, travel + 58.0f - travel * 30.0f / 66.0f },
        { gainChange, 12.0f, amber, cyan, 0.5f, travel / 2.0f + 58.0f - travel / 4.0f }, // boost: cyan
        { gainChange, -24.0f, cyan, amber, 1.0f, travel + 58.0f },                       // reduction: amber, bottom
        { gainChange, -30.0f, cyan, amber, 1.0f, travel + 58.0f },                       // clamped at -24 dB
    };

    for (const auto& c : cases)
    {
        // The same reading goes to both sources, because a level glow reads the low meter and a
        // gain glow reads gainChangeDb.
        processor.meters[QuenlowAudioProcessor::lowMeter].levelDb.store (c.reading);
        processor.gainChangeDb.store (c.reading);
        const int meter = c.kind == level ? QuenlowAudioProcessor::lowMeter : QuenlowMeterBloom::noMeter;
        QuenlowMeterBloom bloom (processor, c.kind, meter, c.constructed);
        bloom.setSize ((int) bloomWidth, (int) bloomHeight);
        const auto r = render (bloom, juce::Colours::transparentBlack, 0,
                               "bloom_kind" + juce::String (c.kind) + "_" + juce::String (c.reading));
        SCOPED_TRACE (testing::Message() << "kind " << c.kind << ", reading " << c.reading);

        // The middle of the brightest rows along a column 15 px right of the centre is the
        // glow's centre row.
        const float column = x0 + 15.0f;
        // Finds the first row with the highest alpha and the last row still equal to it. Row y
        // covers y to y + 1, so rows 100 to 102 give a centre of (100 + 102 + 1)/2 = 101.5.
        int brightest = 0, firstRow = 0, lastRow = 0;
        for (int y = 0; y < (int) bloomHeight; ++y)
        {
            const int alpha = r.at (column, (float) y).getAlpha();
            if (alpha > brightest)
                brightest = alpha, firstRow = y;
            if (alpha == brightest)
                lastRow = y;
        }
        EXPECT_NEAR ((float) (firstRow + lastRow + 1) * 0.5f, c.centreRow, 1.0f);

        const auto glow = r.at (column, c.centreRow);
        // At strength 0.5, as in the 12 dB boost case, the expected alpha is about 15.8.
        EXPECT_NEAR (glow.getAlpha(), expectedGlowAlpha (c.strength, 15.5f), 3.0f);
        EXPECT_LE (rgbDistance (glow, c.expected), 12) << glow.toDisplayString (true);

        // The strip down the bar stays clear from row 55 on, however bright the glow.
        if (c.centreRow - 38.0f < 55.0f)
        {
            EXPECT_GT (r.at (x0, 54.0f).getAlpha(), 0);
        }
        // The clear strip is sampled at the glow's centre row, or at row 56 when the centre sits
        // higher. Its half-width lies between 10.5 and 11.5 px, since x0 + 10.5 must be empty and
        // x0 + 11.5 not.
        EXPECT_EQ (r.at (x0, juce::jmax (c.centreRow, 56.0f)).getAlpha(), 0);
        EXPECT_EQ (r.at (x0 + 10.5f, juce::jmax (c.centreRow, 56.0f)).getAlpha(), 0);
        EXPECT_GT (r.at (x0 + 11.5f, juce::jmax (c.centreRow, 56.0f)).getAlpha(), 0);
    }
}

TEST_F (MeterWidgets, GlowDrawsNothingWithoutAReading)
{
    // -100 dB and 0 dB of gain change are the silent readings for the two kinds, so neither glow
    // may paint any pixel.
    processor.meters[QuenlowAudioProcessor::inputMeter].levelDb.store (-100.0f);
    processor.gainChangeDb.store (0.0f);
    for (int kind : { QuenlowMeterBloom::levelGlow, QuenlowMeterBloom::gainChangeGlow })
    {
        const int meter = kind == QuenlowMeterBloom::levelGlow ? QuenlowAudioProcessor::inputMeter : QuenlowMeterBloom::noMeter;
        QuenlowMeterBloom bloom (processor, kind, meter, amber);
        bloom.setSize (100, 296);
        const auto r = render (bloom, juce::Colours::transparentBlack, 0, "bloom_silent_kind" + juce::String (kind));
        for (int y = 0; y < 296; ++y)
            for (int x = 0; x < 100; ++x)
                ASSERT_EQ (r.image.getPixelAt (x, y).getAlpha(), 0) << "kind " << kind << " at " << x << ", " << y;
    }
}

TEST_F (MeterWidgets, GlowsLieOverTheirMetersOnThePanelAndLetClicksThrough)
{
    // The meters, glows and transfer display where the panel puts them, at 1x and 2x.
    setLevel (QuenlowAudioProcessor::inputMeter, -4.0f, -1.0f);
    setLevel (QuenlowAudioProcessor::lowMeter, -20.0f, -14.0f);
    setLevel (QuenlowAudioProcessor::highMeter, -33.0f, -27.0f);
    setLevel (QuenlowAudioProcessor::outputMeter, -9.0f, -5.0f);
    processor.gainChangeDb.store (-9.0f);

    for (int scale : { 1, 2 })
    {
        MeterWidgetPanel widgets (processor, scale);
        auto& panel = widgets.panel;
        auto& gain = widgets.gain;
        const auto& gainGlow = widgets.blooms[3]; // around the gain meter

        const auto r = render (panel, panelBackground, 0, "panel_widgets_" + juce::String (scale) + "x");

        for (int i = 0; i < MeterWidgetPanel::numGlows; ++i)
        {
            auto* meter = widgets.meters[i];
            // A higher child index means the glow is painted after its meter, so it lies on top.
            // The next check shows a click at the meter's centre still lands on the meter beneath
            // the glow.
            EXPECT_GT (panel.getIndexOfChildComponent (&widgets.blooms[i]), panel.getIndexOfChildComponent (meter));
            EXPECT_EQ (panel.getComponentAt (meter->getBounds().getCentre()), meter) << "meter " << i;
        }

        // The reduction glow tints the gain meter's housing amber beside the well, at its
        // centre row. The glow's own numbers are in pixels at every size.
        const float travel = (float) gainGlow.getHeight() - 48.0f - 74.0f;
        // The same travel formula as the lone bloom: height - 48 - 74. The -9 dB reduction places
        // the centre travel × 9/48 below the middle. That is 32.625 px when the glow is 296 px
        // high.
        const float glowRow = (float) gainGlow.getY() + travel / 2.0f + 58.0f + travel * 9.0f / 48.0f;
        const float beside = (float) gain.getBounds().getCentreX() + 14.0f;
        const auto tinted = r.at (beside, glowRow);
        // Renders the gain meter alone so the same point can be compared without any glow over it.
        const auto plain = render (gain, panelBackground, 0, "gain_meter_alone").at (beside - (float) gain.getX(), glowRow - (float) gain.getY());
        SCOPED_TRACE (testing::Message() << scale << "x: tinted " << tinted.toDisplayString (false)
                                         << ", plain " << plain.toDisplayString (false));
        EXPECT_GT (tinted.getRed() - plain.getRed(), 8);
        // Red rising more than blue marks the added tint as amber rather than a plain brightening.
        EXPECT_GT (tinted.getRed() - plain.getRed(), tinted.getBlue() - plain.getBlue());
    }
}
