// The preset bar: the display's number, name and modified mark, the arrows, SAVE and INIT, both
// menus read back as data, their completions driven with result codes, and the name dialog
// answered through its completion. Every test starts with an empty presets folder in the test
// process's temporary HOME.

#include "support/EditorTestSupport.h"
#include "support/PresetTestSupport.h"
#include "support/UnwritableFolders.h"

#include "editor/Colours.h"

#include <string>
#include <vector>

using namespace quenlow_test;

namespace
{
    /** A menu as lines of text: "# Header", "---", or "id label" with marks for a coloured
        (" [cyan]" or " [colour]"), disabled (" [disabled]") or ticked (" [ticked]") item. */
    std::vector<std::string> menuLines (const juce::PopupMenu& menu)
    {
        std::vector<std::string> lines;

        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            const auto& item = it.getItem();

            if (item.isSectionHeader)
            {
                lines.push_back ("# " + item.text.toStdString());
                continue;
            }

            if (item.isSeparator)
            {
                lines.push_back ("---");
                continue;
            }

            auto line = std::to_string (item.itemID) + " " + item.text.toStdString();

            if (item.colour == accentCyan)
                line += " [cyan]";
            else if (item.colour != juce::Colour())
                line += " [colour]";

            if (! item.isEnabled)
                line += " [disabled]";

            if (item.isTicked)
                line += " [ticked]";

            lines.push_back (line);
        }

        return lines;
    }

    /** The Factory section as the menu should show it, "Default" first; `current` is the
        1-based number of the highlighted item, 0 for none. */
    std::vector<std::string> factorySection (int current)
    {
        std::vector<std::string> lines { "# Factory" };
        const auto item = [current] (int id, const std::string& title) {
            return std::to_string (id) + " " + (id < 10 ? "0" : "") + std::to_string (id) + "  " + title + (id == current ? " [cyan]" : "");
        };

        lines.push_back (item (1, "Default"));
        for (int i = 1; i <= 9; ++i)
            lines.push_back (item (i + 1, factoryPresetTitle (i).toStdString()));

        return lines;
    }

    /** A panel on a processor, both made after the presets folder was emptied. The editor's
        timer is stopped, so ticks happen only where a test calls timerCallback, and its name
        dialog is a stand-in that records each request; a test answers one by calling the
        recorded completion, as the real dialog does when "Save" is pressed. */
    class PresetBarTest : public PresetsFolderTest
    {
    protected:
        struct DialogRequest
        {
            juce::String title, initialText;
            PresetNameCallback onSave;
        };

        juce::ScopedJuceInitialiser_GUI gui;
        std::unique_ptr<QuenlowAudioProcessor> processor;
        std::unique_ptr<QuenlowAudioProcessorEditor> editor;
        std::vector<DialogRequest> dialogs;

        void SetUp() override
        {
            PresetsFolderTest::SetUp();
            processor = std::make_unique<QuenlowAudioProcessor>();
            openEditor();
        }

        void TearDown() override
        {
            editor.reset();
            processor.reset();
            PresetsFolderTest::TearDown();
        }

        void openEditor()
        {
            editor.reset (dynamic_cast<QuenlowAudioProcessorEditor*> (processor->createEditor()));
            ASSERT_NE (editor, nullptr);
            editor->stopTimer();
            editor->presetNameDialog = [this] (const juce::String& title, const juce::String& text, PresetNameCallback onSave) {
                dialogs.push_back ({ title, text, std::move (onSave) });
            };
        }

        PresetManager& manager() { return processor->presetManager; }
        juce::String current() { return manager().getCurrentPresetName(); }

        /** A user preset file holding the current parameter values, written behind the
            manager's back like another instance would. */
        void writeUserPreset (const juce::String& name)
        {
            writeTextFile (presetsFolder().getChildFile (name + ".xml"), processor->parameters.copyState().toXmlString());
        }

        bool presetFileExists (const juce::String& name) { return presetsFolder().getChildFile (name + ".xml").existsAsFile(); }

        void expectDisplay (int number, const juce::String& text, bool modified)
        {
            EXPECT_EQ (editor->presetLcd->getPresetNumber(), number);
            EXPECT_EQ (editor->presetLcd->getPresetText(), text);
            EXPECT_EQ (editor->presetLcd->isModified(), modified);
        }

        void expectArrows (bool previous, bool next)
        {
            EXPECT_EQ (editor->previousButton.isEnabled(), previous);
            EXPECT_EQ (editor->nextButton.isEnabled(), next);
        }

        float threshold() { return plainValue (*processor, "threshold"); }
        void setThreshold (float dB) { setPlain (*processor, "threshold", dB); }
    };
}

