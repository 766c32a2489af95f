/*
 * Draws a soft glow over a meter, following either one of the processor's level meters or its gain
 * change. A reading is taken atomically and turned by glowFor into a strength, a colour and a
 * centre row, measured from the meter's bounds inside the bloom's wider ones. updateReading,
 * called by a tick, stores the reading, compares the new glow with the one last shown, and
 * repaints the old and new glow areas only when they differ. paint recomputes the glow from the
 * stored reading, so it draws what the last update took.
 */
#include "QuenlowMeterBloom.h"

#include "editor/Colours.h"
#include "processor/QuenlowAudioProcessor.h"

namespace
{
    constexpr float margin = 24.0f; // how far the bloom reaches beyond its meter
    constexpr float glowRadius = 43.0f;
    constexpr float glowHalfHeight = 38.0f;
    constexpr float topRow = 58.0f;      // glow centre at full reading
    constexpr float hotLevelDb = -12.0f; // above this a level glow turns amber
}

QuenlowMeterBloom::QuenlowMeterBloom (QuenlowAudioProcessor& processor, int glowKind,
                                      int meterIndexToFollow, juce::Colour glowColour)
    : audioProcessor (processor),
      kind (glowKind),
      meterIndex (meterIndexToFollow),
      colour (glowColour)
{
    jassert (kind == levelGlow || kind == gainChangeGlow);
    // Only a level glow reads `meters`; a gain-change glow never uses meterIndex.
    jassert (kind != levelGlow || (meterIndex >= 0 && meterIndex < (int) audioProcessor.meters.size()));
    // Lies over the meter it surrounds and lets clicks through to it.
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
    shownReading = takeReading();
    shownGlow = glowFor (shownReading);
}

QuenlowMeterBloom::~QuenlowMeterBloom() = default;

float QuenlowMeterBloom::takeReading() const noexcept
{
    return kind == levelGlow ? audioProcessor.meters[(size_t) meterIndex].levelDb.load (std::memory_order_relaxed)
                             : audioProcessor.gainChangeDb.load (std::memory_order_relaxed);
}

QuenlowMeterBloom::Glow QuenlowMeterBloom::glowFor (float reading) const noexcept
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();

    Glow glow;
    // The meter's horizontal centre inside the bloom: a width of 152 gives (152 − 48) × 0.5 + 24 =
    // 76.
    glow.x0 = juce::jmax (width - 2.0f * margin, 0.0f) * 0.5f + margin;
    // The meter's height less 74, at least 24; a bloom 348 tall gives 300 − 74 = 226.
    glow.travel = juce::jmax (juce::jmax (height - 2.0f * margin, 0.0f) - 74.0f, 24.0f);

    if (kind == levelGlow)
    {
        const float level = juce::jlimit (-60.0f, 6.0f, reading);
        // Maps −60 to 6 dB onto 0 to 1: −27 dB gives 33 / 66 = 0.5, placing the centre half the
        // travel above the bottom row, travel + 58.
        glow.strength = juce::jlimit (0.0f, 1.0f, (level + 60.0f) / 66.0f);
        glow.colour = level > hotLevelDb ? accentAmber : colour;
        glow.centreRow = glow.travel + topRow - glow.travel * glow.strength;
    }
    else
    {
        const float gain = juce::jlimit (-24.0f, 24.0f, reading);
        glow.strength = juce::jlimit (0.0f, 1.0f, std::abs (gain) / 24.0f);
        glow.colour = gain >= 0.0f ? accentCyan : accentAmber;
        // Zero gain centres the glow mid-travel, and ±24 dB moves it half the travel up or down;
        // +12 dB with a travel of 200 gives 100 + 58 − 50 = 108.
        glow.centreRow = glow.travel * 0.5f + topRow - glow.travel * gain / 48.0f;
    }

    return glow;
}

bool QuenlowMeterBloom::Glow::operator== (const Glow& other) const noexcept
{
    // Two glows that both fail isVisible compare equal whatever their other fields, and one that
    // passes never equals one that fails.
    if (! isVisible() || ! other.isVisible())
        return isVisible() == other.isVisible();

    return strength == other.strength && colour == other.colour && x0 == other.x0
           && centreRow == other.centreRow && travel == other.travel;
}

juce::Rectangle<int> QuenlowMeterBloom::Glow::area() const noexcept
{
    if (! isVisible())
        return {};

    // The ellipse's bounds and a pixel to spare for anti-aliasing.
    return juce::Rectangle<float> (x0 - glowRadius - 1.0f, centreRow - glowHalfHeight - 1.0f,
                                   2.0f * glowRadius + 2.0f, 2.0f * glowHalfHeight + 2.0f)
        .getSmallestIntegerContainer();
}

juce::Rectangle<int> QuenlowMeterBloom::getGlowReach() const noexcept
{
    // The centre row runs from topRow (full reading) down to topRow + travel.
    Glow lowest = glowFor (shownReading), highest = lowest;
    // Both extremes use the current glow's x0 and travel at full strength, so their union covers
    // every row the centre can take at this size.
    lowest.strength = highest.strength = 1.0f;
    highest.centreRow = topRow;
    lowest.centreRow = topRow + lowest.travel;
    return highest.area().getUnion (lowest.area());
}

void QuenlowMeterBloom::updateReading()
{
    const float reading = takeReading();
    const auto glow = glowFor (reading);

    // Paint draws the reading taken here, whether or not it shows differently.
    shownReading = reading;

    if (glow == shownGlow)
        return;

    // Repaints the old area to clear the last glow and the new area to draw the next one.
    repaint (shownGlow.area());
    repaint (glow.area());
    shownGlow = glow;
}

void QuenlowMeterBloom::paint (juce::Graphics& g)
{
    const auto [strength, glowColour, x0, centreRow, travel] = glowFor (shownReading);

    // Below this strength the glow is too faint to draw.
    if (strength <= 0.001f)
        return;

    // A radial gradient reaching glowRadius horizontally; the ellipse is shorter vertically, so
    // its top and bottom cut the gradient before it fades.
    juce::ColourGradient glow (glowColour.withAlpha (strength * 0.3f), x0, centreRow,
                               glowColour.withAlpha (0.0f), x0 + glowRadius, centreRow, true);
    glow.addColour (0.32, glowColour.withAlpha (strength * 0.135f));
    glow.addColour (0.66, glowColour.withAlpha (strength * 0.04f));
    glow.addColour (0.86, glowColour.withAlpha (strength * 0.008f));

    // Keep the glow off the meter's bar: a 22 px strip down the centre stays unpainted.
    g.excludeClipRegion ({ juce::roundToInt (x0 - 11.0f), 55, 22, juce::roundToInt (travel + 6.0f) });
    g.setGradientFill (glow);
    g.fillEllipse (x0 - glowRadius, centreRow - glowHalfHeight, 2.0f * glowRadius, 2.0f * glowHalfHeight);
}
