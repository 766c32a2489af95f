#include "Watchdog.h"

#include "HostCommand.h"

#include <chrono>
#include <cstdlib>
#include <iostream>

Watchdog::Watchdog (double seconds, const juce::String& guarded)
    : guardedName (guarded), currentStep ("start"), thread ([this, seconds] { watch (seconds); })
{
}

Watchdog::~Watchdog()
{
    {
        const std::lock_guard<std::mutex> lock (mutex);
        finished = true;
    }
    finishedOrTimedOut.notify_one();
    thread.join();
}

void Watchdog::step (const juce::String& what)
{
    const std::lock_guard<std::mutex> lock (mutex);
    currentStep = what;
}

void Watchdog::watch (double seconds)
{
    std::unique_lock<std::mutex> lock (mutex);

    if (finishedOrTimedOut.wait_for (lock, std::chrono::duration<double> (seconds), [this] { return finished; }))
        return;

    // The guarded thread is stuck in the plug-in: nothing of it can be unwound, so the process
    // ends here, without running destructors that would wait on it.
    std::cerr << guardedName << " did not finish within " << seconds << " s; stuck at: " << currentStep << std::endl;
    std::_Exit (3);
}

double watchdogSeconds (const juce::ArgumentList& args, double fallback)
{
    return CommandLine::number (args, "--watchdog", fallback);
}