//==============================================================================
TEST_F (PresetBarTest, EmptyFolderMenuHasTheNumberedFactorySectionOnly)
{
    const auto menu = editor->buildPresetMenu();

    EXPECT_EQ (menuLines (menu), factorySection (1)); // "Default" is current

    ASSERT_EQ (editor->presetMenuIds.size(), 10u);
    EXPECT_EQ (editor->presetMenuIds.at (1), "Default");
    for (int i = 1; i <= 9; ++i)
        EXPECT_EQ (editor->presetMenuIds.at (i + 1), factoryPresetName (i));

    expectDisplay (1, "DEFAULT", false);
    expectArrows (false, true);
}

TEST_F (PresetBarTest, AUserPresetGetsItsOwnSectionAndShiftsTheDisplayNumber)
{
    writeUserPreset ("Bass");
    editor->refreshPresetDisplay();

    auto expected = factorySection (1);
    for (const char* line : { "---", "# User", "11 Bass" })
        expected.push_back (line);

    EXPECT_EQ (menuLines (editor->buildPresetMenu()), expected);
    EXPECT_EQ (editor->presetMenuIds.at (11), "Bass");

    // The display counts the whole list, which starts with "Bass"; the menu numbers only the
    // factory entries.
    expectDisplay (2, "DEFAULT", false);
    expectArrows (true, true);

    editor->previousButton.onClick();
    EXPECT_EQ (current(), "Bass");
    expectDisplay (1, "BASS", false);
    expectArrows (false, true);

    // In the menu now: Bass in cyan, Default plain.
    expected = factorySection (0);
    for (const char* line : { "---", "# User", "11 Bass [cyan]" })
        expected.push_back (line);
    EXPECT_EQ (menuLines (editor->buildPresetMenu()), expected);
}

TEST_F (PresetBarTest, ChoosingAMenuItemLoadsItsPreset)
{
    struct Case
    {
        bool withBass;
        int displayNumber;
    };

    for (const auto c : { Case { false, 2 }, Case { true, 3 } })
    {
        SCOPED_TRACE (c.withBass);

        if (c.withBass)
            writeUserPreset ("Bass");

        manager().initialisePreset();
        editor->buildPresetMenu();
        editor->handlePresetMenuResult (2);

        EXPECT_EQ (current(), factoryPresetName (1));
        EXPECT_FLOAT_EQ (threshold(), -18.0f); // the factory table's value
        expectDisplay (c.displayNumber, "DUAL SOFT COMPRESSION", false);

        if (c.withBass)
        {
            editor->handlePresetMenuResult (11);
            EXPECT_EQ (current(), "Bass");
        }
    }
}

