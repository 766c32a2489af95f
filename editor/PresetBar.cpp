// The preset bar: the display's refresh, the arrows, SAVE, INIT, the preset menu, the actions
// menu and the name dialog. Everything runs on the message thread and nothing here waits:
// menus and the dialog answer later through completion callbacks, which hold only a safe
// pointer to the editor, because the host may close the panel while either is open.

#include "QuenlowAudioProcessorEditor.h"

#include "editor/Colours.h"

#include <algorithm>
#include <vector>

namespace
{
    // Item ids of the actions menu.
    enum ActionsMenuItem
    {
        saveAsItem = 1,
        renameItem = 2,
        deleteItem = 3,
        initialiseItem = 4
    };

    const juce::String factoryPrefix ("Factory/");

    using EditorPointer = juce::Component::SafePointer<QuenlowAudioProcessorEditor>;

    /** One entry of the preset list as the preset menu shows it. */
    struct PresetMenuEntry
    {
        juce::String name;  // the full name, as the preset manager knows it
        juce::String label; // what the menu shows
        bool factory;       // "Default" or a factory preset: the Factory section
    };

    /** Factory entries carry their number among the factory entries of the list (so
        "Default" is always 01); user entries show their name alone. */
    std::vector<PresetMenuEntry> presetMenuEntries (const juce::StringArray& list)
    {
        std::vector<PresetMenuEntry> entries;
        int factoryNumber = 0;

        for (const auto& name : list)
        {
            const bool factory = PresetManager::isFactoryOrDefault (name);
            auto label = PresetManager::getDisplayName (name);

            if (factory)
                label = juce::String (++factoryNumber).paddedLeft ('0', 2) + "  " + label;

            entries.push_back ({ name, label, factory });
        }

        return entries;
    }

    /** Saves under the name chosen in the dialog, while the editor is still open. */
    PresetNameCallback saveUnderChosenName (QuenlowAudioProcessorEditor& editor)
    {
        return [safeEditor = EditorPointer (&editor)] (juce::String name) {
            if (auto* e = safeEditor.getComponent())
                e->savePresetAs (name);
        };
    }
}

//==============================================================================
void QuenlowAudioProcessorEditor::refreshPresetDisplay()
{
    if (presetLcd == nullptr)
        return;

    auto& manager = audioProcessor.presetManager;
    const auto current = manager.getCurrentPresetName();
    const auto list = PresetManager::getAllPresetNames();
    const int index = list.indexOf (current); // exact comparison; -1 when not listed

    const bool modified = manager.isModified();
    presetLcd->setPreset (juce::jmax (index + 1, 1), PresetManager::getDisplayName (current).toUpperCase(), modified);

    previousButton.setEnabled (index > 0);
    nextButton.setEnabled (index >= 0 && index + 1 < list.size());
}

void QuenlowAudioProcessorEditor::savePresetAs (const juce::String& name)
{
    presetLcd->clearNotice();
    const auto result = audioProcessor.presetManager.savePreset (name);
    refreshPresetDisplay();

    if (result.failed())
        presetLcd->showNotice (presetNotSavedNotice (result.reason));
}

void QuenlowAudioProcessorEditor::loadPreset (const juce::String& name)
{
    presetLcd->clearNotice();
    audioProcessor.presetManager.loadPreset (name);
    refreshPresetDisplay();
}

void QuenlowAudioProcessorEditor::loadPreviousPreset()
{
    presetLcd->clearNotice();
    const auto list = PresetManager::getAllPresetNames();
    const int index = list.indexOf (audioProcessor.presetManager.getCurrentPresetName());

    if (index > 0)
        loadPreset (list[index - 1]);
}

void QuenlowAudioProcessorEditor::loadNextPreset()
{
    presetLcd->clearNotice();
    const auto list = PresetManager::getAllPresetNames();
    const int index = list.indexOf (audioProcessor.presetManager.getCurrentPresetName());

    if (index >= 0 && index + 1 < list.size())
        loadPreset (list[index + 1]);
}

