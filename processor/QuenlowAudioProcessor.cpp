#include "QuenlowAudioProcessor.h"

#include "ParameterLayout.h"

QuenlowAudioProcessor::QuenlowAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Quenlow", createParameterLayout())
{
}

QuenlowAudioProcessor::~QuenlowAudioProcessor() = default;

const juce::String QuenlowAudioProcessor::getName() const { return "Quenlow"; }

float QuenlowAudioProcessor::rawValue (const char* parameterId) const noexcept
{
    return parameters.getRawParameterValue (parameterId)->load();
}

DynamicsParams QuenlowAudioProcessor::snapshotParameters() const noexcept
{
    DynamicsParams p;
    p.crossoverHz  = rawValue (ParamIDs::crossover);
    p.bandFocus    = rawValue (ParamIDs::bandFocus);
    p.thresholdDb  = rawValue (ParamIDs::threshold);
    p.ratio        = rawValue (ParamIDs::ratio);
    p.kneeDb       = rawValue (ParamIDs::knee);
    p.makeupAmount = rawValue (ParamIDs::makeup) * 0.01f;
    p.attackMs     = rawValue (ParamIDs::attack);
    p.releaseMs    = rawValue (ParamIDs::release);
    p.lookaheadMs  = rawValue (ParamIDs::lookahead);
    p.wet          = rawValue (ParamIDs::wet);
    p.expand       = rawValue (ParamIDs::shape) > 0.5f;
    p.upward       = rawValue (ParamIDs::direction) > 0.5f;
    p.fishy        = rawValue (ParamIDs::mode) > 0.5f;
    p.stereoLink   = rawValue (ParamIDs::stereoLink) > 0.5f;
    return p;
}

void QuenlowAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);

    const int lookahead = lookaheadSamples (sampleRate, rawValue (ParamIDs::lookahead));
    currentLookaheadSamples = lookahead;
    setLatencySamples (lookahead); // the framework tells the host only when the value changes
}

void QuenlowAudioProcessor::releaseResources()
{
    engine.reset();
}

void QuenlowAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const DynamicsParams params = snapshotParameters();

    const int lookahead = lookaheadSamples (getSampleRate(), params.lookaheadMs);
    if (lookahead != currentLookaheadSamples)
    {
        currentLookaheadSamples = lookahead;
        setLatencySamples (lookahead);
    }

    const bool softClipOn = rawValue (ParamIDs::clip) > 0.5f;
    engine.process (buffer, params, softClipOn);

    const int numSamples = buffer.getNumSamples();
    const double sampleRate = getSampleRate();
    meters[inputMeter].update (engine.inputRms, engine.inputPeak, numSamples, sampleRate);
    meters[lowMeter].update (engine.lowRms, engine.lowPeak, numSamples, sampleRate);
    meters[highMeter].update (engine.highRms, engine.highPeak, numSamples, sampleRate);
    meters[outputMeter].update (engine.outputRms, engine.outputPeak, numSamples, sampleRate);
    gainChangeDb.exchange (engine.weightedGainChangeDb);
}

double QuenlowAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool QuenlowAudioProcessor::acceptsMidi() const { return false; }
bool QuenlowAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* QuenlowAudioProcessor::createEditor()
{
    return new juce::GenericAudioProcessorEditor (*this);
}

bool QuenlowAudioProcessor::hasEditor() const { return true; }

int QuenlowAudioProcessor::getNumPrograms() { return 1; }
int QuenlowAudioProcessor::getCurrentProgram() { return 0; }
void QuenlowAudioProcessor::setCurrentProgram (int) {}

// Hosts list the single program by name; a nameless entry shows up blank in their menus.
const juce::String QuenlowAudioProcessor::getProgramName (int) { return "Default"; }
void QuenlowAudioProcessor::changeProgramName (int, const juce::String&) {}

void QuenlowAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    if (auto xml = parameters.copyState().createXml())
        copyXmlToBinary (*xml, destData);
}

void QuenlowAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    if (auto xml = getXmlFromBinary (data, sizeInBytes))
        parameters.replaceState (juce::ValueTree::fromXml (*xml));
}

bool QuenlowAudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto input = layouts.getMainInputChannelSet();
    const auto output = layouts.getMainOutputChannelSet();

    if (input != output)
        return false;

    return output == juce::AudioChannelSet::mono() || output == juce::AudioChannelSet::stereo();
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    return new QuenlowAudioProcessor();
}
