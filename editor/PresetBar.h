#pragma once

// The preset bar's free parts: the preset-name dialog and the preset menu's width rule. The
// bar's actions themselves are members of QuenlowAudioProcessorEditor (PresetBar.cpp).

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** Receives the name the user typed, trimmed; called only when "Save" was pressed. */
using PresetNameCallback = std::function<void (juce::String)>;

/** Something that asks for a preset name: a title, the text the field starts with, and
    what to do with the answer. */
using PresetNameDialog = std::function<void (const juce::String& title,
                                             const juce::String& initialText,
                                             PresetNameCallback onSave)>;

/** Opens the name dialog ("Preset name:", a text field, "Save" and "Cancel") in the
    framework's default look and returns at once. The dialog is a top-level window of its
    own; it deletes itself when dismissed, and onSave runs on the message thread when the
    user presses "Save", with the field's text trimmed (also when that is empty). */
void showPresetNameDialog (const juce::String& title, const juce::String& initialText, PresetNameCallback onSave);

/** The dialog window, before it goes modal. */
std::unique_ptr<juce::AlertWindow> makePresetNameDialog (const juce::String& title, const juce::String& initialText);

/** The dialog's completion: on "Save" (result 1) passes the trimmed text of the dialog's
    name field (empty when there is none) to onSave; any other result does nothing. */
void finishPresetNameDialog (int result, const juce::TextEditor* nameField, const PresetNameCallback& onSave);

/** What the preset display shows when a preset could not be saved: "NOT SAVED", followed
    by the system's reason in capitals where there is one. */
juce::String presetNotSavedNotice (const juce::String& reason);

/** Width in pixels of a preset-menu label in the popup menus' row font (QuenlowLookAndFeel). */
int presetMenuLabelWidth (const juce::String& label);

/** The preset menu's minimum width for the widest label: room for the text insets, and
    never narrower than 240 nor wider than 400 px. */
int presetMenuWidthForLabelWidth (int widestLabelWidth);
