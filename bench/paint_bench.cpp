// Paint time of the panel's meters, glows and transfer display at 1x (design size) and 2x.
// The editor repaints every 33 ms, so each must stay far below that.

#include "editor/Colours.h"
#include "editor/widgets/QuenlowGainMeter.h"
#include "editor/widgets/QuenlowMeterBloom.h"
#include "editor/widgets/QuenlowTransferDisplay.h"
#include "editor/widgets/QuenlowVuMeter.h"
#include "processor/QuenlowAudioProcessor.h"
#include "support/MeterWidgetPanel.h"

#include <benchmark/benchmark.h>

namespace
{
    /** A processor with busy readings, so that segments, peaks, glows and dots all draw. */
    struct BusyProcessor
    {
        // Declared before the processor, so the GUI framework is up before the processor is built
        // and is torn down only after it, since members are destroyed in reverse order.
        juce::ScopedJuceInitialiser_GUI gui;
        QuenlowAudioProcessor processor;

        BusyProcessor()
        {
            // Each meter's peak is set 3 dB above its level: for example, a level of -4 dB gives a
            // peak of -1 dB.
            const float levels[QuenlowAudioProcessor::meterCount] { -4.0f, -20.0f, -33.0f, -9.0f }; // by MeterIndex
            for (size_t i = 0; i < processor.meters.size(); ++i)
            {
                processor.meters[i].levelDb.store (levels[i]);
                processor.meters[i].peakDb.store (levels[i] + 3.0f);
            }
            processor.gainChangeDb.store (-9.0f);
        }
    };

    void paintRepeatedly (benchmark::State& state, juce::Component& component)
    {
        // A software image, so the timing is of the software renderer whatever the platform's
        // native image type is; the image is reused and never cleared between iterations.
        juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true, juce::SoftwareImageType());
        for (auto _ : state)
        {
            // A fresh context on each iteration starts with no clip or transform left over from
            // the previous paint.
            juce::Graphics g (image);
            component.paintEntireComponent (g, false);
            // Reading one pixel keeps the painting from being optimised away.
            benchmark::DoNotOptimize (image.getPixelAt (0, 0));
        }
        state.SetLabel ((juce::String (component.getWidth()) + " x " + juce::String (component.getHeight()) + " px").toStdString());
    }

    void BM_LevelMeter (benchmark::State& state)
    {
        BusyProcessor busy;
        QuenlowVuMeter meter (busy.processor, QuenlowAudioProcessor::inputMeter, accentAmber, "DRY");
        const int scale = (int) state.range (0);
        // Scale 1 is the meter's design size of 52 x 248; scale 2 doubles both, and the label
        // reads 104 x 496 px.
        meter.setSize (52 * scale, 248 * scale);
        paintRepeatedly (state, meter);
    }

    void BM_GainMeter (benchmark::State& state)
    {
        BusyProcessor busy;
        QuenlowGainMeter meter (busy.processor);
        const int scale = (int) state.range (0);
        meter.setSize (104 * scale, 248 * scale);
        paintRepeatedly (state, meter);
    }

    void BM_MeterBloom (benchmark::State& state)
    {
        BusyProcessor busy;
        QuenlowMeterBloom bloom (busy.processor, QuenlowMeterBloom::gainChangeGlow, QuenlowMeterBloom::noMeter, accentCyan);
        const int scale = (int) state.range (0);
        // The gain meter's 104 x 248 grown by 24 units on every side, as the editor places its
        // glows: 152 x 296 at scale 1.
        bloom.setSize ((104 + 48) * scale, (248 + 48) * scale);
        paintRepeatedly (state, bloom);
    }

    void BM_TransferDisplay (benchmark::State& state)
    {
        BusyProcessor busy;
        QuenlowTransferDisplay display (busy.processor);
        const int scale = (int) state.range (0);
        display.setSize (240 * scale, 248 * scale);
        display.updateDisplay (juce::Time::getMillisecondCounterHiRes()); // the peak holds take the readings
        paintRepeatedly (state, display);
    }

    /** All ten of these widgets at their places on the panel, painted as one repaint would. */
    void BM_AllMeterWidgetsOnPanel (benchmark::State& state)
    {
        BusyProcessor busy;
        const int scale = (int) state.range (0);
        MeterWidgetPanel widgets (busy.processor, scale);
        // As with the lone display, the transfer display takes the busy readings before timing
        // starts.
        widgets.transfer.updateDisplay (juce::Time::getMillisecondCounterHiRes());

        paintRepeatedly (state, widgets.panel);
    }
}

// The argument is the scale factor; every case reports microseconds per paint.
BENCHMARK (BM_LevelMeter)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_GainMeter)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_MeterBloom)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_TransferDisplay)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
BENCHMARK (BM_AllMeterWidgetsOnPanel)->Arg (1)->Arg (2)->Unit (benchmark::kMicrosecond);
