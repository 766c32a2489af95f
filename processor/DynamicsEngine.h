#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include "BandDetector.h"
#include "CrossoverFilter.h"
#include "GainComputer.h"
#include "SoftClipOversampler.h"
#include "VectorBandDetectors.h"

/** The effect's signal path. Per sample it splits the undelayed input into two bands for
    detection, writes the input into the look-ahead line, computes the band gains, reads
    the delayed sample, splits it with a second crossover and applies the band gains,
    band focus and makeup; the sum of the two delayed bands is kept as the dry signal.
    After the samples come the optional 4x soft clipper, the output measurement and the
    wet/dry mix. While the clipper runs and the mix is not fully wet, the dry signal passes
    the clipper's up- and down-sampling filters without the curve, so the two halves of the
    mix share the clipper's delay and phase (about 4.4 samples, not reported as latency).

    Works on channels 0 and 1 in place (a mono block uses channel 0 for both lanes and
    writes only channel 0). Allocates only in prepare(). */
class DynamicsEngine
{
public:
    /** Sizes the dry buffer for blocks of up to blockSize samples, designs the soft
        clipper's filters and clears all state.
        Longer blocks are still processed, in pieces of blockSize samples. */
    void prepare (double newSampleRate, int blockSize);

    /** Returns everything that carries signal to silence; keeps rate, coefficients and sizes. */
    void reset() noexcept;

    /** Processes the block in place. An empty block (no channels or no samples) is left
        alone and the block results keep their previous values. Parameter values that are
        not finite count as the record's defaults. A piece (a block, or a prepared-size part
        of a longer one) that leaves NaN or infinity in the filter or detector state, from
        such input or from finite input large enough to overflow, comes out silent, and the
        engine starts the next piece from silence as after reset(). */
    void process (juce::AudioBuffer<float>& buffer, const DynamicsParams& params, bool softClipOn) noexcept;

    /** Bypass: the block comes out as the input delayed by the look-ahead, through the same
        look-ahead lines, so bypassing never moves the audio in time and processing resumes
        with the input history intact. Only the look-ahead time of the record is used; the
        filters, detectors and block results stay as they were. Mono blocks use channel 0. */
    void processBypassed (juce::AudioBuffer<float>& buffer, const DynamicsParams& params) noexcept;

    // Results of the last processed block, linear. Input and band values are measured on
    // the undelayed input; output values on the processed signal after the soft clipper and
    // before the wet/dry mix.
    float inputPeak = 0.0f, lowPeak = 0.0f, highPeak = 0.0f, outputPeak = 0.0f;
    float inputRms = 0.0f, lowRms = 0.0f, highRms = 0.0f, outputRms = 0.0f;

    /** Gain change in dB after the block's last sample, the bands weighted by band focus. */
    float weightedGainChangeDb = 0.0f;

    static constexpr int lookaheadLineLength = 4096;

    // The lines wrap with a mask, and the longest look-ahead must stay short of the sample
    // just written (a delay of the full length would read that sample back).
    static_assert (juce::isPowerOfTwo (lookaheadLineLength) && lookaheadLineLength > maxLookaheadSamples,
                   "the look-ahead line must be a power of two longer than the longest look-ahead");

private:
    // Values that stay the same for every sample of a block.
    struct BlockSettings
    {
        explicit BlockSettings (const DynamicsParams& p) noexcept : curve (p) {}

        GainCurve curve;
        float lowWeight = 1.0f, highWeight = 1.0f; // at the end of the block
        float makeupGain = 1.0f;                   // while the makeup holds still
        int lookahead = 0;

        // Band gains in dB are limited so that, with the makeup, they never exceed
        // maxNetGainDb. A makeup so deep that its own gain would round to nothing is added to
        // the band gains in dB instead (gainOffsetDb), so that a boost it offsets still sounds.
        float gainOffsetDb = 0.0f;
        float outputGainCeilingDb = maxNetGainDb; // band gain plus offset, as applied
        float bandGainCeilingDb = maxNetGainDb;   // band gain alone, for the FISHY feedback term
        bool ramped = false;                      // makeup, band focus or crossover moves in this block
    };

