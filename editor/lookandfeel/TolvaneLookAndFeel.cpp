/*
 * Gives every component that uses this look-and-feel the maker's colours in place of JUCE's V4
 * defaults. A table pairs JUCE colour ids with packed ARGB values, and the constructor writes each
 * pair into the look-and-feel once. A component that sets a colour on itself still overrides the
 * table. Nothing is drawn here; only the colour lookup changes.
 */
#include "editor/lookandfeel/TolvaneLookAndFeel.h"

namespace
{
    // The maker's palette: dark blue-grey surfaces, light text, one cyan accent. The accent is the
    // maker's own (#34D1FF), not the product accent of a particular plug-in.
    constexpr juce::uint32 paletteBackground = 0xff111317;
    constexpr juce::uint32 paletteSurface = 0xff1c1f26;
    constexpr juce::uint32 paletteEdge = 0xff282c35;
    constexpr juce::uint32 paletteAccent = 0xff34d1ff;
    constexpr juce::uint32 paletteText = 0xfff5f7fa;
    // Fully transparent, so the slider's text box shows no outline.
    constexpr juce::uint32 paletteTransparent = 0x00000000;

    // A colour id means something only to the JUCE class that declares it, so each entry carries
    // its own id.
    struct PaletteEntry
    {
        int colourId;
        juce::uint32 argb;
    };

    // On-state buttons and highlighted menu items take the background colour for their text so
    // that it reads against the accent fill. Each id appears once, so the order of entries does
    // not matter.
    const PaletteEntry palette[] = {
        { juce::ResizableWindow::backgroundColourId, paletteBackground },
        { juce::Slider::rotarySliderFillColourId, paletteAccent },
        { juce::Slider::rotarySliderOutlineColourId, paletteEdge },
        { juce::Slider::thumbColourId, paletteAccent },
        { juce::Slider::textBoxTextColourId, paletteText },
        { juce::Slider::textBoxBackgroundColourId, paletteSurface },
        { juce::Slider::textBoxOutlineColourId, paletteTransparent },
        { juce::ComboBox::backgroundColourId, paletteSurface },
        { juce::ComboBox::outlineColourId, paletteEdge },
        { juce::ComboBox::arrowColourId, paletteAccent },
        { juce::ComboBox::textColourId, paletteText },
        { juce::TextButton::buttonColourId, paletteSurface },
        { juce::TextButton::buttonOnColourId, paletteAccent },
        { juce::TextButton::textColourOffId, paletteText },
        { juce::TextButton::textColourOnId, paletteBackground },
        { juce::PopupMenu::backgroundColourId, paletteSurface },
        { juce::PopupMenu::textColourId, paletteText },
        { juce::PopupMenu::highlightedBackgroundColourId, paletteAccent },
        { juce::PopupMenu::highlightedTextColourId, paletteBackground },
    };
} // namespace

TolvaneLookAndFeel::TolvaneLookAndFeel()
{
    // Runs once per instance; later changes to the table do not reach an existing look-and-feel.
    for (const auto& entry : palette)
        setColour (entry.colourId, juce::Colour (entry.argb));
}

TolvaneLookAndFeel::~TolvaneLookAndFeel() = default;
