#pragma once

// A host's view of the processor for the tests: parameters set and read in their own units,
// and the state a host keeps with its project.

#include "processor/QuenlowAudioProcessor.h"

namespace quenlow_test
{
    /** Sets a parameter to a value in its own units, as a host's automation does. */
    inline void setPlain (QuenlowAudioProcessor& processor, const char* id, float plain)
    {
        auto* parameter = processor.parameters.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (plain));
    }

    /** A parameter's current value in its own units. */
    inline float plainValue (QuenlowAudioProcessor& processor, const char* id)
    {
        return processor.parameters.getRawParameterValue (id)->load();
    }

    /** The state a host would save with its project. */
    inline juce::MemoryBlock savedState (QuenlowAudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }
}
