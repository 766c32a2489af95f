#pragma once

// A stand-in for the window that hosts a panel, for tests and benchmarks without a display.
// Its window keeps the areas that repaint() marks dirty, as a real one does, and the recorder
// composes frames the way the window system does: only the dirty areas are painted again,
// into one image that persists from frame to frame.

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstring>

class RepaintRecorder : public juce::Component
{
public:
    /** Holds `content` at its top left; the recorder itself is `width` x `height`, so the
        content may grow up to that size. It sits on the desktop with a window of its own
        that draws nothing, so the framework treats it as showing (and repaints what moves
        or resizes); the first frame is painted whole. */
    RepaintRecorder (juce::Component& contentToHold, int width, int height)
        : content (contentToHold)
    {
        setSize (width, height);
        addAndMakeVisible (content);
        content.setTopLeftPosition (0, 0);
        setVisible (true);
        addToDesktop (0);

        frame = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
        dirty.add (getLocalBounds());
        composeFrame();
    }

    ~RepaintRecorder() override
    {
        removeFromDesktop();
        removeChildComponent (&content);
    }

    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override
    {
        return new Window (*this, styleFlags, &dirty);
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
        paintContent (g, true);
        return area;
    }

    /** The window system reports `area` exposed, as when another window went away from over
        it: it is painted in the next frame as given, without passing through the content. */
    void expose (juce::Rectangle<int> area) { dirty.add (area.getIntersection (getLocalBounds())); }

    /** Another window shows `colour` over `area` of the frame: those pixels stay until the
        content paints there again. */
    void coverWith (juce::Rectangle<int> area, juce::Colour colour)
    {
        juce::Graphics g (frame);
        g.setColour (colour);
        g.fillRect (area);
    }

    /** A window for a stand-in of another window of the program (a menu, a dialog): it
        shows nothing and repaints nothing. */
    static juce::ComponentPeer* createStandInPeer (juce::Component& component, int styleFlags)
    {
        return new Window (component, styleFlags, nullptr);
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

    /** Where two images of the same size differ in any bit: how many pixels, and the
        smallest rectangle holding them all. */
    struct Difference
    {
        int pixels = 0;
        juce::Rectangle<int> bounds;
    };

    static Difference compare (const juce::Image& a, const juce::Image& b)
    {
        jassert (a.getBounds() == b.getBounds() && a.getFormat() == b.getFormat());

        const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
        const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
        Difference difference;

        for (int y = 0; y < a.getHeight(); ++y)
        {
            for (int x = 0; x < a.getWidth(); ++x)
            {
                if (std::memcmp (da.getPixelPointer (x, y), db.getPixelPointer (x, y), (size_t) da.pixelStride) != 0)
                {
                    const juce::Rectangle<int> pixel (x, y, 1, 1);
                    difference.bounds = difference.pixels++ == 0 ? pixel : difference.bounds.getUnion (pixel);
                }
            }
        }

        return difference;
    }

private:
    /** A window that only keeps the areas it is asked to repaint (in `dirtyArea` when given). */
    struct Window : juce::ComponentPeer
    {
        Window (juce::Component& ownerToUse, int windowStyleFlags, juce::RectangleList<int>* dirtyArea)
            : juce::ComponentPeer (ownerToUse, windowStyleFlags), owner (ownerToUse), dirty (dirtyArea)
        {
        }

        void repaint (const juce::Rectangle<int>& area) override
        {
            if (dirty != nullptr)
                dirty->add (area.getIntersection (owner.getLocalBounds()));
        }

        void* getNativeHandle() const override { return nullptr; }
        void setVisible (bool) override {}
        void setTitle (const juce::String&) override {}
        void setBounds (const juce::Rectangle<int>&, bool) override {}
        juce::Rectangle<int> getBounds() const override { return owner.getBounds(); }
        juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + owner.getPosition().toFloat(); }
        juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - owner.getPosition().toFloat(); }
        void setMinimised (bool) override {}
        bool isMinimised() const override { return false; }
        void setFullScreen (bool) override {}
        bool isFullScreen() const override { return false; }
        void setIcon (const juce::Image&) override {}
        bool contains (juce::Point<int> p, bool) const override { return owner.getLocalBounds().contains (p); }
        OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
        juce::BorderSize<int> getFrameSize() const override { return {}; }
        bool setAlwaysOnTop (bool) override { return false; }
        void toFront (bool) override {}
        void toBehind (juce::ComponentPeer*) override {}
        bool isFocused() const override { return false; }
        void grabFocus() override {}
        void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}
        void performAnyPendingRepaintsNow() override {}
        void setAlpha (float) override {}
        juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }

        juce::Component& owner;
        juce::RectangleList<int>* dirty;
    };

    // As a window paints a child: clipped to the child's bounds, then at its position, and
    // through the child's cached image when it has one. The reference frame is painted
    // straight, as one whole paint.
    void paintContent (juce::Graphics& g, bool asWindow = false)
    {
        if (! g.reduceClipRegion (content.getBounds()))
            return;

        g.setOrigin (content.getPosition());

        if (auto* cached = content.getCachedComponentImage(); asWindow && cached != nullptr)
            cached->paint (g);
        else
            content.paintEntireComponent (g, false);
    }

    juce::Component& content;
    juce::RectangleList<int> dirty;
    juce::Image frame;
};