TEST_F (PresetBarTest, ANameThatIsNotListedShowsAsNumberOneAndMovesNowhere)
{
    struct Case
    {
        const char* name;
        const char* shown;
        const char* suggestion;
    };
    const Case cases[] = {
        { "Lost Preset", "LOST PRESET", "" },
        { "Factory/10 Gone", "GONE", "10 Gone" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        dialogs.clear();

        setThreshold (-30.0f);
        manager().restoreCurrentPresetName (c.name); // as after a host restored its state
        editor->refreshPresetDisplay();

        expectDisplay (1, c.shown, false);
        expectArrows (false, false);

        editor->previousButton.onClick();
        editor->nextButton.onClick();
        EXPECT_EQ (current(), c.name);
        EXPECT_FLOAT_EQ (threshold(), -30.0f);

        for (const auto& line : menuLines (editor->buildPresetMenu()))
            EXPECT_EQ (line.find ("[cyan]"), std::string::npos) << line;

        // SAVE has no file to write to, so it asks for a name.
        editor->saveButton.onClick();
        ASSERT_EQ (dialogs.size(), 1u);
        EXPECT_EQ (dialogs[0].title, "Save Preset");
        EXPECT_EQ (dialogs[0].initialText, c.suggestion);
        EXPECT_TRUE (filesBelow (presetsFolder()).isEmpty());
    }

    // Answering the dialog saves under the chosen name, which becomes current.
    dialogs[0].onSave ("Rescued");
    EXPECT_TRUE (presetFileExists ("Rescued"));
    EXPECT_EQ (current(), "Rescued");
    expectDisplay (11, "RESCUED", false); // after "Default" and the nine factory presets
}

TEST_F (PresetBarTest, ArrowsStepThroughTheCaseInsensitiveListWithoutWrapping)
{
    for (const char* name : { "alpha", "Eel", "zed" })
        writeUserPreset (name);

    juce::StringArray expected { "alpha", "Default", "Eel" };
    for (int i = 1; i <= 9; ++i)
        expected.add (factoryPresetName (i));
    expected.add ("zed");

    editor->loadPreset ("alpha");

    for (int i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (current(), expected[i]);
        EXPECT_EQ (editor->presetLcd->getPresetNumber(), i + 1);
        expectArrows (i > 0, i + 1 < expected.size());
        editor->nextButton.onClick();
    }

    // At the end ">" stays on the last entry.
    EXPECT_EQ (current(), "zed");

    for (int i = expected.size() - 1; i >= 0; --i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (current(), expected[i]);
        editor->previousButton.onClick();
    }

    EXPECT_EQ (current(), "alpha");
}

TEST_F (PresetBarTest, SaveOnDefaultWritesNothingAndChangesNothing)
{
    setThreshold (-30.0f);
    editor->saveButton.onClick();

    EXPECT_TRUE (filesBelow (presetsFolder()).isEmpty());
    EXPECT_TRUE (dialogs.empty());
    EXPECT_EQ (current(), "Default");
    EXPECT_TRUE (manager().isModified());
    expectDisplay (1, "DEFAULT", true);
}

TEST_F (PresetBarTest, SaveOnAFactoryPresetWritesItsOverrideWhichThenActsLikeAUserPreset)
{
    const juce::String addThePeaks = factoryPresetName (7);
    editor->loadPreset (addThePeaks);
    setThreshold (-30.0f);

    auto actions = menuLines (QuenlowAudioProcessorEditor::buildPresetActionsMenu (addThePeaks));
    EXPECT_EQ (actions, (std::vector<std::string> { "1 Save As...", "2 Rename... [disabled]", "3 Delete [disabled]", "---", "4 Initialize" }));

    editor->saveButton.onClick();

    EXPECT_TRUE (dialogs.empty());
    EXPECT_EQ (filesBelow (presetsFolder()), juce::StringArray ("Factory/07 Add the Peaks.xml"));
    EXPECT_EQ (current(), addThePeaks);
    expectDisplay (8, "ADD THE PEAKS", false);

    actions = menuLines (QuenlowAudioProcessorEditor::buildPresetActionsMenu (addThePeaks));
    EXPECT_EQ (actions, (std::vector<std::string> { "1 Save As...", "2 Rename...", "3 Delete", "---", "4 Initialize" }));

    // Deleting the current override goes back to "Default", not to the built-in values.
    editor->handleActionsMenuResult (3, addThePeaks);
    EXPECT_TRUE (filesBelow (presetsFolder().getChildFile ("Factory")).isEmpty());
    EXPECT_EQ (current(), "Default");
    EXPECT_FLOAT_EQ (threshold(), -18.0f);
    expectDisplay (1, "DEFAULT", false);
}

TEST_F (PresetBarTest, SaveOnAUserPresetOverwritesItsFileWithoutAsking)
{
    writeUserPreset ("Bass");
    editor->loadPreset ("Bass");
    setThreshold (-42.0f);
    editor->timerCallback();
    expectDisplay (1, "BASS", true);

    editor->saveButton.onClick();

    EXPECT_TRUE (dialogs.empty());
    expectDisplay (1, "BASS", false);

    editor->loadPreset ("Default");
    editor->loadPreset ("Bass");
    EXPECT_FLOAT_EQ (threshold(), -42.0f);
}

TEST_F (PresetBarTest, SaveAsTakesTheTrimmedNameAndRefusesABlankOne)
{
    writeUserPreset ("Bass"); // at default values
    setThreshold (-33.0f);

    editor->handleActionsMenuResult (1, "Default");
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0].title, "Save Preset");
    EXPECT_EQ (dialogs[0].initialText, "");

    dialogs[0].onSave ("   ");
    EXPECT_EQ (filesBelow (presetsFolder()), juce::StringArray ("Bass.xml"));
    EXPECT_EQ (current(), "Default");

    // The dialog trims before it answers; the manager trims too.
    dialogs[0].onSave (" Lead ");
    EXPECT_TRUE (presetFileExists ("Lead"));
    EXPECT_EQ (current(), "Lead");

    // An existing name is overwritten without a question and becomes current, unmodified.
    setThreshold (-44.0f);
    editor->handleActionsMenuResult (1, "Lead");
    dialogs[1].onSave ("Bass");
    EXPECT_EQ (current(), "Bass");
    expectDisplay (1, "BASS", false);
    editor->loadPreset ("Default");
    editor->loadPreset ("Bass");
    EXPECT_FLOAT_EQ (threshold(), -44.0f);
}

