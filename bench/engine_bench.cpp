// Speed of the whole dynamics engine at 48 kHz, stereo, 512-sample blocks, on one core.
// The "xRealtime" counter is seconds of audio processed per second of CPU time.

#include "processor/DynamicsEngine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int sourceLength = 48000; // one second, cycled

    /** Programme-like material: a bass line and a lead over noise, loud enough that both
        bands are compressed for much of the time, and different in the two channels. */
    std::vector<std::vector<float>> makeSource()
    {
        std::mt19937 generator (42);
        std::normal_distribution<float> gaussian (0.0f, 0.1f);
        std::vector<std::vector<float>> source (2, std::vector<float> (sourceLength));
        const float twoPi = 6.28318531f;

        for (int n = 0; n < sourceLength; ++n)
        {
            const float t = static_cast<float> (n) / static_cast<float> (sampleRate);
            const float swell = 0.5f + 0.5f * std::sin (twoPi * 0.7f * t);
            const float bass = 0.6f * swell * std::sin (twoPi * 55.0f * t);
            const float lead = 0.3f * std::sin (twoPi * 880.0f * t + 2.0f * std::sin (twoPi * 3.0f * t));
            source[0][(size_t) n] = bass + lead + gaussian (generator);
            source[1][(size_t) n] = 0.8f * bass - lead + gaussian (generator);
        }
        return source;
    }

    void engineSpeed (benchmark::State& state)
    {
        DynamicsParams params;
        params.stereoLink = state.range (0) != 0;
        params.fishy = state.range (1) != 0;
        params.lookaheadMs = static_cast<float> (state.range (2));
        const bool softClip = state.range (3) != 0;
        params.wet = static_cast<float> (state.range (4)) / 100.0f;

        static const auto source = makeSource();
        DynamicsEngine engine;
        engine.prepare (sampleRate, blockSize);
        juce::AudioBuffer<float> block (2, blockSize);
        juce::ScopedNoDenormals noDenormals; // as the processor runs it

        int position = 0;
        for (auto _ : state)
        {
            for (int c = 0; c < 2; ++c)
                std::copy_n (source[(size_t) c].data() + position, blockSize, block.getWritePointer (c));
            position = (position + blockSize) % (sourceLength - blockSize);

            engine.process (block, params, softClip);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
        }

        state.SetLabel (std::string (params.stereoLink ? "linked" : "unlinked") + (params.fishy ? " FISHY" : " NORMAL")
                        + " look-ahead " + std::to_string (state.range (2)) + " ms" + (softClip ? " soft clip" : "")
                        + (state.range (4) < 100 ? " wet " + std::to_string (state.range (4)) + " %" : ""));
        state.counters["xRealtime"] = benchmark::Counter (static_cast<double> (state.iterations()) * blockSize / sampleRate,
                                                          benchmark::Counter::kIsRate);
    }
}

// Every mode without the soft clipper, then the 4x clipper on in NORMAL mode (its cost does
// not depend on the mode), fully wet and at a partial mix, where the dry signal passes the
// clipper's filters too. Goal with the clipper on: at least 250x real time, linked.
BENCHMARK (engineSpeed)
    ->ArgNames ({ "link", "fishy", "lookaheadMs", "softClip", "wetPercent" })
    ->ArgsProduct ({ { 1, 0 }, { 0, 1 }, { 0, 5 }, { 0 }, { 100 } })
    ->ArgsProduct ({ { 1, 0 }, { 0 }, { 0, 5 }, { 1 }, { 100, 50 } })
    ->Unit (benchmark::kMicrosecond);

BENCHMARK_MAIN();
