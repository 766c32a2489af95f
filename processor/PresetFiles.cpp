// The file side of the preset manager: where the presets folder is, how a name maps to a
// file, the listing, and the moves of files saved under former names.

#include "PresetManager.h"

#include "FactoryPresets.h"
#include "StateXml.h"

#include <algorithm>
#include <mutex>
#include <set>
#include <vector>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
 #include <cerrno>
 #include <cstdio>
 #include <cstring>
#endif

namespace
{
    const juce::String presetExtension (".xml");

    // A preset is a few kilobytes; anything much larger is not one of ours and is never read.
    constexpr juce::int64 maxPresetFileBytes = 1024 * 1024;

    // Deeper folders are not walked: without symbolic links a tree cannot loop, but a mount
    // point inside the tree could.
    constexpr int maxFolderDepth = 32;

    // What the file systems hold: a file name of 255 units (bytes of UTF-8 on Linux and
    // macOS, UTF-16 code units on Windows), and no system takes a relative path anywhere
    // near this long.
    constexpr int maxFileNameUnits = 255;
    constexpr int maxRelativePathUnits = 4096;

#if JUCE_WINDOWS
    const char* const folderSeparators = "/\\";

    int fileNameUnits (const juce::String& text)
    {
        return (int) (juce::CharPointer_UTF16::getBytesRequiredFor (text.getCharPointer()) / sizeof (juce::CharPointer_UTF16::CharType));
    }
#else
    const char* const folderSeparators = "/";

    int fileNameUnits (const juce::String& text)
    {
        return (int) text.getNumBytesAsUTF8();
    }
#endif

    /** True for a path segment that the file system would read as "." or ".." (Windows
        also drops trailing dots and spaces, so ".. " and "..." count too). */
    bool isDotSegment (const juce::String& segment)
    {
        return segment.containsChar ('.') && segment.containsOnly (". ");
    }

    /** A regular file, also behind a symbolic link, of at most maxPresetFileBytes. Reading a
        FIFO blocks until somebody writes to it and a device such as /dev/zero never ends, so
        only regular files are read; a dangling link is no file at all. */
    bool isReadableRegularFile (const juce::File& file)
    {
#if JUCE_WINDOWS
        return file.existsAsFile() && file.getSize() <= maxPresetFileBytes;
#else
        struct stat info;
        return ::stat (file.getFullPathName().toRawUTF8(), &info) == 0
               && S_ISREG (info.st_mode)
               && (juce::int64) info.st_size <= maxPresetFileBytes;
#endif
    }

    //==============================================================================
    /** The last listing of the presets folder and, for each folder of the tree, its
        modification time when it was read. Adding, removing or renaming an entry changes the
        modification time of the folder that holds it, so while every folder still has its
        time the listing is still what a fresh one would give. */
    struct PresetListing
    {
        struct Folder
        {
            juce::File folder;
            juce::Time modified;
        };

        // A folder changed this shortly before it was read may change again within the same
        // tick of the file system's clock (one second here, two on FAT), unseen. Such a
        // listing is used once and the next call lists again.
        static constexpr int settleMs = 2000;

        std::mutex lock;
        juce::File root;
        std::vector<Folder> folders;
        juce::StringArray names;
        bool reusable = false;

        bool isCurrentFor (const juce::File& presetsFolder) const
        {
            if (! reusable || presetsFolder != root)
                return false;

            for (const auto& f : folders)
                if (f.folder.getLastModificationTime() != f.modified)
                    return false;

            return true;
        }
    };

    PresetListing& presetListing()
    {
        static PresetListing listing;
        return listing;
    }

