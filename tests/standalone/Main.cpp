// quenlow_jack_probe: the test side of the standalone program's tests. It writes the program's
// settings for a run on JACK and reads back what the program stored in them; it plays a known
// signal through the running program with two JACK clients of its own and compares the
// recording with the same signal rendered through the effect in this process. The scripts
// beside it start the server, the display and the program around it.

#include "EffectReference.h"
#include "JackLoopback.h"
#include "StandaloneSettings.h"
#include "host/TestPlayback.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <iostream>

namespace
{
    constexpr int channels = 2;

    juce::MemoryBlock stateFrom (const juce::ArgumentList& args)
    {
        const auto state = EffectReference::processorState (args.getExistingFileForOption ("--state").loadFileAsString());
        if (state.isEmpty())
            juce::ConsoleApplication::fail ("The state file is not XML");
        return state;
    }

    double number (const juce::ArgumentList& args, const char* option, double fallback)
    {
        return args.containsOption (option) ? args.getValueForOption (option).getDoubleValue() : fallback;
    }

    /** RMS level over all channels, in dB. */
    float rmsDb (const juce::AudioBuffer<float>& buffer)
    {
        double meanSquare = 0.0;
        for (int c = 0; c < buffer.getNumChannels(); ++c)
            meanSquare += juce::square ((double) buffer.getRMSLevel (c, 0, buffer.getNumSamples())) / buffer.getNumChannels();

        return juce::Decibels::gainToDecibels ((float) std::sqrt (meanSquare), -200.0f);
    }

    struct Comparison
    {
        int differing = 0;
        float largest = 0.0f;
        juce::String firstDifference;
    };

    /** Sample for sample over the whole take, `recording` shifted `lag` samples earlier. Only
        equality passes: the program and this process run the same compiled effect on the same
        floats in the same blocks, and JACK hands float buffers over untouched. */
    Comparison compare (const juce::AudioBuffer<float>& recording, const juce::AudioBuffer<float>& reference, int lag = 0)
    {
        Comparison result;

        for (int c = 0; c < reference.getNumChannels(); ++c)
        {
            for (int i = juce::jmax (0, -lag); i < juce::jmin (reference.getNumSamples(), reference.getNumSamples() - lag); ++i)
            {
                const float recorded = recording.getSample (c, i + lag);
                const float expected = reference.getSample (c, i);
                const float difference = std::abs (recorded - expected);

                if (recorded != expected)
                {
                    if (result.differing++ == 0)
                        result.firstDifference = "channel " + juce::String (c + 1) + ", sample " + juce::String (i)
                                                 + ": recorded " + juce::String (recorded, 9) + ", effect " + juce::String (expected, 9);
                }
                result.largest = juce::jmax (result.largest, difference);
            }
        }

        return result;
    }

    /** For a failed take: the shift within two blocks either way under which the recording
        comes closest to the effect's output, to tell a misaligned take from a wrong one. */
    juce::String closestShift (const juce::AudioBuffer<float>& recording, const juce::AudioBuffer<float>& reference, int block)
    {
        int bestLag = 0;
        float best = std::numeric_limits<float>::max();

        for (int lag = -2 * block; lag <= 2 * block; ++lag)
        {
            const auto c = compare (recording, reference, lag);
            if (c.largest < best)
            {
                best = c.largest;
                bestLag = lag;
            }
        }

        return "closest with the recording shifted " + juce::String (bestLag) + " samples (positive: late): largest difference "
               + juce::String (best, 9);
    }

    void writeSettings (const juce::ArgumentList& args)
    {
        const auto file = StandaloneSettings::fileIn (args.getExistingFolderForOption ("--home"));
        if (! StandaloneSettings::writeJackChoice (file, stateFrom (args)))
            juce::ConsoleApplication::fail ("Cannot write " + file.getFullPathName());
        std::cout << "wrote " << file.getFullPathName() << "\n";
    }

    void printDeviceType (const juce::ArgumentList& args)
    {
        const auto file = StandaloneSettings::fileIn (args.getExistingFolderForOption ("--home"));
        if (! file.existsAsFile())
            juce::ConsoleApplication::fail ("No settings file at " + file.getFullPathName());
        std::cout << StandaloneSettings::deviceType (file) << "\n";
    }

