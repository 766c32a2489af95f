// Geometry of the panel at the sizes a host may choose, and the panel's own drawing.

#include "support/EditorTestSupport.h"

#include "editor/widgets/QuenlowPanelSurface.h"

#include <cmath>
#include <functional>

namespace
{
    using Rect = juce::Rectangle<int>;
    using Editor = QuenlowAudioProcessorEditor;

    /** Canvas units to pixels, written independently of the editor: single-precision
        product, rounded to nearest with ties to even (the default floating-point mode). */
    int scaled (float scale, int v) { return (int) std::lrint (scale * (float) v); }

    // Each field is scaled on its own, so the width comes from the canvas width and not from the
    // difference of the scaled edges. At 1.25, {307, 20, 42, 30} becomes {383.75 → 384, 25, 52.5 →
    // 52, 37.5 → 38}.
    Rect scaled (float scale, Rect r)
    {
        return { scaled (scale, r.getX()), scaled (scale, r.getY()), scaled (scale, r.getWidth()), scaled (scale, r.getHeight()) };
    }

    struct Placement
    {
        const char* name;
        // An accessor rather than a pointer, so the static table can serve every fixture's new
        // editor.
        std::function<juce::Component*(Editor&)> component;
        Rect canvasRect;
    };

    /** Every placed child with its rectangle on the 1112 x 424 design canvas. */
    const std::vector<Placement>& placements()
    {
        // Built once on first use and shared by every parameterised run.
        static const std::vector<Placement> table {
            { "dynamics panel", [] (Editor& e) { return e.panelSurface.get(); }, { 20, 76, 1072, 336 } },
            { "low meter", [] (Editor& e) { return e.lowMeter.get(); }, { 28, 156, 52, 248 } },
            { "high meter", [] (Editor& e) { return e.highMeter.get(); }, { 84, 156, 52, 248 } },
            { "low/high", [] (Editor& e) { return &e.bandFocusSlider; }, { 144, 156, 92, 112 } },
            { "threshold", [] (Editor& e) { return &e.thresholdSlider; }, { 240, 156, 92, 112 } },
            { "ratio", [] (Editor& e) { return &e.ratioSlider; }, { 336, 156, 92, 112 } },
            { "knee", [] (Editor& e) { return &e.kneeSlider; }, { 432, 156, 92, 112 } },
            { "makeup", [] (Editor& e) { return &e.makeupSlider; }, { 528, 156, 92, 112 } },
            { "transfer", [] (Editor& e) { return e.transferDisplay.get(); }, { 624, 156, 240, 248 } },
            { "gain meter", [] (Editor& e) { return e.gainMeter.get(); }, { 868, 156, 104, 248 } },
            { "input meter", [] (Editor& e) { return e.inputMeter.get(); }, { 976, 156, 52, 248 } },
            { "output meter", [] (Editor& e) { return e.outputMeter.get(); }, { 1032, 156, 52, 248 } },
            { "crossover", [] (Editor& e) { return &e.crossoverSlider; }, { 144, 292, 92, 112 } },
            { "attack", [] (Editor& e) { return &e.attackSlider; }, { 240, 292, 92, 112 } },
            { "release", [] (Editor& e) { return &e.releaseSlider; }, { 336, 292, 92, 112 } },
            { "look ahead", [] (Editor& e) { return &e.lookaheadSlider; }, { 432, 292, 92, 112 } },
            { "wet/dry", [] (Editor& e) { return &e.wetSlider; }, { 528, 292, 92, 112 } },
            { "shape", [] (Editor& e) { return e.shapeSwitch.get(); }, { 192, 96, 136, 40 } },
            { "direction", [] (Editor& e) { return e.directionSwitch.get(); }, { 328, 96, 136, 40 } },
            { "mode", [] (Editor& e) { return e.modeSwitch.get(); }, { 464, 96, 136, 40 } },
            { "stereo link", [] (Editor& e) { return e.stereoLinkSwitch.get(); }, { 600, 96, 136, 40 } },
            { "soft clip", [] (Editor& e) { return e.softClipSwitch.get(); }, { 952, 96, 148, 40 } },
            // The header row, all at y = 20
            { "previous", [] (Editor& e) { return &e.previousButton; }, { 307, 20, 42, 30 } },
            { "preset display", [] (Editor& e) { return e.presetLcd.get(); }, { 354, 20, 220, 30 } },
            { "next", [] (Editor& e) { return &e.nextButton; }, { 579, 20, 42, 30 } },
            { "save", [] (Editor& e) { return &e.saveButton; }, { 629, 20, 62, 30 } },
            { "init", [] (Editor& e) { return &e.initButton; }, { 699, 20, 54, 30 } },
            { "actions", [] (Editor& e) { return &e.actionsButton; }, { 761, 20, 44, 30 } },
            { "update notice", [] (Editor& e) { return &e.updateButton; }, { 858, 20, 142, 25 } },
        };
        return table;
    }

