#pragma once

// Delivering posted messages by hand on the test's thread, which the GUI-initialised
// framework takes as its message thread; the tests never run the message loop itself.

#include <juce_events/juce_events.h>

namespace juce
{
    // The framework's own hook for running one round of the message loop by hand (its
    // plug-in wrappers use it the same way); declared here because no public header does.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

/** Delivers every message already posted to the message thread: asynchronous updates,
    posted clicks and parameter changes forwarded from other threads, finished downloads. */
inline void dispatchPendingMessages()
{
    while (juce::dispatchNextMessageOnSystemQueue (true))
    {
    }
}
