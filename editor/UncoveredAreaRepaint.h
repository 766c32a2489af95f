#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>

/** Repaints whatever part of a panel a window of this program covered (a popup menu, a
    dialog, a value box's menu) once that window has gone, moved or shrunk.

    The panel repaints only what changes, so a pixel that the window system fails to redraw
    when such a window goes away would stay wrong for as long as the panel shows the same
    thing there: under some X servers the area a closed menu covered keeps the menu's image
    while the dialog it opened is up. Repainting that area through the panel itself heals it
    within one tick. The panel's tick calls `update`; with no such window on screen it does
    nothing at all. */
class UncoveredAreaRepaint
{
public:
    explicit UncoveredAreaRepaint (juce::Component& panelToRepaint) : panel (panelToRepaint) {}

    /** Looks at this program's other windows: each area that one of them covered at the last
        call and covers no more is repainted in the panel. */
    void update();

private:
    juce::Component& panel;
    std::map<const juce::Component*, juce::Rectangle<int>> covered; // other windows, screen bounds

    JUCE_DECLARE_NON_COPYABLE (UncoveredAreaRepaint)
};
