#include "DynamicsEngine.h"

#include <algorithm>
#include <cmath>

namespace
{
    constexpr int lineMask = DynamicsEngine::lookaheadLineLength - 1;

    float lane0 (Float4 x) noexcept { return _mm_cvtss_f32 (x.v); }
    float lane1 (Float4 x) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (x.v, x.v, _MM_SHUFFLE (1, 1, 1, 1))); }
    float maxOfLanes01 (Float4 x) noexcept { return std::max (lane1 (x), lane0 (x)); }
    float maxOfLanes23 (Float4 x) noexcept { return maxOfLanes01 (_mm_movehl_ps (x.v, x.v)); }
}

void DynamicsEngine::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    audioCrossover.prepare (newSampleRate);
    detectorCrossover.prepare (newSampleRate);

    for (auto& line : lookaheadLines)
        std::fill (std::begin (line), std::end (line), 0.0f);

    const int size = std::max (blockSize, 0);
    if (dryBuffer.getNumChannels() != 2 || dryBuffer.getNumSamples() != size)
        dryBuffer.setSize (2, size, false, true, true);
    dryBuffer.clear();

    writeIndex = 0;

    // Soft clip: design the SoftClipOversampler's two stages here.
    softClipWasOn = false;

    clearDetectors();
    weightedGainChangeDb = 0.0f;
}

void DynamicsEngine::reset() noexcept
{
    audioCrossover.reset();
    detectorCrossover.reset();

    for (auto& line : lookaheadLines)
        std::fill (std::begin (line), std::end (line), 0.0f);

    dryBuffer.clear();
    writeIndex = 0;

    // Soft clip: clear the SoftClipOversampler's state here.
    softClipWasOn = false;

    clearDetectors();
    weightedGainChangeDb = 0.0f;
}

void DynamicsEngine::clearDetectors() noexcept
{
    for (auto& detector : bandDetectors)
        detector.clear();
    unlinkedDetector.clear();
}

