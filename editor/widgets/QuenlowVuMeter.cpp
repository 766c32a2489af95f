#include "QuenlowVuMeter.h"

#include "MeterPainting.h"
#include "PaintedLayers.h"
#include "editor/Colours.h"
#include "processor/QuenlowAudioProcessor.h"

namespace
{
    // The level axis is linear in dB from -60 dB at the bottom of the bar to +6 dB at its top.
    constexpr float axisBottomDb = -60.0f;
    constexpr float axisRangeDb = 66.0f;
    constexpr int numSegments = 16;
    constexpr float hotLevelDb = -12.0f; // above this the meter turns amber
    constexpr float designWidthOfMeter = 52.0f;
    const juce::Colour peakRed { 0xffff3b30 };
}

QuenlowVuMeter::QuenlowVuMeter (QuenlowAudioProcessor& processor, int meterIndexToShow,
                                juce::Colour meterColour, juce::String meterCaption)
    : audioProcessor (processor),
      meterIndex (meterIndexToShow),
      colour (meterColour),
      caption (std::move (meterCaption))
{
    jassert (meterIndex >= 0 && meterIndex < (int) audioProcessor.meters.size());
    // The shadow reaches below the bounds and the scale labels start left of them.
    setPaintingIsUnclipped (true);
    shownReading = visibleReading();
}

QuenlowVuMeter::~QuenlowVuMeter() = default;

std::pair<float, float> QuenlowVuMeter::visibleReading() const noexcept
{
    // Below the axis nothing lights and the peak line rests at the bottom; above it the bar is
    // full, the line at the top and its glow at full heat.
    const auto& meter = audioProcessor.meters[(size_t) meterIndex];
    const float topDb = axisBottomDb + axisRangeDb;
    return { juce::jlimit (axisBottomDb, topDb, meter.levelDb.load (std::memory_order_relaxed)),
             juce::jlimit (axisBottomDb, topDb, meter.peakDb.load (std::memory_order_relaxed)) };
}

juce::Rectangle<int> QuenlowVuMeter::readingArea() const noexcept
{
    // From the rim glow around the well (cx - 10.85 to cx + 20.85, 26.65 to b + 39.35) and the
    // peak's glow (cx - 11 to cx + 21), with a pixel to spare for anti-aliasing.
    const float cx = (float) getWidth() * 0.5f;
    const float b = juce::jmax ((float) getHeight() - 56.0f, 18.0f);
    return juce::Rectangle<float> (cx - 12.0f, 25.0f, 34.0f, b + 16.0f).getSmallestIntegerContainer();
}

void QuenlowVuMeter::updateReading()
{
    const auto reading = visibleReading();

    if (reading == shownReading)
        return;

    shownReading = reading;
    repaint (readingArea());
}

int QuenlowVuMeter::litSegments (float level) noexcept
{
    // The thresholds rise from the bottom segment up, so the lit ones are the lowest few.
    int lit = 0;

    for (int i = 1; i <= numSegments; ++i)
        if (level >= axisRangeDb * (float) i / (float) numSegments + axisBottomDb)
            lit = i;

    return lit;
}

juce::Rectangle<float> QuenlowVuMeter::wellBounds() const noexcept
{
    const float b = juce::jmax ((float) getHeight() - 56.0f, 18.0f);
    return { (float) getWidth() * 0.5f - 6.0f, 30.0f, 22.0f, b + 6.0f };
}

void QuenlowVuMeter::paintHousing (juce::Graphics& g) const
{
    using namespace MeterPainting;

    const float w = (float) getWidth();
    const float s = widgetScale (w, designWidthOfMeter);

    drawHousing (g, w, (float) getHeight(), colour);

    g.setColour (white.withAlpha ((juce::uint8) 199));
    g.setFont (boldFont (9.5f * s));
    g.drawText (caption, juce::Rectangle<float> (3.0f * s, 3.0f * s, juce::jmax (w - 6.0f * s, 0.0f), 15.0f * s),
                juce::Justification::centred);
}

void QuenlowVuMeter::paintRimGlow (juce::Graphics& g, float level) const
{
    const float cx = (float) getWidth() * 0.5f;
    const float b = juce::jmax ((float) getHeight() - 56.0f, 18.0f);
    const float levelFraction = juce::jlimit (0.0f, 1.0f, (level - axisBottomDb) / axisRangeDb);
    g.setColour ((level > hotLevelDb ? accentAmber : colour).withAlpha (0.085f * levelFraction));
    g.drawRoundedRectangle (cx - 10.5f, 27.0f, 31.0f, b + 12.0f, 4.0f, 0.7f);
}

