#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "DynamicsEngine.h"
#include "GainComputer.h"
#include "LatencyHandOver.h"
#include "LevelMeter.h"
#include "PresetManager.h"

#include <array>
#include <atomic>

/** The effect as the plug-in framework sees it: buses, parameters, latency and the
    per-block hand-over to the dynamics engine. The editor reads `parameters`, `meters`
    and `gainChangeDb` directly. */
class QuenlowAudioProcessor : public juce::AudioProcessor
{
public:
    QuenlowAudioProcessor();
    ~QuenlowAudioProcessor() override;

    const juce::String getName() const override;

    void prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlock;

    /** Called by the wrappers instead of processBlock while the host's bypass is on: the input
        delayed by the look-ahead, which stays the reported latency; meters and gain change
        keep their last readings. */
    void processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override;
    bool acceptsMidi() const override;
    bool producesMidi() const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override;

    int getNumPrograms() override;
    int getCurrentProgram() override;
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int index, const juce::String& newName) override;

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    bool isBusesLayoutSupported (const BusesLayout& layouts) const override;

    /** Message thread: reports the latency the look-ahead asked for in the blocks since the last
        call. A timer calls it every few milliseconds once the processor has been prepared with
        a message manager running; without one (tests) the caller does. */
    void reportRequestedLatency();

    /** Reads the plain parameter values into the engine's per-block record; a value that is
        not finite (a host can send NaN) is replaced by the record's default. */
    DynamicsParams snapshotParameters() const noexcept;

    juce::AudioProcessorValueTreeState parameters;
    PresetManager presetManager;
    DynamicsEngine engine;

    enum MeterIndex
    {
        inputMeter = 0,
        lowMeter = 1,
        highMeter = 2,
        outputMeter = 3,
        meterCount = 4
    };
    std::array<LevelMeter, meterCount> meters; // indexed by MeterIndex
    std::atomic<float> gainChangeDb { 0.0f };

private:
    float rawValue (const char* parameterId) const noexcept;
    void reportLookaheadAsLatency (const DynamicsParams& params);

    int currentLookaheadSamples = -1;
    LatencyHandOver latency { *this };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuenlowAudioProcessor)
};
