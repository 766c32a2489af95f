#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <mutex>
#include <utility>

/** Named presets on top of the processor's parameter state: "Default" (every parameter at
    its default), the nine factory presets, and user presets stored as XML files in the
    presets folder, named by their path relative to that folder without ".xml".

    Runs on the message thread (panel) and on the host's state save/restore threads, never
    on the audio thread. The current name and the snapshot are guarded by a lock of the
    manager's own, held only to read or swap them: never while files are touched, never
    around a call into the parameter state, so it cannot deadlock with the parameter state's
    own lock. */
class PresetManager
{
public:
    explicit PresetManager (juce::AudioProcessorValueTreeState& parameterState);

    static constexpr const char* defaultPresetName = "Default";

    //==============================================================================
    // Names, files and the folder. These depend only on their arguments and the disk.

    /** "Default", the factory names and every user preset, sorted ignoring case. A user
        preset is a regular file of at most 1 MB named "*.xml" below the presets folder
        whose name loadPreset accepts; links to folders are not followed. The tree is read
        again only when one of its folders has changed since the last listing. */
    static juce::StringArray getAllPresetNames();

    /** <application data>/Quenlow/Presets. */
    static juce::File getPresetsFolder();

    /** The file of a user preset name, or an empty File when the name would lead outside
        the presets folder (see isContainedPresetName). */
    static juce::File getPresetFile (const juce::String& name);

    /** True when a name stays inside the presets folder: not empty, no root or drive
        prefix, and no segment (between "/" or "\" separators) of dots alone, such as ".."
        or ".. " (Windows drops trailing dots and spaces). Spaces, dots within a name and
        sub-folders are fine. */
    static bool isContainedPresetName (const juce::String& name);

    /** True when a name could name a preset file at all: not empty, no control characters,
        and each "/"-separated level short enough for a file name (the last one with
        ".xml"). A restored state's name that fails this is treated as no name. */
    static bool couldBePresetName (const juce::String& name);

    /** True when a name holds a control character (below U+0020, or U+007F to U+009F). */
    static bool hasControlCharacters (const juce::String& name);

    static bool isUserPreset (const juce::String& name);
    static bool isFactoryOrDefault (const juce::String& name);

    /** The name as the panel shows it: factory names lose "Factory/NN ". */
    static juce::String getDisplayName (const juce::String& name);

    /** Moves the file saved under a former preset name to its current name, unless a file
        of the current name exists already. */
    static void renameLegacyPresetFile (const juce::String& oldName, const juce::String& newName);

    //==============================================================================
    // Operations on the current preset.

    void loadPreset (const juce::String& name);
    bool loadFactoryPreset (const juce::String& name);
    void initialisePreset();

    /** What a save did. `refused`: the name was no name to save under (empty, "Default",
        leading outside the folder, control characters) and nothing happened. `failed`: the
        file could not be written; nothing changed, and `reason` holds the system's reason
        where it gave one. */
    struct SaveResult
    {
        enum class Outcome
        {
            saved,
            refused,
            failed
        };

        Outcome outcome;
        juce::String reason;

        bool failed() const noexcept { return outcome == Outcome::failed; }
    };

    /** Writes the current state under the trimmed name; only when the file was written does
        that name become current and unmodified. An existing file of that name is replaced
        whole or kept as it was. */
    SaveResult savePreset (const juce::String& name);

    /** Moves a user preset's file. The current preset's reference stays as it was: its file
        still holds the values it held, so a pending change stays marked. */
    bool renamePreset (const juce::String& oldName, const juce::String& newName);
    bool deletePreset (const juce::String& name);

    void takeSnapshot();
    bool isModified() const;

    /** Sets the name found in a restored state, former names mapped to current ones, and
        takes the snapshot. A state saved while modified carries no name: it becomes "Default"
        with the default values as its reference, so it shows as modified unless its values
        are the defaults. A name that cannot be a preset name counts as no name. */
    void restoreCurrentPresetName (const juce::String& name);

    juce::String getCurrentPresetName() const;

    /** The parameter state held by a saved state's or a preset file's document, reduced to
        the default state's shape (see StateXml::toParameterState); invalid when refused. */
    juce::ValueTree parameterStateFrom (const juce::XmlElement& document) const;

    /** The name to store with a state copy: the current name when the copy equals the
        snapshot, otherwise empty. Name and snapshot are read together, so a preset load
        racing a state save can never pair one preset's name with another's values. */
    juce::String getPresetNameForState (const juce::ValueTree& stateCopy) const;

private:
    /** Makes `name` current with `newSnapshot` as its unmodified state. */
    void setCurrent (const juce::String& name, const juce::ValueTree& newSnapshot);

    std::pair<juce::String, juce::ValueTree> getCurrentNameAndSnapshot() const;

    /** The parsed document of a preset file, or nullptr; only regular files of at most
        1 MB are read. */
    static std::unique_ptr<juce::XmlElement> readPresetFile (const juce::File& file);

    /** Writes a state as a preset file; an existing file is replaced whole or not at all.
        A failure carries the system's reason where there is one. */
    static juce::Result writePresetFile (const juce::File& file, const juce::ValueTree& state);

    juce::AudioProcessorValueTreeState& parameters;
    const juce::ValueTree defaultState;
    juce::ValueTree snapshot;
    juce::String currentPresetName { defaultPresetName };
    mutable std::mutex currentLock; // guards snapshot and currentPresetName only

    JUCE_DECLARE_NON_COPYABLE (PresetManager)
};