    struct WindowSize
    {
        int width, height;
        float expectedScale;
    };

    // Lets GoogleTest print a size parameter as "width x height" in failure messages.
    void PrintTo (const WindowSize& size, std::ostream* out) { *out << size.width << " x " << size.height; }

    // Combines the fixture that creates the editor with one window size per instantiation.
    class EditorLayoutAtSize : public EditorFixture, public ::testing::WithParamInterface<WindowSize>
    {
    };

    juce::PixelARGB pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y).getPixelARGB(); }

    /** The highest colour channel found in an area: how bright its text gets. */
    int brightest (const juce::Image& image, Rect area)
    {
        // Starts at 0, so an empty area reports no brightness.
        int best = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto c = image.getPixelAt (x, y);
                best = juce::jmax (best, (int) c.getRed(), (int) c.getGreen(), (int) c.getBlue());
            }
        return best;
    }
}

TEST_P (EditorLayoutAtSize, EveryChildSitsAtItsScaledCanvasRectangle)
{
    const auto size = GetParam();
    editor->setSize (size.width, size.height);

    // Each listed size is the canvas times its scale exactly, so uiScale must come out as that
    // scale.
    EXPECT_FLOAT_EQ (editor->uiScale, size.expectedScale);
    EXPECT_EQ (editor->canvas.getBounds(), Rect (0, 0, size.width, size.height));
    EXPECT_FALSE (editor->canvas.isVisible());

    for (const auto& p : placements())
    {
        auto* c = p.component (*editor);
        ASSERT_NE (c, nullptr) << p.name;
        // Every child must land exactly on its scaled rectangle, to the pixel.
        EXPECT_EQ (c->getBounds(), scaled (size.expectedScale, p.canvasRect)) << p.name;
    }
}

TEST_P (EditorLayoutAtSize, MeterGlowsSurroundTheirMetersByTwentyFourUnits)
{
    const auto size = GetParam();
    editor->setSize (size.width, size.height);

    // The margin is scaled like any other canvas length: 24 at 1.0, 36 at 1.5.
    const int margin = scaled (size.expectedScale, 24);
    const juce::Component* meters[] = { editor->inputMeter.get(), editor->lowMeter.get(), editor->highMeter.get(),
                                        editor->gainMeter.get(), editor->outputMeter.get() };

    // The glows are checked in the order input, low, high, gain, output, which differs from the
    // placement table's order.
    ASSERT_EQ (editor->meterBlooms.size(), 5u);
    for (size_t i = 0; i < 5; ++i)
        EXPECT_EQ (editor->meterBlooms[i]->getBounds(), meters[i]->getBounds().expanded (margin)) << "glow " << i;
}

// Test names come out as "1112x424", "1390x530" and so on.
INSTANTIATE_TEST_SUITE_P (HostSizes, EditorLayoutAtSize,
                          ::testing::Values (WindowSize { 1112, 424, 1.0f }, WindowSize { 1390, 530, 1.25f },
                                             WindowSize { 1668, 636, 1.5f }, WindowSize { 2224, 848, 2.0f }),
                          [] (const auto& sizeInfo) { return std::to_string (sizeInfo.param.width) + "x" + std::to_string (sizeInfo.param.height); });