void QuenlowVuMeter::paintWell (juce::Graphics& g, int lit) const
{
    using namespace MeterPainting;

    const float cx = (float) getWidth() * 0.5f;
    const float b = juce::jmax ((float) getHeight() - 56.0f, 18.0f);
    const auto well = wellBounds();

    g.setGradientFill (verticalGradient (wellTop, cx + 5.0f, 30.0f, wellBottom, b + 36.0f));
    g.fillRoundedRectangle (well, 2.5f);

    g.setColour (black.withAlpha ((juce::uint8) 209));
    g.drawRoundedRectangle (well, 2.5f, 1.1f);

    g.setColour (white.withAlpha ((juce::uint8) 26));
    g.drawLine (cx - 4.0f, 30.6f, cx + 14.0f, 30.6f, 0.65f);

    g.setColour (accentCyan.withAlpha ((juce::uint8) 14));
    g.drawLine (cx - 5.4f, 32.0f, cx - 5.4f, b + 34.0f, 0.65f);

    // Segments from the bottom up; each lights at its own threshold and is coloured by it.
    const float segmentHeight = (b - 30.0f) / (float) numSegments;
    for (int i = 1; i <= numSegments; ++i)
    {
        const float threshold = axisRangeDb * (float) i / (float) numSegments + axisBottomDb;
        const float y = b + 35.0f - (float) i * (segmentHeight + 2.0f);
        drawSegment (g, cx - 3.0f, y, segmentHeight, threshold > hotLevelDb ? accentAmber : accentCyan,
                     i <= lit, true);
    }
}

juce::Rectangle<int> QuenlowVuMeter::housingArea() const noexcept
{
    return MeterPainting::housingReach (getWidth(), getHeight());
}

juce::Rectangle<int> QuenlowVuMeter::wellArea() const noexcept
{
    // The well with its rim and the lit segments' glows, which reach half a pixel past its
    // sides; clear of the rim glow around it (from cx - 10.15 and row 27.35 inwards).
    const float cx = (float) getWidth() * 0.5f;
    const float b = juce::jmax ((float) getHeight() - 56.0f, 18.0f);
    return juce::Rectangle<float> (cx - 8.0f, 28.0f, 26.0f, b + 10.0f).getSmallestIntegerContainer();
}

void QuenlowVuMeter::paint (juce::Graphics& g)
{
    using namespace MeterPainting;

    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float cx = w * 0.5f;
    const float s = widgetScale (w, designWidthOfMeter);

    // The reading the last tick took, so that what is drawn is what the tick planned to repaint.
    const float level = shownReading.first;
    const float peak = shownReading.second;

    const float b = juce::jmax (h - 56.0f, 18.0f);
    layers.paintBody (g, *this, { housingArea(), wellArea(), wellBounds().reduced (2.5f), numSegments + 1, litSegments (level), [this] (juce::Graphics& lg) { paintHousing (lg); }, [this, level] (juce::Graphics& lg) { paintRimGlow (lg, level); }, [this] (juce::Graphics& lg, int lit) { paintWell (lg, lit); } });

    const float peakRow = b + 33.0f - b * juce::jlimit (0.0f, 1.0f, (peak - axisBottomDb) / axisRangeDb);
    const float nearClip = juce::jlimit (0.0f, 1.0f, (peak + 6.0f) / 6.0f);
    const bool peakIsHot = peak > -6.0f;
    const juce::Colour peakColour = peakIsHot ? accentAmber.interpolatedWith (peakRed, nearClip) : white;

    if (peakIsHot)
    {
        const float glow = 0.11f + 0.15f * nearClip;
        g.setColour (peakColour.withAlpha (0.22f * glow));
        g.fillRoundedRectangle (cx - 11.0f, 29.0f, 32.0f, b + 8.0f, 4.0f);
        g.setColour (peakColour.withAlpha (glow));
        g.fillRoundedRectangle (cx - 7.0f, peakRow - 2.4f, 24.0f, 4.8f, 2.0f);
    }

    g.setColour (peakColour.withAlpha ((juce::uint8) 240));
    g.drawLine (cx - 4.0f, peakRow, cx + 14.0f, peakRow, 1.15f);

    if (w >= designWidthOfMeter)
    {
        g.setColour (white.withAlpha ((juce::uint8) 194));
        g.setFont (plainFont (9.5f * s));
        for (int v : { 6, 0, -12, -24, -48 })
        {
            const float row = b + 33.0f - ((float) v - axisBottomDb) * b / axisRangeDb;
            g.drawText (juce::String (v),
                        juce::Rectangle<int> ((int) (-3.0f * s), (int) (row - 5.0f * s),
                                              (int) (cx - 3.0f - 3.0f * s), (int) (10.0f * s)),
                        juce::Justification::right);
        }
    }
}
