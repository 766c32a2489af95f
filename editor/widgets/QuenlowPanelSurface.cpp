/*
 * Paints the dynamics panel's slab in layers from back to front: a dark shadow offset 3 px down, a
 * top-to-bottom body gradient, three translucent gradient washes on a rectangle inset by 1 px,
 * then a dark inner rim, a cyan outline and a faint highlight line along the top edge.
 */
#include "QuenlowPanelSurface.h"

#include "editor/Colours.h"

QuenlowPanelSurface::QuenlowPanelSurface()
{
    setBufferedToImage (true);
}

QuenlowPanelSurface::~QuenlowPanelSurface() = default;

void QuenlowPanelSurface::paint (juce::Graphics& g)
{
    using R = juce::Rectangle<float>;
    using juce::jmax;

    const auto W = (float) getWidth();
    const auto H = (float) getHeight();
    const auto transparent = juce::Colour (0x00000000);
    // Inset by 1 px on each side; the sizes clamp at zero so a surface under 2 px across gives an
    // empty rectangle, not a negative one.
    const R inset { 1.0f, 1.0f, jmax (W - 2.0f, 0.0f), jmax (H - 2.0f, 0.0f) };

    // Drop shadow; only the part inside the surface's bounds shows.
    g.setColour (juce::Colour (0x6b000000));
    g.fillRoundedRectangle ({ 0.0f, 3.0f, W, H }, 8.0f);

    g.setGradientFill ({ juce::Colour (0xff253b40), 0.5f * W, 0.0f, juce::Colour (0xff122125), 0.5f * W, H, false });
    g.fillRoundedRectangle ({ 0.0f, 0.0f, W, H }, 8.0f);

    // Sheen towards the top left
    g.setGradientFill ({ juce::Colour (0x067aa5a7), 0.2f * W, 0.1f * H, transparent, 0.56f * W, 0.1f * H, true });
    g.fillRoundedRectangle (inset, 7.0f);

    // Faint cyan glow from the centre
    g.setGradientFill ({ accentCyan.withAlpha ((juce::uint8) 13), 0.5f * W, 0.5f * H,
                         transparent, 0.5f * W + 0.46f * W, 0.5f * H, true });
    g.fillRoundedRectangle (inset, 7.0f);

    // Floor shade
    g.setGradientFill ({ transparent, 0.5f * W, 0.55f * H, juce::Colour (0x2b000000), 0.5f * W, H, false });
    g.fillRoundedRectangle (inset, 7.0f);

    g.setColour (juce::Colour (0x75000000));
    g.drawRoundedRectangle ({ 1.5f, 2.5f, jmax (W - 3.0f, 0.0f), jmax (H - 3.0f, 0.0f) }, 6.5f, 1.2f);

    g.setColour (accentCyan.withAlpha ((juce::uint8) 97));
    g.drawRoundedRectangle ({ 0.5f, 0.5f, jmax (W - 1.0f, 0.0f), jmax (H - 1.0f, 0.0f) }, 8.0f, 0.9f);

    g.setColour (juce::Colour (0x1affffff));
    // The highlight stops 6 px short of each side, inside the 8 px corners.
    g.drawLine (6.0f, 0.8f, W - 6.0f, 0.8f, 0.75f);
}
