#include "processor/SoftClipOversampler.h"

#include <benchmark/benchmark.h>

#include <xmmintrin.h>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    /** Real-time factor: seconds of audio processed per second of wall time. */
    void reportRealTime (benchmark::State& state)
    {
        state.counters["xRealTime"] = benchmark::Counter (blockSize / sampleRate, benchmark::Counter::kIsIterationInvariantRate);
    }

    /** The 4x soft clipper alone on a stereo block, prepared as the engine prepares it.
        Range(0): peak input level in percent (30 stays almost linear, 400 drives the curve
        hard); the cost is the same by design, no branches on the signal. */
    void BM_SoftClipStereo (benchmark::State& state)
    {
        _mm_setcsr (_mm_getcsr() | 0x8040); // flush-to-zero and denormals-are-zero, as on the audio thread

        SoftClipOversampler clipper;
        clipper.prepare();

        const float peak = (float) state.range (0) / 100.0f;
        juce::Random random (1);
        juce::AudioBuffer<float> source (2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < blockSize; ++k)
                source.setSample (c, k, peak * (2.0f * random.nextFloat() - 1.0f));

        juce::AudioBuffer<float> block (2, blockSize);
        for (auto _ : state)
        {
            block.makeCopyOf (source, true);
            clipper.process (block, 2);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
        }
        reportRealTime (state);
    }

    /** The same filters without the curve, as the dry signal of a partial mix passes them. */
    void BM_SoftClipFiltersOnlyStereo (benchmark::State& state)
    {
        _mm_setcsr (_mm_getcsr() | 0x8040);

        SoftClipOversampler filters;
        filters.prepare();

        juce::Random random (1);
        juce::AudioBuffer<float> source (2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < blockSize; ++k)
                source.setSample (c, k, 0.3f * (2.0f * random.nextFloat() - 1.0f));

        juce::AudioBuffer<float> block (2, blockSize);
        for (auto _ : state)
        {
            block.makeCopyOf (source, true);
            filters.filterWithoutCurve (block, 2);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::ClobberMemory();
        }
        reportRealTime (state);
    }

    /** The clipper with a twin running the dry signal of a partial mix through its filters
        in the same pass, as the engine runs them. */
    void BM_SoftClipWithDryTwinStereo (benchmark::State& state)
    {
        _mm_setcsr (_mm_getcsr() | 0x8040);

        SoftClipOversampler clipper, twin;
        clipper.prepare();
        twin.prepare();

        juce::Random random (1);
        juce::AudioBuffer<float> source (2, blockSize);
        for (int c = 0; c < 2; ++c)
            for (int k = 0; k < blockSize; ++k)
                source.setSample (c, k, 0.3f * (2.0f * random.nextFloat() - 1.0f));

        juce::AudioBuffer<float> block (2, blockSize), dry (2, blockSize);
        for (auto _ : state)
        {
            block.makeCopyOf (source, true);
            dry.makeCopyOf (source, true);
            clipper.processWithTwin (block, twin, dry, 2);
            benchmark::DoNotOptimize (block.getReadPointer (0));
            benchmark::DoNotOptimize (dry.getReadPointer (0));
            benchmark::ClobberMemory();
        }
        reportRealTime (state);
    }
}

BENCHMARK (BM_SoftClipStereo)->Arg (30)->Arg (400);
BENCHMARK (BM_SoftClipFiltersOnlyStereo);
BENCHMARK (BM_SoftClipWithDryTwinStereo);
