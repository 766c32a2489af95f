#pragma once

#include "FastMath.h"
#include "GainComputer.h"

#include <algorithm>
#include <cmath>

/** Attack or release smoothing coefficient for a time in ms (0.1 ms at the shortest). */
float smoothingCoefficient (float milliseconds, double sampleRate) noexcept;

/** FISHY mode feeds half of the previous sample's feedback term into the target; the
    result is held to a range the gain stages can still represent sensibly. */
inline float applyFeedbackCorrection (float targetDb, float feedbackDb) noexcept
{
    const float corrected = feedbackDb * 0.5f + targetDb;
    return corrected < -96.0f ? -96.0f : std::min (corrected, 48.0f);
}

inline Float4 applyFeedbackCorrection (Float4 targetDb, Float4 feedbackDb) noexcept
{
    return min (max (feedbackDb * Float4 (0.5f) + targetDb, Float4 (-96.0f)), Float4 (48.0f));
}

/** Stereo-linked detection of one band: follows the larger magnitude of the band's two
    channels and gives both channels one gain. Envelopes are gain changes in dB, smoothed
    with attack while they move away from 0 dB and with release otherwise.

    A sample's gain comes in three steps: the curve's target for the level (no state), the
    envelope following the target (the only step that carries state from sample to sample),
    and the gain of the envelope (no state). The engine runs them as separate passes over a
    few samples so the library calls of neighbouring samples overlap; processLinked runs
    them in one go. */
struct BandDetector
{
    float feedbackDb = 0.0f;   // FISHY feedback term of the previous sample
    float envelopeDb = 0.0f;   // smoothed gain change, negative for reduction
    float attackCoeff = 0.0f;  // both recomputed every block
    float releaseCoeff = 0.0f;
    bool feedbackValid = false; // set by the first feedback update

    /** Forgets envelope and feedback; the coefficients are refreshed every block anyway. */
    void clear() noexcept
    {
        feedbackDb = 0.0f;
        envelopeDb = 0.0f;
        feedbackValid = false;
    }

    /** Updates the envelope from the band's level (linear magnitude); returns the linear gain. */
    float processLinked (float level, const DynamicsParams& p) noexcept
    {
        return processLinked (level, GainCurve (p), p.fishy);
    }

    float processLinked (float level, const GainCurve& curve, bool fishy) noexcept
    {
        return gainOf (follow (targetFor (level, curve), fishy));
    }

    /** The gain change the curve asks for at a level. */
    static float targetFor (float level, const GainCurve& curve) noexcept
    {
        return curve (toDetectorDb (level));
    }

    /** FISHY correction and one smoothing step towards the target; returns the envelope. */
    float follow (float targetDb, bool fishy) noexcept
    {
        if (fishy && feedbackValid)
            targetDb = applyFeedbackCorrection (targetDb, feedbackDb);

        // A tie in magnitude counts as release here (unlike the unlinked lanes). Attack and
        // release alternate unpredictably on real signals, so the choice is a select.
        const Float4 target = _mm_set_ss (targetDb);
        const Float4 envelope = _mm_set_ss (envelopeDb);
        const Float4 coeff = Float4::select (abs (target) > abs (envelope), Float4 (attackCoeff), Float4 (releaseCoeff));
        envelopeDb = _mm_cvtss_f32 (((envelope - target) * coeff + target).v);
        return envelopeDb;
    }

    /** Linear gain of a gain change in dB (an envelope, or the makeup); -100 dB and below mute. */
    static float gainOf (float envelopeDb) noexcept
    {
        return envelopeDb > -100.0f ? std::pow (10.0f, envelopeDb * 0.05f) : 0.0f;
    }

    /** The gain change the curve asks for at the delayed band level, minus the change that
        was actually applied to it (post and pre are the delayed magnitudes with and without
        the gain). */
    void updateFeedback (float post, float pre, const DynamicsParams& p) noexcept
    {
        updateFeedback (post, pre, GainCurve (p));
    }

    void updateFeedback (float post, float pre, const GainCurve& curve) noexcept
    {
        const float preDb = toDetectorDb (pre);
        updateFeedback (post, preDb, curve (preDb));
    }

