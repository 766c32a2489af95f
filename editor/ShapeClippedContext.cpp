/*
 * Fills each path with the clip narrowed to a box around it, unless narrowing would clamp a path
 * edge differently, in which case the path is filled under the clip as it was. A whole-pixel flag
 * is cleared by scaled or fractional transforms and is saved and restored in step with the
 * target's state stack. ShapeClippedPainting routes a component's painting through this context.
 * ScopedCoveredArea cuts the inside of an upcoming opaque fill out of the clip.
 */
#include "ShapeClippedContext.h"

ShapeClippedContext::ShapeClippedContext (juce::LowLevelGraphicsContext& contextToDrawInto)
    : target (contextToDrawInto),
      inWholePixels (! contextToDrawInto.isVectorDevice() && contextToDrawInto.getPhysicalPixelScaleFactor() == 1.0f)
{
}

bool ShapeClippedContext::paintsInWholePixels (juce::Graphics& g)
{
    const auto* context = dynamic_cast<ShapeClippedContext*> (&g.getInternalContext());
    // The scale is checked again here because it is read from the target at call time.
    return enabled && context != nullptr && context->inWholePixels
           && context->target.getPhysicalPixelScaleFactor() == 1.0f;
}

void ShapeClippedContext::addTransform (const juce::AffineTransform& t)
{
    // A shift of (3, 5) keeps whole pixels; a shift of (3.5, 0), or any scale or rotation, clears
    // the flag until the matching restoreState.
    const bool wholeShift = t.isOnlyTranslation() && t.getTranslationX() == std::floor (t.getTranslationX())
                            && t.getTranslationY() == std::floor (t.getTranslationY());
    inWholePixels = inWholePixels && wholeShift;
    target.addTransform (t);
}

void ShapeClippedContext::saveState()
{
    savedInWholePixels.push_back (inWholePixels);
    target.saveState();
}

void ShapeClippedContext::restoreState()
{
    // An unmatched restore leaves the flag as it is.
    if (! savedInWholePixels.empty())
    {
        inWholePixels = savedInWholePixels.back();
        savedInWholePixels.pop_back();
    }

    target.restoreState();
}

void ShapeClippedContext::fillPath (const juce::Path& path, const juce::AffineTransform& t)
{
    if (! enabled || ! inWholePixels || target.getPhysicalPixelScaleFactor() != 1.0f)
    {
        target.fillPath (path, t);
        return;
    }

    const auto shape = path.getBoundsTransformed (t);
    // Path bounds of x 10.3 to 20.7 give a container of 10 to 21 and a box of 8 to 23.
    const auto box = shape.getSmallestIntegerContainer().expanded (2);

    // Nothing of the path lies in the clip region: the fill would draw nothing.
    if (! target.clipRegionIntersects (box))
        return;

    // Taken before narrowing so that each side can be compared with the narrowed one.
    const auto bounds = target.getClipBounds();
    target.saveState();
    target.clipToRectangle (box);
    const auto narrowed = target.getClipBounds();

    // The renderer clamps a path's edges to the clip bounds sideways. Narrowed bounds must
    // either keep the old side or lie clear of the path there, so that every edge is clamped
    // exactly as before (or not at all in both).
    const bool leftSame = narrowed.getX() == bounds.getX() || shape.getX() >= (float) narrowed.getX();
    const bool rightSame = narrowed.getRight() == bounds.getRight() || shape.getRight() + 0.01f < (float) narrowed.getRight();

    if (leftSame && rightSame)
    {
        target.fillPath (path, t);
        target.restoreState();
        return;
    }

    // Restored first, so the fill runs under the unnarrowed clip.
    target.restoreState();
    target.fillPath (path, t);
}

void ShapeClippedPainting::paint (juce::Graphics& g)
{
    ShapeClippedContext context (g.getInternalContext());
    juce::Graphics narrowing (context);
    component.paintEntireComponent (narrowing, false);
}

ScopedCoveredArea::ScopedCoveredArea (juce::Graphics& g, juce::Rectangle<float> opaqueArea)
    : graphics (g)
{
    // Rounding inward keeps only fully covered pixels: 2.5 to 10.5 gives 3 to 10, then 4 to 9
    // after the one-pixel reduction.
    const auto left = (int) std::ceil (opaqueArea.getX()), top = (int) std::ceil (opaqueArea.getY());
    const auto right = (int) std::floor (opaqueArea.getRight()), bottom = (int) std::floor (opaqueArea.getBottom());
    const auto covered = juce::Rectangle<int>::leftTopRightBottom (left, top, right, bottom).reduced (1);

    active = ShapeClippedContext::enabled && ! covered.isEmpty() && ! g.getInternalContext().isVectorDevice()
             && g.getInternalContext().getPhysicalPixelScaleFactor() == 1.0f;

    if (active)
    {
        graphics.saveState();
        graphics.excludeClipRegion (covered);
    }
}

ScopedCoveredArea::~ScopedCoveredArea()
{
    if (active)
        graphics.restoreState();
}