    /** Adds the presets of one folder and, depth first, of its sub-folders in the order the
        folder lists them, each name unless an equal one ignoring case is there already.
        Symbolic links to folders are not followed: one pointing at "." or at "/" would make
        the walk endless or loop. Every folder read is recorded with its modification time. */
    void addPresetsBelow (const juce::File& root, const juce::File& folder, int depth, juce::StringArray& names,
                          std::set<juce::String>& upperCaseNames, std::vector<PresetListing::Folder>& folders)
    {
        folders.push_back ({ folder, folder.getLastModificationTime() });

        for (const auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
        {
            const auto file = entry.getFile();

            if (entry.isDirectory())
            {
                if (depth < maxFolderDepth && ! file.isSymbolicLink())
                    addPresetsBelow (root, file, depth + 1, names, upperCaseNames, folders);

                continue;
            }

            if (! file.getFileName().matchesWildcard ("*" + presetExtension, ! juce::File::areFileNamesCaseSensitive()))
                continue;

            const auto name = file.getRelativePathFrom (root)
                                  .replaceCharacter (juce::File::getSeparatorChar(), '/')
                                  .dropLastCharacters (presetExtension.length());

            // Only what loadPreset can load: a name that maps back to this file, and a file
            // that may be read.
            if (! PresetManager::isContainedPresetName (name) || ! isReadableRegularFile (file))
                continue;

            if (upperCaseNames.insert (name.toUpperCase()).second)
                names.add (name);
        }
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

bool PresetManager::hasControlCharacters (const juce::String& name)
{
    for (const auto c : name)
        if (c < 0x20 || (c >= 0x7f && c <= 0x9f))
            return true;

    return false;
}

bool PresetManager::couldBePresetName (const juce::String& name)
{
    if (name.isEmpty() || hasControlCharacters (name) || fileNameUnits (name + presetExtension) > maxRelativePathUnits)
        return false;

    juce::StringArray levels;
    levels.addTokens (name, folderSeparators, {});

    for (int i = 0; i < levels.size(); ++i)
    {
        const bool fileLevel = i == levels.size() - 1;

        if (fileNameUnits (fileLevel ? levels[i] + presetExtension : levels[i]) > maxFileNameUnits)
            return false;
    }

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
    const auto folder = getPresetsFolder();
    auto& listing = presetListing();
    const std::lock_guard<std::mutex> guard (listing.lock);

    if (listing.isCurrentFor (folder))
        return listing.names;

    const auto listingStarted = juce::Time::getCurrentTime();

    juce::StringArray names;
    names.add (defaultPresetName);

    for (const auto& preset : factoryPresets)
        names.add (preset.name);

    std::set<juce::String> upperCaseNames;

    for (const auto& name : names)
        upperCaseNames.insert (name.toUpperCase());

    std::vector<PresetListing::Folder> folders;

    if (folder.isDirectory())
        addPresetsBelow (folder, folder, 0, names, upperCaseNames, folders);
    else
        folders.push_back ({ folder, folder.getLastModificationTime() }); // appears when created

    names.sort (true);

    const auto settled = listingStarted - juce::RelativeTime::milliseconds (PresetListing::settleMs);
    listing.reusable = folder != juce::File()
                       && std::all_of (folders.begin(), folders.end(), [&] (const auto& f) { return f.modified < settled; });
    listing.root = folder;
    listing.folders = std::move (folders);
    listing.names = names;
    return names;
}

std::unique_ptr<juce::XmlElement> PresetManager::readPresetFile (const juce::File& file)
{
    if (! isReadableRegularFile (file))
        return {};

    return StateXml::parse (file.loadFileAsString());
}

namespace
{
    /** Writes all bytes, unbuffered, so that a short write (a full disk, a file size limit)
        is followed by one more write, which fails with the system's reason. */
    juce::Result writeAll (juce::FileOutputStream& out, const void* data, size_t size)
    {
        size_t done = 0;

        while (done < size)
        {
            const auto before = out.getPosition();

            if (out.write (juce::addBytesToPointer (data, done), size - done))
                return out.getStatus();

            const auto advanced = out.getPosition() - before;

            if (advanced <= 0)
                return out.getStatus().failed() ? out.getStatus() : juce::Result::fail ("The file could not be written");

            done += (size_t) advanced;
        }

        return out.getStatus();
    }

    /** Moves the written temporary file over the target in one step: the target is the new
        file or the former one, never a mixture or nothing. */
    juce::Result replaceWithTemporary (const juce::TemporaryFile& temporary, const juce::File& target)
    {
#if JUCE_WINDOWS
        if (temporary.overwriteTargetFileWithTemporary())
            return juce::Result::ok();

        return juce::Result::fail ("The file could not be replaced");
#else
        // rename() itself, for the system's reason when it refuses (a name too long, say).
        if (std::rename (temporary.getFile().getFullPathName().toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0)
            return juce::Result::ok();

        return juce::Result::fail (std::strerror (errno));
#endif
    }
}

juce::Result PresetManager::writePresetFile (const juce::File& file, const juce::ValueTree& state)
{
    const auto xml = state.createXml();

    if (xml == nullptr)
        return juce::Result::fail ("The preset could not be put into XML");

    juce::MemoryOutputStream text;
    xml->writeTo (text); // the framework's default format: header, two-space indent, CR LF

    // The text goes to a temporary file beside the target, which then replaces the target.
    // XmlElement::writeTo (File) does the same but takes a short write (a full disk) for
    // success and would then replace a good preset with a truncated one, so every byte is
    // checked before the swap. The temporary file's name is short, so that every name the
    // folder can hold saves, and hidden and not "*.xml", so that one left by a crash is
    // never listed as a preset.
    const auto temporaryName = ".quenlow-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
    const juce::TemporaryFile temporary (file, file.getParentDirectory().getNonexistentChildFile (temporaryName, ".tmp", false));

    {
        juce::FileOutputStream out (temporary.getFile(), 0);

        if (! out.openedOk())
            return out.getStatus();

        if (const auto written = writeAll (out, text.getData(), text.getDataSize()); written.failed())
            return written;

        out.flush(); // to the disk, so that the swap below never exposes a file still in flight

        if (out.getStatus().failed())
            return out.getStatus();
    }

    if (temporary.getFile().getSize() != (juce::int64) text.getDataSize())
        return juce::Result::fail ("The file could not be written in full");

    return replaceWithTemporary (temporary, file);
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
