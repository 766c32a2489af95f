#include "QuenlowTransferDisplay.h"

QuenlowTransferDisplay::QuenlowTransferDisplay (QuenlowAudioProcessor&) {}
void QuenlowTransferDisplay::paint (juce::Graphics&) {}
