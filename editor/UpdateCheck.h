#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

/** Receives the result of an update check on the message thread: found is true and version
    is the newer version's text. It is called only when a newer version was found. */
using UpdateCheckCompletion = std::function<void (bool found, const juce::String& version)>;

/** The update endpoint on the maker's server, an https address fixed at build time. */
juce::String updateEndpointAddress();

/** The address an editor asks when it opens: the built-in endpoint, unless a test has
    pointed editors elsewhere. */
juce::String editorUpdateEndpoint();

/** Test support only: makes every editor created afterwards ask `address` instead of the
    maker's server (an empty text restores the built-in endpoint). The product never calls
    it, so outside the tests the address is the one fixed at build time. */
void useUpdateEndpointForTesting (const juce::String& address);

/** The download page on the same server. */
juce::String downloadPageAddress();

/** Opens the download page in the default web browser; the outcome is not reported. */
void openDownloadPage();

/** Asks `address` (the endpoint, without a query) for the latest version on a background
    thread and returns at once. When the answer is a newer version than this build's, the
    completion is posted to the message thread with it; otherwise nothing ever happens.
    Call it on the message thread. Every started check ends before the framework shuts
    down (see stopUpdateChecks). */
void startUpdateCheck (const juce::String& address, UpdateCheckCompletion completion);

/** The editor's completion: holds only safe pointers to the editor and its update button.
    While both still exist it shows the notice (showUpdateNotice); afterwards it does
    nothing. */
UpdateCheckCompletion makeUpdateNotice (juce::Component& editor, juce::Button& updateButton);

/** Shows the notice for `version`: the button reads "Update to v" and the version, becomes
    visible, and the editor's layout runs again to place it. */
void showUpdateNotice (juce::Component& editor, juce::Button& updateButton, const juce::String& version);

//==============================================================================
/** A dotted text as a list of ints, one per piece between dots (an empty piece counts, an
    empty text gives no pieces). Each piece reads like the C library's atoi: leading white
    space and a sign, then digits up to the first non-digit, 0 when there are none; values
    beyond the int range saturate. */
std::vector<int> parseVersion (const juce::String& text);

/** Compares position by position, a missing position counting as 0. */
bool isNewerVersion (const std::vector<int>& latest, const std::vector<int>& current);

/** The most the check reads of an answer; a longer answer is not a version. */
inline constexpr int maxUpdateAnswerBytes = 64;

/** The version to announce for the raw bytes of an answer, or an empty text when there is
    none: the answer must be at most maxUpdateAnswerBytes long and, trimmed of white space,
    numbers of at most nine digits joined by single dots, newer than `currentVersion` (the
    check passes this build's version). */
juce::String announcedUpdateVersion (const juce::MemoryBlock& answer, const juce::String& currentVersion);

//==============================================================================
/** Blocks until every started check has ended by itself, or until timeoutMs has passed.
    Returns true when none is left running. */
bool waitForUpdateChecks (int timeoutMs);

/** Cancels every running check and waits for its thread to end; no result is delivered
    afterwards. Runs by itself when the framework shuts down (the last plug-in instance is
    released, or the standalone program quits), before the library can be unloaded. */
void stopUpdateChecks();
