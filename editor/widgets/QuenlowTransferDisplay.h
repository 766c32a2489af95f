#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

class QuenlowAudioProcessor;

/** Placeholder for the transfer-curve display; only the constructor the editor calls. */
class QuenlowTransferDisplay : public juce::Component
{
public:
    explicit QuenlowTransferDisplay (QuenlowAudioProcessor& processor);

    void paint (juce::Graphics&) override;
};
