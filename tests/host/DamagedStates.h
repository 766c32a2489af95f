#pragma once

#include <juce_core/juce_core.h>

#include <vector>

/** A corpus of damaged saved states, made from a good one the way a damaged or hostile project
    file would hand them to the plug-in: cut short, bits flipped, every length and count field
    set to values that do not fit, XML nested deep, with huge attribute and element counts,
    entities, and values that are not numbers. The corpus is the same on every run. */
namespace DamagedStates
{
    struct Case
    {
        juce::String category;
        juce::String description;
        juce::MemoryBlock bytes;
        bool mustBeRefused = false; // the wrapper's trailer does not fit: setState must fail
    };

    /** Every case, grouped by category, from a good state with the wrapper's trailer. */
    std::vector<Case> make (const juce::MemoryBlock& goodState);

    /** The processor's part in the saved-state framing ("VC2!", length, text, zero byte),
        with no wrapper trailer. */
    juce::MemoryBlock frame (const juce::String& xmlText);
}
