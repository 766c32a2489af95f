#include "PresetManager.h"

#include "FactoryPresets.h"
#include "StateXml.h"

namespace
{
    /** Presets once saved or stored under another name. The constructor moves their files;
        restoring a saved state maps the names. */
    struct FormerName
    {
        const char* formerName;
        const char* currentName;
    };

    constexpr FormerName formerNames[] = {
        { "Factory/07 Add the Peas", "Factory/07 Add the Peaks" },
        { "Hard limiter", "Factory/08 Hard limiter" },
        { "Soft-knee Dual Band Compression", "Factory/09 Soft-knee Dual Band Compression" },
    };

    void applyFactoryValues (juce::AudioProcessorValueTreeState& parameters, const FactoryPreset& preset)
    {
        for (int i = 0; i < numPresetParameters; ++i)
        {
            if (auto* parameter = parameters.getParameter (presetParameterIds[(size_t) i]))
            {
                const auto& range = parameter->getNormalisableRange();
                parameter->setValueNotifyingHost (range.convertTo0to1 (range.snapToLegalValue (preset.values[i])));
            }
        }
    }
}

PresetManager::PresetManager (juce::AudioProcessorValueTreeState& parameterState)
    : parameters (parameterState),
      defaultState (parameterState.copyState())
{
    takeSnapshot();

    const auto folder = getPresetsFolder();

    if (folder != juce::File())
        folder.createDirectory();

    for (const auto& names : formerNames)
        renameLegacyPresetFile (names.formerName, names.currentName);
}

juce::ValueTree PresetManager::parameterStateFrom (const juce::XmlElement& document) const
{
    return StateXml::toParameterState (document, defaultState, parameters);
}

//==============================================================================
void PresetManager::setCurrent (const juce::String& name, const juce::ValueTree& newSnapshot)
{
    const std::lock_guard<std::mutex> guard (currentLock);
    currentPresetName = name;
    snapshot = newSnapshot;
}

juce::String PresetManager::getCurrentPresetName() const
{
    const std::lock_guard<std::mutex> guard (currentLock);
    return currentPresetName;
}

void PresetManager::takeSnapshot()
{
    const auto state = parameters.copyState();

    const std::lock_guard<std::mutex> guard (currentLock);
    snapshot = state;
}

bool PresetManager::isModified() const
{
    const auto snapshotNow = getCurrentNameAndSnapshot().second;

    // A snapshot is never changed once taken, only replaced, so it is compared outside the lock.
    return snapshotNow.isValid() && ! parameters.copyState().isEquivalentTo (snapshotNow);
}

juce::String PresetManager::getPresetNameForState (const juce::ValueTree& stateCopy) const
{
    const auto [name, snapshotNow] = getCurrentNameAndSnapshot();
    const bool modified = snapshotNow.isValid() && ! stateCopy.isEquivalentTo (snapshotNow);
    return modified ? juce::String() : name;
}

std::pair<juce::String, juce::ValueTree> PresetManager::getCurrentNameAndSnapshot() const
{
    const std::lock_guard<std::mutex> guard (currentLock);
    return { currentPresetName, snapshot };
}

//==============================================================================
void PresetManager::loadPreset (const juce::String& name)
{
    if (name == defaultPresetName)
    {
        initialisePreset();
        return;
    }

    if (isContainedPresetName (name))
    {
        if (auto xml = readPresetFile (getPresetFile (name)))
        {
            const auto state = parameterStateFrom (*xml);

            if (state.isValid())
            {
                parameters.replaceState (state);
                setCurrent (name, parameters.copyState());
                return;
            }
        }
    }

    loadFactoryPreset (name);
}

bool PresetManager::loadFactoryPreset (const juce::String& name)
{
    const auto* preset = findFactoryPreset (name);

    if (preset == nullptr)
        return false;

    parameters.replaceState (defaultState.createCopy());
    applyFactoryValues (parameters, *preset);
    setCurrent (preset->name, parameters.copyState());
    return true;
}

void PresetManager::initialisePreset()
{
    parameters.replaceState (defaultState.createCopy());
    setCurrent (defaultPresetName, defaultState.createCopy());
}

PresetManager::SaveResult PresetManager::savePreset (const juce::String& name)
{
    using Outcome = SaveResult::Outcome;
    const auto trimmed = name.trim();

    if (trimmed.isEmpty() || trimmed == defaultPresetName || ! isContainedPresetName (trimmed)
        || hasControlCharacters (trimmed))
        return { Outcome::refused, {} };

    const auto file = getPresetFile (trimmed);

    if (file == juce::File())
        return { Outcome::failed, "No application data folder" };

    const auto state = parameters.copyState();

    if (const auto folder = file.getParentDirectory().createDirectory(); folder.failed())
        return { Outcome::failed, folder.getErrorMessage() };

    // Only a name whose file holds these values becomes current: after a failed write the
    // name and the modified mark stay true to what is on disk.
    if (const auto written = writePresetFile (file, state); written.failed())
        return { Outcome::failed, written.getErrorMessage() };

    setCurrent (trimmed, state);
    return { Outcome::saved, {} };
}

bool PresetManager::renamePreset (const juce::String& oldName, const juce::String& newName)
{
    const auto trimmed = newName.trim();

    if (! isUserPreset (oldName) || trimmed.isEmpty() || trimmed == defaultPresetName)
        return false;

    const auto newFile = getPresetFile (trimmed);

    if (newFile == juce::File() || newFile.existsAsFile())
        return false;

    newFile.getParentDirectory().createDirectory();

    if (! getPresetFile (oldName).moveFileTo (newFile))
        return false;

    // The moved file holds what it held, so the snapshot, which the modified mark compares
    // against, stays as it is.
    const std::lock_guard<std::mutex> guard (currentLock);

    if (currentPresetName == oldName)
        currentPresetName = trimmed;

    return true;
}

bool PresetManager::deletePreset (const juce::String& name)
{
    if (! isUserPreset (name))
        return false;

    if (! getPresetFile (name).deleteFile())
        return false;

    if (getCurrentPresetName() == name)
        initialisePreset();

    return true;
}

void PresetManager::restoreCurrentPresetName (const juce::String& name)
{
    // A state saved while modified has no name. Its values are measured against the
    // defaults, so they show as modified unless they are the defaults, and saving the state
    // again stores no name, as the first save did. A name that no preset file could have
    // (too long, control characters) is dropped the same way rather than kept for ever.
    if (! couldBePresetName (name))
    {
        setCurrent (defaultPresetName, defaultState.createCopy());
        return;
    }

    auto restored = name;

    for (const auto& names : formerNames)
        if (name == names.formerName)
            restored = names.currentName;

    setCurrent (restored, parameters.copyState());
}
