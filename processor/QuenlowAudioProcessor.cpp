#include "QuenlowAudioProcessor.h"

#include "ParameterLayout.h"
#include "StateXml.h"
#include "editor/QuenlowAudioProcessorEditor.h"

QuenlowAudioProcessor::QuenlowAudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true)),
      parameters (*this, nullptr, "Quenlow", createParameterLayout()),
      presetManager (parameters)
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

    for (const auto& row : parameterTable<DynamicsParams>)
        if (row.destination.holdsValue())
            row.destination.store (p, rawValue (row.id));

    return withFiniteValues (p);
}

void QuenlowAudioProcessor::prepareToPlay (double sampleRate, int maximumExpectedSamplesPerBlock)
{
    engine.prepare (sampleRate, maximumExpectedSamplesPerBlock);

    const int lookahead = lookaheadSamples (sampleRate, rawValue (ParamIDs::lookahead));
    currentLookaheadSamples = lookahead;
    latency.applyNow (lookahead); // the framework tells the host only when the value changes
}

void QuenlowAudioProcessor::releaseResources()
{
    engine.reset();
}

void QuenlowAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    const DynamicsParams params = snapshotParameters();
    reportLookaheadAsLatency (params);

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

void QuenlowAudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;

    // The look-ahead may be moved while bypassed: the delay and the latency follow it, as they
    // do while processing, so switching back finds the host compensating the right amount.
    const DynamicsParams params = snapshotParameters();
    reportLookaheadAsLatency (params);
    engine.processBypassed (buffer, params);
}

void QuenlowAudioProcessor::reportLookaheadAsLatency (const DynamicsParams& params)
{
    const int lookahead = lookaheadSamples (getSampleRate(), params.lookaheadMs);
    if (lookahead != currentLookaheadSamples)
    {
        // Not set here: the message thread reports it (LatencyHandOver).
        currentLookaheadSamples = lookahead;
        latency.request (lookahead);
    }
}

void QuenlowAudioProcessor::reportRequestedLatency()
{
    latency.applyRequested();
}

double QuenlowAudioProcessor::getTailLengthSeconds() const { return 0.0; }
bool QuenlowAudioProcessor::acceptsMidi() const { return false; }
bool QuenlowAudioProcessor::producesMidi() const { return false; }

juce::AudioProcessorEditor* QuenlowAudioProcessor::createEditor()
{
    return new QuenlowAudioProcessorEditor (*this);
}

bool QuenlowAudioProcessor::hasEditor() const { return true; }

int QuenlowAudioProcessor::getNumPrograms() { return 1; }
int QuenlowAudioProcessor::getCurrentProgram() { return 0; }
void QuenlowAudioProcessor::setCurrentProgram (int) {}

// Hosts list the single program by name; a nameless entry shows up blank in their menus.
const juce::String QuenlowAudioProcessor::getProgramName (int) { return "Default"; }
void QuenlowAudioProcessor::changeProgramName (int, const juce::String&) {}

namespace
{
    // Carries the current preset's name in the saved state only; the live state never holds it.
    const juce::Identifier currentPresetAttribute ("quenlowCurrentPreset");

    constexpr juce::uint32 stateMagic = 0x21324356; // "VC2!", as the framework's binary XML writer puts it

    /** The document of a saved state: "VC2!", a 32-bit length, the XML text. A length beyond
        the data takes the bytes that are there. Nullptr when the framing is wrong or the text
        is refused (see StateXml::parse). */
    std::unique_ptr<juce::XmlElement> parseState (const void* data, int sizeInBytes)
    {
        if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != stateMagic)
            return {};

        const auto length = (int) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));

        if (length <= 0)
            return {};

        const auto textBytes = juce::jmin (sizeInBytes - 8, length);
        const auto* text = static_cast<const char*> (data) + 8;

        if (textBytes > StateXml::maxTextBytes || ! juce::CharPointer_UTF8::isValidString (text, textBytes))
            return {};

        return StateXml::parse (juce::String::fromUTF8 (text, textBytes));
    }
}

void QuenlowAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto state = parameters.copyState();
    state.setProperty (currentPresetAttribute, presetManager.getPresetNameForState (state), nullptr);

    if (auto xml = state.createXml())
        copyXmlToBinary (*xml, destData); // magic, length, one-line XML, trailing zero
}

void QuenlowAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // A blob that is too short, has another magic or a length <= 0, or whose text is not
    // plain XML changes nothing. Only the parameters' IDs and values and the preset name are
    // taken from the document; the rest of it is dropped here.
    const auto xml = parseState (data, sizeInBytes);

    if (xml == nullptr)
        return;

    const auto state = presetManager.parameterStateFrom (*xml);

    if (! state.isValid())
        return;

    parameters.replaceState (state);
    presetManager.restoreCurrentPresetName (xml->getStringAttribute (currentPresetAttribute));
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
