#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** Helpers for widgets that keep the pixels of their unchanging drawing (housing, caption,
    the bar in each of its few states) and copy them in on every paint instead of drawing
    them again.

    Copied pixels must be the very pixels that drawing would give in the window. So they are
    drawn into an image at the parent's own coordinates (every shape lands on the same
    sub-pixel positions as in the window), over exactly what the parent and the siblings below
    paint there, with no clip cutting through any shape; and they are kept only where they
    are fully opaque, so that copying them in replaces what lies beneath bit for bit. */
namespace PaintedLayers
{
    /** An image of the parent's size holding, within `areaInParent`, what the parent and the
        visible siblings below `component` paint there; elsewhere it is clear. */
    juce::Image paintBeneath (juce::Component& component, juce::Rectangle<int> areaInParent);

    /** Paints `paintFn` in `component`'s coordinates into `image`, which is at the parent's
        coordinates, with the whole image as the clip. */
    void paintAsIn (juce::Image& image, juce::Component& component, const std::function<void (juce::Graphics&)>& paintFn);

    /** A copy of `area` of `image` (at the image's coordinates). */
    juce::Image copyOf (const juce::Image& image, juce::Rectangle<int> area);

    /** Copies `source` into `image` with its top left at `topLeft`, replacing those pixels. */
    void copyInto (juce::Image& image, const juce::Image& source, juce::Point<int> topLeft);

    /** True when every pixel of `image` is fully opaque. */
    bool isOpaque (const juce::Image& image);

    /** Copies `layer` in at `topLeft` (in the component's coordinates) at full opacity. */
    void drawLayer (juce::Graphics& g, const juce::Image& layer, juce::Point<int> topLeft);
}

/** A meter's unchanging pixels, prepared for its place in its parent: its housing (with what
    lies beneath it) and its well in each state the well can show, to be copied in while the
    meter paints. Prepared again at the second paint after the meter's bounds or its parent's
    size changed. */
class PreparedMeterLayers
{
public:
    /** What a meter paints beneath its value and scale, in this order: the housing, the rim
        glow, then the well in one of its states. The well's inside is opaque, so nothing
        drawn before it is drawn there. */
    struct Body
    {
        juce::Rectangle<int> housingArea, wellArea; // every pixel the housing and the well touch
        juce::Rectangle<float> wellInside;
        int numWellStates = 1;
        int wellState = 0;
        std::function<void (juce::Graphics&)> paintHousing, paintRimGlow;
        std::function<void (juce::Graphics&, int state)> paintWell;
    };

    /** Paints `body` for `meter`: the housing and the well copied in as prepared when the
        context paints in whole pixels and the layers fit, all of it drawn otherwise. */
    void paintBody (juce::Graphics& g, juce::Component& meter, const Body& body);

    /** Makes sure the layers fit `meter`'s current place, preparing them at the second call
        in the same place. `housingArea` holds every pixel
        that `paintHousing` touches and `wellArea` every pixel that `paintWell` touches (in the
        meter's coordinates); nothing that the meter draws between the two may reach into
        `wellArea`. False when the layers cannot be copied in exactly: then the meter draws
        everything itself. */
    bool prepare (juce::Component& meter, juce::Rectangle<int> housingArea, juce::Rectangle<int> wellArea, int numWellStates,
                  const std::function<void (juce::Graphics&)>& paintHousing,
                  const std::function<void (juce::Graphics&, int)>& paintWell);

    void drawHousing (juce::Graphics& g) const { PaintedLayers::drawLayer (g, housing, housingArea.getPosition()); }
    void drawWell (juce::Graphics& g, int state) const { PaintedLayers::drawLayer (g, wells[(size_t) state], wellArea.getPosition()); }

private:
    juce::Rectangle<int> place, parentSize, housingArea, wellArea;
    int numStates = 0;
    bool triedHere = false; // the layers were prepared for this place, or found unusable
    bool usable = false;
    juce::Image housing;
    std::vector<juce::Image> wells;
};
