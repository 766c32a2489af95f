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
    with attack while they move away from 0 dB and with release otherwise. */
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
        float targetDb = computeGainChangeDb (toDetectorDb (level), p);

        if (p.fishy && feedbackValid)
            targetDb = applyFeedbackCorrection (targetDb, feedbackDb);

        // A tie in magnitude counts as release here (unlike the unlinked lanes).
        const float coeff = std::abs (targetDb) > std::abs (envelopeDb) ? attackCoeff : releaseCoeff;
        envelopeDb = (envelopeDb - targetDb) * coeff + targetDb;

        return envelopeDb > -100.0f ? std::pow (10.0f, envelopeDb * 0.05f) : 0.0f;
    }

    /** The gain change the curve asks for at the delayed band level, minus the change that
        was actually applied to it (post and pre are the delayed magnitudes with and without
        the gain). */
    void updateFeedback (float post, float pre, const DynamicsParams& p) noexcept
    {
        const float preDb = toDetectorDb (pre);
        const float postDb = toDetectorDb (post);
        feedbackDb = computeGainChangeDb (preDb, p) - (postDb - preDb);
        feedbackValid = true;
    }

    /** Level in dB with the detector's floors: 1e-8 linear, -120 dB. */
    static float toDetectorDb (float level) noexcept
    {
        const float x = std::max (level, 1.0e-8f);
        return std::max (20.0f * std::log10 (x), -120.0f);
    }
};

/** Detection with stereo link off: four lanes (low band channel 0, low band channel 1,
    high band channel 0, high band channel 1), each with its own gain, in one vector. Uses
    the fast base-2 logarithm and power instead of the library functions. */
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
        Float4 targetDb = computeGainChangeDbLanes (toLaneDb (levels), p);

        if (p.fishy && laneFeedbackValid)
            targetDb = applyFeedbackCorrection (targetDb, laneFeedbackDb);

        // A tie in magnitude counts as attack here (unlike the linked path).
        const Float4 coeff = Float4::select (abs (laneEnvelopeDb) <= abs (targetDb),
                                             Float4 (laneAttackCoeff), Float4 (laneReleaseCoeff));
        laneEnvelopeDb = (laneEnvelopeDb - targetDb) * coeff + targetDb;

        return fastPow2 (laneEnvelopeDb * Float4 (0.166096404f)); // log2(10) / 20
    }

    void updateFeedback (Float4 post, Float4 pre, const DynamicsParams& p) noexcept
    {
        const Float4 preDb = toLaneDb (pre);
        const Float4 postDb = toLaneDb (post);
        laneFeedbackDb = computeGainChangeDbLanes (preDb, p) - (postDb - preDb);
        laneFeedbackValid = true;
    }

    /** Level in dB floored at 1e-8 linear only (about -160 dB). */
    static Float4 toLaneDb (Float4 levels) noexcept
    {
        return fastLog2 (max (levels, Float4 (1.0e-8f))) * Float4 (6.02059984f); // 20 log10(2)
    }
};
