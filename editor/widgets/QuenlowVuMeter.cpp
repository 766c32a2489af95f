#include "QuenlowVuMeter.h"

QuenlowVuMeter::QuenlowVuMeter (QuenlowAudioProcessor&, int, juce::Colour, juce::String) {}
QuenlowVuMeter::~QuenlowVuMeter() = default;
void QuenlowVuMeter::paint (juce::Graphics&) {}
