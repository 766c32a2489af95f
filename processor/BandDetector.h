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
    float feedbackDb = 0.0f;  // FISHY feedback term of the previous sample
    float envelopeDb = 0.0f;  // smoothed gain change, negative for reduction
    float attackCoeff = 0.0f; // both recomputed every block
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