void DynamicsEngine::process (juce::AudioBuffer<float>& buffer, const DynamicsParams& p, bool softClipOn) noexcept
{
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    const int numSamples = buffer.getNumSamples();

    // The dry buffer bounds how much can be processed at once; without one (never
    // prepared) there is nothing safe to do.
    const int pieceCapacity = dryBuffer.getNumSamples();

    if (numChannels == 0 || numSamples == 0 || pieceCapacity == 0)
        return;

    const float crossoverHz = p.crossoverHz < 20.0f ? 20.0f : std::min (p.crossoverHz, 2000.0f);
    audioCrossover.setFrequency (crossoverHz);
    detectorCrossover.setFrequency (crossoverHz);

    BlockSettings block;
    const float focus = std::clamp (p.bandFocus, -1.0f, 1.0f);
    block.lowWeight = 1.0f - std::max (focus, 0.0f);
    block.highWeight = 1.0f + std::min (focus, 0.0f);
    block.lookahead = lookaheadSamples (sampleRate, p.lookaheadMs);

    const float makeupDb = computeMakeupDb (p);
    block.makeupGain = makeupDb > -100.0f ? std::pow (10.0f, makeupDb * 0.05f) : 0.0f;

    const float attack = smoothingCoefficient (p.attackMs, sampleRate);
    const float release = smoothingCoefficient (p.releaseMs, sampleRate);
    for (auto& detector : bandDetectors)
    {
        detector.attackCoeff = attack;
        detector.releaseCoeff = release;
    }
    unlinkedDetector.laneAttackCoeff = attack;
    unlinkedDetector.laneReleaseCoeff = release;

    const bool stereo = numChannels == 2;
    float* const ch0 = buffer.getWritePointer (0);
    float* const ch1 = stereo ? buffer.getWritePointer (1) : ch0;
    float* const dry0 = dryBuffer.getWritePointer (0);
    float* const dry1 = dryBuffer.getWritePointer (1);

    using SampleLoop = void (DynamicsEngine::*) (float*, float*, float*, float*, int, const BlockSettings&,
                                                 const DynamicsParams&, InputMeasurements&) noexcept;
    static constexpr SampleLoop sampleLoops[8] = {
        &DynamicsEngine::processSamples<false, false, false>, &DynamicsEngine::processSamples<false, false, true>,
        &DynamicsEngine::processSamples<false, true, false>,  &DynamicsEngine::processSamples<false, true, true>,
        &DynamicsEngine::processSamples<true, false, false>,  &DynamicsEngine::processSamples<true, false, true>,
        &DynamicsEngine::processSamples<true, true, false>,   &DynamicsEngine::processSamples<true, true, true>,
    };
    const SampleLoop sampleLoop = sampleLoops[(stereo ? 4 : 0) + (p.stereoLink ? 2 : 0) + (p.fishy ? 1 : 0)];

    if (! softClipOn && softClipWasOn)
    {
        // Soft clip: clear the SoftClipOversampler's state here, once after it was switched off.
    }

    InputMeasurements measured;
    float outputSum = 0.0f;
    float outputMax = 0.0f;
    const float wet = std::clamp (p.wet, 0.0f, 1.0f);

    // Blocks longer than the prepared size run in pieces that fit the dry buffer; every
    // piece continues the state of the one before, so the result is that of one long block.
    for (int start = 0; start < numSamples; start += pieceCapacity)
    {
        const int length = std::min (pieceCapacity, numSamples - start);
        (this->*sampleLoop) (ch0 + start, ch1 + start, dry0, dry1, length, block, p, measured);

        // Soft clip: when softClipOn, run the SoftClipOversampler over this piece here
        // (channels 0..numChannels-1, samples start..start+length), before the output meter.

        for (int channel = 0; channel < numChannels; ++channel)
        {
            const float* const out = buffer.getReadPointer (channel, start);
            for (int k = 0; k < length; ++k)
            {
                outputMax = std::max (std::abs (out[k]), outputMax);
                outputSum += out[k] * out[k];
            }
        }

        for (int channel = 0; channel < numChannels; ++channel)
        {
            float* const out = buffer.getWritePointer (channel, start);
            const float* const dry = dryBuffer.getReadPointer (channel);
            for (int k = 0; k < length; ++k)
                out[k] = (out[k] - dry[k]) * wet + dry[k];
        }
    }

    softClipWasOn = softClipOn;

    updateWeightedGainChange (p, block);

    inputPeak = maxOfLanes01 (measured.inputPeaks);
    lowPeak = maxOfLanes01 (measured.bandPeaks);
    highPeak = maxOfLanes23 (measured.bandPeaks);
    outputPeak = outputMax;

    const float inverseCount = 1.0f / static_cast<float> (std::max (numSamples * numChannels, 1));
    inputRms = std::sqrt (inverseCount * measured.inputSum);
    lowRms = std::sqrt (inverseCount * measured.lowSum);
    highRms = std::sqrt (inverseCount * measured.highSum);
    outputRms = std::sqrt (inverseCount * outputSum);
}

void DynamicsEngine::updateWeightedGainChange (const DynamicsParams& p, const BlockSettings& block) noexcept
{
    const float lowWeight = block.lowWeight;
    const float highWeight = block.highWeight;

    if (p.stereoLink)
    {
        weightedGainChangeDb = (highWeight * bandDetectors[1].envelopeDb + lowWeight * bandDetectors[0].envelopeDb)
                               / std::max (highWeight + lowWeight, 0.001f);
    }
    else
    {
        const Float4 e = unlinkedDetector.laneEnvelopeDb;
        weightedGainChangeDb = ((e[3] + e[2]) * highWeight + (e[1] + e[0]) * lowWeight)
                               / std::max (2.0f * (highWeight + lowWeight), 0.001f);
    }
}

