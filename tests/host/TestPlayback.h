#pragma once

#include <juce_core/juce_core.h>

/** The host's fixed test signal: per channel c, 0.5 sin(2 pi 220 t + c pi/2) + 0.25 sin(2 pi
    3000 t), its level swelling with a 2 Hz envelope between 0.1 and 1 so that dynamics act on
    it. The same at every call, so a run can compare its output with its input. */
float testSignal (int channel, juce::int64 sampleIndex, double sampleRate);

/** Block sizes of a run: all full, or varying below the maximum as some hosts send them
    (maximum, a third of it, 1, maximum - 1, over and over). */
int blockSizeAt (int index, int maximum, bool varying);
