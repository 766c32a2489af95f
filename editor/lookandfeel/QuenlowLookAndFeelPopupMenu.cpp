// Popup-menu drawing of QuenlowLookAndFeel: dark rounded menus with a faint cyan edge. The item
// that carries the product's cyan as its colour (the current preset) is drawn as a framed row.

#include "editor/Colours.h"
#include "editor/lookandfeel/QuenlowLookAndFeel.h"

namespace
{
    constexpr int textInset = QuenlowLookAndFeel::popupMenuTextInset;
    constexpr int itemWidthPadding = 2 * textInset + 8; // the text's two insets and a little air
    constexpr int minimumItemWidth = 220;
    constexpr int minimumItemHeight = 27;
} // namespace

void QuenlowLookAndFeel::drawPopupMenuBackgroundWithOptions (juce::Graphics& g, int width, int height,
                                                             const juce::PopupMenu::Options&)
{
    // One pixel less than the size, drawn from 0.5, puts the rounded rectangle's edges on pixel
    // centres inside the menu's bounds.
    const auto w = (float) width - 1.0f;
    const auto h = (float) height - 1.0f;

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff223439), w / 2.0f + 0.5f, 0.5f,
                                             juce::Colour (0xff101b1e), w / 2.0f + 0.5f, h + 0.5f, false));
    g.fillRoundedRectangle (0.5f, 0.5f, w, h, 5.0f);

    // A dark rim, then a faint cyan rim 0.7 px further in, and below a white top highlight that
    // spans the full width less 5.5 px at each end.
    g.setColour (juce::Colour (0xb8000000));
    g.drawRoundedRectangle (1.0f, 1.0f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f), 4.5f, 1.0f);

    g.setColour (accentCyan.withAlpha ((juce::uint8) 0x3d));
    g.drawRoundedRectangle (1.7f, 1.7f, juce::jmax (w - 2.4f, 0.0f), juce::jmax (h - 2.4f, 0.0f), 3.8f, 0.7f);

    g.setColour (juce::Colour (0x12ffffff));
    g.drawLine (5.5f, 1.5f, (float) width - 5.5f, 1.5f, 0.7f);
}

void QuenlowLookAndFeel::drawPopupMenuItemWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                       bool isHighlighted, const juce::PopupMenu::Item& item,
                                                       const juce::PopupMenu::Options&)
{
    const auto x = (float) area.getX();
    const auto y = (float) area.getY();
    const auto w = (float) area.getWidth();
    const auto h = (float) area.getHeight();

    if (item.isSeparator)
    {
        const auto lineY = (float) (area.getY() + area.getHeight() / 2);
        g.setColour (juce::Colour (0x70000000));
        g.drawLine (x + 10.0f, lineY, x + w - 10.0f, lineY, 0.7f);
        return;
    }

    // Only an exact match with accentCyan marks the current row; any other item colour has no
    // effect on how a row is drawn here.
    const auto isCurrent = item.colour == accentCyan;
    // Inset 4 px at the sides and 1 px at the top and bottom, so neighbouring highlighted rows
    // stay apart; the jmax calls keep a very small area from giving a negative size.
    const juce::Rectangle<float> box (x + 4.0f, y + 1.0f, juce::jmax (w - 8.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f));

    if (isCurrent)
    {
        g.setColour (accentCyan.withAlpha (isHighlighted ? 0.2f : 0.13f));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (accentCyan.withAlpha ((juce::uint8) 0x57));
        g.drawRoundedRectangle (box, 3.0f, 0.7f);
    }
    else if (isHighlighted)
    {
        g.setColour (juce::Colour (0x13ffffff));
        g.fillRoundedRectangle (box, 3.0f);
    }

    // A disabled item is dimmed even when it is the current one, because that test comes first.
    if (! item.isEnabled)
        g.setColour (juce::Colour (0x47ffffff));
    else if (isCurrent)
        g.setColour (juce::Colour (0xf2ffffff));
    else
        g.setColour (juce::Colours::white.withAlpha (isHighlighted ? 0.92f : 0.78f));

    // The same font that popupMenuTextWidth measures with, so a menu sized ahead of time matches
    // the drawn text.
    g.setFont (getPopupMenuFont());
    // The text keeps textInset on both sides: a 220 px row leaves 192 px, and a longer text is cut
    // short with an ellipsis.
    g.drawText (item.text,
                juce::Rectangle<int> (area.getX() + textInset, area.getY(),
                                      juce::jmax (area.getWidth() - 2 * textInset, 0), juce::jmax (area.getHeight(), 0)),
                juce::Justification::centredLeft, true);
}

