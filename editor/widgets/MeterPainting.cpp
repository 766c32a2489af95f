/*
 * Draws the parts that the level meter and the gain meter share, in fixed layers. drawHousing
 * paints a shadow offset two pixels down, then the body gradient, a dark inner rim, an accent
 * outer rim and a top highlight, each over the last. drawSegment draws one 16 px bar cell, either
 * lit with two soft halos around a gradient body, or unlit as a dim fill with an optional faint
 * rim. The font helpers only fix the style for a given height.
 */
#include "MeterPainting.h"

#include "editor/ShapeClippedContext.h"

namespace MeterPainting
{
    void drawHousing (juce::Graphics& g, float w, float h, juce::Colour accent)
    {
        const float cx = w * 0.5f;

        {
            // The body covers the shadow but for its lowest rows and the corners.
            const ScopedCoveredArea underBody (g, juce::Rectangle<float> (0.0f, 0.0f, w, h).reduced (5.0f));
            // The shadow is the housing shape moved 2 px down, which is why housingReach adds 2 to
            // the height.
            g.setColour (black.withAlpha ((juce::uint8) 117));
            g.fillRoundedRectangle (0.0f, 2.0f, w, h, 5.0f);
        }

        // Drawn after the shadow, so the body hides all of it except the strip that shows below.
        g.setGradientFill (verticalGradient (juce::Colour (0xff1a292d).brighter (0.022f), cx, 0.0f,
                                             juce::Colour (0xff0b1214).brighter (0.05f), h));
        g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);

        g.setColour (black.withAlpha ((juce::uint8) 163));
        // Inset 1 px, with the size held at zero or above so that a meter narrower than 2 px gives
        // no negative rectangle.
        g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f), 4.0f, 1.2f);

        g.setColour (accent.withAlpha ((juce::uint8) 66));
        // At half-pixel coordinates a 0.7 px stroke lies inside the outermost pixel row and
        // column, from 0.15 to 0.85.
        g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 5.0f, 0.7f);

        g.setColour (white.withAlpha ((juce::uint8) 26));
        // The line stops 4 px short of each end so that it stays clear of the 5 px corner
        // rounding.
        g.drawLine (4.0f, 1.0f, w - 4.0f, 1.0f, 0.65f);
    }

    void drawSegment (juce::Graphics& g, float x, float y, float height, juce::Colour colour,
                      bool lit, bool drawUnlitRim)
    {
        constexpr float width = 16.0f;
        const juce::Rectangle<float> segment (x, y, width, height);

        // The halos widen outwards: the outer one is 16 + 2 × 3.5 = 23 px wide and the inner one
        // 16 + 2 × 1.8 = 19.6 px. The early return keeps the unlit fill and rim off a lit segment.
        if (lit)
        {
            g.setColour (colour.withAlpha ((juce::uint8) 9));
            g.fillRoundedRectangle (x - 3.5f, y - 2.0f, 23.0f, height + 4.0f, 2.0f);

            g.setColour (colour.withAlpha ((juce::uint8) 31));
            g.fillRoundedRectangle (x - 1.8f, y - 0.9f, 19.6f, height + 1.8f, 1.5f);

            g.setGradientFill (verticalGradient (colour.brighter (0.18f), x + 8.0f, y,
                                                 colour.darker (0.12f), y + height));
            g.fillRoundedRectangle (segment, 1.1f);
            return;
        }

        // The unlit fill ignores `colour`; the segment's colour appears only in the optional rim.
        g.setGradientFill (verticalGradient (juce::Colour (0xff28434a).withAlpha ((juce::uint8) 97), x + 8.0f, y,
                                             juce::Colour (0xff102126).withAlpha ((juce::uint8) 138), y + height));
        g.fillRoundedRectangle (segment, 1.0f);

        if (drawUnlitRim)
        {
            g.setColour (colour.withAlpha ((juce::uint8) 19));
            // Inset a quarter pixel on each side, so the rim is 16 − 0.5 = 15.5 px wide.
            g.drawRoundedRectangle (x + 0.25f, y + 0.25f, 15.5f, height - 0.5f, 0.8f, 0.45f);
        }
    }

    juce::Font boldFont (float height) { return juce::Font (height, juce::Font::bold); }
    juce::Font plainFont (float height) { return juce::Font (height, juce::Font::plain); }
}
