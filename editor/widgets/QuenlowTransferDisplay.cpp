/*
 * Plots the dynamics transfer curve, output level against input level from -60 to +6 dB, and marks
 * where the low and high meters' current levels land on it, each with a fading peak-hold marker.
 * updateDisplay takes one Reading of the parameters and both meter levels, advances the two
 * PeakHolds and works out the marks' positions. It repaints everything when the curve changed, and
 * otherwise only small squares around marks that moved. paint draws from the stored reading and
 * hold clock, never from fresh values.
 */
#include "QuenlowTransferDisplay.h"

#include "editor/Colours.h"
#include "processor/GainComputer.h"
#include "processor/ParameterLayout.h"
#include "processor/QuenlowAudioProcessor.h"

#include <cmath>

namespace
{
    constexpr float lowestDb = -60.0f; // both axes run from -60 to +6 dB
    constexpr float highestDb = 6.0f;
    constexpr float rangeDb = highestDb - lowestDb;
    // Width at which the display is drawn at scale 1. Wider displays scale labels and margins by w
    // / 240, clamped to 1..2.
    constexpr float designWidthOfDisplay = 240.0f;
    constexpr int numCurvePoints = 97;
    constexpr int gridLevels[] { -60, -48, -36, -24, -12, 0, 6 };

    const juce::Colour white { 0xffffffff };
    const juce::Colour black { 0xff000000 };

    /** Maps levels onto the plot rectangle; levels outside the axes land on its edges. */
    struct PlotMapping
    {
        juce::Rectangle<float> plot;

        // Position along an axis from 0 to 1 over the 66 dB range: -27 dB gives 33 / 66 = 0.5, and
        // -70 dB clamps to -60 and gives 0.
        float fraction (float db) const noexcept { return (juce::jlimit (lowestDb, highestDb, db) - lowestDb) / rangeDb; }
        float x (float db) const noexcept { return plot.getX() + plot.getWidth() * fraction (db); }
        float y (float db) const noexcept { return plot.getBottom() - plot.getHeight() * fraction (db); }
    };

    /** The six parameter values the curve depends on, read once per paint. */
    struct CurveSettings
    {
        float thresholdDb, ratio, kneeDb, makeupPercent;
        bool expand, upward;

        float outputDb (float inputDb) const noexcept
        {
            return transferCurveDb (inputDb, thresholdDb, ratio, kneeDb, makeupPercent, expand, upward);
        }
    };

    float rawParameter (const QuenlowAudioProcessor& processor, const char* id) noexcept
    {
        return processor.parameters.getRawParameterValue (id)->load (std::memory_order_relaxed);
    }

    // The last two values arrive as 1 or 0 and become the expand and upward flags again at the 0.5
    // mark.
    CurveSettings curveSettings (const std::array<float, 6>& values) noexcept
    {
        return { values[0], values[1], values[2], values[3], values[4] > 0.5f, values[5] > 0.5f };
    }

    void fillCircle (juce::Graphics& g, juce::Point<float> centre, float diameter)
    {
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
    }

    juce::String gridLabel (int level)
    {
        return level > 0 ? "+" + juce::String (level) : juce::String (level);
    }
}

// Inactive, the hold arms on the first level above silenceDb. Within holdMs it only rises: a
// louder level replaces heldDb and restarts the hold, and a quieter one is ignored. Past holdMs,
// any level above silence re-arms it. While the level stays at or below silence it fades until
// holdMs + fadeMs have passed, then turns inactive.
void PeakHold::update (float levelDb, double nowMs) noexcept
{
    if (! active)
    {
        if (levelDb > silenceDb)
        {
            heldDb = levelDb;
            holdStartMs = nowMs;
            active = true;
        }
        return;
    }

    const double age = nowMs - holdStartMs;

    if (age < holdMs && levelDb > heldDb)
    {
        heldDb = levelDb;
        holdStartMs = nowMs;
    }
    else if (age >= holdMs && levelDb > silenceDb)
    {
        heldDb = levelDb; // re-arm at the current level, even when it is lower
        holdStartMs = nowMs;
    }
    else if (age >= holdMs + fadeMs)
    {
        active = false;
    }
}

