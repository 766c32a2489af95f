#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The body of the dynamics panel, drawn behind every control: a rounded, softly lit slab
    with a cyan rim. Its radii and line widths are pixels and stay fixed at every size.

    It has no state, so it renders into an image once per size and the repaints around it
    only composite that image: its four full-area gradient fills would otherwise cost several
    milliseconds per repaint in the software renderer. */
class QuenlowPanelSurface : public juce::Component
{
public:
    QuenlowPanelSurface();
    ~QuenlowPanelSurface() override;

    void paint (juce::Graphics&) override;
};
