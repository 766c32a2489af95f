/*
 * Draws an amber LCD whose text is built from 5 x 7 dot glyphs, each dot a square of dotSize
 * pixels and each character a cell six dots wide. setPreset, showNotice and clearNotice store
 * upper-cased text and restart the marquee. updateMarquee works out how far the text overflows its
 * window, steps scrollOffset along it and ends notices, and paint shifts the text by scrollOffset
 * inside a clip. Both start times come from the same high-resolution millisecond counter, so
 * subtracting them gives elapsed time.
 */
#include "QuenlowPresetLcd.h"

#include <cmath>

namespace
{
    struct Glyph
    {
        char character;
        juce::uint8 rows[7];
    };

    // 5 x 7 dot font; a set bit is a dark dot, bit 0x10 the leftmost column.
    constexpr Glyph glyphs[] = {
        { '*', { 0x00, 0x15, 0x0E, 0x1F, 0x0E, 0x15, 0x00 } },
        { '-', { 0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00 } },
        { '.', { 0x00, 0x00, 0x00, 0x00, 0x00, 0x06, 0x06 } },
        { '/', { 0x01, 0x02, 0x04, 0x08, 0x10, 0x00, 0x00 } },
        { '0', { 0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E } },
        { '1', { 0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E } },
        { '2', { 0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F } },
        { '3', { 0x1E, 0x01, 0x01, 0x0E, 0x01, 0x01, 0x1E } },
        { '4', { 0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02 } },
        { '5', { 0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E } },
        { '6', { 0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E } },
        { '7', { 0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08 } },
        { '8', { 0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E } },
        { '9', { 0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C } },
        { 'A', { 0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11 } },
        { 'B', { 0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E } },
        { 'C', { 0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E } },
        { 'D', { 0x1E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x1E } },
        { 'E', { 0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F } },
        { 'F', { 0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10 } },
        { 'G', { 0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0E } },
        { 'H', { 0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11 } },
        { 'I', { 0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E } },
        { 'J', { 0x07, 0x02, 0x02, 0x02, 0x12, 0x12, 0x0C } },
        { 'K', { 0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11 } },
        { 'L', { 0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F } },
        { 'M', { 0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11 } },
        { 'N', { 0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11 } },
        { 'O', { 0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E } },
        { 'P', { 0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10 } },
        { 'Q', { 0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D } },
        { 'R', { 0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11 } },
        { 'S', { 0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E } },
        { 'T', { 0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04 } },
        { 'U', { 0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E } },
        { 'V', { 0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04 } },
        { 'W', { 0x11, 0x11, 0x11, 0x15, 0x15, 0x1B, 0x11 } },
        { 'X', { 0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11 } },
        { 'Y', { 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04, 0x04 } },
        { 'Z', { 0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F } },
    };

    // Marquee timing: stand still, then one character per step, then stand still at the end.
    constexpr double holdMs = 1500.0;
    constexpr double stepMs = 225.0;

    const juce::Colour dotColour { 0xeb2b1c08 };
}

QuenlowPresetLcdPaint::QuenlowPresetLcdPaint()
    : marqueeStartMs (juce::Time::getMillisecondCounterHiRes())
{
}

QuenlowPresetLcdPaint::~QuenlowPresetLcdPaint() = default;

// Linear search of the table. Lower-case letters have no entry, which is why setPreset and
// showNotice upper-case their text first.
std::array<juce::uint8, 7> QuenlowPresetLcdPaint::lcdGlyph (juce::juce_wchar character) noexcept
{
    for (const auto& glyph : glyphs)
        if (static_cast<juce::juce_wchar> (glyph.character) == character)
            return { glyph.rows[0], glyph.rows[1], glyph.rows[2], glyph.rows[3],
                     glyph.rows[4], glyph.rows[5], glyph.rows[6] };
    // Value-initialised, so an unknown character draws nothing but still takes a full-width cell.
    return {};
}

// The display is designed for a height of 30 px and grows its dots up to twice that.
float QuenlowPresetLcdPaint::drawingScale() const noexcept
{
    // For example a height of 45 px gives 1.5, 20 px gives the floor of 1.0 and 80 px the ceiling
    // of 2.0.
    return juce::jlimit (1.0f, 2.0f, static_cast<float> (getHeight()) / 30.0f);
}