// Output is the input plus the gain change the gain computer gives for this input, plus makeup.
// makeupPercent is scaled by 0.01 into makeupAmount, so 50 becomes 0.5.
float transferCurveDb (float inputDb, float thresholdDb, float ratio, float kneeDb,
                       float makeupPercent, bool expand, bool upward) noexcept
{
    DynamicsParams params;
    params.thresholdDb = thresholdDb;
    params.ratio = ratio;
    params.kneeDb = kneeDb;
    params.makeupAmount = makeupPercent * 0.01f;
    params.expand = expand;
    params.upward = upward;

    return (computeGainChangeDb (inputDb, params) + inputDb) + computeMakeupDb (params);
}

// Returns 1 throughout the hold, then ramps linearly to 0 over fadeMs: halfway through the fade it
// gives 0.5, and an inactive hold gives 0.
float peakHoldFade (const PeakHold& hold, double nowMs) noexcept
{
    if (! hold.active)
        return 0.0f;

    const double holdEndMs = hold.holdStartMs + PeakHold::holdMs;
    return nowMs <= holdEndMs ? 1.0f
                              : juce::jlimit (0.0f, 1.0f, (float) ((holdEndMs + PeakHold::fadeMs - nowMs) / PeakHold::fadeMs));
}

void drawPeakHold (juce::Graphics& g, juce::Rectangle<float> plot, const PeakHold& hold, double nowMs,
                   float thresholdDb, float ratio, float kneeDb, float makeupPercent,
                   bool expand, bool upward, juce::Colour colour)
{
    // The fade scales the alpha of all three shapes, so the marker dims as one.
    const float fade = peakHoldFade (hold, nowMs);

    if (fade <= 0.0f)
        return;

    const PlotMapping map { plot };
    // Held levels outside the axes are pinned to them, so the marker stays on the plot's edge.
    const float held = juce::jlimit (lowestDb, highestDb, hold.heldDb);
    const juce::Point<float> centre (map.x (held),
                                     map.y (transferCurveDb (held, thresholdDb, ratio, kneeDb, makeupPercent, expand, upward)));

    g.setColour (colour.withAlpha (0.06f * fade));
    fillCircle (g, centre, 10.0f);

    g.setColour (colour.withAlpha (0.78f * fade));
    g.drawEllipse (juce::Rectangle<float> (5.8f, 5.8f).withCentre (centre), 0.95f);

    g.setColour (juce::Colour (0xff0b1619).withAlpha (0.92f * fade));
    fillCircle (g, centre, 3.1f);
}

void drawLiveDot (juce::Graphics& g, juce::Rectangle<float> plot, float levelDb,
                  float thresholdDb, float ratio, float kneeDb, float makeupPercent,
                  bool expand, bool upward, juce::Colour colour)
{
    const PlotMapping map { plot };
    const float level = juce::jlimit (lowestDb, highestDb, levelDb);
    const juce::Point<float> centre (map.x (level),
                                     map.y (transferCurveDb (level, thresholdDb, ratio, kneeDb, makeupPercent, expand, upward)));

    // A translucent 12 px halo, a 6.4 px body and a 2.4 px white core, centred where the level
    // meets the curve.
    g.setColour (colour.withAlpha ((juce::uint8) 46));
    fillCircle (g, centre, 12.0f);
    g.setColour (colour.withAlpha ((juce::uint8) 184));
    fillCircle (g, centre, 6.4f);
    g.setColour (white.withAlpha ((juce::uint8) 235));
    fillCircle (g, centre, 2.4f);
}

QuenlowTransferDisplay::QuenlowTransferDisplay (QuenlowAudioProcessor& processor)
    : audioProcessor (processor),
      holdClockMs (juce::Time::getMillisecondCounterHiRes())
{
    // Filled at once so a paint before the first tick already has the current curve and levels.
    shown = takeReading();
}

