// The transfer display: its curve, peak holds, threshold marker and live dots, checked with
// the curve written out independently here and with pixel probes of off-screen renderings.

#include "editor/widgets/QuenlowTransferDisplay.h"
#include "processor/QuenlowAudioProcessor.h"
#include "support/ProcessorTestSupport.h"
#include "support/WidgetRendering.h"

#include <gtest/gtest.h>

using namespace WidgetRendering;
using quenlow_test::setPlain;

namespace
{
    const juce::Colour cyan { 0xff38d7f4 };
    const juce::Colour amber { 0xffffb354 };

    // Downward compression with a soft knee and full automatic makeup, written out by hand:
    // below the knee output = input + makeup; above it input + (1 - 1/ratio) reduction.
    float compressDownOutput (float input, float threshold, float ratio, float knee, float makeupShare)
    {
        const auto reduction = [&] (float level) {
            const float over = level - threshold;
            const float slope = 1.0f - 1.0f / ratio;
            if (over <= -knee / 2.0f)
                return 0.0f;
            if (over >= knee / 2.0f)
                return slope * over;
            return slope * (over + knee / 2.0f) * (over + knee / 2.0f) / (2.0f * knee);
        };
        return input - reduction (input) + makeupShare * reduction (0.0f);
    }

    /** Plot geometry of a display of the given size, from its margins. */
    struct Plot
    {
        float s, x0, y0, pw, ph;

        explicit Plot (float w, float h)
            : s (juce::jlimit (1.0f, 2.0f, w / 240.0f)), x0 (36.0f * s), y0 (26.0f * s),
              pw (w - 44.0f * s), ph (h - 62.0f * s) {}

        float x (float db) const { return x0 + pw * (juce::jlimit (-60.0f, 6.0f, db) + 60.0f) / 66.0f; }
        float y (float db) const { return y0 + ph - ph * (juce::jlimit (-60.0f, 6.0f, db) + 60.0f) / 66.0f; }
    };

    /** Of the pixels whose centres lie within 1 px of (x, y), the one closest to `target`. */
    juce::Colour closestPixelWithin1px (const Rendering& r, float x, float y, juce::Colour target)
    {
        juce::Colour best = r.at (x, y);
        for (int px = (int) std::floor (x - 1.5f); px <= (int) std::floor (x + 1.5f); ++px)
            for (int py = (int) std::floor (y - 1.5f); py <= (int) std::floor (y + 1.5f); ++py)
                if (std::hypot ((float) px + 0.5f - x, (float) py + 0.5f - y) <= 1.0f
                    && rgbDistance (r.at ((float) px, (float) py), target) < rgbDistance (best, target))
                    best = r.at ((float) px, (float) py);
        return best;
    }

    struct TransferDisplay : ::testing::Test
    {
        juce::ScopedJuceInitialiser_GUI gui;
        QuenlowAudioProcessor processor;
    };
}

