/*
 * Drives fresh QuenlowAudioProcessor instances the way a host would, to produce reference states,
 * parameter values and rendered audio. Each function builds its own processor, so nothing passes
 * between calls except the MemoryBlock that is returned or given.
 */
#include "EffectReference.h"

#include "processor/QuenlowAudioProcessor.h"

#include <limits>

namespace EffectReference
{
    juce::MemoryBlock processorState (const juce::String& stateXml)
    {
        const auto xml = juce::parseXML (stateXml);
        if (xml == nullptr)
            return {};

        juce::MemoryBlock blob;
        // Wraps the XML in the binary form setStateInformation reads. Restoring it and then saving
        // gives the state exactly as the processor itself writes it.
        juce::AudioProcessor::copyXmlToBinary (*xml, blob);

        QuenlowAudioProcessor processor;
        processor.setStateInformation (blob.getData(), (int) blob.getSize());

        juce::MemoryBlock state;
        processor.getStateInformation (state);
        return state;
    }

    float parameterValue (const juce::MemoryBlock& state, const juce::String& parameterId)
    {
        QuenlowAudioProcessor processor;
        processor.setStateInformation (state.getData(), (int) state.getSize());

        if (const auto* value = processor.parameters.getRawParameterValue (parameterId))
            return value->load();
        return std::numeric_limits<float>::quiet_NaN();
    }

    juce::AudioBuffer<float> render (const juce::MemoryBlock& state, const juce::AudioBuffer<float>& input,
                                     double sampleRate, int blockSize, int silentBlocks)
    {
        const int channels = input.getNumChannels();
        const auto layout = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();

        QuenlowAudioProcessor processor;
        // The layout is set before the state is restored and before prepareToPlay, so the
        // processor prepares for the channel count it will be fed. Any count other than 1 gets
        // stereo.
        processor.setBusesLayout ({ { layout }, { layout } });
        processor.setStateInformation (state.getData(), (int) state.getSize());
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);

        juce::AudioBuffer<float> block (channels, blockSize);
        juce::MidiBuffer midi;

        // These silent blocks run before the input, so the processor's filters and smoothing start
        // from settled quiet rather than from a fresh prepare.
        for (int b = 0; b < silentBlocks; ++b)
        {
            block.clear();
            processor.processBlock (block, midi);
        }

        juce::AudioBuffer<float> output (channels, input.getNumSamples());

        for (int start = 0; start < input.getNumSamples(); start += blockSize)
        {
            const int n = juce::jmin (blockSize, input.getNumSamples() - start);
            // The last block may be shorter: 1000 samples in blocks of 256 end with 232. Because n
            // never exceeds blockSize, avoiding reallocation keeps the original storage, and the
            // copies below overwrite whatever was in it.
            block.setSize (channels, n, false, false, true);
            for (int c = 0; c < channels; ++c)
                block.copyFrom (c, 0, input, c, start, n);

            processor.processBlock (block, midi);

            for (int c = 0; c < channels; ++c)
                output.copyFrom (c, start, block, c, 0, n);
        }

        processor.releaseResources();
        return output;
    }
}
