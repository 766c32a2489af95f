/*
 * setFrequency caches the designed frequency so that a repeated call costs nothing, and prepare
 * resets it to -1 so that a new rate always forces a redesign. Both filters share one denominator.
 */
#include "CrossoverFilter.h"

#include <cmath>

void CrossoverFilter::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    lastFrequency = -1.0f;
    reset();
}

void CrossoverFilter::reset() noexcept
{
    for (auto& section : state)
        section = {};
}

void CrossoverFilter::setFrequency (float hz) noexcept
{
    if (std::abs (hz - lastFrequency) < 0.001f)
        return;

    lastFrequency = hz;

    // Audio-EQ-cookbook low-pass and high-pass at Q = 1/sqrt(2).
    const float w = (hz * 6.28318548f) / static_cast<float> (sampleRate);
    const float c = std::cos (w);
    const float s = std::sin (w);
    // alpha = sin(w) / (2Q); with Q = 1/sqrt(2) that is sin(w) * sqrt(2) / 2.
    const float alpha = (s * 1.41421354f) * 0.5f;
    const float a0 = 1.0f + alpha;
    const float a1 = -2.0f * c / a0;
    const float a2 = (1.0f - alpha) / a0;

    lowPass.b0 = (1.0f - c) * 0.5f / a0;
    lowPass.b1 = (1.0f - c) / a0;
    lowPass.b2 = lowPass.b0;
    lowPass.a1 = a1;
    lowPass.a2 = a2;

    highPass.b0 = (1.0f + c) * 0.5f / a0;
    highPass.b1 = -(1.0f + c) / a0;
    highPass.b2 = highPass.b0;
    highPass.a1 = a1;
    highPass.a2 = a2;

    // split reads only these lane copies, so without this refresh a new design would never reach
    // the signal.
    lowPassLanes = CoefficientLanes (lowPass);
    highPassLanes = CoefficientLanes (highPass);
}
