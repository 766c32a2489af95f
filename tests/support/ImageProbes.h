#pragma once

// Pixel probes for off-screen rendering tests: colour comparison with a tolerance, coverage
// masks of reference text, and ink bounds.

#include <juce_gui_basics/juce_gui_basics.h>
#include <gtest/gtest.h>

#include <functional>

namespace probes
{
    /** Compares two colours channel by channel in premultiplied form, so a faint pixel is not
        judged by its (imprecise) unpremultiplied hue. */
    inline ::testing::AssertionResult colourNear (juce::Colour actual, juce::Colour expected, int tolerance)
    {
        const auto a = actual.getPixelARGB();
        const auto e = expected.getPixelARGB();
        const int diffs[] = { std::abs ((int) a.getAlpha() - (int) e.getAlpha()),
                              std::abs ((int) a.getRed() - (int) e.getRed()),
                              std::abs ((int) a.getGreen() - (int) e.getGreen()),
                              std::abs ((int) a.getBlue() - (int) e.getBlue()) };

        for (auto d : diffs)
            if (d > tolerance)
                return ::testing::AssertionFailure() << "pixel 0x" << actual.toDisplayString (true)
                                                     << ", expected 0x" << expected.toDisplayString (true)
                                                     << " (tolerance " << tolerance << ")";
        return ::testing::AssertionSuccess();
    }

    /** Colour of the pixel, or transparent black outside the image. */
    inline juce::Colour pixel (const juce::Image& image, int x, int y)
    {
        if (! image.getBounds().contains (x, y))
            return {};
        return image.getPixelAt (x, y);
    }

    inline float alphaOf (const juce::Image& image, int x, int y)
    {
        return pixel (image, x, y).getFloatAlpha();
    }

    /** Opaque white text drawn by the framework into a transparent image: its alpha is the text's
        coverage, the reference against which a look-and-feel's text is compared. */
    inline juce::Image textCoverage (int width, int height, const juce::String& text, const juce::Font& font,
                                     juce::Rectangle<int> area, juce::Justification justification)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        g.setColour (juce::Colours::white);
        g.setFont (font);
        g.drawText (text, area, justification, true);
        return image;
    }

    /** Smallest rectangle holding every pixel that passes the test (empty when none does). */
    inline juce::Rectangle<int> inkBounds (juce::Rectangle<int> region,
                                           const std::function<bool (int x, int y)>& isInk)
    {
        juce::Rectangle<int> bounds;
        bool found = false;
        for (int y = region.getY(); y < region.getBottom(); ++y)
            for (int x = region.getX(); x < region.getRight(); ++x)
                if (isInk (x, y))
                {
                    const juce::Rectangle<int> cell (x, y, 1, 1);
                    bounds = found ? bounds.getUnion (cell) : cell;
                    found = true;
                }
        return bounds;
    }
} // namespace probes