template <bool stereo, bool linked, bool fishy>
void DynamicsEngine::processSamples (float* ch0, float* ch1, float* dry0, float* dry1, int numSamples,
                                     const BlockSettings& block, const DynamicsParams& p,
                                     InputMeasurements& measured) noexcept
{
    // Local copies of the state: the channel pointers could alias the members, which would
    // force every state value through memory on each sample.
    CrossoverFilter detectorSplit = detectorCrossover;
    CrossoverFilter audioSplit = audioCrossover;
    BandDetector lowDetector = bandDetectors[0];
    BandDetector highDetector = bandDetectors[1];
    UnlinkedBandDetector lanes = unlinkedDetector;
    InputMeasurements m = measured;
    int write = writeIndex;

    float* const line0 = lookaheadLines[0];
    float* const line1 = lookaheadLines[stereo ? 1 : 0];
    const int lookahead = block.lookahead;
    const Float4 lowWeight (block.lowWeight);
    const Float4 highWeight (block.highWeight);
    const Float4 makeup (block.makeupGain);

    for (int k = 0; k < numSamples; ++k)
    {
        const float in0 = ch0[k];
        const float in1 = stereo ? ch1[k] : in0;

        Float4 low, high;
        detectorSplit.split (Float4 (in0, in1, in0, in1), low, high);
        const Float4 bands = Float4::lowHalves (low, high); // low 0, low 1, high 0, high 1
        const Float4 bandLevels = abs (bands);

        m.inputSum += in0 * in0;
        m.lowSum += lane0 (bands) * lane0 (bands);
        m.highSum += bands[2] * bands[2];
        if constexpr (stereo)
        {
            m.inputSum += in1 * in1;
            m.lowSum += lane1 (bands) * lane1 (bands);
            m.highSum += bands[3] * bands[3];
        }
        m.inputPeaks = max (m.inputPeaks, abs (Float4 (in0, in1, in0, in1)));
        m.bandPeaks = max (m.bandPeaks, bandLevels);

        line0[write] = in0;
        if constexpr (stereo)
            line1[write] = in1;

        // Gains per band (linked) or per band and channel, as (low 0, low 1, high 0, high 1).
        Float4 gains;
        if constexpr (linked)
        {
            const float lowGain = lowDetector.processLinked (maxOfLanes01 (bandLevels), p);
            const float highGain = highDetector.processLinked (maxOfLanes23 (bandLevels), p);
            gains = Float4::lowHalves (Float4 (lowGain), Float4 (highGain));
        }
        else
        {
            gains = lanes.processLanes (bandLevels, p);
        }

        const int read = (write - lookahead) & lineMask;
        const float delayed0 = line0[read];
        const float delayed1 = stereo ? line1[read] : delayed0;

        Float4 lowDelayed, highDelayed;
        audioSplit.split (Float4 (delayed0, delayed1, delayed0, delayed1), lowDelayed, highDelayed);

        // The feedback term is read only in FISHY mode; otherwise the piece's last one is
        // enough, as it is what a switch to FISHY in the next block starts from.
        if (fishy || k == numSamples - 1)
        {
            const Float4 delayedBands = Float4::lowHalves (lowDelayed, highDelayed);
            const Float4 pre = abs (delayedBands);
            const Float4 post = abs (delayedBands * gains);

            if constexpr (linked)
            {
                lowDetector.updateFeedback (maxOfLanes01 (post), maxOfLanes01 (pre), p);
                highDetector.updateFeedback (maxOfLanes23 (post), maxOfLanes23 (pre), p);
            }
            else
            {
                lanes.updateFeedback (post, pre, p);
            }
        }

        const Float4 out = (lowDelayed * (gains.lowHalfTwice() * lowWeight)
                            + highDelayed * (gains.highHalfTwice() * highWeight)) * makeup;
        const Float4 dry = highDelayed + lowDelayed;

        ch0[k] = lane0 (out);
        dry0[k] = lane0 (dry);
        if constexpr (stereo)
        {
            ch1[k] = lane1 (out);
            dry1[k] = lane1 (dry);
        }

        write = (write + 1) & lineMask;
    }

    detectorCrossover = detectorSplit;
    audioCrossover = audioSplit;
    bandDetectors[0] = lowDetector;
    bandDetectors[1] = highDetector;
    unlinkedDetector = lanes;
    measured = m;
    writeIndex = write;
}
