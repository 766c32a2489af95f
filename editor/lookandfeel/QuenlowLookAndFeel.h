#pragma once

#include "editor/lookandfeel/TolvaneLookAndFeel.h"

/** Quenlow's look-and-feel, set once on the editor so that every framework control of the panel
    draws through it: the rotary controls with their value boxes, the rubber-key buttons of the
    preset bar and the update notice, and the popup menus (which must be given it explicitly,
    since a menu does not inherit a component's look-and-feel). The product's own widgets draw
    themselves. Component IDs select two styles, see presetRubberId and bipolarRotaryId. */
class QuenlowLookAndFeel : public TolvaneLookAndFeel
{
public:
    /** Component ID of buttons drawn as rubber keys (preset bar, update notice). */
    static constexpr const char* presetRubberId = "PresetRubber";
    /** Component ID of rotary controls whose arc grows from the centre of the range. */
    static constexpr const char* bipolarRotaryId = "BipolarRotary";

    QuenlowLookAndFeel();
    ~QuenlowLookAndFeel() override;

    // Buttons
    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&,
                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;

    // Popup menus (QuenlowLookAndFeelPopupMenu.cpp). The menu's font and text insets are
    // public so that a menu that sizes itself ahead of time (the preset menu) measures
    // exactly as the rows are drawn.

    /** The rows' font: the plain default typeface at 13 px. getPopupMenuFont returns it. */
    static juce::Font popupMenuItemFont();
    /** Width of a row's text in popupMenuItemFont, rounded to whole pixels. */
    static int popupMenuTextWidth (const juce::String& text);
    /** Room between a row's edge and its text, on the left and on the right. */
    static constexpr int popupMenuTextInset = 14;

    void drawPopupMenuBackgroundWithOptions (juce::Graphics&, int width, int height,
                                             const juce::PopupMenu::Options&) override;
    void drawPopupMenuItemWithOptions (juce::Graphics&, const juce::Rectangle<int>& area, bool isHighlighted,
                                       const juce::PopupMenu::Item&, const juce::PopupMenu::Options&) override;
    void drawPopupMenuSectionHeaderWithOptions (juce::Graphics&, const juce::Rectangle<int>& area,
                                                const juce::String& sectionName,
                                                const juce::PopupMenu::Options&) override;
    juce::Font getPopupMenuFont() override;
    void drawPopupMenuUpDownArrowWithOptions (juce::Graphics&, int width, int height, bool isScrollUpArrow,
                                              const juce::PopupMenu::Options&) override;
    void getIdealPopupMenuItemSizeWithOptions (const juce::String& text, bool isSeparator,
                                               int standardMenuItemHeight, int& idealWidth, int& idealHeight,
                                               const juce::PopupMenu::Options&) override;

    // Value boxes
    void drawLabel (juce::Graphics&, juce::Label&) override;

    // Rotary controls
    void drawRotarySlider (juce::Graphics&, int x, int y, int width, int height, float sliderPosProportional,
                           float rotaryStartAngle, float rotaryEndAngle, juce::Slider&) override;
    juce::Slider::SliderLayout getSliderLayout (juce::Slider&) override;

private:
    void drawRubberKeyBackground (juce::Graphics&, juce::Button&, bool highlighted, bool down);
    void drawRubberKeyText (juce::Graphics&, juce::TextButton&, bool highlighted, bool down);
};