QuenlowTransferDisplay::Reading QuenlowTransferDisplay::takeReading() const noexcept
{
    const auto& p = audioProcessor;
    Reading reading;
    reading.curve = { rawParameter (p, ParamIDs::threshold), rawParameter (p, ParamIDs::ratio),
                      rawParameter (p, ParamIDs::knee), rawParameter (p, ParamIDs::makeup),
                      rawParameter (p, ParamIDs::shape) > 0.5f ? 1.0f : 0.0f,
                      rawParameter (p, ParamIDs::direction) > 0.5f ? 1.0f : 0.0f };
    reading.lowDb = p.meters[QuenlowAudioProcessor::lowMeter].levelDb.load (std::memory_order_relaxed);
    reading.highDb = p.meters[QuenlowAudioProcessor::highMeter].levelDb.load (std::memory_order_relaxed);
    return reading;
}

QuenlowTransferDisplay::~QuenlowTransferDisplay() = default;

// At 240 x 200 (s = 1) the plot sits at (36, 26) and is 196 x 138; at 480 x 400 (s = 2) it sits at
// (72, 52) and is 392 x 276. Each subtraction clamps at zero, so a small display gives an empty
// plot instead of negative sizes.
juce::Rectangle<float> QuenlowTransferDisplay::plotArea() const noexcept
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float s = juce::jlimit (1.0f, 2.0f, w / designWidthOfDisplay);

    // The component less 8 s on every side, then 18 s off the top and 28 s off the left and
    // the bottom for the labels.
    const float x0 = 36.0f * s;
    const float y0 = 26.0f * s;
    const float pw = juce::jmax (juce::jmax (w - 16.0f * s, 0.0f) - 28.0f * s, 0.0f);
    const float ph = juce::jmax (juce::jmax (juce::jmax (h - 16.0f * s, 0.0f) - 18.0f * s, 0.0f) - 28.0f * s, 0.0f);
    return { x0, y0, pw, ph };
}

QuenlowTransferDisplay::Marks QuenlowTransferDisplay::marksFor (const Reading& reading) const noexcept
{
    // Reads the plot at the current size and the holds as of holdClockMs, so updateDisplay updates
    // both holds and the clock before calling it.
    const PlotMapping map { plotArea() };
    const CurveSettings curve = curveSettings (reading.curve);

    // As drawLiveDot and drawPeakHold place them: on the curve at the level, limited to the axes.
    const auto onCurve = [&] (float levelDb) {
        const float level = juce::jlimit (lowestDb, highestDb, levelDb);
        return juce::Point<float> (map.x (level), map.y (curve.outputDb (level)));
    };

    Marks marks;
    marks.lowDot = onCurve (reading.lowDb);
    marks.highDot = onCurve (reading.highDb);
    marks.lowHoldFade = peakHoldFade (lowPeakHold, holdClockMs);
    marks.highHoldFade = peakHoldFade (highPeakHold, holdClockMs);

    // A hidden hold keeps the default point, so an unseen hold compares equal whatever its held
    // level and causes no repaint.
    if (marks.lowHoldFade > 0.0f)
        marks.lowHold = onCurve (lowPeakHold.heldDb);

    if (marks.highHoldFade > 0.0f)
        marks.highHold = onCurve (highPeakHold.heldDb);

    return marks;
}

// Exact float comparison: any movement, however small, counts as a change and is repainted.
bool QuenlowTransferDisplay::Marks::operator== (const Marks& other) const noexcept
{
    return lowDot == other.lowDot && highDot == other.highDot
           && lowHold == other.lowHold && highHold == other.highHold
           && lowHoldFade == other.lowHoldFade && highHoldFade == other.highHoldFade;
}

