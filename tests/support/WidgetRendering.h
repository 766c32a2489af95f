#pragma once

// Off-screen rendering of panel widgets for pixel probes. Set QUENLOW_RENDER_DIR to a folder to
// also write every named rendering there as a PNG, for looking at the widgets by eye.

#include <juce_gui_basics/juce_gui_basics.h>

#include <algorithm>
#include <cstdlib>
#include <cmath>

namespace WidgetRendering
{
    /** The editor's background colour behind the widgets. */
    inline const juce::Colour panelBackground { 0xff101a1d };

    /** A component painted into an image with a margin around it, so that drawing outside
        the component's bounds (shadows, scale labels) lands in the image too. */
    struct Rendering
    {
        juce::Image image;
        int margin = 0;

        /** The pixel that covers the component-coordinate point (x, y). */
        juce::Colour at (float x, float y) const
        {
            return image.getPixelAt ((int) std::floor (x) + margin, (int) std::floor (y) + margin);
        }
    };

    inline Rendering render (juce::Component& component, juce::Colour background, int margin,
                             const juce::String& pngName = {})
    {
        Rendering r { juce::Image (juce::Image::ARGB, component.getWidth() + 2 * margin,
                                   component.getHeight() + 2 * margin, true, juce::SoftwareImageType()),
                      margin };
        {
            juce::Graphics g (r.image);
            g.fillAll (background);
            g.setOrigin (margin, margin);
            component.paintEntireComponent (g, false);
        }

        const char* folder = std::getenv ("QUENLOW_RENDER_DIR");
        if (folder != nullptr && pngName.isNotEmpty())
        {
            const juce::File file = juce::File (folder).getChildFile (pngName + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            if (out.openedOk())
                juce::PNGImageFormat().writeImageToStream (r.image, out);
        }
        return r;
    }

    /** The largest difference between two colours over the R, G and B channels. */
    inline int rgbDistance (juce::Colour a, juce::Colour b)
    {
        return std::max ({ std::abs (a.getRed() - b.getRed()),
                           std::abs (a.getGreen() - b.getGreen()),
                           std::abs (a.getBlue() - b.getBlue()) });
    }

    /** A colour midway between two, channel by channel. */
    inline juce::Colour midway (juce::Colour a, juce::Colour b)
    {
        return juce::Colour ((juce::uint8) ((a.getRed() + b.getRed()) / 2),
                             (juce::uint8) ((a.getGreen() + b.getGreen()) / 2),
                             (juce::uint8) ((a.getBlue() + b.getBlue()) / 2));
    }
}
