#pragma once

// A stand-in for the window that hosts a panel, for tests and benchmarks without a display.
// It keeps the areas that repaint() marks dirty, as a window's peer does, and composes frames
// the way the window system does: only the dirty areas are painted again, into one image
// that persists from frame to frame.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

class RepaintRecorder : public juce::Component
{
public:
    /** Holds `content` at its top left; the recorder itself is `width` x `height`, so the
        content may grow up to that size. The first frame is painted whole. */
    RepaintRecorder (juce::Component& contentToHold, int width, int height)
        : content (contentToHold)
    {
        setSize (width, height);
        addAndMakeVisible (content);
        content.setTopLeftPosition (0, 0);
        setVisible (true);

        // Repaints of the content climb to this component, where the "cached image" receives
        // the areas; it keeps them and stops them there.
        setCachedComponentImage (new DirtyAreaCollector (*this));

        frame = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        dirty.add (getLocalBounds());
        composeFrame();
    }

    ~RepaintRecorder() override
    {
        setCachedComponentImage (nullptr);
        removeChildComponent (&content);
    }

    /** The area marked dirty since the last frame, in this component's coordinates. */
    const juce::RectangleList<int>& getDirtyArea() const noexcept { return dirty; }

    /** Paints the dirty area into the persistent frame and forgets it; returns the area
        that was painted (empty when nothing was marked). */
    juce::RectangleList<int> composeFrame()
    {
        auto area = dirty;
        dirty.clear();

        if (area.isEmpty())
            return area;

        for (const auto& r : area)
            frame.clear (r);

        juce::Graphics g (frame);
        g.reduceClipRegion (area);
        paintContent (g);
        return area;
    }

    /** The frame as the incremental repaints have composed it. */
    const juce::Image& getFrame() const noexcept { return frame; }

    /** The content painted whole into a fresh image of the frame's size. */
    juce::Image renderWhole()
    {
        juce::Image image (juce::Image::ARGB, frame.getWidth(), frame.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        paintContent (g);
        return image;
    }

    /** The number of pixels in which two images of the same size differ in any bit. */
    static int countDifferentPixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds() || a.getFormat() != b.getFormat())
            return -1;

        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
        int different = 0;

        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (std::memcmp (da.getPixelPointer (x, y), db.getPixelPointer (x, y), (size_t) da.pixelStride) != 0)
                    ++different;

        return different;
    }

private:
    struct DirtyAreaCollector : juce::CachedComponentImage
    {
        explicit DirtyAreaCollector (RepaintRecorder& ownerToUse) : owner (ownerToUse) {}

        void paint (juce::Graphics&) override {}

        bool invalidateAll() override
        {
            owner.dirty.add (owner.getLocalBounds());
            return false;
        }

        bool invalidate (const juce::Rectangle<int>& area) override
        {
            owner.dirty.add (area.getIntersection (owner.getLocalBounds()));
            return false;
        }

        void releaseResources() override {}

        RepaintRecorder& owner;
    };

    // As a window paints a child: clipped to the child's bounds, then at its position.
    void paintContent (juce::Graphics& g)
    {
        if (! g.reduceClipRegion (content.getBounds()))
            return;

        g.setOrigin (content.getPosition());
        content.paintEntireComponent (g, false);
    }

    juce::Component& content;
    juce::RectangleList<int> dirty;
    juce::Image frame;
};