void QuenlowTransferDisplay::updateDisplay (double nowMs)
{
    // One reading serves the holds, the repaint and the paint that follows.
    const auto reading = takeReading();
    lowPeakHold.update (reading.lowDb, nowMs);
    highPeakHold.update (reading.highDb, nowMs);
    holdClockMs = nowMs;

    const auto marks = marksFor (reading);
    const bool curveChanged = reading.curve != shown.curve;
    shown = reading;

    // A new curve moves the curve, the threshold line and every mark, so the whole display
    // repaints.
    if (curveChanged)
    {
        shownMarks = marks;
        repaint();
        return;
    }

    if (marks == shownMarks)
        return;

    // A dot is 12 px across and a hold marker 10 px; two pixels more for anti-aliasing.
    const auto repaintAround = [this] (juce::Point<float> centre) {
        repaint (juce::Rectangle<float> (16.0f, 16.0f).withCentre (centre).getSmallestIntegerContainer());
    };

    // A moved dot needs its old spot cleared and its new one drawn.
    const auto repaintDot = [&] (juce::Point<float> was, juce::Point<float> is) {
        if (was != is)
        {
            repaintAround (was);
            repaintAround (is);
        }
    };

    // Only spots where a hold was or is visible are repainted. A hold fading in place has equal
    // points but changing fades, so its one spot repaints.
    const auto repaintHold = [&] (juce::Point<float> was, float wasFade, juce::Point<float> is, float isFade) {
        if (was == is && wasFade == isFade)
            return;

        if (wasFade > 0.0f)
            repaintAround (was);

        if (isFade > 0.0f)
            repaintAround (is);
    };

    repaintDot (shownMarks.lowDot, marks.lowDot);
    repaintDot (shownMarks.highDot, marks.highDot);
    repaintHold (shownMarks.lowHold, shownMarks.lowHoldFade, marks.lowHold, marks.lowHoldFade);
    repaintHold (shownMarks.highHold, shownMarks.highHoldFade, marks.highHold, marks.highHoldFade);

    shownMarks = marks;
}

