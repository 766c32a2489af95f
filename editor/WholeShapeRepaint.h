#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** Lets a component repaint only what changed and still show exactly the pixels of a full
    repaint.

    The framework's software renderer draws a pixel slightly differently (one step of 255 in
    a channel) depending on where the area being painted begins and ends across a shape: the
    first pixel of a partly covered span is blended on its own, the others as a run, and a
    shape is built only up to the area's right edge. So an area that cuts through a shape
    would leave a seam that a full repaint does not have. Rows are drawn independently of
    each other, so only the left and right edges matter.

    Installed as the component's cached image, which the framework tells about every repaint
    that reaches the component, its children's included, this widens each area sideways until
    no shape it touches crosses its left or right edge: the area then holds whole shapes from
    side to side, as a full repaint does. The shapes are given as rectangles (a child's bounds,
    a caption's box), which the owner lists; it keeps no image and paints the component as
    usual.

    Areas that the window system asks to repaint by itself (another window went away from
    over them) reach the component unwidened; the first paint of such an area is therefore
    followed by a repaint of it widened, which leaves the pixels of a full repaint there.

    Each repaint also marks the window's top left pixel, so that the window paints every
    frame at the same origin as a whole one and rounds each edge the same way. */
class WholeShapeRepaint : public juce::CachedComponentImage
{
public:
    /** `shapes` gives, in the component's coordinates, the boxes that an area must hold
        whole once it touches them; it is asked at each repaint, so it follows the layout. */
    WholeShapeRepaint (juce::Component& componentToWatch, std::function<std::vector<juce::Rectangle<int>>()> shapes);

    /** The area widened sideways until it cuts through none of the boxes, and reaches a
        pixel past the right edge of each box it touches. */
    static juce::Rectangle<int> widened (juce::Rectangle<int> area, const std::vector<juce::Rectangle<int>>& boxes);

    void paint (juce::Graphics&) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    void anchorToWindowCorner();

    juce::Component& component;
    std::function<std::vector<juce::Rectangle<int>>()> getShapes;
    bool widening = false;
    juce::RectangleList<int> marked; // what was marked through the component since its last paint
};
