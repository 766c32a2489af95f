// The gain the engine applies as a whole: band gain and makeup together, bounded, and how it
// moves when settings change while the audio plays.

#include "processor/DynamicsEngine.h"
#include "processor/FactoryPresets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace
{
    constexpr double rate = 48000.0;
    constexpr int blockSize = 512;

    using Signal = std::vector<std::vector<float>>;

    float toDb (float linear) { return 20.0f * std::log10 (std::abs (linear)); }
    float fromDb (float db) { return std::pow (10.0f, db / 20.0f); }

    /** A fresh engine fed block by block, with settings that may change between blocks. */
    struct Player
    {
        DynamicsEngine engine;
        bool softClip = false;

        Player() { engine.prepare (rate, blockSize); }

        /** Plays `blocks` blocks of the signal from block `first` on, in place. */
        void play (Signal& signal, int first, int blocks, const DynamicsParams& p)
        {
            juce::ScopedNoDenormals noDenormals;
            float* channels[2] = { signal[0].data(), signal[1].data() };
            for (int b = first; b < first + blocks; ++b)
            {
                juce::AudioBuffer<float> view (channels, 2, b * blockSize, blockSize);
                engine.process (view, p, softClip);
            }
        }
    };

    Signal steady (int blocks, const std::function<float (int n)>& sample)
    {
        Signal s (2, std::vector<float> ((size_t) (blocks * blockSize)));
        for (size_t n = 0; n < s[0].size(); ++n)
            s[0][n] = s[1][n] = sample ((int) n);
        return s;
    }

    float peakOf (const std::vector<float>& x, int from, int to)
    {
        float peak = 0.0f;
        for (int n = from; n < to; ++n)
            peak = std::max (peak, std::abs (x[(size_t) n]));
        return peak;
    }
}

TEST (NetGain, UpwardExpansionStaysFiniteAudibleAndWithinTheBound)
{
    // A steady level sits in the low band and settles on the static curve, which asks for a
    // boost of (ratio - 1) x (level - threshold) dB; the makeup takes away its share of the
    // boost at 0 dBFS. The two together, up to +160 dB, are what comes out (soft clip off).
    // With soft clip on the output stays within the clipper's reach. Nowhere is the output
    // silent while the net gain is above -100 dB, nor anything but finite.
    constexpr int blocks = 12;
    const float levelDb = -3.0f;
    // Faded in over 20 ms, so neither band swings more than a hair (0.1 dB) beyond the level.
    const Signal input = steady (blocks, [&] (int n) {
        return fromDb (levelDb) * (n < 960 ? 0.5f - 0.5f * std::cos (3.14159265f * (float) n / 960.0f) : 1.0f);
    });

    for (float ratio : { 1.5f, 3.0f, 4.0f, 8.0f, 17.17f, 20.0f })
        for (float thresholdDb : { -60.0f, -58.1f, -42.0f, -24.0f, -6.0f })
            for (float makeup : { 0.0f, 0.67f, 1.0f })
                for (bool link : { true, false })
                    for (bool clip : { false, true })
                    {
                        DynamicsParams p;
                        p.expand = p.upward = true;
                        p.ratio = ratio;
                        p.thresholdDb = thresholdDb;
                        p.makeupAmount = makeup;
                        p.kneeDb = 0.0f;
                        p.attackMs = p.releaseMs = 1.0f;
                        p.stereoLink = link;

                        Player player;
                        player.softClip = clip;
                        Signal out = input;
                        player.play (out, 0, blocks, p);

                        const double boostDb = (double) (ratio - 1.0f) * (levelDb - thresholdDb);
                        const double makeupDb = -(double) (ratio - 1.0f) * -thresholdDb * makeup;
                        const double netDb = std::min (boostDb + makeupDb, 160.0);
                        const std::string what = "ratio " + std::to_string (ratio) + " threshold " + std::to_string (thresholdDb)
                                                 + " makeup " + std::to_string (makeup) + (link ? " linked" : " unlinked")
                                                 + (clip ? " soft clip" : "") + ": net " + std::to_string (netDb) + " dB";

                        for (const auto& channel : out)
                            for (float y : channel)
                                ASSERT_TRUE (std::isfinite (y)) << what;

                        const float last = out[0].back();
                        const float bound = clip ? 1.1f : fromDb (levelDb) * fromDb (160.0f) * 1.01f;
                        EXPECT_LE (peakOf (out[0], 0, (int) out[0].size()), bound) << what;

                        if (netDb > -100.0)
                            EXPECT_GT (std::abs (last), 0.0f) << what;
                        if (! clip && netDb > -100.0)
                            EXPECT_NEAR (toDb (last) - levelDb, netDb, 0.05 + 0.005 * (ratio - 1.0f)) << what;
                    }
}

