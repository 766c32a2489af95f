#include "LatencyHandOver.h"

LatencyHandOver::LatencyHandOver (juce::AudioProcessor& processorToReportFor)
    : processor (processorToReportFor)
{
}

LatencyHandOver::~LatencyHandOver()
{
    stopTimer();
}

void LatencyHandOver::request (int samples) noexcept
{
    requested.store (samples, std::memory_order_relaxed);
}

void LatencyHandOver::applyNow (int samples)
{
    requested.store (samples, std::memory_order_relaxed);

    {
        const juce::ScopedLock lock (applying);
        processor.setLatencySamples (samples);
    }

    // Without a message manager (a processor driven directly, as in tests) nothing would run
    // the timer: applyRequested is then the caller's to call.
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        startTimer (intervalMs);
}

void LatencyHandOver::applyRequested()
{
    const juce::ScopedLock lock (applying);
    processor.setLatencySamples (requested.load (std::memory_order_relaxed));
}

void LatencyHandOver::timerCallback()
{
    applyRequested();
}
