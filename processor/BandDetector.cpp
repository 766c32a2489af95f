#include "BandDetector.h"

float smoothingCoefficient (float milliseconds, double sampleRate) noexcept
{
    // One-pole time constant in samples; shorter than 0.1 ms would be a step.
    return std::exp (-1.0f / ((std::max (milliseconds, 0.1f) * 0.001f) * static_cast<float> (sampleRate)));
}