TEST_F (PresetBarTest, AFailedSaveKeepsNameAndMarkAndTheDisplaySaysWhyUntilTheNextAction)
{
    const juce::String vocal = factoryPresetName (3);

    for (const auto& c : unwritableFolders())
    {
        SCOPED_TRACE (c.what);
        resetPresetsFolder();
        editor->loadPreset (vocal);
        setThreshold (-41.0f);
        editor->timerCallback();
        expectDisplay (4, "SINGLE VOCAL LEVELLER", true);

        {
            const auto condition = c.arrange();
            editor->handleActionsMenuResult (1, current());
            ASSERT_FALSE (dialogs.empty());
            dialogs.back().onSave (c.name);
        }

        EXPECT_EQ (current(), vocal);
        EXPECT_TRUE (manager().isModified());
        expectDisplay (4, "SINGLE VOCAL LEVELLER", true);
#if JUCE_WINDOWS
        EXPECT_TRUE (editor->presetLcd->getNoticeText().startsWith ("NOT SAVED - "));
#else
        EXPECT_EQ (editor->presetLcd->getNoticeText(), "NOT SAVED - " + c.reason.toUpperCase());
#endif

        // Ticks keep it; the next preset action ends it.
        editor->timerCallback();
        EXPECT_TRUE (editor->presetLcd->getNoticeText().isNotEmpty());
        editor->loadNextPreset();
        EXPECT_TRUE (editor->presetLcd->getNoticeText().isEmpty());
    }
}

#if ! JUCE_WINDOWS
TEST_F (PresetBarTest, SaveInPlaceIntoAReadOnlyFolderKeepsTheFileAndSaysWhy)
{
    writeUserPreset ("Bass");
    const auto former = presetsFolder().getChildFile ("Bass.xml").loadFileAsString();
    editor->loadPreset ("Bass");
    setThreshold (-42.0f);
    editor->timerCallback();

    {
        const ReadOnlyPresetsFolder readOnly;
        editor->saveButton.onClick();
    }

    EXPECT_TRUE (dialogs.empty());
    expectDisplay (1, "BASS", true);
    EXPECT_EQ (editor->presetLcd->getNoticeText(), "NOT SAVED - PERMISSION DENIED");
    EXPECT_EQ (presetsFolder().getChildFile ("Bass.xml").loadFileAsString(), former);
    EXPECT_EQ (filesBelow (presetsFolder()), juce::StringArray ("Bass.xml"));

    // Saved once the folder takes files again: the notice goes, and so does the mark.
    editor->saveButton.onClick();
    EXPECT_TRUE (editor->presetLcd->getNoticeText().isEmpty());
    expectDisplay (1, "BASS", false);
}
#endif

TEST_F (PresetBarTest, NoticeOfAFailedSaveIsOneLineWithoutATrailingFullStop)
{
    EXPECT_EQ (presetNotSavedNotice ("No space left on device"), "NOT SAVED - NO SPACE LEFT ON DEVICE");
    EXPECT_EQ (presetNotSavedNotice ("Access is denied.\r\n"), "NOT SAVED - ACCESS IS DENIED");
    EXPECT_EQ (presetNotSavedNotice ("Two\nlines"), "NOT SAVED - TWO LINES");
    EXPECT_EQ (presetNotSavedNotice (""), "NOT SAVED");
}

