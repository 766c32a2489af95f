#pragma once

#include <juce_graphics/juce_graphics.h>

/** Drawing shared by the level meter and the gain meter: the housing behind each meter, a
    single bar segment, and the fonts and colour helpers they both use. */
namespace MeterPainting
{
    /** Shadow, body gradient, dark and accent rims and the top highlight of a w x h meter. */
    void drawHousing (juce::Graphics& g, float w, float h, juce::Colour accent);

    /** Every pixel drawHousing touches for a meter of this size: the housing and its shadow,
        which reaches two pixels below. */
    inline juce::Rectangle<int> housingReach (int w, int h) noexcept { return { 0, 0, w, h + 2 }; }

    /** One 16 px wide bar segment at (x, y) and `height` tall in colour `colour`. The unlit
        rim is drawn only by the level meter. */
    void drawSegment (juce::Graphics& g, float x, float y, float height, juce::Colour colour,
                      bool lit, bool drawUnlitRim);

    /** The default typeface at the given height, bold or plain. */
    juce::Font boldFont (float height);
    juce::Font plainFont (float height);

    /** The widgets' drawing scale: width over the width in the design canvas, kept in 1..2. */
    inline float widgetScale (float width, float designWidthOfWidget)
    {
        return juce::jlimit (1.0f, 2.0f, width / designWidthOfWidget);
    }

    /** Linear two-colour gradient from (x, y1) to (x, y2). */
    inline juce::ColourGradient verticalGradient (juce::Colour top, float x, float y1,
                                                  juce::Colour bottom, float y2)
    {
        return juce::ColourGradient (top, x, y1, bottom, x, y2, false);
    }

    inline const juce::Colour white { 0xffffffff };
    inline const juce::Colour black { 0xff000000 };
    inline const juce::Colour wellTop { 0xff16292e };
    inline const juce::Colour wellBottom { 0xff071013 };
}
