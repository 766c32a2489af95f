#include "DynamicsEngine.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>
#include <utility>

namespace
{
    constexpr int lineMask = DynamicsEngine::lookaheadLineLength - 1;

    float lane0 (Float4 x) noexcept { return _mm_cvtss_f32 (x.v); }
    float lane1 (Float4 x) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (x.v, x.v, _MM_SHUFFLE (1, 1, 1, 1))); }
    float lane2 (Float4 x) noexcept { return _mm_cvtss_f32 (_mm_movehl_ps (x.v, x.v)); }
    float lane3 (Float4 x) noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (x.v, x.v, _MM_SHUFFLE (3, 3, 3, 3))); }
    float maxOfLanes01 (Float4 x) noexcept { return std::max (lane1 (x), lane0 (x)); }
    float maxOfLanes23 (Float4 x) noexcept { return maxOfLanes01 (_mm_movehl_ps (x.v, x.v)); }
}

void DynamicsEngine::prepare (double newSampleRate, int blockSize)
{
    sampleRate = newSampleRate;
    audioCrossover.prepare (newSampleRate);
    detectorCrossover.prepare (newSampleRate);
    crossoversInStep = true;

    for (auto& line : lookaheadLines)
        std::fill (std::begin (line), std::end (line), 0.0f);

    const int size = std::max (blockSize, 0);
    if (dryBuffer.getNumChannels() != 2 || dryBuffer.getNumSamples() != size)
        dryBuffer.setSize (2, size, false, true, true);
    dryBuffer.clear();

    writeIndex = 0;

    softClip.prepare();
    softClipWasOn = false;
    dryAlignment.prepare();
    dryAlignmentWasOn = false;
    lastPieceLength = 0;

    clearDetectors();
    weightedGainChangeDb = 0.0f;
    glides.settled = false;
}

void DynamicsEngine::reset() noexcept
{
    audioCrossover.reset();
    detectorCrossover.reset();
    crossoversInStep = true;

    for (auto& line : lookaheadLines)
        std::fill (std::begin (line), std::end (line), 0.0f);

    dryBuffer.clear();
    writeIndex = 0;

    softClip.reset();
    softClipWasOn = false;
    dryAlignment.reset();
    dryAlignmentWasOn = false;
    lastPieceLength = 0;

    clearDetectors();
    weightedGainChangeDb = 0.0f;
    glides.settled = false;
}

void DynamicsEngine::clearDetectors() noexcept
{
    for (auto& detector : bandDetectors)
        detector.clear();
    unlinkedDetector.clear();
}

