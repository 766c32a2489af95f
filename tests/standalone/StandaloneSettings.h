#pragma once

#include <juce_core/juce_core.h>

/** The standalone program's settings file as the program itself reads and writes it: the
    audio device set-up, input muting and the processor's state. */
namespace StandaloneSettings
{
    /** Where the program keeps its settings under `home` on Linux. */
    juce::File fileIn (const juce::File& home);

    /** Writes a settings file that selects the JACK device type with the server's own ports
        ("system") on both sides, both channels each way, input muting off, and
        `processorState` (the processor's saved state) as the state to restore. */
    bool writeJackChoice (const juce::File& file, const juce::MemoryBlock& processorState);

    /** The processor's state that the file keeps ("filterState"), empty when it has none. */
    juce::MemoryBlock processorState (const juce::File& file);

    /** The device type that the file's audio set-up names, or an empty text. */
    juce::String deviceType (const juce::File& file);
}
