#include "WholeShapeRepaint.h"

WholeShapeRepaint::WholeShapeRepaint (juce::Component& componentToWatch,
                                      std::function<std::vector<juce::Rectangle<int>>()> shapes)
    : component (componentToWatch), getShapes (std::move (shapes))
{
}

juce::Rectangle<int> WholeShapeRepaint::widened (juce::Rectangle<int> area, const std::vector<juce::Rectangle<int>>& boxes)
{
    // Widening may reach further boxes in the same rows, so repeat until nothing is cut.
    for (bool grew = true; grew;)
    {
        grew = false;

        for (const auto& shape : boxes)
        {
            // A shape that ends exactly at the area's right edge is cut there too, so the area
            // has to reach one pixel past it.
            const auto box = shape.withTrimmedRight (-1);
            const bool sharesRows = box.getY() < area.getBottom() && area.getY() < box.getBottom();
            const bool overlaps = box.getX() < area.getRight() && area.getX() < box.getRight();

            if (sharesRows && overlaps && (box.getX() < area.getX() || box.getRight() > area.getRight()))
            {
                area = area.withLeft (juce::jmin (area.getX(), box.getX()))
                           .withRight (juce::jmax (area.getRight(), box.getRight()));
                grew = true;
            }
        }
    }

    return area;
}

void WholeShapeRepaint::paint (juce::Graphics& g)
{
    // What of this paint nobody marked through the component: the window system asked for it
    // by itself, such as an area that another window uncovered, and gave it as it is.
    juce::RectangleList<int> unmarked (g.getClipBounds());
    unmarked.subtract (marked);
    marked.clear();

    component.paintEntireComponent (g, false);

    // Such an area may cut through shapes and leave seams; it is painted again, widened, in
    // the next frame. Gaps between marked areas lie outside the clip and are passed over.
    if (getShapes == nullptr)
        return;

    // It is painted again even when nothing is cut: the window drew it into an image placed
    // at the area's own corner, not at the window's (see anchorToWindowCorner).
    for (const auto& area : unmarked)
        if (g.clipRegionIntersects (area))
            component.repaint (widened (area, getShapes()).getIntersection (component.getLocalBounds()));
}

void WholeShapeRepaint::anchorToWindowCorner()
{
    // A window paints its dirty areas into an image placed at their common top left, and
    // every shape is moved there in floating point: moved by other whole pixels, an edge may
    // round to another 256th of a pixel and an anti-aliased pixel come out one step off.
    // Marking the window's top left pixel too places that image at the window's corner, as
    // when the window is painted whole, so the pixels are the same whatever else is dirty.
    // The pixel is marked as the component's own too, so that where it lies on the component
    // its paint is not taken for one the window system asked for by itself.
    if (auto* peer = component.getPeer())
    {
        peer->repaint ({ 0, 0, 1, 1 });
        marked.add ({ component.getLocalPoint (&peer->getComponent(), juce::Point<int>()), { 1, 1 } });
    }
}

bool WholeShapeRepaint::invalidateAll()
{
    marked.add (component.getLocalBounds());
    anchorToWindowCorner();
    return true;
}

bool WholeShapeRepaint::invalidate (const juce::Rectangle<int>& area)
{
    if (widening || area.isEmpty() || getShapes == nullptr)
    {
        marked.add (area);
        anchorToWindowCorner();
        return true;
    }

    const auto wide = widened (area, getShapes()).getIntersection (component.getLocalBounds());

    if (wide == area)
    {
        marked.add (area);
        anchorToWindowCorner();
        return true;
    }

    const juce::ScopedValueSetter<bool> widenOnce (widening, true);
    component.repaint (wide);
    return false; // the wider area, just marked, holds this one
}

void WholeShapeRepaint::releaseResources()
{
}