    void printParameter (const juce::ArgumentList& args)
    {
        const auto file = StandaloneSettings::fileIn (args.getExistingFolderForOption ("--home"));
        const auto state = StandaloneSettings::processorState (file);
        if (state.isEmpty())
            juce::ConsoleApplication::fail ("No effect state in " + file.getFullPathName());

        const auto id = args.getValueForOption ("--id");
        const float value = EffectReference::parameterValue (state, id);
        if (std::isnan (value))
            juce::ConsoleApplication::fail ("No parameter \"" + id + "\"");
        std::cout << juce::String (value, 3) << "\n";
    }

    void loopback (const juce::ArgumentList& args)
    {
        const auto state = stateFrom (args);
        const auto program = args.getValueForOption ("--program").isNotEmpty() ? args.getValueForOption ("--program")
                                                                               : juce::String ("Quenlow");
        const double seconds = number (args, "--seconds", 2.0);
        const int timeoutMs = (int) (1000.0 * number (args, "--timeout", 20.0));

        JackLoopback jack ("quenlow-probe", channels, timeoutMs);
        if (! jack.isOpen() || jack.lastError().isNotEmpty())
            juce::ConsoleApplication::fail (jack.lastError());

        const double rate = jack.sampleRate();
        const int block = jack.bufferSize();
        const int blocks = (int) std::ceil (seconds * rate / block);

        juce::AudioBuffer<float> signal (channels, blocks * block);
        for (int c = 0; c < channels; ++c)
            for (int i = 0; i < signal.getNumSamples(); ++i)
                signal.setSample (c, i, testSignal (c, i, rate));

        // One second of silence first: the program has been running on a quiet input too.
        const auto reference = EffectReference::render (state, signal, rate, block, (int) std::ceil (rate / block));

        if (! jack.waitForProgram (program, timeoutMs) || ! jack.connectAround (program)
            || ! jack.play (signal, timeoutMs + (int) (1000.0 * seconds)))
            juce::ConsoleApplication::fail (jack.lastError());

        const auto& recording = jack.recording();
        const auto result = compare (recording, reference);

        std::cout << "server: " << rate << " Hz, blocks of " << block << " samples\n"
                  << "take: " << channels << " channels x " << signal.getNumSamples() << " samples\n"
                  << "signal level: " << rmsDb (signal) << " dB RMS\n"
                  << "effect output level (in this process): " << rmsDb (reference) << " dB RMS\n"
                  << "recorded level (the program on JACK): " << rmsDb (recording) << " dB RMS\n"
                  << "largest difference from the effect's output: " << result.largest << "\n"
                  << "samples that differ: " << result.differing << "\n"
                  << "late cycles reported by the server during the take: " << jack.xrunsDuringTake() << "\n";

        if (result.differing > 0)
            juce::ConsoleApplication::fail ("The recording is not the effect's output for the signal; first at "
                                            + result.firstDifference + "; " + closestShift (recording, reference, block));
    }
}

int main (int argc, char* argv[])
{
    const juce::ScopedJuceInitialiser_GUI messageManager;
    juce::ConsoleApplication app;

    app.addCommand ({ "settings", "settings --home=DIR --state=FILE", "writes the program's settings under DIR: JACK on the server's ports, input unmuted, the state in FILE", {}, writeSettings });
    app.addCommand ({ "device-type", "device-type --home=DIR", "prints the device type in the program's settings under DIR", {}, printDeviceType });
    app.addCommand ({ "parameter", "parameter --home=DIR --id=ID", "prints the value of the parameter ID in the effect state that the program's settings under DIR keep", {}, printParameter });
    app.addCommand ({ "loopback", "loopback --state=FILE [--program=NAME] [--seconds=S] [--timeout=S]", "plays the test signal through the running program on JACK and compares the recording with the effect's output", {}, loopback });
    app.addHelpCommand ("--help|-h", "Quenlow JACK probe", false);

    return app.findAndRunCommand (juce::ArgumentList (argc, argv), true);
}
