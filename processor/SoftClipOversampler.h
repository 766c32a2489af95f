#pragma once

#include "FastMath.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <vector>

/** A polyphase filter in the form the sample loop runs it: the direct and the delayed path
    side by side in one vector, the direct path in lanes 0-1 and the delayed path in lanes
    2-3, so one pass through the chain runs both paths on both channels. The shorter path is
    padded with pass-through sections (coefficient 1 with a state of 0 gives y = x exactly). */
struct PairedAllpassChain
{
    /** Pairs up a coefficient list (direct-path sections first). Allocates. */
    void build (const std::vector<float>& coefficients, int directCount);

    /** Takes the section states from a list in the coefficient list's order, whose values
        carry channels 0 and 1 in both halves. */
    void loadState (const std::vector<Float4>& sectionStates, int directCount) noexcept;

    /** Writes the section states back into such a list. */
    void storeState (std::vector<Float4>& sectionStates, int directCount) const noexcept;

    /** Each section in turn: y = a x + s, s = x - a y, x = y. */
    Float4 run (Float4 x) noexcept
    {
        const Float4* a = coefficients.data();
        Float4* s = state.data();
        for (size_t i = 0, n = coefficients.size(); i < n; ++i)
        {
            const Float4 y = (a[i] * x) + s[i];
            s[i] = x - (a[i] * y);
            x = y;
        }
        return x;
    }

    std::vector<Float4> coefficients; // (direct i, direct i, delayed i, delayed i)
    std::vector<Float4> state;        // working copy of the section states while a block runs
};

/** The half-band designer's arguments for one 2x stage: transition width (normalised to the
    higher of the stage's two rates) and stop-band level in dB, for the up and the down filter. */
struct HalfbandDesign
{
    float upTransitionWidth, upStopbandDb;
    float downTransitionWidth, downStopbandDb;
};

/** One 2x step of the oversampler: a polyphase IIR half-band low-pass for going up and
    another for coming back down. Each filter is two parallel chains of first-order allpass
    sections (in the doubled-rate sense, each section runs once per base-rate sample): the
    direct path and the delayed path. Both channels travel through together, with channels
    0 and 1 in lanes 0-1 and repeated in lanes 2-3 of the stored values. */
struct HalfbandStage
{
    /** Designs both filters and clears their state. Allocates: call it outside the audio
        thread. Widths are normalised to the higher of the stage's two rates. */
    void prepare (float upTransitionWidth, float upStopbandDb,
                  float downTransitionWidth, float downStopbandDb);

    void prepare (const HalfbandDesign& design)
    {
        prepare (design.upTransitionWidth, design.upStopbandDb, design.downTransitionWidth, design.downStopbandDb);
    }

    /** Flattens a designed filter into one coefficient list, direct-path sections first.
        The delayed path's leading plain one-sample delay is not a section of its own here:
        the polyphase up/down steps supply that delay. */
    static void collectCoefficients (const juce::dsp::FilterDesign<float>::IIRPolyphaseAllpassStructure& design,
                                     std::vector<float>& coefficients, int& directCount);

    /** Brackets a run of up/down steps: the steps work on a paired copy of the section
        states, which endBlock() hands back to `upState` and `downState`. */
    void beginBlock() noexcept;
    void endBlock() noexcept;

    /** One value in (channels 0-1 in both halves), two values out at twice the rate: the
        first (direct path) in lanes 0-1, the second (delayed path) in lanes 2-3. */
    Float4 upsample (Float4 input) noexcept { return upPaths.run (input); }

    /** Two values in at twice the rate, the even one in lanes 0-1 and the odd one in lanes
        2-3; one value out, channels 0-1 in both halves. */
    Float4 downsample (Float4 evenAndOdd) noexcept
    {
        const Float4 paths = downPaths.run (evenAndOdd);
        const Float4 output = (paths + downDelay) * Float4 (0.5f); // direct + previous delayed
        downDelay = paths.highHalfTwice();
        return output.lowHalfTwice();
    }

    /** Back to silence, keeping the design. */
    void clearState() noexcept;

    /** False once NaN or infinity has got into the state (between blocks). */
    bool stateIsFinite() const noexcept;

    std::vector<float> upCoefficients, downCoefficients;
    std::vector<Float4> upState, downState;
    int upDirectCount = 0;
    int downDirectCount = 0;
    Float4 downDelay;

private:
    PairedAllpassChain upPaths, downPaths;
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
                              + ((Float4 (2.45550752f) * a) + Float4 (2.45550752f)))
                             * x;
    return numerator / denominator;
}

/** 4x oversampled soft clipper for channels 0 and 1, in place. Two cascaded half-band
    stages raise the rate to 4x, every oversampled value goes through `softClipShape`, and
    the same stages bring it back down. The round trip delays the signal by about 4.4
    samples at low frequencies (more near the top of the band: the filters are not
    linear-phase); a second instance run with `filterWithoutCurve` gives another signal the
    same delay and phase, so the two can be mixed.

    Call `prepare` before the first `process`. */
class SoftClipOversampler
{
public:
    /** The filters of `firstStage` (base rate <-> 2x) and `secondStage` (2x <-> 4x); the
        wider second stage can afford looser filters. */
    static constexpr HalfbandDesign firstStageDesign { 0.05f, -90.0f, 0.06f, -75.0f };
    static constexpr HalfbandDesign secondStageDesign { 0.1f, -80.0f, 0.12f, -65.0f };

    /** Designs both stages with the designs above and clears their state. Allocates: call
        it outside the audio thread. */
    void prepare();

    /** Clips the first `numChannels` (1 or 2) channels of the block in place. A mono block
        feeds channel 0 to both channel lanes and writes only channel 0. Allocates nothing. */
    void process (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    /** The same up- and down-sampling, in place, without the curve: the filters' delay and
        phase alone. Allocates nothing. */
    void filterWithoutCurve (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    /** `process` on `buffer` and, in the same pass, `twin.filterWithoutCurve` on `other`
        (as many samples and channels): the same results as the two calls one after the
        other, at less cost, since the two independent filter chains overlap. */
    void processWithTwin (juce::AudioBuffer<float>& buffer, SoftClipOversampler& twin,
                          juce::AudioBuffer<float>& other, int numChannels) noexcept;

    /** Clears both stages' filter state, keeping their design. */
    void reset() noexcept;

    /** False once NaN or infinity has got into either stage's state. */
    bool stateIsFinite() const noexcept { return firstStage.stateIsFinite() && secondStage.stateIsFinite(); }

    HalfbandStage firstStage, secondStage;

private:
    template <bool shaped>
    void run (juce::AudioBuffer<float>& buffer, int numChannels) noexcept;

    template <bool stereo, bool shaped>
    void processSamples (float* channel0, float* channel1, int numSamples) noexcept;

    template <bool stereo>
    void processSamplesWithTwin (float* channel0, float* channel1, SoftClipOversampler& twin,
                                 float* otherChannel0, float* otherChannel1, int numSamples) noexcept;
};
