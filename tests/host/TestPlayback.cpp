/*
 * Computes the test signal from the sample index alone, so any block split gives the same samples,
 * and picks block sizes from a fixed four-step cycle.
 */
#include "TestPlayback.h"

#include <cmath>

float testSignal (int channel, juce::int64 sampleIndex, double sampleRate)
{
    const double t = (double) sampleIndex / sampleRate;
    const double twoPi = juce::MathConstants<double>::twoPi;
    const double envelope = 0.55 - 0.45 * std::cos (twoPi * 2.0 * t);
    const double tone = 0.5 * std::sin (twoPi * 220.0 * t + channel * juce::MathConstants<double>::halfPi)
                        + 0.25 * std::sin (twoPi * 3000.0 * t);
    return (float) (envelope * tone);
}

int blockSizeAt (int index, int maximum, bool varying)
{
    if (! varying)
        return maximum;

    // With maximum 512 the cycle is 512, 170, 1, 511. jmax turns the zeros that maximum 1 or 2
    // would give into 1.
    const int pattern[] = { maximum, maximum / 3, 1, maximum - 1 };
    return juce::jmax (1, pattern[index % 4]);
}
