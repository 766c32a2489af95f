#include "QuenlowGainMeter.h"

#include "MeterPainting.h"
#include "PaintedLayers.h"
#include "editor/Colours.h"
#include "processor/QuenlowAudioProcessor.h"

#include <cstring>

namespace
{
    constexpr float fullScaleDb = 24.0f; // the bar's range each way from zero
    constexpr int segmentsPerSide = 8;   // one per 3 dB
    constexpr float segmentStepDb = fullScaleDb / (float) segmentsPerSide;
    constexpr float designWidthOfMeter = 104.0f;
    constexpr float minimumWidthForScale = 72.0f;
}

QuenlowGainMeter::QuenlowGainMeter (QuenlowAudioProcessor& processor)
    : audioProcessor (processor)
{
    // The shadow reaches below the bounds and the scale labels start left of them.
    setPaintingIsUnclipped (true);
    shownGainDb = audioProcessor.gainChangeDb.load (std::memory_order_relaxed);
    shownText = valueText (shownGainDb);
}

juce::String QuenlowGainMeter::valueText (float gainDb)
{
    // One decimal; a change that rounds to zero reads as zero, never with a minus sign.
    auto number = juce::String ((double) gainDb, 1);

    if (! number.containsAnyOf ("123456789"))
        number = number.removeCharacters ("-");

    return number + " dB";
}

void QuenlowGainMeter::updateReading()
{
    const float gain = audioProcessor.gainChangeDb.load (std::memory_order_relaxed);

    // The very same bits draw the very same pixels; -0 and 0, though equal, do not count as
    // the same here.
    if (std::memcmp (&gain, &shownGainDb, sizeof (gain)) == 0)
        return;

    auto text = valueText (gain);

    // The text counts on its own: readings that compare equal may still be written apart.
    if (gain == shownGainDb && text == shownText)
        return;

    shownGainDb = gain;
    shownText = std::move (text);

    // What the gain change draws: the rim glow around the well (cx - 15.85 to cx + 15.85,
    // 27.65 to b + 40.35), the segments inside it, and the value in its box below the bar;
    // a pixel to spare for anti-aliasing.
    const float w = (float) getWidth();
    const float cx = w * 0.5f;
    const float b = juce::jmax ((float) getHeight() - 74.0f, 24.0f);
    const float s = MeterPainting::widgetScale (w, designWidthOfMeter);

    repaint (juce::Rectangle<float> (cx - 17.0f, 26.0f, 34.0f, b + 16.0f).getSmallestIntegerContainer());

    // At larger sizes the value's box reaches below the meter, where only the panel can
    // mark it for repainting.
    const auto valueBox = juce::Rectangle<float> (0.0f, b + 33.0f + 8.0f * s, w, 22.0f * s + 2.0f).getSmallestIntegerContainer();

    if (auto* parent = getParentComponent())
        parent->repaint (valueBox + getPosition());
    else
        repaint (valueBox);
}

int QuenlowGainMeter::wellState (float gain) noexcept
{
    // Segments light from the zero row outwards, upwards for boost and downwards for
    // reduction: the state is how many light, reductions counted after all boosts.
    int boost = 0, reduction = 0;

    for (int k = 1; k <= segmentsPerSide; ++k)
    {
        const float step = segmentStepDb * (float) k;

        if (gain >= step)
            boost = k;

        if (gain <= -step)
            reduction = k;
    }

    return reduction > 0 ? segmentsPerSide + reduction : boost;
}

void QuenlowGainMeter::paintHousing (juce::Graphics& g) const
{
    using namespace MeterPainting;

    const float w = (float) getWidth();
    const float s = widgetScale (w, designWidthOfMeter);

    drawHousing (g, w, (float) getHeight(), accentCyan);

    g.setColour (white.withAlpha ((juce::uint8) 199));
    g.setFont (boldFont (9.5f * s));
    g.drawText ("GAIN CHANGE", juce::Rectangle<float> (4.0f * s, 4.0f * s, juce::jmax (w - 8.0f * s, 0.0f), 16.0f * s),
                juce::Justification::centred);
}

void QuenlowGainMeter::paintRimGlow (juce::Graphics& g, float gain) const
{
    const float cx = (float) getWidth() * 0.5f;
    const float b = juce::jmax ((float) getHeight() - 74.0f, 24.0f);

    g.setColour ((gain >= 0.0f ? accentCyan : accentAmber)
                     .withAlpha (0.085f * juce::jlimit (0.0f, 1.0f, std::abs (gain) / fullScaleDb)));
    g.drawRoundedRectangle (cx - 15.5f, 28.0f, 31.0f, b + 12.0f, 4.0f, 0.7f);
}

