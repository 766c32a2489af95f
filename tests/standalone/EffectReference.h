#pragma once

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

/** The effect in this process, for comparing with what the standalone program plays. */
namespace EffectReference
{
    /** The processor's saved state after restoring `stateXml` (the parameter state as the
        program writes it), i.e. what the program keeps as "filterState"; empty when the text
        is not XML. */
    juce::MemoryBlock processorState (const juce::String& stateXml);

    /** The plain value of the parameter `parameterId` in a fresh processor after restoring
        `state`, as the program restores its "filterState" when it starts; NaN for an unknown
        parameter. */
    float parameterValue (const juce::MemoryBlock& state, const juce::String& parameterId);

    /** `input` through a fresh processor with `state`, prepared at `sampleRate` and played in
        blocks of `blockSize` after `silentBlocks` blocks of silence, as the program hears it
        after it has been running on a quiet input. */
    juce::AudioBuffer<float> render (const juce::MemoryBlock& state, const juce::AudioBuffer<float>& input,
                                     double sampleRate, int blockSize, int silentBlocks);
}
