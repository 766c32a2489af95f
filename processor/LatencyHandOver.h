#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

/** Carries a latency that the audio thread decides to the framework, which must not be told
    from there: setting it writes a field that the host reads on its own thread, takes the
    framework's listener lock and has the wrapper post a message to the host. The audio thread
    only stores the latency it wants; a timer on the message thread applies it, so the host
    hears of a change within a few milliseconds. The thread that prepares the processor applies
    its latency at once, as a host asks for it right after preparing. */
class LatencyHandOver : private juce::Timer
{
public:
    explicit LatencyHandOver (juce::AudioProcessor& processorToReportFor);
    ~LatencyHandOver() override;

    /** Audio thread: one atomic store; nothing else. */
    void request (int samples) noexcept;

    /** Preparing thread: sets the latency now, and from then on the message thread watches for
        requests (when there is a message thread). */
    void applyNow (int samples);

    /** Message thread: sets the latency last requested; the framework tells the host only when
        it differs from what it reports. The timer calls this. */
    void applyRequested();

    /** How often the message thread looks for a request, well within a panel tick (33 ms). */
    static constexpr int intervalMs = 10;

private:
    void timerCallback() override;

    juce::AudioProcessor& processor;
    std::atomic<int> requested { 0 };

    // Keeps the preparing thread and the message thread from setting the framework's latency
    // field at the same time. Never taken on the audio thread.
    juce::CriticalSection applying;

    JUCE_DECLARE_NON_COPYABLE (LatencyHandOver)
};
