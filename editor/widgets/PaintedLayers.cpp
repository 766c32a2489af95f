/*
 * Builds images of a meter's unchanging drawing composited over exactly what lies beneath it, so
 * that a paint can copy pixels in instead of drawing again. paintBeneath replays the parent and
 * the siblings behind the component into a parent-sized image, and paintAsIn then paints the
 * meter's drawing into it at the meter's offset. copyOf, copyInto and isOpaque cut out, restore
 * and test regions. PreparedMeterLayers ties the housing image and one well image per state to the
 * meter's bounds and the parent's size: the first prepare call at a new place only records it, and
 * the second builds the images. paintBody copies the images in when prepare succeeds and draws
 * everything otherwise.
 */
#include "PaintedLayers.h"

#include "editor/ShapeClippedContext.h"

#include <cstring>

namespace PaintedLayers
{
    juce::Image paintBeneath (juce::Component& component, juce::Rectangle<int> areaInParent)
    {
        auto* parent = component.getParentComponent();
        jassert (parent != nullptr);

        // At least 1 px each way, so that a zero-sized parent still gives a valid image; it starts
        // fully clear.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, parent->getWidth()), juce::jmax (1, parent->getHeight()),
                           true, juce::SoftwareImageType());
        juce::Graphics g (image);

        // An area that misses the image leaves an empty clip, and the image is returned clear.
        if (! g.reduceClipRegion (areaInParent))
            return image;

        // As the parent paints itself and then its children in order, up to the component.
        parent->paint (g);

        // Children come in z-order from the back, so stopping at the component replays only what
        // lies behind it.
        for (auto* sibling : parent->getChildren())
        {
            if (sibling == &component)
                break;

            // A sibling that paints unclipped may draw outside its bounds, so it is not skipped
            // just for lying outside the area.
            if (! sibling->isVisible() || (! sibling->getBounds().intersects (areaInParent) && ! sibling->isPaintingUnclipped()))
                continue;

            // Restores the clip and origin after each sibling, so that one sibling's clip never
            // narrows the next.
            juce::Graphics::ScopedSaveState saved (g);

            if (! sibling->isPaintingUnclipped() && ! g.reduceClipRegion (sibling->getBounds()))
                continue;

            g.setOrigin (sibling->getPosition());
            // With false, the sibling's own alpha level is applied as it would be in the window.
            sibling->paintEntireComponent (g, false);
        }

        return image;
    }

    void paintAsIn (juce::Image& image, juce::Component& component, const std::function<void (juce::Graphics&)>& paintFn)
    {
        juce::Graphics g (image);
        // Maps the component's coordinates onto the parent's, so shapes land on the same sub-pixel
        // positions as on screen.
        g.setOrigin (component.getPosition());
        paintFn (g);
    }

    juce::Image copyOf (const juce::Image& image, juce::Rectangle<int> area)
    {
        // A clipped image shares pixels with its source, so it is copied to keep later painting
        // into `image` out of the layer.
        return image.getClippedImage (area).createCopy();
    }

    void copyInto (juce::Image& image, const juce::Image& source, juce::Point<int> topLeft)
    {
        const auto area = source.getBounds() + topLeft;
        jassert (image.getBounds().contains (area) && image.getFormat() == source.getFormat());

        const juce::Image::BitmapData from (source, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData to (image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                          juce::Image::BitmapData::writeOnly);

        for (int y = 0; y < area.getHeight(); ++y)
            std::memcpy (to.getLinePointer (y), from.getLinePointer (y), (size_t) (area.getWidth() * from.pixelStride));
    }

    bool isOpaque (const juce::Image& image)
    {
        if (! image.hasAlphaChannel())
            return true;

        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);

        // Returns at the first pixel that is not fully opaque.
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (data.getPixelColour (x, y).getAlpha() != 0xff)
                    return false;

        return true;
    }

    void drawLayer (juce::Graphics& g, const juce::Image& layer, juce::Point<int> topLeft)
    {
        // Images are drawn at the current opacity; an opaque image at full opacity replaces
        // every pixel it covers with its own.
        g.setOpacity (1.0f);
        g.drawImageAt (layer, topLeft.getX(), topLeft.getY());
    }
}