    /** The same with the pre level already in dB and the curve's value there. */
    void updateFeedback (float post, float preDb, float curveAtPreDb) noexcept
    {
        feedbackDb = curveAtPreDb - (toDetectorDb (post) - preDb);
        feedbackValid = true;
    }

    /** Level in dB with the detector's floors: 1e-8 linear, -120 dB. */
    static float toDetectorDb (float level) noexcept
    {
        const float x = std::max (level, 1.0e-8f);
        return std::max (20.0f * std::log10 (x), -120.0f);
    }
};

/** The two stereo-linked detectors side by side, for sample loops that run both bands at
    once: the low band in lanes 0 and 1, the high band in lanes 2 and 3, the order of the
    engine's band vectors. Every lane does BandDetector's arithmetic, so lanes 0 and 2 hold
    exactly what the low and the high detector would; only the library calls (log10f, powf)
    go band by band. */
struct LinkedDetectorPair
{
    Float4 envelopeDb, feedbackDb, attackCoeff, releaseCoeff;
    Float4 feedbackValid; // all ones in the lanes of a detector whose feedback term is valid

    LinkedDetectorPair (const BandDetector& low, const BandDetector& high) noexcept
        : envelopeDb (bands (low.envelopeDb, high.envelopeDb)),
          feedbackDb (bands (low.feedbackDb, high.feedbackDb)),
          attackCoeff (bands (low.attackCoeff, high.attackCoeff)),
          releaseCoeff (bands (low.releaseCoeff, high.releaseCoeff)),
          feedbackValid (_mm_castsi128_ps (_mm_setr_epi32 (-int (low.feedbackValid), -int (low.feedbackValid),
                                                           -int (high.feedbackValid), -int (high.feedbackValid))))
    {
    }

    bool bothFeedbackTermsValid() const noexcept { return _mm_movemask_ps (feedbackValid.v) == 0xf; }

    /** Hands the state back to the two detectors. */
    void storeTo (BandDetector& low, BandDetector& high) const noexcept
    {
        low.envelopeDb = lowOf (envelopeDb);
        high.envelopeDb = highOf (envelopeDb);
        low.feedbackDb = lowOf (feedbackDb);
        high.feedbackDb = highOf (feedbackDb);
        const int valid = _mm_movemask_ps (feedbackValid.v);
        low.feedbackValid = (valid & 1) != 0;
        high.feedbackValid = (valid & 4) != 0;
    }

    /** (low, low, high, high). */
    static Float4 bands (float low, float high) noexcept { return Float4::lowHalves (Float4 (low), Float4 (high)); }
    static float lowOf (Float4 x) noexcept { return _mm_cvtss_f32 (x.v); }
    static float highOf (Float4 x) noexcept { return _mm_cvtss_f32 (_mm_movehl_ps (x.v, x.v)); }

    /** Each band's level, the larger magnitude of its two channels, in lanes 0 and 2. They
        compare as the engine's one-band code does, so even a NaN gives the same level. */
    static Float4 levelsOf (Float4 channelMagnitudes) noexcept
    {
        return max (channelMagnitudes, _mm_shuffle_ps (channelMagnitudes.v, channelMagnitudes.v, _MM_SHUFFLE (2, 3, 0, 1)));
    }

    /** BandDetector::toDetectorDb of both levels. */
    static Float4 toDetectorDb (Float4 levels) noexcept
    {
        return bands (BandDetector::toDetectorDb (lowOf (levels)), BandDetector::toDetectorDb (highOf (levels)));
    }

    /** The FISHY correction of BandDetector::follow. The clamp takes its operands in the
        order of the one-band code, so a NaN passes through the same way. */
    Float4 correctedTargets (Float4 targetDb) const noexcept
    {
        return max (Float4 (-96.0f), min (Float4 (48.0f), feedbackDb * Float4 (0.5f) + targetDb));
    }

    /** The smoothing step of BandDetector::follow, towards targets already corrected or not. */
    void follow (Float4 targetDb) noexcept
    {
        // Both steps, then the pick: the comparison runs beside the arithmetic (see
        // UnlinkedBandDetector::smooth).
        const Float4 distance = envelopeDb - targetDb;
        envelopeDb = Float4::select (abs (targetDb) > abs (envelopeDb), distance * attackCoeff + targetDb,
                                     distance * releaseCoeff + targetDb);
    }

