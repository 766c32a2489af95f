#include "QuenlowMeterBloom.h"

QuenlowMeterBloom::QuenlowMeterBloom (QuenlowAudioProcessor&, int, int, juce::Colour)
{
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

QuenlowMeterBloom::~QuenlowMeterBloom() = default;
void QuenlowMeterBloom::paint (juce::Graphics&) {}
