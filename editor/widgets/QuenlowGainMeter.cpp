#include "QuenlowGainMeter.h"

QuenlowGainMeter::QuenlowGainMeter (QuenlowAudioProcessor&) {}
void QuenlowGainMeter::paint (juce::Graphics&) {}
