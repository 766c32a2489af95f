#include "HostedPlugin.h"

#include "HostCommand.h"
#include "Vst3Sdk.h"

#include <cmath>
#include <cstdlib>

HostedPlugin::HostedPlugin (const juce::File& bundle)
{
    juce::VST3PluginFormat format;
#if JUCE_WINDOWS
    // The framework's hosting on Windows opens a module file, not a bundle folder: hand it the
    // module inside the bundle, as Windows hosts do.
    const auto module = bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
    format.findAllTypesForFile (descriptions, module.getFullPathName());
#else
    format.findAllTypesForFile (descriptions, bundle.getFullPathName());
#endif

    if (descriptions.isEmpty())
        juce::ConsoleApplication::fail ("No VST3 plug-in found in " + bundle.getFullPathName());

    juce::String error;
    plugin = format.createInstanceFromDescription (*descriptions.getFirst(), 44100.0, 512, error);

    if (plugin == nullptr)
        juce::ConsoleApplication::fail ("Cannot create the plug-in: " + error);
}

HostedPlugin::~HostedPlugin()
{
    if (plugin != nullptr)
        plugin->releaseResources();
}

juce::AudioProcessorParameter& HostedPlugin::parameterNamed (const juce::String& name) const
{
    for (auto* parameter : plugin->getParameters())
        if (parameter->getName (1024) == name)
            return *parameter;

    juce::ConsoleApplication::fail ("The plug-in has no parameter named \"" + name + "\"");
    std::abort(); // fail() throws
}

void HostedPlugin::useChannels (int channels)
{
    if (channels != 1 && channels != 2)
        juce::ConsoleApplication::fail ("Expected --channels=1 or --channels=2");

    const auto set = channels == 1 ? juce::AudioChannelSet::mono() : juce::AudioChannelSet::stereo();
    if (! plugin->setBusesLayout ({ { set }, { set } }))
        juce::ConsoleApplication::fail ("The plug-in refused the " + set.getDescription() + " layout");
}

float HostedPlugin::normalisedValue (const juce::String& parameterName, const juce::String& plainValue) const
{
    // The plug-in's edit controller converts the text, as when a user types a value into a host's
    // parameter field: the parameter's own range, skew and steps apply.
    auto& parameter = parameterNamed (parameterName);
    const auto value = parameter.getValueForText (plainValue);

    // Read back as the parameter shows it, so that a misspelt choice or a number out of range or
    // between steps fails here instead of quietly becoming another value.
    const auto shown = parameter.getText (value, 1024).trim();
    const auto number = plainValue.getDoubleValue();
    const bool same = plainValue.containsOnly ("0123456789.-+")
                          ? juce::isWithin (shown.getDoubleValue(), number, 1.0e-6 * juce::jmax (1.0, std::abs (number)))
                          : shown.equalsIgnoreCase (plainValue);

    if (! (value >= 0.0f && value <= 1.0f) || ! same)
        juce::ConsoleApplication::fail ("The plug-in takes \"" + plainValue + "\" for " + parameterName
                                        + " as \"" + shown + "\"");

    return value;
}

void HostedPlugin::applySettings (const juce::ArgumentList& args)
{
    for (const auto& text : CommandLine::allValues (args, "--set"))
    {
        const auto setting = CommandLine::parameterSetting (text);
        set (setting.name, normalisedValue (setting.name, setting.plainValue));
    }
}

void HostedPlugin::set (const juce::String& parameterName, float normalisedValue)
{
    parameterNamed (parameterName).setValue (normalisedValue);
}

Steinberg::Vst::IComponent* HostedPlugin::component() const
{
    struct ComponentFinder : juce::ExtensionsVisitor
    {
        void visitVST3Client (const VST3Client& client) override { found = client.getIComponentPtr(); }
        Steinberg::Vst::IComponent* found = nullptr;
    } finder;

    plugin->getExtensions (finder);
    return finder.found;
}

void HostedPlugin::prepare (double sampleRate, int maximumBlockSize)
{
    plugin->releaseResources();
    plugin->prepareToPlay (sampleRate, maximumBlockSize);
}

int HostedPlugin::latency()
{
    // The plug-in announces a new latency asynchronously: a latency decided during a block is
    // set by its message thread within a few milliseconds, which then calls restartComponent,
    // and the notification goes through the host's message queue. Run the queue for a quarter
    // of a second, many times what that takes, and then until the host's figure matches what
    // the plug-in's processor interface reports, for at most a few seconds.
    Steinberg::FUnknownPtr<Steinberg::Vst::IAudioProcessor> processor (component());

    if (processor == nullptr)
        juce::ConsoleApplication::fail ("The plug-in's component has no audio processor interface");

    const auto start = juce::Time::getMillisecondCounter();

    while (juce::Time::getMillisecondCounter() < start + 250
           || (plugin->getLatencySamples() != (int) processor->getLatencySamples()
               && juce::Time::getMillisecondCounter() < start + 5000))
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return plugin->getLatencySamples();
}

void HostedPlugin::process (juce::AudioBuffer<float>& buffer)
{
    midi.clear();
    plugin->processBlock (buffer, midi);
}

void HostedPlugin::processSilence()
{
    juce::AudioBuffer<float> silence (plugin->getTotalNumInputChannels(), juce::jmax (1, plugin->getBlockSize()));
    silence.clear();
    process (silence);
}

juce::MemoryBlock HostedPlugin::savedState() const
{
    Steinberg::IPtr<Steinberg::MemoryStream> stream (new Steinberg::MemoryStream(), false);

    if (component()->getState (stream) != Steinberg::kResultOk)
        juce::ConsoleApplication::fail ("The audio component did not hand out its state");

    return { stream->getData(), (size_t) stream->getSize() };
}

void HostedPlugin::restoreState (const juce::MemoryBlock& state)
{
    // The framework's hosting restores a project's state from its own wrapper: the component's
    // bytes as base64 under "IComponent". Given only those, it sets the component's state,
    // passes the same bytes to the edit controller and reads every parameter back from it.
    juce::XmlElement project ("VST3PluginState");
    project.createNewChildElement ("IComponent")->addTextElement (state.toBase64Encoding());

    juce::MemoryBlock projectState;
    juce::AudioProcessor::copyXmlToBinary (project, projectState);
    plugin->setStateInformation (projectState.getData(), (int) projectState.getSize());
}

bool HostedPlugin::setComponentState (const juce::MemoryBlock& state)
{
    // The stream reads the block in place; it does not own or change it.
    Steinberg::IPtr<Steinberg::MemoryStream> stream (
        new Steinberg::MemoryStream (const_cast<void*> (state.getData()), (Steinberg::TSize) state.getSize()), false);
    return component()->setState (stream) == Steinberg::kResultOk;
}
