/*
 * Runs the 4x oversampled soft clip: each HalfbandStage asks the framework's designer for
 * polyphase half-band filters, flattens them into coefficient lists, and has PairedAllpassChain
 * pack the direct and delayed paths side by side in vector lanes. Section states persist between
 * blocks in `upState` and `downState`, one Float4 per section. Each block, beginBlock loads them
 * into the chains' paired working copies, the sample loop runs the up and down steps, and endBlock
 * writes them back. `prepare` must run first, since it sizes those lists. processWithTwin steps a
 * curve-less second oversampler in the same loop.
 */
#include "SoftClipOversampler.h"

#include <algorithm>

namespace
{
    void clearLanes (std::vector<Float4>& state) noexcept
    {
        std::fill (state.begin(), state.end(), Float4());
    }
}

void PairedAllpassChain::build (const std::vector<float>& a, int directCount)
{
    // Example: five coefficients with directCount 3 give delayedCount 2 and three pairs; the third
    // pair's delayed lanes get 1.0, which with a zero state keeps s = x - y = 0 and passes x
    // through unchanged.
    const int delayedCount = (int) a.size() - directCount;
    const int pairs = std::max (directCount, delayedCount);

    coefficients.clear();
    for (int i = 0; i < pairs; ++i)
    {
        const float direct = i < directCount ? a[(size_t) i] : 1.0f;
        const float delayed = i < delayedCount ? a[(size_t) (directCount + i)] : 1.0f;
        coefficients.emplace_back (direct, direct, delayed, delayed);
    }
    // One zeroed state per pair; loadState overwrites it at each beginBlock.
    state.assign (coefficients.size(), Float4());
}

void PairedAllpassChain::loadState (const std::vector<Float4>& sectionStates, int directCount) noexcept
{
    const int delayedCount = (int) sectionStates.size() - directCount;
    for (int i = 0; i < (int) state.size(); ++i)
    {
        // Padding sections read a zero state, which keeps them exact pass-throughs.
        const Float4 direct = i < directCount ? sectionStates[(size_t) i] : Float4();
        const Float4 delayed = i < delayedCount ? sectionStates[(size_t) (directCount + i)] : Float4();
        // The direct state's lanes 0-1 go to lanes 0-1 and the delayed state's lanes 0-1 to lanes
        // 2-3, matching the coefficient layout.
        state[(size_t) i] = Float4::lowHalves (direct, delayed);
    }
}

void PairedAllpassChain::storeState (std::vector<Float4>& sectionStates, int directCount) const noexcept
{
    const int delayedCount = (int) sectionStates.size() - directCount;
    for (int i = 0; i < (int) state.size(); ++i)
    {
        // lowHalfTwice repeats lanes 0-1 into both halves, restoring the stored list's form;
        // padding sections' states, which stay 0, are dropped.
        if (i < directCount)
            sectionStates[(size_t) i] = state[(size_t) i].lowHalfTwice();
        if (i < delayedCount)
            sectionStates[(size_t) (directCount + i)] = state[(size_t) i].highHalfTwice();
    }
}

void HalfbandStage::prepare (float upTransitionWidth, float upStopbandDb,
                             float downTransitionWidth, float downStopbandDb)
{
    using Design = juce::dsp::FilterDesign<float>;

    // The up and down filters are designed separately, each with its own width and stop-band
    // level.
    collectCoefficients (Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (upTransitionWidth, upStopbandDb),
                         upCoefficients, upDirectCount);
    collectCoefficients (Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (downTransitionWidth, downStopbandDb),
                         downCoefficients, downDirectCount);

    // Sized to the section counts before build and clearState, which both rely on these sizes.
    upState.resize (upCoefficients.size());
    downState.resize (downCoefficients.size());
    upPaths.build (upCoefficients, upDirectCount);
    downPaths.build (downCoefficients, downDirectCount);
    clearState();
}

void HalfbandStage::collectCoefficients (const juce::dsp::FilterDesign<float>::IIRPolyphaseAllpassStructure& design,
                                         std::vector<float>& coefficients, int& directCount)
{
    // Each section is the allpass (a + z^-2) / (1 + a z^-2); its coefficient a comes first.
    auto firstCoefficient = [] (const auto& section) {
        // An empty section yields a = 0, making it y = s, s = x: a one-step delay.
        return section->coefficients.isEmpty() ? 0.0f : section->coefficients[0];
    };

    coefficients.clear();

    for (const auto* section : design.directPath)
        coefficients.push_back (firstCoefficient (section));

    directCount = (int) coefficients.size();

    // Starting at 1 skips delayedPath[0], the plain delay supplied by the polyphase steps.
    for (int i = 1; i < design.delayedPath.size(); ++i)
        coefficients.push_back (firstCoefficient (design.delayedPath[i]));
}

// Must precede any upsample or downsample in a block; without the matching endBlock the next
// beginBlock reloads the previous block's states.
void HalfbandStage::beginBlock() noexcept
{
    upPaths.loadState (upState, upDirectCount);
    downPaths.loadState (downState, downDirectCount);
}

void HalfbandStage::endBlock() noexcept
{
    upPaths.storeState (upState, upDirectCount);
    downPaths.storeState (downState, downDirectCount);
}

void HalfbandStage::clearState() noexcept
{
    clearLanes (upState);
    clearLanes (downState);
    // downDelay holds the previous delayed-path output of the down filter, so it is part of the
    // state to clear.
    downDelay = Float4();
}

bool HalfbandStage::stateIsFinite() const noexcept
{
    // x - x is 0 for finite x and NaN for infinity or NaN (inf - inf = NaN), and NaN survives the
    // sums, so one bad value anywhere spoils the probe.
    Float4 probe = downDelay - downDelay;
    for (const auto* states : { &upState, &downState })
        for (const Float4 x : *states)
            probe += x - x;
    return allFinite (probe);
}