namespace
{
    DynamicsParams presetParams (const FactoryPreset& preset)
    {
        DynamicsParams p;
        for (size_t i = 0; i < parameterTable<DynamicsParams>.size(); ++i)
            if (parameterTable<DynamicsParams>[i].destination.holdsValue())
                parameterTable<DynamicsParams>[i].destination.store (p, preset.values[i]);
        return p;
    }
}

TEST (NetGain, ASettingChangeNeverLiftsASteadySineAboveWhereItSettles)
{
    // A 1 kHz sine at -6 dBFS, settled on the first settings, then the second. The peak of
    // every 10 ms after the change stays within 1 dB of the louder of the two settled peaks.
    constexpr int before = 50, after = 150, window = 480;
    const Signal sine = steady (before + after, [] (int n) { return 0.5f * std::sin (2.0f * 3.14159265f * 1000.0f * (float) n / 48000.0f); });

    using Edit = std::function<void (DynamicsParams&)>;
    struct Step
    {
        std::string what;
        Edit from, to;
    };
    const auto hard = [] (DynamicsParams& p) { p.ratio = 20.0f, p.kneeDb = 0.0f; };
    std::vector<Step> steps = {
        { "threshold 0 to -60", [&] (DynamicsParams& p) { hard (p), p.thresholdDb = 0.0f; }, [&] (DynamicsParams& p) { hard (p), p.thresholdDb = -60.0f; } },
        { "threshold -60 to 0", [&] (DynamicsParams& p) { hard (p), p.thresholdDb = -60.0f; }, [&] (DynamicsParams& p) { hard (p), p.thresholdDb = 0.0f; } },
        { "ratio 1 to 20", [] (DynamicsParams& p) { p.thresholdDb = -40.0f, p.ratio = 1.0f; }, [] (DynamicsParams& p) { p.thresholdDb = -40.0f, p.ratio = 20.0f; } },
        { "ratio 20 to 1", [] (DynamicsParams& p) { p.thresholdDb = -40.0f, p.ratio = 20.0f; }, [] (DynamicsParams& p) { p.thresholdDb = -40.0f, p.ratio = 1.0f; } },
        { "knee 0 to 24", [] (DynamicsParams& p) { p.thresholdDb = -4.0f, p.ratio = 10.0f, p.kneeDb = 0.0f; }, [] (DynamicsParams& p) { p.thresholdDb = -4.0f, p.ratio = 10.0f, p.kneeDb = 24.0f; } },
        { "knee 24 to 0", [] (DynamicsParams& p) { p.thresholdDb = -4.0f, p.ratio = 10.0f, p.kneeDb = 24.0f; }, [] (DynamicsParams& p) { p.thresholdDb = -4.0f, p.ratio = 10.0f, p.kneeDb = 0.0f; } },
        { "makeup 0 to 100", [] (DynamicsParams& p) { p.thresholdDb = -40.0f, p.makeupAmount = 0.0f; }, [] (DynamicsParams& p) { p.thresholdDb = -40.0f; } },
        { "makeup 100 to 0", [] (DynamicsParams& p) { p.thresholdDb = -40.0f; }, [] (DynamicsParams& p) { p.thresholdDb = -40.0f, p.makeupAmount = 0.0f; } },
        { "compress to expand", [] (DynamicsParams& p) { p.thresholdDb = -30.0f; }, [] (DynamicsParams& p) { p.thresholdDb = -30.0f, p.expand = true; } },
        { "expand to compress", [] (DynamicsParams& p) { p.thresholdDb = -30.0f, p.expand = true; }, [] (DynamicsParams& p) { p.thresholdDb = -30.0f; } },
        { "down to up", [] (DynamicsParams& p) { p.thresholdDb = -30.0f, p.expand = true; }, [] (DynamicsParams& p) { p.thresholdDb = -30.0f, p.expand = p.upward = true; } },
        { "up to down", [] (DynamicsParams& p) { p.thresholdDb = -30.0f, p.expand = p.upward = true; }, [] (DynamicsParams& p) { p.thresholdDb = -30.0f, p.expand = true; } },
    };
    for (const auto& preset : factoryPresets)
    {
        const DynamicsParams loaded = presetParams (preset);
        steps.push_back ({ std::string ("load ") + preset.name, [] (DynamicsParams&) {}, [=] (DynamicsParams& p) { p = loaded; } });
    }

    for (const auto& step : steps)
        for (bool link : { true, false })
        {
            DynamicsParams from, to;
            step.from (from);
            step.to (to);
            from.stereoLink = link;
            if (step.what.rfind ("load", 0) != 0)
                to.stereoLink = link;

            Player player;
            Signal out = sine;
            player.play (out, 0, before, from);
            player.play (out, before, after, to);

            const int change = before * blockSize, end = (before + after) * blockSize;
            const float settledBefore = toDb (peakOf (out[0], change - window, change));
            const float settledAfter = toDb (peakOf (out[0], end - window, end));
            const float louder = std::max (settledBefore, settledAfter);
            float highest = -1000.0f;
            for (int start = change; start + window <= end; start += window)
                for (int c = 0; c < 2; ++c)
                    highest = std::max (highest, toDb (peakOf (out[(size_t) c], start, start + window)));

            EXPECT_LE (highest, louder + 1.0f) << step.what << (link ? " linked" : " unlinked") << ": settled at "
                                               << settledBefore << " and " << settledAfter << " dB";
        }
}