    // Makeup, band focus and wet/dry glide to new values instead of stepping. The makeup is
    // its share times the curve's gain change at full scale; the share ramps across a block,
    // while the full-scale change follows the curve the way the band gains do, so the makeup
    // never gets ahead of the gain change it offsets.
    struct Glides
    {
        bool settled = false; // false until the first block sets the values below
        float makeupShare = 0.0f, fullScaleChangeDb = 0.0f, bandFocus = 0.0f, wet = 0.0f;
    };

    /** One block's course of the gliding settings, handed out chunk by chunk. */
    struct BlockRamps
    {
        int length = 1, position = 0;
        float shareFrom = 0.0f, shareTo = 0.0f;
        float fullScaleDb = 0.0f, fullScaleTargetDb = 0.0f, fullScaleCoeff = 0.0f;
        float focusFrom = 0.0f, focusTo = 0.0f;
        float makeupGain = 1.0f, gainOffsetDb = 0.0f;
        bool makeupMoves = false;
        float crossoverFrom = 0.0f, crossoverTo = 0.0f; // Hz
        bool crossoverMoves = false;

        /** The crossover frequency for the next n samples: on a geometric glide, the value
            at their end, and exactly the new one at the end of the block. */
        float crossoverAfter (int n) const noexcept;

        /** The next n samples' linear makeup and band weights. */
        void next (int n, float* makeup, float* lowWeight, float* highWeight) noexcept;
    };

    // Running measurements of the undelayed signal across the pieces of one block.
    struct InputMeasurements
    {
        float inputSum = 0.0f, lowSum = 0.0f, highSum = 0.0f;
        Float4 inputPeaks; // |channel 0|, |channel 1|, copies
        Float4 bandPeaks;  // |low 0|, |low 1|, |high 0|, |high 1|
    };

    // The sample loop is built once for every combination of the per-block switches, so
    // none of them is tested per sample.
    template <bool stereo, bool linked, bool fishy, bool sharedSplit>
    void processSamples (float* ch0, float* ch1, float* dry0, float* dry1, int numSamples,
                         const BlockSettings& block, InputMeasurements& measured) noexcept;

    using SampleLoop = void (DynamicsEngine::*) (float*, float*, float*, float*, int, const BlockSettings&,
                                                 InputMeasurements&) noexcept;

    /** The build of processSamples for a block's switches. */
    static SampleLoop sampleLoopFor (bool stereo, bool linked, bool fishy, bool sharedSplit) noexcept;

    /** A piece's working copy of the signal state, with the steps of one sample on it. */
    template <bool stereo, bool sharedSplit>
    struct LoopState;

    void clearDetectors() noexcept;
    bool signalStateIsFinite (bool softClipOn) const noexcept;
    void updateWeightedGainChange (const DynamicsParams& params, const BlockSettings& block) noexcept;

    double sampleRate = 44100.0;
    CrossoverFilter audioCrossover;    // splits the delayed signal that is output
    CrossoverFilter detectorCrossover; // splits the undelayed input for detection and meters

    // True while the audio crossover has been fed exactly what the detector crossover was
    // (no look-ahead since the last clear): then both are in the same state, and without
    // look-ahead the audio split can reuse the detector's bands instead of being computed.
    bool crossoversInStep = true;

    float lookaheadLines[2][lookaheadLineLength] {};
    juce::AudioBuffer<float> dryBuffer;
    int writeIndex = 0;

    BandDetector bandDetectors[2]; // stereo-linked: low band, high band
    UnlinkedBandDetector unlinkedDetector;

    SoftClipOversampler softClip;
    bool softClipWasOn = false; // clip was on in the previous block

    Glides glides;
    BlockRamps ramps;
    bool stereoLinkWasOn = true;
    void handOverDetection (bool toLinked) noexcept;
    void setUpGlides (const DynamicsParams& p, BlockSettings& block, int numSamples, float attack, float release) noexcept;
    void resumeDryAlignment (int numChannels) noexcept;

    SoftClipOversampler dryAlignment; // the clipper's filters without the curve, for the dry signal
    bool dryAlignmentWasOn = false;   // the dry signal passed them in the previous block
    int lastPieceLength = 0;          // samples of the previous piece's dry signal in dryBuffer
};