bool PreparedMeterLayers::prepare (juce::Component& meter, juce::Rectangle<int> housingAreaToUse, juce::Rectangle<int> wellAreaToUse,
                                   int numWellStates, const std::function<void (juce::Graphics&)>& paintHousing,
                                   const std::function<void (juce::Graphics&, int)>& paintWell)
{
    auto* parent = meter.getParentComponent();

    // With no parent there is nothing beneath to capture, so the meter draws everything itself.
    if (parent == nullptr)
        return false;

    const bool samePlace = place == meter.getBounds() && parentSize == parent->getLocalBounds()
                           && housingArea == housingAreaToUse && wellArea == wellAreaToUse && numStates == numWellStates;

    if (! samePlace)
    {
        // At a new place the meter draws everything itself, and the layers are prepared at its
        // next paint there: a resize being dragged, a new place at every step, never pays for
        // layers it would use once.
        *this = {};
        place = meter.getBounds();
        parentSize = parent->getLocalBounds();
        housingArea = housingAreaToUse;
        wellArea = wellAreaToUse;
        numStates = numWellStates;
        return false;
    }

    // The result is cached per place, and a failed place is not retried until something in the
    // comparison above changes.
    if (triedHere)
        return usable;

    triedHere = true;

    const auto housingInParent = housingArea + meter.getPosition();
    const auto wellInParent = wellArea + meter.getPosition();

    // The housing must lie inside the parent and the well inside the housing, or the copies would
    // miss pixels.
    if (housingInParent.isEmpty() || ! parentSize.contains (housingInParent) || ! housingInParent.contains (wellInParent))
        return false;

    // A shape ending at the housing's edge is blended with the pixels just past it, so what
    // lies beneath is painted a little wider.
    auto image = PaintedLayers::paintBeneath (meter, housingInParent.expanded (2).getIntersection (parentSize));
    PaintedLayers::paintAsIn (image, meter, paintHousing);
    housing = PaintedLayers::copyOf (image, housingInParent);

    // A layer with any transparency would not replace what lies beneath when copied in.
    if (! PaintedLayers::isOpaque (housing))
        return false;

    for (int state = 0; state < numWellStates; ++state)
    {
        // Restores the bare housing before each state, so every well image starts from the same
        // pixels instead of building on the previous state's; 17 states give 17 images.
        PaintedLayers::copyInto (image, housing, housingInParent.getPosition());
        PaintedLayers::paintAsIn (image, meter, [&] (juce::Graphics& g) { paintWell (g, state); });
        wells.push_back (PaintedLayers::copyOf (image, wellInParent));
    }

    usable = true;
    return true;
}

void PreparedMeterLayers::paintBody (juce::Graphics& g, juce::Component& meter, const Body& body)
{
    // Short-circuits: prepare is not called, and no place is recorded, while the context does not
    // paint in whole pixels.
    if (ShapeClippedContext::paintsInWholePixels (g)
        && prepare (meter, body.housingArea, body.wellArea, body.numWellStates, body.paintHousing, body.paintWell))
    {
        // The rim glow lies between the two copies, clear of the well's.
        drawHousing (g);
        {
            const ScopedCoveredArea underWell (g, body.wellInside);
            body.paintRimGlow (g);
        }
        // Drawn last, so its copy replaces every pixel in the well's area, including any rim glow
        // that reached it.
        drawWell (g, body.wellState);
        return;
    }

    {
        // Same order as the copied path, so both paths stack the housing, the glow and the well
        // alike.
        const ScopedCoveredArea underWell (g, body.wellInside);
        body.paintHousing (g);
        body.paintRimGlow (g);
    }

    body.paintWell (g, body.wellState);
}
