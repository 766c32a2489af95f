// The panel repaints itself completely every 33 ms; one full paint must stay far below that.

#include "editor/Colours.h"
#include "editor/QuenlowAudioProcessorEditor.h"

#include <benchmark/benchmark.h>

// Times one complete paint of the editor at scale 1 (1112 x 424 px) and scale 2 (2224 x 848 px)
// into one off-screen image that is reused, not cleared, between iterations.
static void paintWholeEditor (benchmark::State& state)
{
    juce::ScopedJuceInitialiser_GUI gui;
    QuenlowAudioProcessor processor;
    std::unique_ptr<QuenlowAudioProcessorEditor> editor { dynamic_cast<QuenlowAudioProcessorEditor*> (processor.createEditor()) };
    // Stopped so that no tick runs during timing; the single manual tick after sizing gives the
    // panel its state before the first paint.
    editor->stopTimer();

    const auto scale = (int) state.range (0);
    editor->setSize (designWidth * scale, designHeight * scale);
    editor->timerCallback();

    juce::Image image (juce::Image::ARGB, editor->getWidth(), editor->getHeight(), true);

    for (auto _ : state)
    {
        juce::Graphics g (image);
        editor->paintEntireComponent (g, false);
        benchmark::DoNotOptimize (image.getPixelAt (0, 0));
    }
}

BENCHMARK (paintWholeEditor)->Arg (1)->Arg (2)->Unit (benchmark::kMillisecond);
