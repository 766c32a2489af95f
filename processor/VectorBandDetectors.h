#pragma once

#include "BandDetector.h"
#include "FastMath.h"
#include "GainComputer.h"

// The engine's four-lane detectors: the two stereo-linked detectors run side by side for
// FISHY mode, and the unlinked detection. BandDetector.h holds the one-band detector whose
// arithmetic they follow.

/** applyFeedbackCorrection on four lanes. */
inline Float4 applyFeedbackCorrection (Float4 targetDb, Float4 feedbackDb) noexcept
{
    return min (max (feedbackDb * Float4 (0.5f) + targetDb, Float4 (-96.0f)), Float4 (48.0f));
}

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

    /** BandDetector::gainOf for both envelopes, each held to a ceiling in dB. */
    Float4 gains (float ceilingDb) const noexcept
    {
        return bands (BandDetector::gainOf (std::min (lowOf (envelopeDb), ceilingDb)),
                      BandDetector::gainOf (std::min (highOf (envelopeDb), ceilingDb)));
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