TEST_F (PresetBarTest, RenameActsOnThePresetThatWasCurrentWhenTheMenuOpened)
{
    for (const char* name : { "Bass", "Keys" })
        writeUserPreset (name);

    editor->loadPreset ("Bass");
    editor->handleActionsMenuResult (2, "Bass");
    ASSERT_EQ (dialogs.size(), 1u);
    EXPECT_EQ (dialogs[0].title, "Rename Preset");
    EXPECT_EQ (dialogs[0].initialText, "Bass");

    // Refused: onto an existing preset, blank, "Default". Nothing moves.
    for (const char* refused : { "Keys", "  ", "Default" })
    {
        SCOPED_TRACE (refused);
        dialogs[0].onSave (refused);
        EXPECT_EQ (filesBelow (presetsFolder()), juce::StringArray ({ "Bass.xml", "Keys.xml" }));
        EXPECT_EQ (current(), "Bass");
    }

    // Renaming the current preset makes the new name current.
    dialogs[0].onSave ("Sub Bass");
    EXPECT_EQ (filesBelow (presetsFolder()), juce::StringArray ({ "Keys.xml", "Sub Bass.xml" }));
    EXPECT_EQ (current(), "Sub Bass");
    expectDisplay (12, "SUB BASS", false);

    // A rename chosen while another preset is current still moves the menu's preset.
    editor->handleActionsMenuResult (2, "Keys");
    editor->loadPreset ("Default");
    dialogs[1].onSave ("Pads");
    EXPECT_EQ (filesBelow (presetsFolder()), juce::StringArray ({ "Pads.xml", "Sub Bass.xml" }));
    EXPECT_EQ (current(), "Default");
}

TEST_F (PresetBarTest, DeleteRemovesTheCurrentUserPresetAndLoadsDefault)
{
    writeUserPreset ("Bass");
    setThreshold (-50.0f);
    writeUserPreset ("Keys");
    editor->loadPreset ("Keys");

    EXPECT_EQ (menuLines (QuenlowAudioProcessorEditor::buildPresetActionsMenu ("Keys")),
               (std::vector<std::string> { "1 Save As...", "2 Rename...", "3 Delete", "---", "4 Initialize" }));
    EXPECT_EQ (menuLines (QuenlowAudioProcessorEditor::buildPresetActionsMenu ("Default")),
               (std::vector<std::string> { "1 Save As...", "2 Rename... [disabled]", "3 Delete [disabled]", "---", "4 Initialize" }));

    editor->handleActionsMenuResult (3, "Keys");

    EXPECT_EQ (filesBelow (presetsFolder()), juce::StringArray ("Bass.xml"));
    EXPECT_EQ (current(), "Default");
    EXPECT_FLOAT_EQ (threshold(), -18.0f);
    expectDisplay (2, "DEFAULT", false);

    // Delete of something that is not a user preset deletes nothing but still refreshes.
    setThreshold (-20.0f);
    editor->handleActionsMenuResult (3, "Default");
    EXPECT_EQ (filesBelow (presetsFolder()), juce::StringArray ("Bass.xml"));
    expectDisplay (2, "DEFAULT", true);
}

TEST_F (PresetBarTest, InitializeFromTheMenuAndTheInitButtonRestoreDefault)
{
    for (const auto& initialise : { std::function<void()> ([this] { editor->handleActionsMenuResult (4, current()); }),
                                    std::function<void()> ([this] { editor->initButton.onClick(); }) })
    {
        editor->loadPreset (factoryPresetName (4));
        setThreshold (-7.0f);

        initialise();

        EXPECT_EQ (current(), "Default");
        EXPECT_FLOAT_EQ (threshold(), -18.0f);
        EXPECT_FALSE (manager().isModified());
        expectDisplay (1, "DEFAULT", false);
    }
}

TEST_F (PresetBarTest, ModifiedMarkAppearsAtTheNextTickAndClearsOnSaveOrLoad)
{
    setThreshold (-25.0f);
    expectDisplay (1, "DEFAULT", false); // no tick yet

    editor->timerCallback();
    expectDisplay (1, "DEFAULT", true);

    editor->handleActionsMenuResult (1, "Default");
    dialogs.back().onSave ("Drums");
    expectDisplay (2, "DRUMS", false); // "Default", "Drums", the factory presets

    setThreshold (-26.0f);
    editor->timerCallback();
    EXPECT_TRUE (editor->presetLcd->isModified());

    editor->loadPreset ("Drums");
    EXPECT_FALSE (editor->presetLcd->isModified());
}