int QuenlowPresetLcdPaint::dotSize() const noexcept
{
    // Two pixels per dot at scale 1, rounded: 1.5 gives 3 px, 1.2 gives 2 px.
    return juce::roundToInt (2.0f * drawingScale());
}

void QuenlowPresetLcdPaint::restartMarquee()
{
    marqueeStartMs = juce::Time::getMillisecondCounterHiRes();
    scrollOffset = 0.0f;
}

juce::String QuenlowPresetLcdPaint::shownText() const
{
    if (noticeText.isNotEmpty())
        return noticeText;

    return modified ? presetText + " *" : presetText;
}

void QuenlowPresetLcdPaint::setPreset (int number, const juce::String& name, bool isModified)
{
    const auto text = name.toUpperCase();
    if (number != presetNumber || text != presetText)
    {
        presetNumber = number;
        presetText = text;

        if (noticeText.isEmpty()) // a notice keeps its own marquee running
            restartMarquee();

        modified = isModified;
        repaint();
    }
    else if (isModified != modified)
    {
        // Only the flag changed: the star comes or goes without restarting the marquee, though it
        // makes the text two characters longer.
        modified = isModified;
        repaint();
    }
}

void QuenlowPresetLcdPaint::showNotice (const juce::String& text)
{
    noticeText = text.toUpperCase();
    noticeStartMs = juce::Time::getMillisecondCounterHiRes();
    restartMarquee();
    repaint();
}

void QuenlowPresetLcdPaint::clearNotice()
{
    if (noticeText.isEmpty())
        return;

    noticeText.clear();
    restartMarquee();
    repaint();
}

void QuenlowPresetLcdPaint::updateMarquee()
{
    const float s = drawingScale();
    const int p = dotSize();
    // The name window's width, the same expression paint uses for its clip. At width 200 and
    // height 30 (s = 1, p = 2) it is (195 + 2.5 - 10) - (15 + 2.5 + 48) = 122 px.
    const float available = (static_cast<float> (juce::jmax (getWidth() - 5, 0)) + 2.5f - 10.0f * s)
                            - (15.0f * s + 2.5f + static_cast<float> (24 * p));
    const int n = shownText().length();
    // Five dots and a gap per character, minus the trailing gap: 12 characters at p = 2 take 71 x
    // 2 = 142 px.
    const int textWidth = n > 0 ? (6 * n - 1) * p : 0;
    const float overflow = juce::jmax (static_cast<float> (textWidth) - available, 0.0f);
    // Steps of one character (6 p), rounded up so the last step reaches the end. An overflow of 20
    // px at p = 2 gives ceil(20 / 12) = 2 steps and a cycle of 2 x 225 + 3000 = 3450 ms.
    const int steps = juce::jmax (1, static_cast<int> (std::ceil (overflow / static_cast<float> (6 * p))));
    const double cycleMs = steps * stepMs + holdMs + holdMs;
    const double now = juce::Time::getMillisecondCounterHiRes();

    // A notice stays for one pass of the marquee, so that all of it was on show.
    if (noticeText.isNotEmpty() && now - noticeStartMs >= juce::jmax (noticeMinimumMs, overflow > 0.0f ? cycleMs : 0.0))
    {
        clearNotice();
        return;
    }

    const float previousOffset = scrollOffset;

    // Text that fits is pinned at the start, and it repaints only if a longer text had left it
    // scrolled.
    if (overflow == 0.0f)
    {
        scrollOffset = 0.0f;

        if (previousOffset != 0.0f)
            repaint();

        return;
    }

    const double elapsed = now - marqueeStartMs;

    // Offset 0 through the first hold, one character more every stepMs, then k clamps at steps for
    // the closing hold. At elapsed 1800 ms k = floor(300 / 225) = 1, and at 2000 ms k = 2. When a
    // cycle ends the clock restarts and this tick shows offset 0.
    int k = 0;
    if (elapsed >= cycleMs)
        marqueeStartMs = now;
    else if (elapsed > holdMs)
        k = juce::jlimit (0, steps, static_cast<int> (std::floor ((elapsed - holdMs) / stepMs)));

    // The last step may pass the overflow, so it is clamped: with the numbers above, k = 2 gives
    // min(24, 20) = 20 px, which puts the text's end at the window's right edge.
    scrollOffset = juce::jmin (static_cast<float> (6 * p * k), overflow);

    if (scrollOffset != previousOffset)
        repaint();
}