TEST_F (EditorFixture, HalfwayProductsRoundToTheEvenPixel)
{
    // Reference figures: at 1.5 the header's halves go to the even neighbour, at 1.25 too.
    editor->setSize (1668, 636);
    // At 1.5 the header's x positions all end in .5 (460.5, 868.5, 943.5, 1048.5, 1141.5) and
    // round to the even neighbour.
    EXPECT_EQ (editor->previousButton.getX(), 460);
    EXPECT_EQ (editor->nextButton.getX(), 868);
    EXPECT_EQ (editor->saveButton.getX(), 944);
    EXPECT_EQ (editor->initButton.getX(), 1048);
    EXPECT_EQ (editor->actionsButton.getX(), 1142);
    // 30 × 1.5 = 45 exactly, while the update notice's 25 × 1.5 = 37.5 rounds to 38.
    EXPECT_EQ (editor->previousButton.getHeight(), 45);
    EXPECT_EQ (editor->updateButton.getHeight(), 38);
    // The low meter sits at 28 × 1.5 = 42, and its glow sits 24 × 1.5 = 36 to the left of it.
    EXPECT_EQ (editor->meterBlooms[1]->getX(), editor->lowMeter->getX() - 36);

    editor->setSize (1390, 530);
    EXPECT_EQ (editor->previousButton.getBounds(), Rect (384, 25, 52, 38));

    editor->setSize (1112, 424);
    // At 1.0 the low meter {28, 156, 52, 248} grows by 24 on each side to {4, 132, 100, 296}.
    EXPECT_EQ (editor->meterBlooms[1]->getBounds(), Rect (4, 132, 100, 296));
}

TEST_F (EditorFixture, AnImposedOffRatioSizeScalesByTheSmallerRatioFromTheTopLeft)
{
    editor->setSize (1500, 424);

    // 1500/1112 is larger than 424/424, so the smaller ratio gives a scale of 1 and the layout
    // keeps its design size.
    EXPECT_FLOAT_EQ (editor->uiScale, 1.0f);
    EXPECT_EQ (editor->canvas.getBounds(), Rect (0, 0, 1500, 424));
    EXPECT_EQ (editor->panelSurface->getBounds(), Rect (20, 76, 1072, 336));
    EXPECT_EQ (editor->softClipSwitch->getBounds(), Rect (952, 96, 148, 40));

    // The area right of the canvas shows the background.
    const auto image = renderComponent (*editor);
    // x = 1300 lies right of the 1112-unit canvas content, so only background is drawn there.
    EXPECT_EQ (pixel (image, 1300, 300).getNativeARGB(), 0xff101a1dU);
}

TEST_F (EditorFixture, HostSizeRequestsAreHeldToTheLimitsAndTheAspectRatio)
{
    const auto* limits = editor->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_TRUE (editor->isResizable());
    EXPECT_EQ (limits->getMinimumWidth(), 1112);
    EXPECT_EQ (limits->getMinimumHeight(), 424);
    EXPECT_EQ (limits->getMaximumWidth(), 2224);
    EXPECT_EQ (limits->getMaximumHeight(), 848);
    EXPECT_DOUBLE_EQ (limits->getFixedAspectRatio(), 1112.0 / 424.0);

    const struct
    {
        Rect requested;
        int width, height;
    } cases[] = {
        { { 0, 0, 800, 300 }, 1112, 424 },   // too small
        { { 0, 0, 3000, 1200 }, 2224, 848 }, // too large
        { { 0, 0, 1668, 636 }, 1668, 636 },  // on the ratio, inside the limits
    };

    for (const auto& c : cases)
    {
        // The constrainer applies the minimum, the maximum and the aspect ratio to each request.
        editor->setBoundsConstrained (c.requested);
        EXPECT_EQ (editor->getWidth(), c.width) << c.requested.toString();
        EXPECT_EQ (editor->getHeight(), c.height) << c.requested.toString();
    }

    // Off the ratio: the result keeps the ratio (within a pixel of rounding).
    editor->setBoundsConstrained ({ 0, 0, 1112, 424 });
    editor->setBoundsConstrained ({ 0, 0, 1112, 600 });
    EXPECT_NEAR ((double) editor->getWidth() / editor->getHeight(), 1112.0 / 424.0, 0.01);
}

