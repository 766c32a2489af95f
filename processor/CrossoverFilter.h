#pragma once

#include "FastMath.h"

/** Splits a stereo signal into a low and a high band at one frequency. Each band is a
    fourth-order Linkwitz-Riley filter (two identical Butterworth biquads in cascade), so
    both bands stay in phase and their plain sum is an allpass: the engine uses that sum as
    its dry signal. Both channels run together in one 4-lane vector (channel 0, channel 1,
    channel 0, channel 1); only lanes 0 and 1 are meant to be read back. */
class CrossoverFilter
{
public:
    /** One second-order section, a0 normalised to 1. */
    struct Coefficients
    {
        float b0 = 1.0f, b1 = 0.0f, b2 = 0.0f, a1 = 0.0f, a2 = 0.0f;
    };

    /** New sample rate: the next setFrequency always designs, and the state is cleared. */
    void prepare (double newSampleRate) noexcept;

    /** Clears the filter state only; rate, frequency and coefficients stay. */
    void reset() noexcept;

    /** Designs new coefficients unless the current ones are less than 0.001 Hz away. The
        comparison is with the designed frequency, so slow drifts still add up to a redesign.
        The state is kept, so a sweep runs without clicks from clearing. */
    void setFrequency (float hz) noexcept;

    /** One sample through both bands, updating the state. */
    void split (Float4 x, Float4& low, Float4& high) noexcept
    {
        low = runSection (runSection (x, lowPassLanes, state[0]), lowPassLanes, state[1]);
        high = runSection (runSection (x, highPassLanes, state[2]), highPassLanes, state[3]);
    }

    /** False once NaN or infinity has got into the state; the filter never leaves it by itself. */
    bool stateIsFinite() const noexcept
    {
        Float4 probe;
        for (const auto& section : state)
            probe += (section.s1 - section.s1) + (section.s2 - section.s2);
        return allFinite (probe);
    }

    const Coefficients& lowPassCoefficients() const noexcept { return lowPass; }
    const Coefficients& highPassCoefficients() const noexcept { return highPass; }

    /** Frequency of the current coefficients in Hz, -1 while none has been designed. */
    float designedFrequency() const noexcept { return lastFrequency; }

private:
    struct CoefficientLanes
    {
        Float4 b0, b1, b2, a1, a2;
        explicit CoefficientLanes (const Coefficients& c) noexcept
            : b0 (c.b0), b1 (c.b1), b2 (c.b2), a1 (c.a1), a2 (c.a2) {}
    };

    struct SectionState
    {
        Float4 s1, s2;
    };

    // Transposed direct form II.
    static Float4 runSection (Float4 x, const CoefficientLanes& c, SectionState& s) noexcept
    {
        const Float4 y = c.b0 * x + s.s1;
        s.s1 = (c.b1 * x - c.a1 * y) + s.s2;
        s.s2 = c.b2 * x - c.a2 * y;
        return y;
    }

    double sampleRate = 44100.0;
    float lastFrequency = -1.0f;
    Coefficients lowPass, highPass;

    // The same coefficients spread over four lanes, refreshed with every design.
    CoefficientLanes lowPassLanes { lowPass }, highPassLanes { highPass };

    // Low-pass sections 1 and 2, then high-pass sections 1 and 2.
    SectionState state[4] {};
};
