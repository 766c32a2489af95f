// What the presets folder may hold besides presets, and how the listing follows the folder:
// links that loop or lead out of the tree, files that are no regular files, names that no
// preset can have, and changes made by hand between two listings.

#include "support/PresetTestSupport.h"

// Linux only: the cases need symbolic links and FIFOs, and folders dated back, which the
// framework cannot do for a folder on Windows.
#if ! JUCE_WINDOWS

 #include <sys/stat.h>
 #include <unistd.h>

 #include <future>

using namespace quenlow_test;

namespace
{
    using PresetFolderEntries = PresetsFolderTest;

    const char* const presetText = "<Quenlow><PARAM id=\"ratio\" value=\"7.0\"/></Quenlow>";

    void makeLink (const juce::String& target, const juce::File& link)
    {
        ASSERT_EQ (::symlink (target.toRawUTF8(), link.getFullPathName().toRawUTF8()), 0) << link.getFullPathName();
    }

    /** Runs `work` on its own thread and waits at most `seconds` for it: a listing or a load
        that never returns fails the test instead of hanging the run. The thread is left
        behind when it hangs; the test process ends soon after. */
    template <typename Work>
    bool finishesWithin (double seconds, Work&& work)
    {
        auto task = std::make_shared<std::packaged_task<void()>> (std::forward<Work> (work));
        auto done = task->get_future();
        std::thread ([task] { (*task)(); }).detach();
        return done.wait_for (std::chrono::duration<double> (seconds)) == std::future_status::ready;
    }

    /** An hour ago, in whole seconds (folder times are kept to the second). */
    const juce::Time anHourAgo { (juce::Time::currentTimeMillis() / 1000 - 3600) * 1000 };

    /** Dates a folder back to an hour ago plus `seconds`, as if it had last changed then. */
    void dateBack (const juce::File& folder, int seconds = 0)
    {
        ASSERT_TRUE (folder.setLastModificationTime (anHourAgo + juce::RelativeTime::seconds (seconds)));
    }
}

TEST_F (PresetFolderEntries, HostileEntriesNeitherHangNorShowAndEveryListedNameLoads)
{
    QuenlowAudioProcessor processor;
    const auto folder = presetsFolder();

    writeTextFile (folder.getChildFile ("Real.xml"), presetText);
    writeTextFile (folder.getChildFile ("Sub/Inner.xml"), presetText);
    writeTextFile (folder.getParentDirectory().getChildFile ("Outside.xml"), presetText);

    makeLink (".", folder.getChildFile ("loop"));             // the folder inside itself
    makeLink ("..", folder.getChildFile ("Sub/up"));          // and from a sub-folder
    makeLink ("/", folder.getChildFile ("root"));             // the whole file system
    makeLink ("/dev/zero", folder.getChildFile ("Zero.xml")); // never ends
    makeLink (folder.getChildFile ("Gone.txt").getFullPathName(), folder.getChildFile ("Dangling.xml"));
    makeLink ("../Outside.xml", folder.getChildFile ("Linked.xml")); // a link to a real preset file
    ASSERT_EQ (::mkfifo (folder.getChildFile ("x.xml").getFullPathName().toRawUTF8(), 0600), 0);

    for (const auto* dotName : { ".xml", "..xml", "...xml", "C:drive.xml", "Sub/..xml" })
        writeTextFile (folder.getChildFile (dotName), presetText);

    // Bigger than any preset could be, but well-formed: refused by size, not by its text.
    {
        juce::String big ("<Quenlow><PARAM id=\"ratio\" value=\"7.0\"/>");
        big << juce::String::repeatedString ("<!-- padding -->", 70000) << "</Quenlow>";
        writeTextFile (folder.getChildFile ("Huge.xml"), big);
        ASSERT_GT (folder.getChildFile ("Huge.xml").getSize(), 1024 * 1024);
    }

    juce::StringArray names;
    ASSERT_TRUE (finishesWithin (10.0, [&] { names = PresetManager::getAllPresetNames(); })) << "the listing never returned";

    juce::StringArray userNames;
    for (const auto& name : names)
        if (! PresetManager::isFactoryOrDefault (name))
            userNames.add (name);

    EXPECT_EQ (userNames, juce::StringArray ({ "Linked", "Real", "Sub/Inner" }));

    // Each listed user preset loads: its values arrive and it becomes current.
    for (const auto& name : userNames)
    {
        SCOPED_TRACE (name);
        setPlain (processor, "ratio", 2.0f);
        ASSERT_TRUE (finishesWithin (10.0, [&] { processor.presetManager.loadPreset (name); }));
        EXPECT_EQ (processor.presetManager.getCurrentPresetName(), name);
        EXPECT_EQ (plainValue (processor, "ratio"), 7.0f);
    }

    // Loading what is not listed returns at once and changes nothing.
    for (const auto* name : { "x", "Zero", "Dangling", "Huge", "", ".", "..", "C:drive", "Sub/." })
    {
        SCOPED_TRACE (name);
        processor.presetManager.loadPreset ("Real");
        setPlain (processor, "ratio", 3.0f);
        ASSERT_TRUE (finishesWithin (10.0, [&] { processor.presetManager.loadPreset (name); })) << "the load never returned";
        EXPECT_EQ (processor.presetManager.getCurrentPresetName(), "Real");
        EXPECT_EQ (plainValue (processor, "ratio"), 3.0f);
    }
}

