#pragma once

#include "FastMath.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

/** One 2x step of the oversampler: a polyphase IIR half-band low-pass for going up and
    another for coming back down. Each filter is two parallel chains of first-order allpass
    sections (in the doubled-rate sense, each section runs once per base-rate sample): the
    direct path and the delayed path. All four lanes of a value travel through together. */
struct HalfbandStage
{
    /** Designs both filters and clears their state. Allocates: call it outside the audio
        thread. Widths are normalised to the higher of the stage's two rates. */
    void prepare (float upTransitionWidth, float upStopbandDb,
                  float downTransitionWidth, float downStopbandDb);

    /** Flattens a designed filter into one coefficient list, direct-path sections first.
        The delayed path's leading plain one-sample delay is not a section of its own here:
        the polyphase up/down steps supply that delay. */
    static void collectCoefficients (const juce::dsp::FilterDesign<float>::IIRPolyphaseAllpassStructure& design,
                                     std::vector<float>& coefficients, int& directCount);

    /** One value in, two values out at twice the rate (direct path first). */
    void upsample (Float4 input, Float4& first, Float4& second) noexcept;

    /** Two values in at twice the rate (even, then odd), one value out. */
    Float4 downsample (Float4 even, Float4 odd) noexcept;

    /** Back to silence, keeping the design. */
    void clearState() noexcept;

    std::vector<float> upCoefficients, downCoefficients;
    std::vector<Float4> upState, downState;
    int upDirectCount = 0;
    int downDirectCount = 0;
    Float4 downDelay;
};

/** The clipper's curve on four lanes: clamps to [-16, 16], then bends with a smooth,
    odd, tanh-like rational function (slope 1.00427 at 0, 0.76184 at 1, 1.0019 at 16). */
inline Float4 softClipShape (Float4 u) noexcept
{
    const Float4 x = min (max (u, Float4 (-16.0f)), Float4 (16.0f));
    const Float4 a = abs (x);
    const Float4 q = x * x;
    const Float4 t = ((x * Float4 (0.814642727f)) * a) + x;
    const Float4 denominator = (abs (t) * (Float4 (2.44506645f) + q)) + Float4 (2.44506645f);
    const Float4 numerator = ((((Float4 (0.821226656f) * a) + Float4 (0.893229842f)) * q)
                              + ((Float4 (2.45550752f) * a) + Float4 (2.45550752f))) * x;
    return numerator / denominator;
}

/** 4x oversampled soft clipper for channels 0 and 1, in place. Two cascaded half-band
    stages raise the rate to 4x, every oversampled value goes through `softClipShape`, and
    the same stages bring it back down. The round trip delays the signal by about 4.4
    samples at low frequencies; nothing here compensates that.

    Design the stages (`firstStage`: base rate <-> 2x, `secondStage`: 2x <-> 4x) with
    `HalfbandStage::prepare` before the first `process`. */
class SoftClipOversampler
{
public:
    /** Clips the first `numChannels` (1 or 2) channels of the block in place. A mono block
        feeds channel 0 to both channel lanes and writes only channel 0. Allocates nothing. */
    void process (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    /** Clears both stages' filter state, keeping their design. */
    void reset() noexcept;

    HalfbandStage firstStage, secondStage;

private:
    template <bool stereo>
    void processSamples (float* channel0, float* channel1, int numSamples) noexcept;
};