// Clicks only when the button is released inside the display, so a drag off it does nothing; an
// empty onClick is skipped.
void QuenlowPresetLcdPaint::mouseUp (const juce::MouseEvent& event)
{
    const auto pos = event.getPosition();
    if (pos.x >= 0 && pos.x < getWidth() && pos.y >= 0 && pos.y < getHeight() && onClick)
        onClick();
}

void QuenlowPresetLcdPaint::drawLcdText (juce::Graphics& g, const juce::String& text, int x, int y) const
{
    const int p = dotSize();
    int cell = 0;
    // Cell i starts 6 p x i pixels in; column c tests bit 0x10 >> c, so c = 0 is the leftmost dot.
    for (auto character : text)
    {
        const auto rows = lcdGlyph (character);
        for (int r = 0; r < 7; ++r)
            for (int c = 0; c < 5; ++c)
                if ((rows[(size_t) r] & (0x10 >> c)) != 0)
                    g.fillRect (x + 6 * p * cell + c * p, y + r * p, p, p);
        ++cell;
    }
}

void QuenlowPresetLcdPaint::paint (juce::Graphics& g)
{
    const float w = static_cast<float> (juce::jmax (getWidth() - 1, 0));
    const float h = static_cast<float> (juce::jmax (getHeight() - 1, 0));
    const float iw = juce::jmax (w - 4.0f, 0.0f);
    const float ih = juce::jmax (h - 3.6f, 0.0f);

    // Drop shadow, bezel and its border.
    g.setColour (juce::Colour (0x94000000));
    g.fillRoundedRectangle (0.5f, 1.7f, w, h, 5.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff35270d), w / 2.0f + 0.5f, 0.5f,
                                             juce::Colour (0xff0d1112), w / 2.0f + 0.5f, h + 0.5f, false));
    g.fillRoundedRectangle (0.5f, 0.5f, w, h, 5.0f);

    g.setColour (juce::Colour (0xe60b1011));
    g.drawRoundedRectangle (0.5f, 0.5f, w, h, 5.0f, 1.1f);

    // Amber glass with its rim, shade and highlight.
    g.setGradientFill (juce::ColourGradient (juce::Colour (0xffffdc76), iw / 2.0f + 2.5f, 2.3f,
                                             juce::Colour (0xffffaa35), iw / 2.0f + 2.5f, ih + 2.3f, false));
    g.fillRoundedRectangle (2.5f, 2.3f, iw, ih, 3.2f);

    g.setColour (juce::Colour (0x9e6b4a10));
    g.drawRoundedRectangle (3.0f, 2.8f, juce::jmax (iw - 1.0f, 0.0f), juce::jmax (ih - 1.0f, 0.0f), 3.0f, 0.85f);

    g.setColour (juce::Colour (0x21000000));
    g.drawRoundedRectangle (3.2f, 3.7f, juce::jmax (iw - 1.4f, 0.0f), juce::jmax (ih - 1.4f, 0.0f), 2.6f, 1.1f);

    g.setColour (juce::Colour (0x3dffffff));
    g.drawLine (5.5f, 3.0f, iw - 0.5f, 3.0f, 0.65f);

    // Number in a fixed two-digit field, then the name sliding under its own window.
    const float s = drawingScale();
    const int p = dotSize();
    const int x0 = juce::roundToInt (15.0f * s + 2.5f);
    // Centres the text in the glass: the glyphs are 7 dots tall, 14 s pixels when p equals 2 s.
    const int y0 = juce::roundToInt (ih / 2.0f + 2.3f - 7.0f * s);

    g.setColour (dotColour);
    drawLcdText (g, juce::String (presetNumber).paddedLeft ('0', 2), x0, y0);

    // The name starts four cells (24 p) after the number: two digits and two empty cells.
    const int nameX = x0 + 24 * p;
    juce::Graphics::ScopedSaveState clipped (g);
    // The same width as updateMarquee's available space, and never less than 1 px.
    g.reduceClipRegion (nameX, 2,
                        juce::jmax (1, juce::roundToInt (iw + 2.5f - 10.0f * s - static_cast<float> (nameX))),
                        juce::roundToInt (ih));
    drawLcdText (g, shownText(), nameX - juce::roundToInt (scrollOffset), y0);
}
