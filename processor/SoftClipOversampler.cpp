#include "SoftClipOversampler.h"

#include <algorithm>

namespace
{
    /** Runs x through the allpass sections [begin, end): y = a x + s, s = x - a y. */
    inline Float4 runAllpassChain (Float4 x, const float* coefficients, Float4* state, int begin, int end) noexcept
    {
        for (int i = begin; i < end; ++i)
        {
            const Float4 a (coefficients[i]);
            const Float4 y = (a * x) + state[i];
            state[i] = x - (a * y);
            x = y;
        }
        return x;
    }

    void clearLanes (std::vector<Float4>& state) noexcept
    {
        std::fill (state.begin(), state.end(), Float4());
    }
}

void HalfbandStage::prepare (float upTransitionWidth, float upStopbandDb,
                             float downTransitionWidth, float downStopbandDb)
{
    using Design = juce::dsp::FilterDesign<float>;

    collectCoefficients (Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (upTransitionWidth, upStopbandDb),
                         upCoefficients, upDirectCount);
    collectCoefficients (Design::designIIRLowpassHalfBandPolyphaseAllpassMethod (downTransitionWidth, downStopbandDb),
                         downCoefficients, downDirectCount);

    upState.resize (upCoefficients.size());
    downState.resize (downCoefficients.size());
    clearState();
}

void HalfbandStage::collectCoefficients (const juce::dsp::FilterDesign<float>::IIRPolyphaseAllpassStructure& design,
                                         std::vector<float>& coefficients, int& directCount)
{
    // Each section is the allpass (a + z^-2) / (1 + a z^-2); its coefficient a comes first.
    auto firstCoefficient = [] (const auto& section)
    {
        return section->coefficients.isEmpty() ? 0.0f : section->coefficients[0];
    };

    coefficients.clear();

    for (const auto* section : design.directPath)
        coefficients.push_back (firstCoefficient (section));

    directCount = (int) coefficients.size();

    for (int i = 1; i < design.delayedPath.size(); ++i)
        coefficients.push_back (firstCoefficient (design.delayedPath[i]));
}

void HalfbandStage::upsample (Float4 input, Float4& first, Float4& second) noexcept
{
    const auto* a = upCoefficients.data();
    auto* s = upState.data();
    first = runAllpassChain (input, a, s, 0, upDirectCount);
    second = runAllpassChain (input, a, s, upDirectCount, (int) upCoefficients.size());
}

Float4 HalfbandStage::downsample (Float4 even, Float4 odd) noexcept
{
    const auto* a = downCoefficients.data();
    auto* s = downState.data();
    const Float4 direct = runAllpassChain (even, a, s, 0, downDirectCount);
    const Float4 delayed = runAllpassChain (odd, a, s, downDirectCount, (int) downCoefficients.size());
    const Float4 output = (direct + downDelay) * Float4 (0.5f);
    downDelay = delayed;
    return output;
}

void HalfbandStage::clearState() noexcept
{
    clearLanes (upState);
    clearLanes (downState);
    downDelay = Float4();
}

void SoftClipOversampler::process (juce::AudioBuffer<float>& buffer, int numChannels) noexcept
{
    const int numSamples = buffer.getNumSamples();
    auto* channel0 = buffer.getWritePointer (0);

    if (numChannels >= 2)
        processSamples<true> (channel0, buffer.getWritePointer (1), numSamples);
    else
        processSamples<false> (channel0, channel0, numSamples);
}

template <bool stereo>
void SoftClipOversampler::processSamples (float* channel0, float* channel1, int numSamples) noexcept
{
    for (int k = 0; k < numSamples; ++k)
    {
        const Float4 input (channel0[k], channel1[k], channel0[k], channel1[k]);

        Float4 a0, a1, u0, u1, u2, u3;
        firstStage.upsample (input, a0, a1);
        secondStage.upsample (a0, u0, u1);
        secondStage.upsample (a1, u2, u3);

        const Float4 d0 = secondStage.downsample (softClipShape (u0), softClipShape (u1));
        const Float4 d1 = secondStage.downsample (softClipShape (u2), softClipShape (u3));
        const Float4 output = firstStage.downsample (d0, d1);

        channel0[k] = output[0];
        if constexpr (stereo)
            channel1[k] = output[1];
    }
}

void SoftClipOversampler::reset() noexcept
{
    firstStage.clearState();
    secondStage.clearState();
}