void SoftClipOversampler::prepare()
{
    firstStage.prepare (firstStageDesign);
    secondStage.prepare (secondStageDesign);
}

void SoftClipOversampler::process (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    run<true> (buffer, numChannels);
}

void SoftClipOversampler::filterWithoutCurve (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    run<false> (buffer, numChannels);
}

template <bool shaped>
void SoftClipOversampler::run (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const int numSamples = buffer.getNumSamples();
    // A mono block passes channel 0 as both channel pointers.
    auto* channel0 = buffer.getWritePointer (0);

    firstStage.beginBlock();
    secondStage.beginBlock();

    if (numChannels >= 2)
        processSamples<true, shaped> (channel0, buffer.getWritePointer (1), numSamples);
    else
        processSamples<false, shaped> (channel0, channel0, numSamples);

    firstStage.endBlock();
    secondStage.endBlock();
}

template <bool stereo, bool shaped>
void SoftClipOversampler::processSamples (float* channel0, float* channel1, int numSamples) noexcept
{
    const auto shape = [] (Float4 u) noexcept { return shaped ? softClipShape (u) : u; };

    // Each step works on one vector: the up-steps put their two output values in the two
    // halves, so the curve shapes two oversampled values at once and the down-steps take
    // their two input values the same way.
    for (int k = 0; k < numSamples; ++k)
    {
        // Channels repeated in both halves, the form upsample expects.
        const Float4 input (channel0[k], channel1[k], channel0[k], channel1[k]);

        // Lanes 0-1 hold the first 2x value (direct path), lanes 2-3 the second (delayed path).
        const Float4 a = firstStage.upsample (input);                // a0 | a1
        // The two 2x values go up in time order, since the second stage's up chain state advances
        // with each call.
        const Float4 u01 = secondStage.upsample (a.lowHalfTwice());  // u0 | u1
        const Float4 u23 = secondStage.upsample (a.highHalfTwice()); // u2 | u3

        const Float4 d0 = secondStage.downsample (shape (u01));
        const Float4 d1 = secondStage.downsample (shape (u23));
        // Each downsample returns one 2x value in both halves; lowHalves packs d0 as the even and
        // d1 as the odd input for the first stage.
        const Float4 output = firstStage.downsample (Float4::lowHalves (d0, d1));

        channel0[k] = output[0];
        // Mono writes only lane 0, so channel 0 is not overwritten by a duplicate.
        if constexpr (stereo)
            channel1[k] = output[1];
    }
}

void SoftClipOversampler::processWithTwin (juce::AudioBuffer<float>& buffer, SoftClipOversampler& twin,
                                           juce::AudioBuffer<float>& other, int numChannels) noexcept
{
    // Only the samples both buffers hold are processed.
    const int numSamples = std::min (buffer.getNumSamples(), other.getNumSamples());
    auto* channel0 = buffer.getWritePointer (0);
    auto* otherChannel0 = other.getWritePointer (0);

    // The twin's stages are bracketed too, since its steps run in this same loop.
    for (auto* stage : { &firstStage, &secondStage, &twin.firstStage, &twin.secondStage })
        stage->beginBlock();

    if (numChannels >= 2)
        processSamplesWithTwin<true> (channel0, buffer.getWritePointer (1), twin, otherChannel0, other.getWritePointer (1), numSamples);
    else
        processSamplesWithTwin<false> (channel0, channel0, twin, otherChannel0, otherChannel0, numSamples);

    for (auto* stage : { &firstStage, &secondStage, &twin.firstStage, &twin.secondStage })
        stage->endBlock();
}

template <bool stereo>
void SoftClipOversampler::processSamplesWithTwin (float* channel0, float* channel1, SoftClipOversampler& twin,
                                                  float* otherChannel0, float* otherChannel1, int numSamples) noexcept
{
    // The steps of processSamples, each followed by the twin's same step without the curve.
    for (int k = 0; k < numSamples; ++k)
    {
        const Float4 input (channel0[k], channel1[k], channel0[k], channel1[k]);
        const Float4 otherInput (otherChannel0[k], otherChannel1[k], otherChannel0[k], otherChannel1[k]);

        // Each oversampler sees its own steps in the same order as in processSamples, so the
        // interleaving does not change either result.
        const Float4 a = firstStage.upsample (input);
        const Float4 otherA = twin.firstStage.upsample (otherInput);
        const Float4 u01 = secondStage.upsample (a.lowHalfTwice());
        const Float4 otherU01 = twin.secondStage.upsample (otherA.lowHalfTwice());
        const Float4 u23 = secondStage.upsample (a.highHalfTwice());
        const Float4 otherU23 = twin.secondStage.upsample (otherA.highHalfTwice());

        const Float4 d0 = secondStage.downsample (softClipShape (u01));
        // The twin's value goes down unshaped, giving only the filters' delay and phase.
        const Float4 otherD0 = twin.secondStage.downsample (otherU01);
        const Float4 d1 = secondStage.downsample (softClipShape (u23));
        const Float4 otherD1 = twin.secondStage.downsample (otherU23);
        const Float4 output = firstStage.downsample (Float4::lowHalves (d0, d1));
        const Float4 otherOutput = twin.firstStage.downsample (Float4::lowHalves (otherD0, otherD1));

        channel0[k] = output[0];
        otherChannel0[k] = otherOutput[0];
        if constexpr (stereo)
        {
            channel1[k] = output[1];
            otherChannel1[k] = otherOutput[1];
        }
    }
}

void SoftClipOversampler::reset() noexcept
{
    // Clears the stored lists; the next beginBlock loads these zeros into the working copies.
    firstStage.clearState();
    secondStage.clearState();
}