    /** BandDetector::gainOf for both envelopes. */
    Float4 gains() const noexcept
    {
        return bands (BandDetector::gainOf (lowOf (envelopeDb)), BandDetector::gainOf (highOf (envelopeDb)));
    }

    void updateFeedback (Float4 postDb, Float4 preDb, Float4 curveAtPreDb) noexcept
    {
        feedbackDb = curveAtPreDb - (postDb - preDb);
        feedbackValid = Float4 (_mm_castsi128_ps (_mm_set1_epi32 (-1)));
    }
};

/** Detection with stereo link off: four lanes (low band channel 0, low band channel 1,
    high band channel 0, high band channel 1), each with its own gain, in one vector. Uses
    the fast base-2 logarithm and power instead of the library functions. Works in the
    same three steps as BandDetector. */
struct UnlinkedBandDetector
{
    Float4 laneFeedbackDb;
    Float4 laneEnvelopeDb;
    float laneAttackCoeff = 0.0f;
    float laneReleaseCoeff = 0.0f;
    bool laneFeedbackValid = false;

    void clear() noexcept
    {
        laneFeedbackDb = {};
        laneEnvelopeDb = {};
        laneFeedbackValid = false;
    }

    /** Updates the four envelopes from the four band magnitudes; returns the lane gains. */
    Float4 processLanes (Float4 levels, const DynamicsParams& p) noexcept
    {
        return processLanes (levels, GainCurve (p), p.fishy);
    }

    Float4 processLanes (Float4 levels, const GainCurve& curve, bool fishy) noexcept
    {
        return gainsOf (follow (targetsFor (levels, curve), fishy));
    }

    static Float4 targetsFor (Float4 levels, const GainCurve& curve) noexcept
    {
        return curve.onUnlinkedLanes (toLaneDb (levels));
    }

    Float4 follow (Float4 targetDb, bool fishy) noexcept
    {
        if (fishy && laneFeedbackValid)
            targetDb = applyFeedbackCorrection (targetDb, laneFeedbackDb);
        return smooth (targetDb);
    }

    /** The smoothing step of follow, towards targets already corrected or not. */
    Float4 smooth (Float4 targetDb) noexcept
    {
        // A tie in magnitude counts as attack here (unlike the linked path). Both steps are
        // worked out and one is picked, so the comparison runs beside the arithmetic rather
        // than before it: in FISHY mode this sits in the sample-to-sample feedback loop.
        const Float4 distance = laneEnvelopeDb - targetDb;
        laneEnvelopeDb = Float4::select (abs (laneEnvelopeDb) <= abs (targetDb),
                                         distance * Float4 (laneAttackCoeff) + targetDb,
                                         distance * Float4 (laneReleaseCoeff) + targetDb);
        return laneEnvelopeDb;
    }

    /** About 10^(envelope / 20), with no muting floor. */
    static Float4 gainsOf (Float4 envelopeDb) noexcept
    {
        return fastPow2 (envelopeDb * Float4 (0.166096404f)); // log2(10) / 20
    }

    void updateFeedback (Float4 post, Float4 pre, const DynamicsParams& p) noexcept
    {
        updateFeedback (post, pre, GainCurve (p));
    }

    void updateFeedback (Float4 post, Float4 pre, const GainCurve& curve) noexcept
    {
        const Float4 preDb = toLaneDb (pre);
        updateFeedback (post, preDb, curve.onUnlinkedLanes (preDb));
    }

    void updateFeedback (Float4 post, Float4 preDb, Float4 curveAtPreDb) noexcept
    {
        laneFeedbackDb = curveAtPreDb - (toLaneDb (post) - preDb);
        laneFeedbackValid = true;
    }

    /** Level in dB floored at 1e-8 linear only (about -160 dB). */
    static Float4 toLaneDb (Float4 levels) noexcept
    {
        return fastLog2 (max (levels, Float4 (1.0e-8f))) * Float4 (6.02059984f); // 20 log10(2)
    }
};
