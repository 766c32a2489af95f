// The file side of the preset manager: where the presets folder is, how a name maps to a
// file, the listing, and the moves of files saved under former names.

#include "PresetManager.h"

#include "FactoryPresets.h"
#include "StateXml.h"

namespace
{
    const juce::String presetExtension (".xml");

    /** True for a path segment that the file system would read as "." or ".." (Windows
        also drops trailing dots and spaces, so ".. " and "..." count too). */
    bool isDotSegment (const juce::String& segment)
    {
        return segment.containsChar ('.') && segment.containsOnly (". ");
    }
}

juce::File PresetManager::getPresetsFolder()
{
    const auto applicationData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);

    // Without an application-data folder there is no presets folder: rather than rooting
    // one at the top of the file system, only "Default" and the factory presets exist.
    if (applicationData == juce::File())
        return {};

    return applicationData.getChildFile ("Quenlow").getChildFile ("Presets");
}

bool PresetManager::isContainedPresetName (const juce::String& name)
{
    if (name.isEmpty())
        return false;

    // A root ("/x", "\x", "\\server\share") or a drive ("C:x", "C:\x") would leave the folder.
    if (name[0] == '/' || name[0] == '\\')
        return false;

    if (name.length() >= 2 && name[1] == ':' && juce::CharacterFunctions::isLetter (name[0]))
        return false;

    // A backslash separates folder levels on Windows, so both characters split segments here.
    juce::StringArray segments;
    segments.addTokens (name, "/\\", {});

    for (const auto& segment : segments)
        if (isDotSegment (segment))
            return false;

    return true;
}

juce::File PresetManager::getPresetFile (const juce::String& name)
{
    const auto folder = getPresetsFolder();

    if (folder == juce::File() || ! isContainedPresetName (name))
        return {};

    // Joined by hand rather than with File::getChildFile, which would read a name beginning
    // with "~" as somebody's home folder. Each "/" of the name becomes a folder level.
    const auto relativePath = name.replaceCharacter ('/', juce::File::getSeparatorChar());
    const juce::File file (folder.getFullPathName() + juce::File::getSeparatorString() + relativePath + presetExtension);

    return file.isAChildOf (folder) ? file : juce::File();
}

bool PresetManager::isUserPreset (const juce::String& name)
{
    return name != defaultPresetName && getPresetFile (name).existsAsFile();
}

bool PresetManager::isFactoryOrDefault (const juce::String& name)
{
    return name == defaultPresetName || findFactoryPreset (name) != nullptr;
}

juce::String PresetManager::getDisplayName (const juce::String& name)
{
    if (name == defaultPresetName)
        return name;

    const juce::String factoryPrefix ("Factory/");

    if (! name.startsWith (factoryPrefix))
        return name;

    const auto rest = name.substring (factoryPrefix.length());

    const bool numbered = rest.length() > 3
                          && juce::CharacterFunctions::isDigit (rest[0])
                          && juce::CharacterFunctions::isDigit (rest[1])
                          && rest[2] == ' ';

    return numbered ? rest.substring (3) : rest;
}

juce::StringArray PresetManager::getAllPresetNames()
{
    juce::StringArray names;
    names.add (defaultPresetName);

    for (const auto& preset : factoryPresets)
        names.add (preset.name);

    const auto folder = getPresetsFolder();

    if (folder.isDirectory())
    {
        for (const auto& file : folder.findChildFiles (juce::File::findFiles, true, "*" + presetExtension))
        {
            const auto relativePath = file.getRelativePathFrom (folder)
                                          .replaceCharacter (juce::File::getSeparatorChar(), '/');
            names.addIfNotAlreadyThere (relativePath.dropLastCharacters (presetExtension.length()), true);
        }
    }

    names.sort (true);
    return names;
}

std::unique_ptr<juce::XmlElement> PresetManager::readPresetFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    return StateXml::parse (file.loadFileAsString());
}

bool PresetManager::writePresetFile (const juce::File& file, const juce::ValueTree& state)
{
    const auto xml = state.createXml();

    if (xml == nullptr)
        return false;

    juce::MemoryOutputStream text;
    xml->writeTo (text); // the framework's default format: header, two-space indent, CR LF

    // The text goes to a temporary file beside the target, which then replaces the target.
    // XmlElement::writeTo (File) does the same but takes a short write (a full disk) for
    // success and would then replace a good preset with a truncated one, so the written
    // size is checked before the swap.
    juce::TemporaryFile temporary (file);

    {
        juce::FileOutputStream out (temporary.getFile());

        if (! out.openedOk() || ! out.write (text.getData(), text.getDataSize()))
            return false;

        out.flush();

        if (out.getStatus().failed())
            return false;
    }

    if (temporary.getFile().getSize() != (juce::int64) text.getDataSize())
        return false;

    return temporary.overwriteTargetFileWithTemporary();
}

void PresetManager::renameLegacyPresetFile (const juce::String& oldName, const juce::String& newName)
{
    const auto oldFile = getPresetFile (oldName);
    const auto newFile = getPresetFile (newName);

    if (! oldFile.existsAsFile() || newFile == juce::File() || newFile.existsAsFile())
        return;

    newFile.getParentDirectory().createDirectory();
    oldFile.moveFileTo (newFile);
}
