// What the open panel costs the message thread: one 33 ms tick of the editor plus the painting
// that the tick causes, composed the way a window system does it (only the dirty areas are
// painted again). "core_%" is the share of one core that thirty ticks a second would take,
// from CPU time. Two cases: an idle panel (no audio, nothing changing) and a panel with audio
// playing (every meter, glow, the gain meter and the transfer display's dots move each tick).
//
// Also the cost of listing the presets folder with a large preset library, when nothing in
// the folder has changed and right after a change.

#include "editor/Colours.h"
#include "editor/QuenlowAudioProcessorEditor.h"
#include "support/RepaintRecorder.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>

namespace
{
    constexpr double ticksPerSecond = 1000.0 / (double) editorTickMs;

    /** Reports the share of one core taken by `ticksPerSecond` iterations a second. */
    void reportShareOfCore (benchmark::State& state)
    {
        state.counters["core_%"] = benchmark::Counter ((double) state.iterations() / (ticksPerSecond * 100.0),
                                                       benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    /** A presets folder of `count` presets in a temporary HOME, for the life of the object. */
    struct LargePresetLibrary
    {
        juce::TemporaryFile home { "quenlow-bench-home" };
        juce::String previousHome { std::getenv ("HOME") };

        explicit LargePresetLibrary (int count)
        {
            home.getFile().createDirectory();
            ::setenv ("HOME", home.getFile().getFullPathName().toRawUTF8(), 1);

            const auto folder = PresetManager::getPresetsFolder();
            folder.createDirectory();

            const juce::String text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Quenlow>\r\n"
                                     "  <PARAM id=\"threshold\" value=\"-20.0\"/>\r\n</Quenlow>\r\n");

            for (int i = 0; i < count; ++i)
                folder.getChildFile ("Preset " + juce::String (i).paddedLeft ('0', 5) + ".xml").replaceWithText (text);

            settle (0);
        }

        ~LargePresetLibrary()
        {
            ::setenv ("HOME", previousHome.toRawUTF8(), 1);
            home.getFile().deleteRecursively();
        }

        /** Dates the folder an hour back (plus `seconds`), as if it had last changed then. */
        static void settle (int seconds)
        {
            PresetManager::getPresetsFolder().setLastModificationTime (juce::Time::getCurrentTime()
                                                                       - juce::RelativeTime::hours (1.0)
                                                                       + juce::RelativeTime::seconds (seconds));
        }
    };

    /** Readings that a playing track gives: every meter and the gain change move on each tick. */
    void publishMovingReadings (QuenlowAudioProcessor& processor, int tick)
    {
        const double t = (double) tick * editorTickMs * 0.001;

        for (size_t i = 0; i < processor.meters.size(); ++i)
        {
            const auto level = (float) (-24.0 + 14.0 * std::sin (2.0 * juce::MathConstants<double>::pi * (0.7 + 0.3 * (double) i) * t));
            processor.meters[i].levelDb.store (level);
            processor.meters[i].peakDb.store (level + 4.0f + (float) (tick % 7) * 0.1f);
        }

        processor.gainChangeDb.store ((float) (-8.0 + 6.0 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.9 * t)));
    }

    void tickAndPaint (benchmark::State& state, bool audioPlaying)
    {
        LargePresetLibrary emptyLibrary (0);
        juce::ScopedJuceInitialiser_GUI gui;
        QuenlowAudioProcessor processor;
        std::unique_ptr<QuenlowAudioProcessorEditor> editor { dynamic_cast<QuenlowAudioProcessorEditor*> (processor.createEditor()) };
        editor->stopTimer();

        RepaintRecorder window (*editor, 2 * designWidth, 2 * designHeight);
        const auto scale = (int) state.range (0);
        editor->setSize (designWidth * scale, designHeight * scale);

        // Settle: switches take their parameters, the first frames are drawn.
        for (int i = 0; i < 3; ++i)
        {
            editor->timerCallback();
            window.composeFrame();
        }

        int tick = 0;
        double paintedPixels = 0.0;

        for (auto _ : state)
        {
            if (audioPlaying)
                publishMovingReadings (processor, tick++);

            editor->timerCallback();

            for (const auto& r : window.composeFrame())
                paintedPixels += (double) r.getWidth() * (double) r.getHeight();
        }

        reportShareOfCore (state);
        state.counters["painted_px_per_tick"] = paintedPixels / (double) juce::jmax ((benchmark::IterationCount) 1, state.iterations());
    }

    void BM_PanelTickIdle (benchmark::State& state) { tickAndPaint (state, false); }
    void BM_PanelTickAudioPlaying (benchmark::State& state) { tickAndPaint (state, true); }

    //==============================================================================
    void BM_ListPresetsUnchangedFolder (benchmark::State& state)
    {
        LargePresetLibrary library ((int) state.range (0));
        int listed = 0;

        for (auto _ : state)
            listed = PresetManager::getAllPresetNames().size();

        state.counters["names"] = listed;
    }

    void BM_ListPresetsAfterEachChange (benchmark::State& state)
    {
        LargePresetLibrary library ((int) state.range (0));
        int listed = 0, change = 0;

        for (auto _ : state)
        {
            state.PauseTiming();
            LargePresetLibrary::settle (++change);
            state.ResumeTiming();

            listed = PresetManager::getAllPresetNames().size();
        }

        state.counters["names"] = listed;
    }
}

BENCHMARK (BM_PanelTickIdle)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_PanelTickAudioPlaying)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ListPresetsUnchangedFolder)->Arg (0)->Arg (1000)->Arg (5000)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_ListPresetsAfterEachChange)->Arg (0)->Arg (1000)->Arg (5000)->Unit (benchmark::kMicrosecond);
