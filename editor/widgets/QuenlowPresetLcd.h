#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

/** The amber dot-matrix preset display: a two-digit number, the preset name in capitals in
    the display's own 5 x 7 dot font, " *" for a modified preset, and a marquee for names too
    long for the window. It only shows what the preset bar tells it; the panel's timer drives
    the marquee. */
class QuenlowPresetLcdPaint : public juce::Component
{
public:
    QuenlowPresetLcdPaint();
    ~QuenlowPresetLcdPaint() override;

    void mouseUp (const juce::MouseEvent& event) override;
    void paint (juce::Graphics& g) override;

    /** Shows a preset; a new number or name restarts the marquee from the beginning. Repaints
        only when something shown changed. */
    void setPreset (int number, const juce::String& name, bool isModified);

    /** Advances the marquee and ends a notice whose time is up; called on every tick of the
        panel's timer. Repaints only when the text moved or changed. */
    void updateMarquee();

    /** Shows a short message in place of the preset's name, in capitals, scrolling like a
        long name. It goes by itself once it has been read through (and after no less than
        noticeMinimumMs), or at clearNotice. The preset number stays. */
    void showNotice (const juce::String& text);
    void clearNotice();
    const juce::String& getNoticeText() const noexcept { return noticeText; }

    static constexpr double noticeMinimumMs = 4000.0;

    /** Seven row bytes of a character, top row first; bit 0x10 is the leftmost column.
        Characters without a glyph come back as seven empty rows. */
    static std::array<juce::uint8, 7> lcdGlyph (juce::juce_wchar character) noexcept;

    std::function<void()> onClick;

    int getPresetNumber() const noexcept { return presetNumber; }
    const juce::String& getPresetText() const noexcept { return presetText; }
    bool isModified() const noexcept { return modified; }
    float getScrollOffset() const noexcept { return scrollOffset; }

protected:
    int presetNumber = 1;
    juce::String presetText { "DEFAULT" };
    bool modified = false;
    double marqueeStartMs;
    float scrollOffset = 0.0f;
    juce::String noticeText;
    double noticeStartMs = 0.0;

private:
    /** What the name's window shows: the notice, or the name with " *" when modified. */
    juce::String shownText() const;
    void restartMarquee();

    float drawingScale() const noexcept;
    int dotSize() const noexcept;
    void drawLcdText (juce::Graphics& g, const juce::String& text, int x, int y) const;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlowPresetLcdPaint)
};

class QuenlowPresetLcd : public QuenlowPresetLcdPaint
{
};