juce::Rectangle<float> QuenlowGainMeter::wellBounds() const noexcept
{
    const float b = juce::jmax ((float) getHeight() - 74.0f, 24.0f);
    return { (float) getWidth() * 0.5f - 11.0f, 31.0f, 22.0f, b + 6.0f };
}

void QuenlowGainMeter::paintWell (juce::Graphics& g, int state) const
{
    using namespace MeterPainting;

    const float cx = (float) getWidth() * 0.5f;
    const float b = juce::jmax ((float) getHeight() - 74.0f, 24.0f);
    const float half = b * 0.5f;
    const float zeroRow = half + 34.0f;
    const auto well = wellBounds();
    const int boost = state <= segmentsPerSide ? state : 0;
    const int reduction = state > segmentsPerSide ? state - segmentsPerSide : 0;

    g.setGradientFill (verticalGradient (wellTop, cx, 31.0f, wellBottom, b + 37.0f));
    g.fillRoundedRectangle (well, 2.5f);

    g.setColour (black.withAlpha ((juce::uint8) 209));
    g.drawRoundedRectangle (well, 2.5f, 1.1f);

    g.setColour (white.withAlpha ((juce::uint8) 26));
    g.drawLine (cx - 9.0f, 31.6f, cx + 9.0f, 31.6f, 0.65f);

    // Segment k of each side lights at 3k dB of boost or reduction; the two innermost meet
    // at the zero row. Segments above the zero row are cyan, those below amber.
    const float segmentHeight = (half - 14.0f) / (float) segmentsPerSide;
    const float pitch = segmentHeight + 2.0f;
    const auto drawGainSegment = [&] (float y, bool lit) {
        const bool aboveZero = zeroRow > y + segmentHeight * 0.5f;
        drawSegment (g, cx - 8.0f, y, segmentHeight, aboveZero ? accentCyan : accentAmber, lit, false);
    };

    for (int k = 1; k <= segmentsPerSide; ++k)
    {
        drawGainSegment (zeroRow + 2.0f - (float) k * pitch, k <= boost);
        drawGainSegment (zeroRow + (float) (k - 1) * pitch, k <= reduction);
    }

    g.setColour (white.withAlpha ((juce::uint8) 189));
    g.drawLine (cx - 10.0f, zeroRow, cx + 10.0f, zeroRow, 1.0f);
}

juce::Rectangle<int> QuenlowGainMeter::housingArea() const noexcept
{
    return MeterPainting::housingReach (getWidth(), getHeight());
}

juce::Rectangle<int> QuenlowGainMeter::wellArea() const noexcept
{
    // The well with its rim and the lit segments' glows, which reach half a pixel past its
    // sides; clear of the rim glow around it (from cx - 15.15 and row 28.35 inwards).
    const float cx = (float) getWidth() * 0.5f;
    const float b = juce::jmax ((float) getHeight() - 74.0f, 24.0f);
    return juce::Rectangle<float> (cx - 13.0f, 29.0f, 26.0f, b + 10.0f).getSmallestIntegerContainer();
}

void QuenlowGainMeter::paint (juce::Graphics& g)
{
    using namespace MeterPainting;

    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float cx = w * 0.5f;
    const float s = widgetScale (w, designWidthOfMeter);

    // The reading the last tick took, so that what is drawn is what the tick planned to repaint.
    const float gain = shownGainDb;

    const float b = juce::jmax (h - 74.0f, 24.0f);
    const float half = b * 0.5f;
    const float zeroRow = half + 34.0f;
    layers.paintBody (g, *this, { housingArea(), wellArea(), wellBounds().reduced (2.5f), 2 * segmentsPerSide + 1, wellState (gain), [this] (juce::Graphics& lg) { paintHousing (lg); }, [this, gain] (juce::Graphics& lg) { paintRimGlow (lg, gain); }, [this] (juce::Graphics& lg, int state) { paintWell (lg, state); } });

    g.setColour (white.withAlpha ((juce::uint8) 235));
    g.setFont (boldFont (16.0f * s));
    g.drawText (shownText, juce::Rectangle<float> (0.0f, b + 34.0f + 8.0f * s, w, 22.0f * s),
                juce::Justification::centred);

    if (w >= minimumWidthForScale)
    {
        g.setColour (white.withAlpha ((juce::uint8) 194));
        g.setFont (plainFont (9.5f * s));
        for (int v : { 24, 12, 0, -12, -24 })
        {
            const float row = zeroRow - ((float) v / fullScaleDb) * half;
            g.drawText (juce::String (v),
                        juce::Rectangle<int> ((int) (-s), (int) (row - 5.0f * s),
                                              (int) (cx - 8.0f - 5.0f * s), (int) (10.0f * s)),
                        juce::Justification::right);
        }
    }
}