void QuenlowAudioProcessorEditor::saveCurrentPreset()
{
    auto& manager = audioProcessor.presetManager;
    const auto current = manager.getCurrentPresetName();

    // The manager itself refuses "Default", so SAVE there only refreshes; a factory name
    // gets its own file, which then overrides the built-in values.
    if (PresetManager::isUserPreset (current) || PresetManager::isFactoryOrDefault (current))
    {
        savePresetAs (current);
        return;
    }

    presetLcd->clearNotice();

    // A name with nothing behind it (its file is gone, or it came from a host's saved
    // state): ask for a name, suggesting the title of a former factory name.
    const auto suggestion = current.startsWith (factoryPrefix) ? current.substring (factoryPrefix.length())
                                                               : juce::String();
    presetNameDialog ("Save Preset", suggestion, saveUnderChosenName (*this));
}

void QuenlowAudioProcessorEditor::restoreDefaultPreset()
{
    presetLcd->clearNotice();
    audioProcessor.presetManager.initialisePreset();
    refreshPresetDisplay();
}

//==============================================================================
juce::PopupMenu QuenlowAudioProcessorEditor::buildPresetMenu()
{
    presetMenuIds.clear();

    const auto current = audioProcessor.presetManager.getCurrentPresetName();
    const auto entries = presetMenuEntries (PresetManager::getAllPresetNames());

    juce::PopupMenu menu;
    int nextId = 1;

    auto addSection = [&] (const juce::String& header, bool factory) {
        menu.addSectionHeader (header);

        for (const auto& entry : entries)
        {
            if (entry.factory != factory)
                continue;

            presetMenuIds[nextId] = entry.name;

            // The look-and-feel draws an item of exactly this colour as the current preset.
            if (entry.name == current)
                menu.addColouredItem (nextId, entry.label, accentCyan, true, false);
            else
                menu.addItem (nextId, entry.label, true, false);

            ++nextId;
        }
    };

    addSection ("Factory", true);

    const bool hasUserPresets = std::any_of (entries.begin(), entries.end(), [] (const auto& e) { return ! e.factory; });

    if (hasUserPresets)
    {
        menu.addSeparator();
        addSection ("User", false);
    }

    return menu;
}

int QuenlowAudioProcessorEditor::presetMenuWidth()
{
    int widest = 0;

    for (const auto& entry : presetMenuEntries (PresetManager::getAllPresetNames()))
        widest = juce::jmax (widest, presetMenuLabelWidth (entry.label));

    return presetMenuWidthForLabelWidth (widest);
}

void QuenlowAudioProcessorEditor::showPresetMenu()
{
    presetLcd->clearNotice();
    auto menu = buildPresetMenu();
    const int width = presetMenuWidth();
    const auto display = presetLcd->getScreenBounds();

    // A menu window does not inherit the editor's look; it gets it explicitly.
    menu.setLookAndFeel (editorLookAndFeel.get());

    // Placed against a one-pixel-high strip along the display's lower edge, at least as wide
    // as the widest label needs, in one column.
    const auto options = juce::PopupMenu::Options()
                             .withTargetComponent (presetLcd.get())
                             .withTargetScreenArea ({ display.getX(), display.getBottom(), width, 1 })
                             .withMinimumWidth (width)
                             .withMaximumNumColumns (1);

    menu.showMenuAsync (options, [safeEditor = EditorPointer (this)] (int result) {
        if (auto* e = safeEditor.getComponent())
            e->handlePresetMenuResult (result);
    });
}

void QuenlowAudioProcessorEditor::handlePresetMenuResult (int result)
{
    const auto chosen = presetMenuIds.find (result);

    if (chosen == presetMenuIds.end())
        return; // dismissed (0)

    const auto name = chosen->second;
    loadPreset (name);
}