TEST (TransferCurve, AddsTheAutomaticMakeupToTheStaticCurve)
{
    struct Case
    {
        float input, threshold, ratio, knee, makeup;
        bool expand, upward;
        float expected;
    };
    const Case cases[] = {
        // Defaults: +12 dB makeup, knee from -21 to -15 dB, then a third of the input.
        { -40.0f, -18.0f, 3.0f, 6.0f, 100.0f, false, false, -28.0f },
        { -21.0f, -18.0f, 3.0f, 6.0f, 100.0f, false, false, -9.0f },
        { -15.0f, -18.0f, 3.0f, 6.0f, 100.0f, false, false, -5.0f },
        { 0.0f, -18.0f, 3.0f, 6.0f, 100.0f, false, false, 0.0f },
        { 6.0f, -18.0f, 3.0f, 6.0f, 100.0f, false, false, 2.0f },
        // No makeup: the unity diagonal below the knee.
        { -30.0f, -18.0f, 3.0f, 6.0f, 0.0f, false, false, -30.0f },
        { 0.0f, -18.0f, 3.0f, 6.0f, 0.0f, false, false, -12.0f },
        { 6.0f, -18.0f, 3.0f, 6.0f, 0.0f, false, false, -10.0f },
        // Expand down: no makeup (0 dBFS is above the knee), -44 dB of change at -40 dB.
        { -40.0f, -18.0f, 3.0f, 6.0f, 100.0f, true, false, -84.0f },
        // Expand up: a cut of 36 dB as makeup puts 0 dBFS back at 0 dB.
        { 0.0f, -18.0f, 3.0f, 6.0f, 100.0f, true, true, 0.0f },
        { -6.0f, -18.0f, 3.0f, 6.0f, 100.0f, true, true, -18.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (transferCurveDb (c.input, c.threshold, c.ratio, c.knee, c.makeup, c.expand, c.upward), c.expected, 1.0e-4f)
            << "input " << c.input << ", makeup " << c.makeup << ", expand " << c.expand << ", upward " << c.upward;
}

TEST (PeakHold, HoldsRaisesReArmsAndFadesOnTheOneSecondClock)
{
    struct Step
    {
        double nowMs;
        float levelDb;
        bool active;
        float heldDb;
        double startMs;
    };
    const Step steps[] = {
        { 0.0, -96.0f, false, -100.0f, 0.0 }, // -96 dB is silence: no hold
        { 0.0, -20.0f, true, -20.0f, 0.0 },
        { 400.0, -10.0f, true, -10.0f, 400.0 },   // a new maximum restarts the time
        { 1300.0, -30.0f, true, -10.0f, 400.0 },  // lower, within the second: unchanged
        { 1433.0, -30.0f, true, -30.0f, 1433.0 }, // expired: re-armed lower
        { 2433.0, -100.0f, true, -30.0f, 1433.0 },
        { 2558.0, -96.0f, true, -30.0f, 1433.0 }, // silence does not re-arm, fading
        { 2683.0, -100.0f, false, -30.0f, 1433.0 },
    };

    PeakHold hold;
    for (const auto& step : steps)
    {
        hold.update (step.levelDb, step.nowMs);
        SCOPED_TRACE (testing::Message() << "t = " << step.nowMs << " ms, level " << step.levelDb);
        EXPECT_EQ (hold.active, step.active);
        EXPECT_EQ (hold.heldDb, step.heldDb);
        EXPECT_EQ (hold.holdStartMs, step.startMs);
    }
}

TEST (PeakHold, MarkerKeepsFullStrengthForASecondThenFadesOutOverAQuarter)
{
    juce::ScopedJuceInitialiser_GUI gui;
    PeakHold hold;
    hold.update (-60.0f, 1433.0);

    // Plot placed so that the marker of a -60 dB hold (output -48 dB with default settings)
    // sits on the centre of pixel (10, 64).
    const juce::Rectangle<float> plot (10.5f, 10.5f, 66.0f, 66.0f);

    struct Case
    {
        double nowMs;
        float fade;
    };
    for (const auto& c : { Case { 2000.0, 1.0f }, Case { 2433.0, 1.0f }, Case { 2558.0, 0.5f }, Case { 2683.0, 0.0f } })
    {
        juce::Image image (juce::Image::ARGB, 90, 90, true, juce::SoftwareImageType());
        {
            juce::Graphics g (image);
            drawPeakHold (g, plot, hold, c.nowMs, -18.0f, 3.0f, 6.0f, 100.0f, false, false, cyan);
        }
        // At the centre: the faint disc under the dark centre disc.
        const float faint = 0.06f * c.fade, dark = 0.92f * c.fade;
        const float expectedAlpha = 255.0f * (1.0f - (1.0f - faint) * (1.0f - dark));
        EXPECT_NEAR (image.getPixelAt (10, 64).getAlpha(), expectedAlpha, 3.0f) << "t = " << c.nowMs;
    }
}

TEST_F (TransferDisplay, CurvePassesThroughTheLawsOutputLevelsAtEverySize)
{
    struct Settings
    {
        float makeup;
        std::vector<float> inputs;
    };
    const Settings settings[] = { { 100.0f, { -50.0f, -40.0f, -27.0f, -9.0f, 0.0f, 4.5f } },
                                  { 0.0f, { -50.0f, -40.0f, -27.0f, -6.0f, 3.0f } } };

    for (const auto& setting : settings)
    {
        setPlain (processor, "makeup", setting.makeup);
        for (int scale : { 1, 2 })
        {
            QuenlowTransferDisplay display (processor);
            display.setSize (240 * scale, 248 * scale);
            const Plot plot ((float) display.getWidth(), (float) display.getHeight());
            const auto r = render (display, panelBackground, 0,
                                   "transfer_" + juce::String (scale) + "x_makeup_" + juce::String (setting.makeup));

            for (float input : setting.inputs)
            {
                const float output = compressDownOutput (input, -18.0f, 3.0f, 6.0f, setting.makeup / 100.0f);
                const float x = plot.x (input), y = plot.y (output);
                const auto onCurve = closestPixelWithin1px (r, x, y, juce::Colour (0xff5fdff6));
                const auto wellAbove = r.at (x, y - 9.0f);
                SCOPED_TRACE (testing::Message() << scale << "x, makeup " << setting.makeup << ", input " << input
                                                 << ": on " << onCurve.toDisplayString (false)
                                                 << ", above " << wellAbove.toDisplayString (false));
                // The 1.25 px line in cyan brightened by 0.25 (#5FDFF6) over its cyan halo.
                EXPECT_LE (rgbDistance (onCurve, juce::Colour (0xff5fdff6)), 30);
                EXPECT_LT (wellAbove.getGreen(), 110);
            }
        }
    }
}

TEST_F (TransferDisplay, ThresholdMarkerIsDashedInPixelSteps)
{
    setPlain (processor, "threshold", -30.0f);
    QuenlowTransferDisplay display (processor);
    display.setSize (240, 248);
    const auto r = render (display, panelBackground, 0, "transfer_threshold_-30");

    const Plot plot (240.0f, 248.0f);
    const float x = plot.x (-30.0f);

    // Dashes from y0 + 1 every 6 px, 2.5 px long; this part of the column lies above the curve.
    for (int dash = 0; dash < 3; ++dash)
    {
        const float dashStart = plot.y0 + 1.0f + 6.0f * (float) dash;
        const float dashRow = dashStart + 1.0f, gapRow = dashStart + 3.5f;
        SCOPED_TRACE (testing::Message() << "dash " << dash);
        EXPECT_GE (r.at (x, dashRow).getBlue() - r.at (x, gapRow).getBlue(), 10);
        EXPECT_GE (r.at (x, dashRow).getBlue() - r.at (x + 3.0f, dashRow).getBlue(), 10);
    }
}

TEST_F (TransferDisplay, LiveDotsSitOnTheCurveInTheirBandColours)
{
    processor.meters[QuenlowAudioProcessor::lowMeter].levelDb.store (-30.0f);
    processor.meters[QuenlowAudioProcessor::highMeter].levelDb.store (-6.0f);
    QuenlowTransferDisplay display (processor);
    display.setSize (240, 248);
    display.updateDisplay (juce::Time::getMillisecondCounterHiRes()); // a tick: each hold marker sits under its dot, as on the panel
    const auto r = render (display, panelBackground, 0, "transfer_live_dots");

    const Plot plot (240.0f, 248.0f);
    struct Dot
    {
        float level;
        bool amberExpected;
    };
    for (const auto& dot : { Dot { -30.0f, true }, Dot { -6.0f, false } })
    {
        const float x = plot.x (dot.level), y = plot.y (compressDownOutput (dot.level, -18.0f, 3.0f, 6.0f, 1.0f));
        const auto centre = r.at (x, y);
        const auto ring = r.at (x + 2.0f, y);
        SCOPED_TRACE (testing::Message() << "level " << dot.level << ": centre " << centre.toDisplayString (false)
                                         << ", ring " << ring.toDisplayString (false));
        EXPECT_GT (std::min ({ centre.getRed(), centre.getGreen(), centre.getBlue() }), 170); // white core
        if (dot.amberExpected)
            EXPECT_LE (rgbDistance (ring, amber), 40);
        else
            EXPECT_LE (rgbDistance (ring, cyan), 40);
    }
}
