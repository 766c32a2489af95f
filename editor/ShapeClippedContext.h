#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

/** A drawing context that hands everything to another one, and fills each path with the
    clip first narrowed to a box around that path.

    The framework's software renderer builds a filled path's coverage over the whole clip
    bounds and then cuts away every part of them that the clip region leaves out. When the
    region is a few small areas scattered over the panel, that is the panel's height of rows
    and many cut-outs for every rounded rectangle and line, though the path touches few of
    them. Narrowed to a box two pixels wider than the path on every side, the coverage is
    built over the path's own rows only, and a path that misses the region is not built at
    all.

    The pixels stay exactly those of the unnarrowed fill: the coverage of a row depends only
    on the path and on where the clip bounds clamp the path's edges sideways (rows are built
    independently of each other), and the box never clamps an edge that the full clip bounds
    did not clamp the same way; when it would, the path is filled with the clip as it was.
    Only plain drawing in whole pixels is narrowed: under any scale or fractional offset
    every call passes through unchanged. */
class ShapeClippedContext : public juce::LowLevelGraphicsContext
{
public:
    explicit ShapeClippedContext (juce::LowLevelGraphicsContext& contextToDrawInto);

    /** Switches the narrowing off everywhere, so that a test can paint the reference frame
        the way the framework paints it unaided. */
    static inline bool enabled = true;

    /** True when `g` paints through a ShapeClippedContext that is switched on and draws in
        whole pixels: then pixels prepared once for the same place (a widget's unchanging
        layers) may be copied in instead of drawn again. */
    static bool paintsInWholePixels (juce::Graphics& g);

    void fillPath (const juce::Path&, const juce::AffineTransform&) override;

    void setOrigin (juce::Point<int> o) override { target.setOrigin (o); }
    void addTransform (const juce::AffineTransform&) override;
    void saveState() override;
    void restoreState() override;

    bool isVectorDevice() const override { return target.isVectorDevice(); }
    float getPhysicalPixelScaleFactor() override { return target.getPhysicalPixelScaleFactor(); }
    bool clipToRectangle (const juce::Rectangle<int>& r) override { return target.clipToRectangle (r); }
    bool clipToRectangleList (const juce::RectangleList<int>& r) override { return target.clipToRectangleList (r); }
    void excludeClipRectangle (const juce::Rectangle<int>& r) override { target.excludeClipRectangle (r); }
    void clipToPath (const juce::Path& p, const juce::AffineTransform& t) override { target.clipToPath (p, t); }
    void clipToImageAlpha (const juce::Image& i, const juce::AffineTransform& t) override { target.clipToImageAlpha (i, t); }
    bool clipRegionIntersects (const juce::Rectangle<int>& r) override { return target.clipRegionIntersects (r); }
    juce::Rectangle<int> getClipBounds() const override { return target.getClipBounds(); }
    bool isClipEmpty() const override { return target.isClipEmpty(); }
    void beginTransparencyLayer (float opacity) override { target.beginTransparencyLayer (opacity); }
    void endTransparencyLayer() override { target.endTransparencyLayer(); }
    void setFill (const juce::FillType& f) override { target.setFill (f); }
    void setOpacity (float o) override { target.setOpacity (o); }
    void setInterpolationQuality (juce::Graphics::ResamplingQuality q) override { target.setInterpolationQuality (q); }
    void fillAll() override { target.fillAll(); }
    void fillRect (const juce::Rectangle<int>& r, bool replace) override { target.fillRect (r, replace); }
    void fillRect (const juce::Rectangle<float>& r) override { target.fillRect (r); }
    void fillRectList (const juce::RectangleList<float>& r) override { target.fillRectList (r); }
    void drawImage (const juce::Image& i, const juce::AffineTransform& t) override { target.drawImage (i, t); }
    void drawLine (const juce::Line<float>& l) override { target.drawLine (l); }
    void setFont (const juce::Font& f) override { target.setFont (f); }
    const juce::Font& getFont() override { return target.getFont(); }
    void drawGlyph (int glyph, const juce::AffineTransform& t) override { target.drawGlyph (glyph, t); }
    bool drawTextLayout (const juce::AttributedString& s, const juce::Rectangle<float>& r) override { return target.drawTextLayout (s, r); }

private:
    juce::LowLevelGraphicsContext& target;
    bool inWholePixels; // no scale and no fractional offset since the start
    std::vector<bool> savedInWholePixels;
};

/** Installed as a component's cached image, paints the component (and its children) through
    a ShapeClippedContext; keeps no image. */
class ShapeClippedPainting : public juce::CachedComponentImage
{
public:
    explicit ShapeClippedPainting (juce::Component& componentToPaint) : component (componentToPaint) {}

    void paint (juce::Graphics&) override;
    bool invalidateAll() override { return true; }
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}

private:
    juce::Component& component;
};

/** Leaves an area out of the clip while it lives, for drawing that the caller is about to
    cover there with an opaque fill: an opaque colour at full coverage replaces a pixel
    whatever lay beneath, so what is drawn meanwhile never shows there.

    Only whole pixels that the opaque fill covers fully count, less one pixel on every side,
    because the renderer blends the pixels beside a cut in the clip slightly differently and
    those must stay under the cover too. Does nothing while ShapeClippedContext is switched
    off or under a scale (where the clip would become a shape of its own). */
class ScopedCoveredArea
{
public:
    /** `opaqueArea` must lie wholly inside the opaque fill that follows, corners included. */
    ScopedCoveredArea (juce::Graphics& g, juce::Rectangle<float> opaqueArea);
    ~ScopedCoveredArea();

private:
    juce::Graphics& graphics;
    bool active = false;

    JUCE_DECLARE_NON_COPYABLE (ScopedCoveredArea)
};
