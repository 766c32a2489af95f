#pragma once

// The panel's meters, their glows and the transfer display at the places the editor gives
// them, alone on a bare component at a whole-number scale of the design size: for probing
// the widgets together and for timing one repaint of them all.

#include "editor/Colours.h"
#include "editor/widgets/QuenlowGainMeter.h"
#include "editor/widgets/QuenlowMeterBloom.h"
#include "editor/widgets/QuenlowTransferDisplay.h"
#include "editor/widgets/QuenlowVuMeter.h"
#include "processor/QuenlowAudioProcessor.h"

struct MeterWidgetPanel
{
    static constexpr int numGlows = 5;

    juce::Component panel;
    QuenlowVuMeter input, low, high, output;
    QuenlowGainMeter gain;
    QuenlowTransferDisplay transfer;
    QuenlowMeterBloom blooms[numGlows];
    juce::Component* meters[numGlows] { &input, &low, &high, &gain, &output }; // blooms[i] surrounds meters[i]

    MeterWidgetPanel (QuenlowAudioProcessor& p, int scale)
        : input (p, QuenlowAudioProcessor::inputMeter, accentAmber, "DRY"),
          low (p, QuenlowAudioProcessor::lowMeter, accentAmber, "LOW"),
          high (p, QuenlowAudioProcessor::highMeter, accentCyan, "HIGH"),
          output (p, QuenlowAudioProcessor::outputMeter, accentCyan, "WET"),
          gain (p),
          transfer (p),
          blooms { { p, QuenlowMeterBloom::levelGlow, QuenlowAudioProcessor::inputMeter, accentAmber },
                   { p, QuenlowMeterBloom::levelGlow, QuenlowAudioProcessor::lowMeter, accentAmber },
                   { p, QuenlowMeterBloom::levelGlow, QuenlowAudioProcessor::highMeter, accentCyan },
                   { p, QuenlowMeterBloom::gainChangeGlow, QuenlowMeterBloom::noMeter, accentCyan },
                   { p, QuenlowMeterBloom::levelGlow, QuenlowAudioProcessor::outputMeter, accentCyan } }
    {
        panel.setSize (1112 * scale, 424 * scale);
        panel.setVisible (true);

        for (auto& bloom : blooms)
            panel.addAndMakeVisible (bloom);

        const auto place = [&] (juce::Component& c, int x, int w) {
            panel.addAndMakeVisible (c);
            c.setBounds (x * scale, 156 * scale, w * scale, 248 * scale);
        };
        place (input, 976, 52);
        place (low, 28, 52);
        place (high, 84, 52);
        place (output, 1032, 52);
        place (gain, 868, 104);
        place (transfer, 624, 240);

        for (int i = 0; i < numGlows; ++i)
            blooms[i].setBounds (meters[i]->getBounds().expanded (24 * scale));
    }
};
