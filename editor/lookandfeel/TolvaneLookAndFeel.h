#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** Tolvane Audio's shared look-and-feel: JUCE's V4 dark scheme with the maker's colour palette
    on top. It draws nothing of its own; products derive from it and add their drawing. The
    palette is the fallback for every colour a component does not set on itself. */
struct TolvaneLookAndFeel : public juce::LookAndFeel_V4
{
    TolvaneLookAndFeel();
    ~TolvaneLookAndFeel() override;
};
