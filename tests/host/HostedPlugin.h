#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Steinberg::Vst
{
    class IComponent;
}

/** The plug-in loaded through the framework's VST3 hosting, as a DAW loads it: scanned from
    the bundle, instantiated, then configured, prepared and fed with blocks on this (the
    message) thread. Failures end the command with a message. */
class HostedPlugin
{
public:
    explicit HostedPlugin (const juce::File& bundle);
    ~HostedPlugin();

    juce::AudioPluginInstance& instance() const { return *plugin; }
    const juce::PluginDescription& description() const { return *descriptions.getFirst(); }

    /** The plug-in's VST3 audio component, for what the framework's hosting does not show. */
    Steinberg::Vst::IComponent* component() const;

    /** The parameter a host lists under this name. */
    juce::AudioProcessorParameter& parameterNamed (const juce::String& name) const;

    /** Gives the plug-in one input and one output bus of 1 (mono) or 2 (stereo) channels. */
    void useChannels (int channels);

    /** The normalised value (0 to 1) a host sends for a plain value of the parameter it lists
        under this name, converted by the plug-in's own parameter. Fails unless the parameter
        then shows the value given. */
    float normalisedValue (const juce::String& parameterName, const juce::String& plainValue) const;

    /** Sets every --set=NAME=VALUE of the command line (VALUE plain, see normalisedValue) the way
        a host moves a parameter: the plug-in's edit controller gets the value at once (this is
        the message thread) and the audio component with the next block's parameter changes. */
    void applySettings (const juce::ArgumentList& args);

    /** Sets one parameter, by the name hosts list, as applySettings does. */
    void set (const juce::String& parameterName, float normalisedValue);

    /** Releases and prepares again, as a host does when the sample rate or block size changes. */
    void prepare (double sampleRate, int maximumBlockSize);

    /** The latency the host knows, once the plug-in's change notifications have reached it. */
    int latency();

    /** One block through the plug-in, in place. */
    void process (juce::AudioBuffer<float>& buffer);

    /** One block of silence, as a playing host sends between changes; the audio component
        takes up the parameter changes made since the last block. */
    void processSilence();

    /** The state the audio component hands the host to keep with its project. */
    juce::MemoryBlock savedState() const;

    /** Gives a saved state back as a host reopening its project does: to the audio component,
        then to the edit controller, whose parameter values the host then reads afresh. */
    void restoreState (const juce::MemoryBlock& state);

    /** Hands a state straight to the audio component's setState; true when it reports success,
        which the framework's hosting does not tell. */
    bool setComponentState (const juce::MemoryBlock& state);

private:
    juce::OwnedArray<juce::PluginDescription> descriptions;
    std::unique_ptr<juce::AudioPluginInstance> plugin;
    juce::MidiBuffer midi;
};