void QuenlowTransferDisplay::paint (juce::Graphics& g)
{
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    // The same scale as plotArea: labels and margins grow with width, while strokes and marks stay
    // in pixels.
    const float s = juce::jlimit (1.0f, 2.0f, w / designWidthOfDisplay);

    const juce::Rectangle<float> plot = plotArea();
    const float x0 = plot.getX();
    const float y0 = plot.getY();
    const float pw = plot.getWidth();
    const float ph = plot.getHeight();
    const float right = x0 + pw;
    const float bottom = y0 + ph;
    const PlotMapping map { plot };

    g.setColour (black.withAlpha (0.42f));
    g.fillRoundedRectangle (0.0f, 1.5f, w, h, 5.0f);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff14262a), w * 0.5f, 0.0f,
                                             juce::Colour (0xff091215), w * 0.5f, h, false));
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 5.0f);

    g.setColour (accentCyan.withAlpha ((juce::uint8) 82));
    g.drawRoundedRectangle (0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 5.0f, 0.75f);

    // Gridlines snap to whole pixels, and the 0 dB pair is brighter (alpha 41 against 26). The
    // size checks skip lines along an axis of zero length.
    for (int v : gridLevels)
    {
        g.setColour (white.withAlpha ((juce::uint8) (v == 0 ? 41 : 26)));
        if (pw > 0.0f)
            g.drawHorizontalLine ((int) std::lround (map.y ((float) v)), x0, right);
        if (ph > 0.0f)
            g.drawVerticalLine ((int) std::lround (map.x ((float) v)), y0, bottom);
    }

    g.setColour (white.withAlpha ((juce::uint8) 46));
    // Unity line from (-60, -60) at the bottom left to (+6, +6) at the top right, where output
    // equals input.
    g.drawLine (x0, bottom, right, y0, 0.75f);

    g.setColour (white.withAlpha ((juce::uint8) 184));
    g.setFont (juce::Font (10.5f * s, juce::Font::plain));
    for (int v : gridLevels)
    {
        const auto text = gridLabel (v);
        // Output labels sit right-aligned in the left margin beside each horizontal line; input
        // labels are centred under each vertical line, 3 s below the plot.
        g.drawText (text, juce::Rectangle<int> ((int) s, (int) (map.y ((float) v) - 6.0f * s), (int) (23.0f * s), (int) (12.0f * s)),
                    juce::Justification::right);
        g.drawText (text, juce::Rectangle<int> ((int) (map.x ((float) v) - 14.0f * s), (int) (bottom + 3.0f * s), (int) (28.0f * s), (int) (12.0f * s)),
                    juce::Justification::centred);
    }

    g.setColour (white.withAlpha ((juce::uint8) 143));
    g.setFont (juce::Font (8.0f * s, juce::Font::plain));
    g.drawText ("OUTPUT", juce::Rectangle<int> ((int) (6.0f * s), (int) (y0 - 21.0f * s), (int) (34.0f * s), (int) (10.0f * s)),
                juce::Justification::left);
    g.drawText ("INPUT", juce::Rectangle<int> ((int) (right - 35.0f * s), (int) (bottom + 16.0f * s), (int) (34.0f * s), (int) (9.0f * s)),
                juce::Justification::right);

    // The reading the last tick took, so that what is drawn is what the tick planned to repaint.
    const CurveSettings curve = curveSettings (shown.curve);

    // Dashes of 2.5 px with 3.5 px gaps, in pixels at every size.
    g.setColour (accentCyan.withAlpha ((juce::uint8) 64));
    const float thresholdX = map.x (curve.thresholdDb);
    // A dash every 6 px from 1 px below the top; the last one is cut at the bottom.
    for (float y = y0 + 1.0f; y < bottom; y += 6.0f)
        g.drawLine (thresholdX, y, thresholdX, juce::jmin (bottom, y + 2.5f), 0.8f);

    juce::Path curvePath;
    for (int i = 0; i < numCurvePoints; ++i)
    {
        // Evenly spaced inputs: i = 0 gives -60 dB, i = 48 gives -27 dB and i = 96 gives +6 dB.
        const float input = (float) i / (float) (numCurvePoints - 1) * rangeDb + lowestDb;
        const juce::Point<float> point (map.x (input), map.y (curve.outputDb (input)));
        if (i == 0)
            curvePath.startNewSubPath (point);
        else
            curvePath.lineTo (point);
    }

    juce::Path area (curvePath);
    area.lineTo (right, bottom);
    area.lineTo (x0, bottom);
    area.closeSubPath();
    g.setGradientFill (juce::ColourGradient (accentCyan.withAlpha ((juce::uint8) 36), x0 + pw * 0.5f, y0,
                                             accentCyan.withAlpha ((juce::uint8) 4), x0 + pw * 0.5f, bottom, false));
    g.fillPath (area);

    const auto stroke = [&] (float thickness, juce::Colour colour) {
        g.setColour (colour);
        g.strokePath (curvePath, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    };
    // Two wide translucent strokes under a thin bright one give the line its glow; the core is
    // drawn last so it ends on top.
    stroke (8.0f, accentCyan.withAlpha ((juce::uint8) 19));
    stroke (4.0f, accentCyan.withAlpha ((juce::uint8) 56));
    stroke (1.25f, accentCyan.brighter (0.25f));

    // The holds as the last tick left them, drawn at that tick's time.
    const float low = shown.lowDb;
    const float high = shown.highDb;

    const auto [threshold, ratio, knee, makeup, expand, upward] = curve;
    // Holds go first so the live dots are drawn over them; low is amber and high is cyan in both.
    drawPeakHold (g, plot, lowPeakHold, holdClockMs, threshold, ratio, knee, makeup, expand, upward, accentAmber);
    drawPeakHold (g, plot, highPeakHold, holdClockMs, threshold, ratio, knee, makeup, expand, upward, accentCyan);
    drawLiveDot (g, plot, low, threshold, ratio, knee, makeup, expand, upward, accentAmber);
    drawLiveDot (g, plot, high, threshold, ratio, knee, makeup, expand, upward, accentCyan);
}