//==============================================================================
juce::PopupMenu QuenlowAudioProcessorEditor::buildPresetActionsMenu (const juce::String& currentName)
{
    const bool user = PresetManager::isUserPreset (currentName);

    juce::PopupMenu menu;
    menu.addItem (saveAsItem, "Save As...", true, false);
    menu.addItem (renameItem, "Rename...", user, false);
    menu.addItem (deleteItem, "Delete", user, false);
    menu.addSeparator();
    menu.addItem (initialiseItem, "Initialize", true, false);
    return menu;
}

void QuenlowAudioProcessorEditor::showPresetActionsMenu()
{
    presetLcd->clearNotice();
    // Renaming and deleting act on the preset that was current when the menu opened.
    const auto menuName = audioProcessor.presetManager.getCurrentPresetName();

    auto menu = buildPresetActionsMenu (menuName);
    menu.setLookAndFeel (editorLookAndFeel.get());

    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&actionsButton),
                        [safeEditor = EditorPointer (this), menuName] (int result) {
                            if (auto* e = safeEditor.getComponent())
                                e->handleActionsMenuResult (result, menuName);
                        });
}

void QuenlowAudioProcessorEditor::handleActionsMenuResult (int result, const juce::String& menuName)
{
    auto& manager = audioProcessor.presetManager;

    switch (result)
    {
        case saveAsItem:
            presetNameDialog ("Save Preset", {}, saveUnderChosenName (*this));
            break;

        case renameItem:
            presetNameDialog ("Rename Preset", menuName,
                              [safeEditor = EditorPointer (this), menuName] (juce::String newName) {
                                  if (auto* e = safeEditor.getComponent())
                                  {
                                      e->audioProcessor.presetManager.renamePreset (menuName, newName);
                                      e->refreshPresetDisplay();
                                  }
                              });
            break;

        case deleteItem:
            manager.deletePreset (menuName);
            refreshPresetDisplay(); // also when nothing was deleted
            break;

        case initialiseItem:
            restoreDefaultPreset();
            break;

        default:
            break; // dismissed (0)
    }
}

//==============================================================================
std::unique_ptr<juce::AlertWindow> makePresetNameDialog (const juce::String& title, const juce::String& initialText)
{
    auto dialog = std::make_unique<juce::AlertWindow> (title, "Preset name:", juce::MessageBoxIconType::NoIcon, nullptr);
    dialog->addTextEditor ("name", initialText, {}, false);
    dialog->addButton ("Save", 1);
    dialog->addButton ("Cancel", 0);
    return dialog;
}

void finishPresetNameDialog (int result, const juce::TextEditor* nameField, const PresetNameCallback& onSave)
{
    if (result == 1 && onSave)
        onSave (nameField != nullptr ? nameField->getText().trim() : juce::String());
}

void showPresetNameDialog (const juce::String& title, const juce::String& initialText, PresetNameCallback onSave)
{
    // The window is its own top-level window, owned by the modal manager, which deletes it
    // right after the completion has run.
    auto* dialog = makePresetNameDialog (title, initialText).release();

    dialog->enterModalState (true,
                             juce::ModalCallbackFunction::create ([dialog, onSave = std::move (onSave)] (int result) {
                                 finishPresetNameDialog (result, dialog->getTextEditor ("name"), onSave);
                             }),
                             true);
}

juce::String presetNotSavedNotice (const juce::String& reason)
{
    // The system's message on one line, without the full stop that some systems end it with.
    auto text = reason.replaceCharacters ("\r\n\t", "   ").trim();

    while (text.endsWithChar ('.'))
        text = text.dropLastCharacters (1).trimEnd();

    return text.isEmpty() ? juce::String ("NOT SAVED") : "NOT SAVED - " + text.toUpperCase();
}

int presetMenuLabelWidth (const juce::String& label)
{
    // Measured as the look-and-feel measures and draws the menu's rows.
    return QuenlowLookAndFeel::popupMenuTextWidth (label);
}

int presetMenuWidthForLabelWidth (int widestLabelWidth)
{
    // The rows' text insets on both sides plus a little air.
    constexpr int air = 14;
    return juce::jlimit (240, 400, widestLabelWidth + 2 * QuenlowLookAndFeel::popupMenuTextInset + air);
}