TEST_F (PresetBarTest, DismissedMenusChangeNothingAndDoNotRefresh)
{
    writeUserPreset ("Bass");
    editor->loadPreset ("Bass");
    editor->buildPresetMenu();

    // A change the display has not seen yet: a refresh would show the modified mark.
    setThreshold (-30.0f);

    for (const int dismissed : { 0, 99 })
    {
        editor->handlePresetMenuResult (dismissed);
        editor->handleActionsMenuResult (dismissed, "Bass");
    }

    EXPECT_EQ (current(), "Bass");
    EXPECT_FLOAT_EQ (threshold(), -30.0f);
    EXPECT_TRUE (presetFileExists ("Bass"));
    EXPECT_TRUE (dialogs.empty());
    expectDisplay (1, "BASS", false);
}

TEST_F (PresetBarTest, ASecondFolderListingTakesNewPresetsIntoTheMenu)
{
    editor->buildPresetMenu();
    EXPECT_EQ (editor->presetMenuIds.size(), 10u);

    // Another instance saves a preset: the next opening lists it, and its id then maps to it.
    writeUserPreset ("Zither");
    editor->buildPresetMenu();
    ASSERT_EQ (editor->presetMenuIds.size(), 11u);
    EXPECT_EQ (editor->presetMenuIds.at (11), "Zither");
}

//==============================================================================
TEST (PresetMenuWidth, WidestLabelPlusMarginsWithinLimits)
{
    struct Case
    {
        int widestLabel, menuWidth;
    };

    for (const auto c : { Case { 0, 240 }, Case { 150, 240 }, Case { 198, 240 }, Case { 199, 241 },
                          Case { 250, 292 }, Case { 358, 400 }, Case { 380, 400 } })
        EXPECT_EQ (presetMenuWidthForLabelWidth (c.widestLabel), c.menuWidth) << c.widestLabel;
}

TEST_F (PresetBarTest, MenuWidthFollowsTheWidestLabelInTheMenusFont)
{
    const juce::Font menuFont (13.0f);
    const auto measured = [&] (const juce::String& label) { return juce::roundToInt (menuFont.getStringWidthFloat (label)); };

    // With the factory presets alone the widest of the ten numbered labels decides.
    int widestFactory = measured ("01  Default");
    for (int i = 1; i <= 9; ++i)
        widestFactory = juce::jmax (widestFactory, measured (juce::String (i + 1).paddedLeft ('0', 2) + "  " + factoryPresetTitle (i)));

    EXPECT_EQ (QuenlowAudioProcessorEditor::presetMenuWidth(), juce::jlimit (240, 400, widestFactory + 42));

    // A user preset, labelled without a number, that is wider than all of them but narrower
    // than 358 px sets the width; a wider one meets the 400-px limit.
    juce::String name ("Wide");
    while (measured (name) < juce::jmax (widestFactory, 198) + 40)
        name << " Wide";
    ASSERT_LT (measured (name), 358);

    writeUserPreset (name);
    EXPECT_EQ (QuenlowAudioProcessorEditor::presetMenuWidth(), measured (name) + 42);

    writeUserPreset (name + name);
    EXPECT_EQ (QuenlowAudioProcessorEditor::presetMenuWidth(), 400);
}

//==============================================================================
TEST (PresetNameDialog, SaveAnswersWithTheTrimmedTextAndCancelDoesNothing)
{
    juce::ScopedJuceInitialiser_GUI gui;
    juce::TextEditor field ("name");

    std::vector<juce::String> answers;
    const PresetNameCallback onSave = [&] (juce::String name) { answers.push_back (name); };

    field.setText ("  Drum Bus \t");
    finishPresetNameDialog (0, &field, onSave);
    EXPECT_TRUE (answers.empty());

    finishPresetNameDialog (1, &field, onSave);
    field.setText ("   ");
    finishPresetNameDialog (1, &field, onSave);
    finishPresetNameDialog (1, nullptr, onSave);

    EXPECT_EQ (answers, (std::vector<juce::String> { "Drum Bus", "", "" }));
}

TEST_F (PresetBarTest, CompletionsLeaveAClosedPanelAlone)
{
    manager().restoreCurrentPresetName ("Lost Preset");
    editor->saveButton.onClick();
    editor->handleActionsMenuResult (1, current());
    writeUserPreset ("Bass");
    editor->handleActionsMenuResult (2, "Bass");
    ASSERT_EQ (dialogs.size(), 3u);

    editor.reset();

    for (auto& d : dialogs)
        d.onSave ("After Close");

    EXPECT_EQ (filesBelow (presetsFolder()), juce::StringArray ("Bass.xml"));
    EXPECT_EQ (current(), "Lost Preset");
}