TEST_F (PresetFolderEntries, ChangesByHandShowAtTheNextListing)
{
    QuenlowAudioProcessor processor;
    const auto folder = presetsFolder();
    writeTextFile (folder.getChildFile ("Keep.xml"), presetText);

    const auto userNames = [] {
        juce::StringArray user;
        for (const auto& name : PresetManager::getAllPresetNames())
            if (! PresetManager::isFactoryOrDefault (name))
                user.add (name);
        return user;
    };

    struct Change
    {
        const char* what;
        std::function<void()> make;
        juce::StringArray expected;
    };

    const Change changes[] = {
        { "file added", [&] { writeTextFile (folder.getChildFile ("Added.xml"), presetText); }, { "Added", "Keep" } },
        { "file renamed", [&] { folder.getChildFile ("Added.xml").moveFileTo (folder.getChildFile ("Moved.xml")); }, { "Keep", "Moved" } },
        { "file removed", [&] { folder.getChildFile ("Moved.xml").deleteFile(); }, { "Keep" } },
        { "sub-folder added", [&] { folder.getChildFile ("Bank").createDirectory(); }, { "Keep" } },
        { "file in sub-folder", [&] { writeTextFile (folder.getChildFile ("Bank/Deep.xml"), presetText); }, { "Bank/Deep", "Keep" } },
        { "sub-folder renamed", [&] { folder.getChildFile ("Bank").moveFileTo (folder.getChildFile ("Vault")); }, { "Keep", "Vault/Deep" } },
        { "file type changed", [&] { folder.getChildFile ("Keep.xml").deleteFile();
                                     ::mkfifo (folder.getChildFile ("Keep.xml").getFullPathName().toRawUTF8(), 0600); }, { "Vault/Deep" } },
    };

    for (const auto& change : changes)
    {
        SCOPED_TRACE (change.what);

        // Every folder dated long ago, then listed: this listing may be reused until a
        // folder changes, so what follows tests the change, not the freshness of the folder.
        for (const auto& f : folder.findChildFiles (juce::File::findDirectories, true))
            dateBack (f);
        dateBack (folder);
        userNames();

        change.make();
        EXPECT_EQ (userNames(), change.expected);
    }
}

TEST_F (PresetFolderEntries, AListingIsReusedWhileNoFolderOfTheTreeChanged)
{
    QuenlowAudioProcessor processor;
    const auto folder = presetsFolder();
    writeTextFile (folder.getChildFile ("Sub/One.xml"), presetText);
    dateBack (folder, 0);
    dateBack (folder.getChildFile ("Sub"), 0);
    ASSERT_TRUE (PresetManager::getAllPresetNames().contains ("Sub/One"));

    // A file slipped in while the folder's time is put back: nothing tells the listing, so
    // the former one is still used. This is the one change the listing cannot see.
    writeTextFile (folder.getChildFile ("Sub/Two.xml"), presetText);
    dateBack (folder.getChildFile ("Sub"), 0);
    EXPECT_FALSE (PresetManager::getAllPresetNames().contains ("Sub/Two"));

    // Any other time on that folder, later or earlier, and the folder is listed again.
    dateBack (folder.getChildFile ("Sub"), -5);
    EXPECT_TRUE (PresetManager::getAllPresetNames().contains ("Sub/Two"));
}

#endif