void QuenlowLookAndFeel::drawPopupMenuSectionHeaderWithOptions (juce::Graphics& g, const juce::Rectangle<int>& area,
                                                                const juce::String& sectionName,
                                                                const juce::PopupMenu::Options&)
{
    g.setColour (accentCyan.withAlpha ((juce::uint8) 0xb2));
    g.setFont (juce::Font (9.0f, juce::Font::bold));
    // Headers are shifted 4 px down within their row and share the items' left inset, so they line
    // up with the item text.
    g.drawText (sectionName.toUpperCase(),
                juce::Rectangle<int> (area.getX() + textInset, area.getY() + 4,
                                      juce::jmax (area.getWidth() - 2 * textInset, 0), juce::jmax (area.getHeight() - 4, 0)),
                juce::Justification::centredLeft, true);
}

juce::Font QuenlowLookAndFeel::popupMenuItemFont()
{
    return juce::Font (13.0f, juce::Font::plain);
}

int QuenlowLookAndFeel::popupMenuTextWidth (const juce::String& text)
{
    return juce::roundToInt (popupMenuItemFont().getStringWidthFloat (text));
}

juce::Font QuenlowLookAndFeel::getPopupMenuFont()
{
    return popupMenuItemFont();
}

void QuenlowLookAndFeel::drawPopupMenuUpDownArrowWithOptions (juce::Graphics& g, int width, int height,
                                                              bool isScrollUpArrow, const juce::PopupMenu::Options&)
{
    const auto cx = (float) width / 2.0f;
    const auto cy = (float) height / 2.0f;
    // The middle point is the apex: for the up arrow e is -2, so the ends sit at cy + 2 and the
    // apex at cy - 2, pointing up.
    const auto e = isScrollUpArrow ? -2.0f : 2.0f;

    juce::Path mark;
    mark.startNewSubPath (cx - 4.0f, cy - e);
    mark.lineTo (cx, cy + e);
    mark.lineTo (cx + 4.0f, cy - e);

    g.setColour (accentCyan.withAlpha ((juce::uint8) 0xb8));
    g.strokePath (mark, juce::PathStrokeType (1.25f));
}

void QuenlowLookAndFeel::getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                                               int standardMenuItemHeight, int& idealWidth,
                                                               int& idealHeight, const juce::PopupMenu::Options&)
{
    if (isSeparator)
    {
        // Width 0 means a separator never widens the menu.
        idealWidth = 0;
        idealHeight = 10;
        return;
    }

    // The framework asks for section headers with a negative standard height and then grows
    // the answer by half, so a named header row ends up 19 px tall.
    if (standardMenuItemHeight < 0)
    {
        idealWidth = 0;
        // An unnamed header gets only a small gap, a named one room for the 9 px caption.
        idealHeight = text.isEmpty() ? 5 : 13;
        return;
    }

    // Worked example: a 100 px text gives 100 + 36 = 136, so the 220 minimum applies; a 200 px
    // text gives 236.
    idealWidth = juce::jmax (popupMenuTextWidth (text) + itemWidthPadding, minimumItemWidth);
    // Rows never get shorter than 27 px, even when the framework's standard height is smaller.
    idealHeight = juce::jmax (standardMenuItemHeight, minimumItemHeight);
}