TEST (NetGain, MakeupWetAndBandFocusRampAcrossTheBlockInsteadOfStepping)
{
    // A steady level in the low band, below a hard-kneed threshold: the band gain stays 1,
    // so the output is the level times what the setting makes of it. After the change, that
    // factor moves sample by sample and arrives at its new value with the block's last sample.
    struct Glide
    {
        const char* what;
        std::function<void (DynamicsParams&)> from, to;
        float fromFactor, toFactor;
        bool inDb; // the makeup moves evenly in dB, the mix and the weights linearly
    };
    const auto quietBelow = [] (DynamicsParams& p) { p.thresholdDb = -60.0f, p.ratio = 20.0f, p.kneeDb = 0.0f; };
    const float fullMakeupDb = 19.0f / 20.0f * 60.0f;
    const Glide glides[] = {
        { "makeup 0 to 100", [&] (DynamicsParams& p) { quietBelow (p), p.makeupAmount = 0.0f; }, quietBelow, 0.0f, fullMakeupDb, true },
        { "makeup 100 to 25", quietBelow, [&] (DynamicsParams& p) { quietBelow (p), p.makeupAmount = 0.25f; }, fullMakeupDb, fullMakeupDb / 4, true },
        // Fully dry the output is the band sum; fully wet it carries the makeup.
        { "wet 0 to 1", [&] (DynamicsParams& p) { quietBelow (p), p.makeupAmount = 0.5f, p.wet = 0.0f; },
          [&] (DynamicsParams& p) { quietBelow (p), p.makeupAmount = 0.5f; }, 1.0f, fromDb (fullMakeupDb / 2), false },
        { "focus -1 to 1", [] (DynamicsParams& p) { p.thresholdDb = 0.0f, p.makeupAmount = 0.0f, p.bandFocus = -1.0f; },
          [] (DynamicsParams& p) { p.thresholdDb = 0.0f, p.makeupAmount = 0.0f, p.bandFocus = 1.0f; }, 1.0f, 0.0f, false },
    };

    const float level = 0.0001f; // -80 dBFS
    const Signal input = steady (12, [&] (int) { return level; });

    for (const auto& glide : glides)
    {
        DynamicsParams from, to;
        glide.from (from);
        glide.to (to);
        Player player;
        Signal out = input;
        player.play (out, 0, 10, from);
        player.play (out, 10, 1, to);

        // The factor of each sample, and how far it may move from one sample to the next.
        std::vector<float> factors;
        for (int n = 10 * blockSize - 1; n < 11 * blockSize; ++n)
            factors.push_back (glide.inDb ? toDb (out[0][(size_t) n] / level) : out[0][(size_t) n] / level);
        const float evenStep = std::abs (glide.toFactor - glide.fromFactor) / blockSize;

        EXPECT_NEAR (factors.front(), glide.fromFactor, 0.01f) << glide.what;
        EXPECT_NEAR (factors.back(), glide.toFactor, 0.01f) << glide.what;
        float largestStep = 0.0f;
        for (size_t k = 1; k < factors.size(); ++k)
            largestStep = std::max (largestStep, std::abs (factors[k] - factors[k - 1]));
        EXPECT_LE (largestStep, 2.0f * evenStep + 1.0e-4f) << glide.what;
    }
}