void DynamicsEngine::process (juce::AudioBuffer<float>& buffer, const DynamicsParams& params, bool softClipOn) noexcept
{
    const DynamicsParams p = withFiniteValues (params);

    const int numChannels = std::min (buffer.getNumChannels(), 2);
    const int numSamples = buffer.getNumSamples();

    // The dry buffer bounds how much can be processed at once; without one (never
    // prepared) there is nothing safe to do.
    const int pieceCapacity = dryBuffer.getNumSamples();

    if (numChannels == 0 || numSamples == 0 || pieceCapacity == 0)
        return;

    const float crossoverHz = p.crossoverHz < 20.0f ? 20.0f : std::min (p.crossoverHz, 2000.0f);
    const float crossoverWas = audioCrossover.designedFrequency();
    const bool crossoverGlides = crossoverWas > 0.0f && std::abs (crossoverHz - crossoverWas) >= 0.001f;
    if (! crossoverGlides) // a change glides across the block instead of jumping
    {
        audioCrossover.setFrequency (crossoverHz);
        detectorCrossover.setFrequency (crossoverHz);
    }

    // The path that takes over after a stereo-link switch starts from the gains the other
    // one had reached, not from where it was left long ago.
    if (p.stereoLink != stereoLinkWasOn)
        handOverDetection (p.stereoLink);
    stereoLinkWasOn = p.stereoLink;

    BlockSettings block (p);
    const float focus = std::clamp (p.bandFocus, -1.0f, 1.0f);
    block.lowWeight = 1.0f - std::max (focus, 0.0f);
    block.highWeight = 1.0f + std::min (focus, 0.0f);
    block.lookahead = lookaheadSamples (sampleRate, p.lookaheadMs);

    const float attack = smoothingCoefficient (p.attackMs, sampleRate);
    const float release = smoothingCoefficient (p.releaseMs, sampleRate);
    setUpGlides (p, block, numSamples, attack, release);
    // The crossover moves by at most 50 octaves a second, as larger leaps within one block
    // leave the filters ringing: a long way takes several blocks.
    const float widestLeap = std::exp2 (50.0f * static_cast<float> (numSamples / sampleRate));
    ramps.crossoverFrom = crossoverWas;
    ramps.crossoverTo = std::clamp (crossoverHz, crossoverWas / widestLeap, crossoverWas * widestLeap);
    ramps.crossoverMoves = crossoverGlides;
    block.ramped = block.ramped || crossoverGlides;
    for (auto& detector : bandDetectors)
    {
        detector.attackCoeff = attack;
        detector.releaseCoeff = release;
    }
    unlinkedDetector.laneAttackCoeff = attack;
    unlinkedDetector.laneReleaseCoeff = release;

    if (block.lookahead != 0)
        crossoversInStep = false;
    const bool sharedSplit = crossoversInStep;

    const bool stereo = numChannels == 2;
    float* const ch0 = buffer.getWritePointer (0);
    float* const ch1 = stereo ? buffer.getWritePointer (1) : ch0;
    float* const dry0 = dryBuffer.getWritePointer (0);
    float* const dry1 = dryBuffer.getWritePointer (1);

    const SampleLoop sampleLoop = sampleLoopFor (stereo, p.stereoLink, p.fishy, sharedSplit);

    // Switched off: clear the clipper once, so that switching it on again starts from silence.
    if (! softClipOn && softClipWasOn)
        softClip.reset();

    InputMeasurements measured;
    float outputSum = 0.0f;
    float outputMax = 0.0f;
    const float wet = std::clamp (p.wet, 0.0f, 1.0f);
    const float wetFrom = glides.wet;

    // A fully wet mix needs no dry signal, and so no dry alignment; a block whose wet/dry
    // ramps away from or towards fully wet mixes some dry signal in.
    const bool alignDry = softClipOn && (wet < 1.0f || wetFrom < 1.0f);
    if (alignDry && ! dryAlignmentWasOn)
        resumeDryAlignment (numChannels);

    // Blocks longer than the prepared size run in pieces that fit the dry buffer; every
    // piece continues the state of the one before, so the result is that of one long block.
    for (int start = 0; start < numSamples; start += pieceCapacity)
    {
        const int length = std::min (pieceCapacity, numSamples - start);
        (this->*sampleLoop) (ch0 + start, ch1 + start, dry0, dry1, length, block, measured);

        // The clipper works on the processed piece, before the output meter sees it.
        if (softClipOn)
        {
            float* pieceChannels[2] = { ch0 + start, ch1 + start };
            juce::AudioBuffer<float> piece (pieceChannels, numChannels, length); // refers, allocates nothing
            if (alignDry)
            {
                juce::AudioBuffer<float> dryPiece (dryBuffer.getArrayOfWritePointers(), numChannels, length);
                softClip.processWithTwin (piece, dryAlignment, dryPiece, numChannels);
            }
            else
            {
                softClip.process (piece, numChannels);
            }
        }
        lastPieceLength = length;

        // Output meter on the processed signal, then the wet/dry mix. Two passes: the meter's
        // running peak and sum go from sample to sample, while the mix links no sample to the
        // next and so runs four at a time.
        for (int channel = 0; channel < numChannels; ++channel)
        {
            float* const out = buffer.getWritePointer (channel, start);
            const float* const dry = dryBuffer.getReadPointer (channel);
            for (int k = 0; k < length; ++k)
            {
                outputMax = std::max (std::abs (out[k]), outputMax);
                outputSum += out[k] * out[k];
            }
            if (wet == wetFrom)
            {
                for (int k = 0; k < length; ++k)
                    out[k] = (out[k] - dry[k]) * wet + dry[k];
            }
            else // ramps across the block, reaching the new value at its last sample
            {
                for (int k = 0; k < length; ++k)
                {
                    const float w = wetFrom + (wet - wetFrom) * (static_cast<float> (start + k + 1) / static_cast<float> (numSamples));
                    out[k] = (out[k] - dry[k]) * w + dry[k];
                }
            }
        }

        // NaN or infinity in the input (or a finite input so large that the filters overflow)
        // stays in the recursive states for good. Such a piece is muted and everything that
        // carries signal starts again from silence, so the next piece is clean.
        if (! signalStateIsFinite (softClipOn))
        {
            reset();
            crossoversInStep = sharedSplit; // the rest of this block still runs the split it chose
            for (int channel = 0; channel < numChannels; ++channel)
                buffer.clear (channel, start, length);
        }
    }

    softClipWasOn = softClipOn;
    dryAlignmentWasOn = alignDry;

    // Where the glides stand after the block. The full-scale change approaches its target
    // ever more slowly and is set onto it once within a thousandth of a dB, from where the
    // makeup holds still again.
    glides.makeupShare = ramps.shareTo;
    glides.bandFocus = ramps.focusTo;
    glides.wet = wet;
    glides.fullScaleChangeDb = std::abs (ramps.fullScaleDb - ramps.fullScaleTargetDb) <= 1.0e-3f ? ramps.fullScaleTargetDb
                                                                                                 : ramps.fullScaleDb;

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

void DynamicsEngine::processBypassed (juce::AudioBuffer<float>& buffer, const DynamicsParams& params) noexcept
{
    const int numChannels = std::min (buffer.getNumChannels(), 2);
    const int numSamples = buffer.getNumSamples();
    const int lookahead = lookaheadSamples (sampleRate, params.lookaheadMs);

    for (int channel = 0; channel < numChannels; ++channel)
    {
        float* const line = lookaheadLines[channel];
        float* const samples = buffer.getWritePointer (channel);
        for (int k = 0; k < numSamples; ++k)
        {
            const int write = (writeIndex + k) & lineMask;
            line[write] = samples[k];
            samples[k] = line[(write - lookahead) & lineMask];
        }
    }

    writeIndex = (writeIndex + numSamples) & lineMask;
}

void DynamicsEngine::setUpGlides (const DynamicsParams& p, BlockSettings& block, int numSamples, float attack,
                                  float release) noexcept
{
    const float share = std::clamp (p.makeupAmount, 0.0f, 1.0f);
    const float fullScaleDb = block.curve (0.0f);
    const float focus = std::clamp (p.bandFocus, -1.0f, 1.0f);

    if (! glides.settled) // the first block after a clear starts where the settings are
        glides = { true, share, fullScaleDb, focus, std::clamp (p.wet, 0.0f, 1.0f) };

    BlockRamps r;
    r.length = numSamples;
    r.shareFrom = glides.makeupShare;
    r.shareTo = share;
    r.fullScaleDb = glides.fullScaleChangeDb;
    r.fullScaleTargetDb = fullScaleDb;
    // The makeup rises (the change at full scale falls) no faster than the band gains can
    // fall to meet it, and falls no slower than they can rise, whichever of attack and
    // release moves them: so it never lifts the output above where it settles.
    r.fullScaleCoeff = fullScaleDb < r.fullScaleDb ? std::max (attack, release) : std::min (attack, release);
    r.focusFrom = glides.bandFocus;
    r.focusTo = focus;
    r.makeupMoves = share != r.shareFrom || fullScaleDb != r.fullScaleDb;

    // The highest makeup of the block: -change x share is bilinear, so it peaks at a corner.
    float highestMakeupDb = computeMakeupDb (p);
    if (r.makeupMoves)
        for (float change : { r.fullScaleDb, fullScaleDb })
            for (float s : { r.shareFrom, share })
                highestMakeupDb = std::max (highestMakeupDb, -change * s);

    if (highestMakeupDb > -100.0f)
    {
        block.makeupGain = BandDetector::gainOf (highestMakeupDb);
        block.gainOffsetDb = 0.0f;
        block.outputGainCeilingDb = block.bandGainCeilingDb = maxNetGainDb - highestMakeupDb;
    }
    else
    {
        // The makeup's own gain would round to nothing: it joins the band gains in dB.
        block.makeupGain = 1.0f;
        block.gainOffsetDb = highestMakeupDb;
        block.outputGainCeilingDb = maxNetGainDb;
        block.bandGainCeilingDb = maxNetGainDb + 100.0f;
    }

    r.makeupGain = block.makeupGain;
    r.gainOffsetDb = block.gainOffsetDb;
    block.ramped = r.makeupMoves || focus != r.focusFrom;
    ramps = r;
}

void DynamicsEngine::handOverDetection (bool toLinked) noexcept
{
    auto& low = bandDetectors[0];
    auto& high = bandDetectors[1];
    auto& lanes = unlinkedDetector;

    if (toLinked)
    {
        // Each band follows the louder of its channels, which holds the larger gain change.
        const Float4 e = lanes.laneEnvelopeDb, f = lanes.laneFeedbackDb;
        const int lowLane = std::abs (e[1]) > std::abs (e[0]) ? 1 : 0;
        const int highLane = std::abs (e[3]) > std::abs (e[2]) ? 3 : 2;
        low.envelopeDb = e[lowLane];
        low.feedbackDb = f[lowLane];
        high.envelopeDb = e[highLane];
        high.feedbackDb = f[highLane];
        low.feedbackValid = high.feedbackValid = lanes.laneFeedbackValid;
    }
    else
    {
        lanes.laneEnvelopeDb = Float4 (low.envelopeDb, low.envelopeDb, high.envelopeDb, high.envelopeDb);
        lanes.laneFeedbackDb = Float4 (low.feedbackDb, low.feedbackDb, high.feedbackDb, high.feedbackDb);
        lanes.laneFeedbackValid = low.feedbackValid && high.feedbackValid;
    }
}

float DynamicsEngine::BlockRamps::crossoverAfter (int n) const noexcept
{
    if (position + n >= length)
        return crossoverTo;
    return crossoverFrom * std::pow (crossoverTo / crossoverFrom, static_cast<float> (position + n) / static_cast<float> (length));
}

void DynamicsEngine::BlockRamps::next (int n, float* makeup, float* lowWeight, float* highWeight) noexcept
{
    for (int k = 0; k < n; ++k)
    {
        // Linear ramps reach their new values at the block's last sample.
        const float t = static_cast<float> (position + k + 1) / static_cast<float> (length);
        const float focus = focusFrom + (focusTo - focusFrom) * t;
        lowWeight[k] = 1.0f - std::max (focus, 0.0f);
        highWeight[k] = 1.0f + std::min (focus, 0.0f);

        if (makeupMoves)
        {
            fullScaleDb = (fullScaleDb - fullScaleTargetDb) * fullScaleCoeff + fullScaleTargetDb;
            const float share = shareFrom + (shareTo - shareFrom) * t;
            makeup[k] = std::pow (10.0f, (-fullScaleDb * share - gainOffsetDb) * 0.05f);
        }
        else
        {
            makeup[k] = makeupGain;
        }
    }
    position += n;
}

void DynamicsEngine::resumeDryAlignment (int numChannels) noexcept
{
    // The filters ring for a few hundred samples. Rather than start them from silence in
    // the middle of the signal, which would click in the dry half of the mix, they run once
    // over the dry signal of the previous piece, still in dryBuffer, and continue from there.
    dryAlignment.reset();
    if (lastPieceLength > 0)
    {
        juce::AudioBuffer<float> history (dryBuffer.getArrayOfWritePointers(), numChannels, lastPieceLength);
        dryAlignment.filterWithoutCurve (history, numChannels);
    }
}

bool DynamicsEngine::signalStateIsFinite (bool softClipOn) const noexcept
{
    // The look-ahead lines hold raw input, which also went through the detector crossover.
    const Float4 detectors (bandDetectors[0].envelopeDb, bandDetectors[0].feedbackDb,
                            bandDetectors[1].envelopeDb, bandDetectors[1].feedbackDb);

    return detectorCrossover.stateIsFinite() && audioCrossover.stateIsFinite() && allFinite (detectors)
           && allFinite (unlinkedDetector.laneEnvelopeDb) && allFinite (unlinkedDetector.laneFeedbackDb)
           && (! softClipOn || (softClip.stateIsFinite() && dryAlignment.stateIsFinite()));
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

namespace
{
    // The samples run in chunks. In NORMAL mode each chunk runs in passes: split and measure,
    // delay and split again, gains, output. A pass carries little state from sample to sample,
    // so the long arithmetic of neighbouring samples (library calls above all) can overlap.
    // In FISHY mode every sample's gains wait for the previous sample's feedback terms, a
    // chain of long arithmetic that no pass can shorten; there the rest of a sample's work
    // goes into the same loop as the chain and fills the time the chain leaves idle. The
    // arithmetic of every value is that of one sample at a time.
    constexpr int chunkLength = 64;
    using ChunkLanes = Float4Scratch<chunkLength>;

    /** How a block turns envelopes into gains: the offset added in dB before the step to a
        linear gain and the ceiling of the result, for the gains applied to the output, and
        the ceiling of the band gains that the FISHY feedback term measures. Without an offset
        both are the same gains. */
    struct GainLimits
    {
        float offsetDb, outputCeilingDb, bandCeilingDb;

        bool separateFeedbackGains() const noexcept { return offsetDb != 0.0f; }
        float output (float envelopeDb) const noexcept { return BandDetector::gainOf (std::min (envelopeDb + offsetDb, outputCeilingDb)); }
        Float4 output (Float4 envelopeDb) const noexcept
        {
            return UnlinkedBandDetector::gainsOf (min (envelopeDb + Float4 (offsetDb), Float4 (outputCeilingDb)));
        }
        float band (float envelopeDb) const noexcept { return BandDetector::gainOf (std::min (envelopeDb, bandCeilingDb)); }
        Float4 band (Float4 envelopeDb) const noexcept { return UnlinkedBandDetector::gainsOf (min (envelopeDb, Float4 (bandCeilingDb))); }
    };

    /** Linked gains of a chunk in NORMAL mode, lanes (low, low, high, high). Only the last
        sample's feedback term is worked out: nothing reads it within the block, and it is
        what a switch to FISHY in the next block starts from. */
    void linkedGains (BandDetector& low, BandDetector& high, const GainCurve& curve, const GainLimits& limits, int n,
                      const ChunkLanes& bands, const ChunkLanes& delayedBands, ChunkLanes& gains) noexcept
    {
        // Levels in dB and the curve's targets depend on nothing but the band levels.
        float lowTargets[chunkLength], highTargets[chunkLength];
        for (int k = 0; k < n; ++k)
        {
            const Float4 levels = abs (bands[k]);
            lowTargets[k] = curve (BandDetector::toDetectorDb (maxOfLanes01 (levels)));
            highTargets[k] = curve (BandDetector::toDetectorDb (maxOfLanes23 (levels)));
        }

        for (int k = 0; k < n; ++k)
            gains.set (k, Float4::lowHalves (Float4 (limits.output (low.follow (lowTargets[k], false))),
                                             Float4 (limits.output (high.follow (highTargets[k], false)))));

        Float4 g = gains[n - 1];
        if (limits.separateFeedbackGains())
            g = Float4::lowHalves (Float4 (limits.band (low.envelopeDb)), Float4 (limits.band (high.envelopeDb)));

        const Float4 pre = abs (delayedBands[n - 1]);
        const Float4 post = abs (delayedBands[n - 1] * g);
        low.updateFeedback (maxOfLanes01 (post), maxOfLanes01 (pre), curve);
        high.updateFeedback (maxOfLanes23 (post), maxOfLanes23 (pre), curve);
    }

    /** Unlinked gains of a chunk in NORMAL mode, one per lane; the same passes on four lanes. */
    void laneGains (UnlinkedBandDetector& lanes, const GainCurve& curve, const GainLimits& limits, int n,
                    const ChunkLanes& bands, const ChunkLanes& delayedBands, ChunkLanes& gains) noexcept
    {
        ChunkLanes targets;
        for (int k = 0; k < n; ++k)
            targets.set (k, curve.onUnlinkedLanes (UnlinkedBandDetector::toLaneDb (abs (bands[k]))));

        for (int k = 0; k < n; ++k)
            gains.set (k, limits.output (lanes.follow (targets[k], false)));

        const Float4 g = limits.separateFeedbackGains() ? limits.band (lanes.laneEnvelopeDb) : gains[n - 1];
        lanes.updateFeedback (abs (delayedBands[n - 1] * g), abs (delayedBands[n - 1]), curve);
    }

    /** One sample's gains in FISHY mode, lanes (low 0, low 1, high 0, high 1), with the
        feedback terms updated for the next sample. `corrected` is false only for the first
        sample after a clear, when a feedback term may not be valid yet. Without look-ahead
        the delayed bands are the detector's own, and so are their levels and targets.
        Inlined into the sample loop, so the detector state stays in registers. */
    template <bool sharedSplit, bool corrected>
    forcedinline Float4 linkedFishyGains (LinkedDetectorPair& detectors, const GainCurve& curve, const GainLimits& limits,
                                          Float4 bands, Float4 delayedBands) noexcept
    {
        const Float4 levelDb = LinkedDetectorPair::toDetectorDb (LinkedDetectorPair::levelsOf (abs (bands)));
        const Float4 targets = curve.onLinkedBands (levelDb);
        Float4 preDb = levelDb, asked = targets;
        if constexpr (! sharedSplit)
        {
            preDb = LinkedDetectorPair::toDetectorDb (LinkedDetectorPair::levelsOf (abs (delayedBands)));
            asked = curve.onLinkedBands (preDb);
        }

        if constexpr (corrected)
            detectors.follow (detectors.correctedTargets (targets));
        else // only valid feedback terms count
            detectors.follow (Float4::select (detectors.feedbackValid, detectors.correctedTargets (targets), targets));

        const Float4 g = detectors.gains (limits.bandCeilingDb);
        const Float4 postDb = LinkedDetectorPair::toDetectorDb (LinkedDetectorPair::levelsOf (abs (delayedBands * g)));
        detectors.updateFeedback (postDb, preDb, asked);
        if (limits.separateFeedbackGains())
            return LinkedDetectorPair::bands (limits.output (LinkedDetectorPair::lowOf (detectors.envelopeDb)),
                                              limits.output (LinkedDetectorPair::highOf (detectors.envelopeDb)));
        return g;
    }

    /** The same for the unlinked lanes. */
    template <bool sharedSplit, bool corrected>
    forcedinline Float4 laneFishyGains (UnlinkedBandDetector& lanes, const GainCurve& curve, const GainLimits& limits,
                                        Float4 bands, Float4 delayedBands) noexcept
    {
        const Float4 levelDb = UnlinkedBandDetector::toLaneDb (abs (bands));
        const Float4 targets = curve.onUnlinkedLanes (levelDb);
        Float4 preDb = levelDb, asked = targets;
        if constexpr (! sharedSplit)
        {
            preDb = UnlinkedBandDetector::toLaneDb (abs (delayedBands));
            asked = curve.onUnlinkedLanes (preDb);
        }

        Float4 envelopes;
        if constexpr (corrected)
            envelopes = lanes.smooth (applyFeedbackCorrection (targets, lanes.laneFeedbackDb));
        else
            envelopes = lanes.follow (targets, true); // applies the feedback term only if it is valid

        const Float4 g = limits.band (envelopes);
        lanes.updateFeedback (abs (delayedBands * g), preDb, asked);
        return limits.separateFeedbackGains() ? limits.output (envelopes) : g;
    }
}

/** The signal state a piece's sample loop works on, copied out of the engine and handed back
    at the end (the channel pointers could alias the members, which would force every state
    value through memory on each sample), with the steps that make up one sample. */
template <bool stereo, bool sharedSplit>
struct DynamicsEngine::LoopState
{
    LoopState (DynamicsEngine& engine, float* channel0, float* channel1, float* dryOut0, float* dryOut1,
               const BlockSettings& block, const InputMeasurements& measured) noexcept
        : detectorSplit (engine.detectorCrossover),
          audioSplit (engine.audioCrossover),
          lowDetector (engine.bandDetectors[0]),
          highDetector (engine.bandDetectors[1]),
          linkedPair (lowDetector, highDetector),
          lanes (engine.unlinkedDetector),
          m (measured),
          write (engine.writeIndex),
          curve (block.curve),
          ch0 (channel0),
          ch1 (channel1),
          dry0 (dryOut0),
          dry1 (dryOut1),
          line0 (engine.lookaheadLines[0]),
          line1 (engine.lookaheadLines[stereo ? 1 : 0]),
          lookahead (block.lookahead),
          lowWeight (block.lowWeight),
          highWeight (block.highWeight),
          makeup (block.makeupGain),
          limits { block.gainOffsetDb, block.outputGainCeilingDb, block.bandGainCeilingDb },
          ramps (engine.ramps),
          ramped (block.ramped)
    {
    }

    /** Hands the state back; FISHY linked loops keep their detectors in the pair. */
    template <bool detectorsInPair>
    void storeTo (DynamicsEngine& engine, InputMeasurements& measured) const noexcept
    {
        engine.detectorCrossover = detectorSplit;
        engine.audioCrossover = sharedSplit ? detectorSplit : audioSplit;
        if constexpr (detectorsInPair)
        {
            linkedPair.storeTo (engine.bandDetectors[0], engine.bandDetectors[1]);
        }
        else
        {
            engine.bandDetectors[0] = lowDetector;
            engine.bandDetectors[1] = highDetector;
        }
        engine.unlinkedDetector = lanes;
        measured = m;
        engine.writeIndex = write;
    }

    void startChunk (int start) noexcept
    {
        chunkStart = start;
        in0s = ch0 + start;
        in1s = ch1 + start;
    }

    void finishChunk (int n) noexcept { write = (write + n) & lineMask; }

    /** Splits the undelayed input and measures it. */
    forcedinline void splitInput (int k) noexcept
    {
        const float in0 = in0s[k];
        const float in1 = stereo ? in1s[k] : in0;
        const Float4 x (in0, in1, in0, in1);

        Float4 low, high;
        detectorSplit.split (x, low, high);
        const Float4 b = Float4::lowHalves (low, high);
        bands.set (k, b);

        m.inputSum += in0 * in0;
        m.lowSum += lane0 (b) * lane0 (b);
        m.highSum += lane2 (b) * lane2 (b);
        if constexpr (stereo)
        {
            m.inputSum += in1 * in1;
            m.lowSum += lane1 (b) * lane1 (b);
            m.highSum += lane3 (b) * lane3 (b);
        }
        m.inputPeaks = max (m.inputPeaks, abs (x));
        m.bandPeaks = max (m.bandPeaks, abs (b));
    }

    /** Through the look-ahead line; with no look-ahead the read returns the sample just written. */
    forcedinline void delayInput (int k) noexcept
    {
        const float in0 = in0s[k];
        line0[(write + k) & lineMask] = in0;
        if constexpr (stereo)
            line1[(write + k) & lineMask] = in1s[k];

        if constexpr (! sharedSplit)
        {
            const int read = (write + k - lookahead) & lineMask;
            const float delayed0 = line0[read];
            const float delayed1 = stereo ? line1[read] : delayed0;
            Float4 lowDelayed, highDelayed;
            audioSplit.split (Float4 (delayed0, delayed1, delayed0, delayed1), lowDelayed, highDelayed);
            delayed.set (k, Float4::lowHalves (lowDelayed, highDelayed));
        }
    }

    /** Both splits at a new frequency, their states kept. */
    void setCrossover (float hz) noexcept
    {
        detectorSplit.setFrequency (hz);
        audioSplit.setFrequency (hz);
    }

    /** The next chunk's makeup and band weights while they glide. */
    void nextRamps (int n) noexcept { ramps.next (n, rampMakeup, rampLowWeight, rampHighWeight); }

    /** Band gains, band focus and makeup; the plain band sum is the dry signal. */
    template <bool glide>
    forcedinline void writeOutput (int k) noexcept
    {
        const Float4 lowDelayed = delayedBands()[k].lowHalfTwice();
        const Float4 highDelayed = delayedBands()[k].highHalfTwice();
        const Float4 g = gains[k];
        Float4 lw = lowWeight, hw = highWeight, mk = makeup;
        if constexpr (glide)
        {
            lw = Float4 (rampLowWeight[k]);
            hw = Float4 (rampHighWeight[k]);
            mk = Float4 (rampMakeup[k]);
        }
        const Float4 weighted = lowDelayed * (g.lowHalfTwice() * lw) + highDelayed * (g.highHalfTwice() * hw);
        const Float4 out = weighted * mk;
        const Float4 dry = highDelayed + lowDelayed;

        in0s[k] = lane0 (out);
        dry0[chunkStart + k] = lane0 (dry);
        if constexpr (stereo)
        {
            in1s[k] = lane1 (out);
            dry1[chunkStart + k] = lane1 (dry);
        }
    }

    /** The gains of a whole chunk in NORMAL mode, after the split and delay passes. */
    template <bool linked>
    void chunkGains (int n) noexcept
    {
        if constexpr (linked)
            linkedGains (lowDetector, highDetector, curve, limits, n, bands, delayedBands(), gains);
        else
            laneGains (lanes, curve, limits, n, bands, delayedBands(), gains);
    }

    /** One sample's gains in FISHY mode, after its split and delay. */
    template <bool linked, bool corrected>
    forcedinline void fishyGains (int k) noexcept
    {
        if constexpr (linked)
            gains.set (k, linkedFishyGains<sharedSplit, corrected> (linkedPair, curve, limits, bands[k], delayedBands()[k]));
        else
            gains.set (k, laneFishyGains<sharedSplit, corrected> (lanes, curve, limits, bands[k], delayedBands()[k]));
    }

    /** False only before the first sample after a clear, when a feedback term may be missing. */
    template <bool linked>
    bool feedbackTermsValid() const noexcept
    {
        return linked ? linkedPair.bothFeedbackTermsValid() : lanes.laneFeedbackValid;
    }

    /** Without look-ahead (and crossovers in step) the delayed split is the detector's. */
    const ChunkLanes& delayedBands() const noexcept
    {
        if constexpr (sharedSplit)
            return bands;
        else
            return delayed;
    }

    CrossoverFilter detectorSplit, audioSplit;
    BandDetector lowDetector, highDetector;
    LinkedDetectorPair linkedPair; // FISHY runs both linked bands at once
    UnlinkedBandDetector lanes;
    InputMeasurements m;
    int write;

    const GainCurve curve;
    float* const ch0;
    float* const ch1;
    float* const dry0;
    float* const dry1;
    float* const line0;
    float* const line1;
    const int lookahead;
    const Float4 lowWeight, highWeight, makeup;
    const GainLimits limits;
    DynamicsEngine::BlockRamps& ramps;
    const bool ramped;

    int chunkStart = 0;
    float* in0s = nullptr;
    float* in1s = nullptr;

    ChunkLanes bands;   // undelayed bands: low 0, low 1, high 0, high 1
    ChunkLanes delayed; // delayed bands, the same lanes
    ChunkLanes gains;   // gain of each of those lanes

    float rampMakeup[chunkLength], rampLowWeight[chunkLength], rampHighWeight[chunkLength];
};

namespace
{
    /** NORMAL mode: passes over the chunk (split and measure, delay and split again, gains,
        output). */
    template <bool linked, bool glide, typename Loop>
    forcedinline void normalChunk (Loop& s, int n) noexcept
    {
        for (int k = 0; k < n; ++k)
            s.splitInput (k);
        for (int k = 0; k < n; ++k)
            s.delayInput (k);

        s.template chunkGains<linked> (n);

        for (int k = 0; k < n; ++k)
            s.template writeOutput<glide> (k);
    }

    /** One sample in FISHY mode: its gains, and before them its split and delay unless
        those ran as passes. */
    template <bool linked, bool corrected, bool filtersInSampleLoop, bool glide, typename Loop>
    forcedinline void fishySample (Loop& s, int k) noexcept
    {
        if constexpr (filtersInSampleLoop)
        {
            s.splitInput (k);
            s.delayInput (k);
        }

        s.template fishyGains<linked, corrected> (k);
        s.template writeOutput<glide> (k);
    }

    /** FISHY mode: sample after sample, each waiting for the previous one's feedback terms. */
    template <bool linked, bool glide, typename Loop>
    forcedinline void fishyChunk (Loop& s, int n) noexcept
    {
        // The linked gains call the library for every sample, and each call would push the
        // filter states out of the registers; there the filters keep passes of their own.
        constexpr bool filtersInSampleLoop = ! linked;
        if constexpr (! filtersInSampleLoop)
        {
            for (int k = 0; k < n; ++k)
                s.splitInput (k);
            for (int k = 0; k < n; ++k)
                s.delayInput (k);
        }

        // Only the first sample after a clear can lack a feedback term.
        int k = 0;
        if (! s.template feedbackTermsValid<linked>())
            fishySample<linked, false, filtersInSampleLoop, glide> (s, k++);

        for (; k < n; ++k)
            fishySample<linked, true, filtersInSampleLoop, glide> (s, k);
    }

    /** { make (0), make (1), ..., make (count - 1) }, each index as a compile-time constant. */
    template <typename Make, std::size_t... index>
    constexpr auto tableOf (Make make, std::index_sequence<index...>) noexcept
    {
        return std::array { make (std::integral_constant<std::size_t, index>())... };
    }
}

template <bool stereo, bool linked, bool fishy, bool sharedSplit>
void DynamicsEngine::processSamples (float* ch0, float* ch1, float* dry0, float* dry1, int numSamples,
                                     const BlockSettings& block, InputMeasurements& measured) noexcept
{
    LoopState<stereo, sharedSplit> s (*this, ch0, ch1, dry0, dry1, block, measured);

    for (int chunkStart = 0; chunkStart < numSamples; chunkStart += chunkLength)
    {
        const int n = std::min (chunkLength, numSamples - chunkStart);
        s.startChunk (chunkStart);

        if (s.ramped)
        {
            if (ramps.crossoverMoves)
                s.setCrossover (ramps.crossoverAfter (n));
            s.nextRamps (n);
            if constexpr (fishy)
                fishyChunk<linked, true> (s, n);
            else
                normalChunk<linked, true> (s, n);
        }
        else if constexpr (fishy)
        {
            fishyChunk<linked, false> (s, n);
        }
        else
        {
            normalChunk<linked, false> (s, n);
        }

        s.finishChunk (n);
    }

    s.template storeTo<linked && fishy> (*this, measured);
}

DynamicsEngine::SampleLoop DynamicsEngine::sampleLoopFor (bool stereo, bool linked, bool fishy, bool sharedSplit) noexcept
{
    // Entry i is built for the switches in the bits of i: stereo 8, linked 4, fishy 2, shared split 1.
    constexpr auto loopForBits = [] (auto index) -> SampleLoop {
        constexpr std::size_t bits = decltype (index)::value;
        return &DynamicsEngine::processSamples<(bits & 8) != 0, (bits & 4) != 0, (bits & 2) != 0, (bits & 1) != 0>;
    };
    static constexpr auto sampleLoops = tableOf (loopForBits, std::make_index_sequence<16>());

    return sampleLoops[(stereo ? 8u : 0u) + (linked ? 4u : 0u) + (fishy ? 2u : 0u) + (sharedSplit ? 1u : 0u)];
}