TEST_F (EditorFixture, PanelDrawsBackgroundTitleSurfaceAndCaptions)
{
    // One timer tick is needed before rendering so the switches show their parameter values.
    editor->timerCallback(); // switches take their parameters

    for (const float scale : { 1.0f, 2.0f })
    {
        editor->setSize (juce::roundToInt (1112 * scale), juce::roundToInt (424 * scale));
        const auto image = renderComponent (*editor);
        // Converts canvas units to pixels at this pass's scale.
        const auto at = [scale] (int v) { return scaled (scale, v); };
        SCOPED_TRACE (scale);

        // Background outside the panel and the header's controls
        EXPECT_EQ (pixel (image, at (5), at (70)).getNativeARGB(), 0xff101a1dU);

        // Title (white) and subtitle (cyan) in their canvas rectangles
        EXPECT_GT (brightest (image, scaled (scale, Rect (24, 16, 260, 30))), 200);
        EXPECT_GT (brightest (image, scaled (scale, Rect (27, 47, 220, 15))), 120);

        // Panel surface near its top left: the body gradient's upper colour (the sheen
        // adds at most a few steps there)
        const auto body = pixel (image, at (20) + 12, at (76) + 12);
        // A tolerance of 4 steps per channel leaves room for the sheen.
        EXPECT_NEAR (body.getRed(), 0x25, 4);
        EXPECT_NEAR (body.getGreen(), 0x3b, 4);
        EXPECT_NEAR (body.getBlue(), 0x40, 4);

        // Captions over the rotary controls and the switches: white text in the band above
        // each control
        for (auto* slider : { &editor->bandFocusSlider, &editor->wetSlider })
            EXPECT_GT (brightest (image, { slider->getX(), slider->getY() - at (10), slider->getWidth(), at (10) }), 150);

        // For the switches the band starts 4 units above the switch and reaches 6 units into it.
        for (auto* sw : { editor->shapeSwitch.get(), editor->softClipSwitch.get() })
            EXPECT_GT (brightest (image, { sw->getX(), sw->getY() - at (4), sw->getWidth(), at (10) }), 150);

        // When the environment variable names a folder, the renders are written there as
        // panel-1x.png and panel-2x.png.
        if (const auto dir = juce::SystemStats::getEnvironmentVariable ("QUENLOW_RENDER_DIR", {}); dir.isNotEmpty())
        {
            juce::File file = juce::File (dir).getChildFile ("panel-" + juce::String (scale, 0) + "x.png");
            // The old file is deleted first, because FileOutputStream appends to an existing file.
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (image, out);
        }
    }
}

TEST (PanelSurface, RadiiAndRimStayInPixelsAtEverySize)
{
    // Needed because this test has no editor fixture to set up the GUI side of JUCE.
    juce::ScopedJuceInitialiser_GUI gui;
    QuenlowPanelSurface surface;

    for (const int factor : { 1, 2 })
    {
        surface.setSize (1072 * factor, 336 * factor);
        // A transparent background means the alpha channel shows exactly where the surface draws.
        const auto image = renderComponent (surface, juce::Colours::transparentBlack);
        SCOPED_TRACE (factor);

        // A corner of radius 8 px leaves (1, 1) empty and covers (4, 4) at both sizes; a
        // radius that grew with the size would leave (4, 4) empty at twice the size.
        EXPECT_EQ (image.getPixelAt (1, 1).getAlpha(), 0);
        EXPECT_EQ (image.getPixelAt (4, 4).getAlpha(), 255);

        // The cyan rim runs along the top edge, brighter and bluer than the body below it.
        const auto rim = image.getPixelAt (surface.getWidth() / 2, 0);
        // The comparison pixel is six pixels below the rim, in the same column at mid-width.
        const auto below = image.getPixelAt (surface.getWidth() / 2, 6);
        EXPECT_GT (rim.getBlue(), below.getBlue() + 25);
        EXPECT_GT (rim.getGreen(), below.getGreen() + 20);

        // The body darkens from top to bottom.
        EXPECT_GT (image.getPixelAt (surface.getWidth() / 5, 10).getGreen(),
                   image.getPixelAt (surface.getWidth() / 5, surface.getHeight() - 10).getGreen() + 15);
    }
}
