#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

/** Ends the process with a message and a failure status when the command it guards has not
    finished within the given time, so that a plug-in that never returns from a call fails the
    run instead of stalling it. The step named last is what the message says was running. */
class Watchdog
{
public:
    Watchdog (double seconds, const juce::String& guarded);
    ~Watchdog();

    /** Names the step now running, for the message. Call from the guarded thread only. */
    void step (const juce::String& what);

private:
    void watch (double seconds);

    juce::String guardedName;
    juce::String currentStep;
    std::mutex mutex;
    std::condition_variable finishedOrTimedOut;
    bool finished = false;
    std::thread thread;

    JUCE_DECLARE_NON_COPYABLE (Watchdog)
};

/** The watchdog's time from --watchdog=SECONDS, or the fallback. */
double watchdogSeconds (const juce::ArgumentList& args, double fallback);
