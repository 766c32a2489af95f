#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <jack/jack.h>

#include <atomic>
#include <memory>

/** Two JACK clients of the test's own around a program under test: one plays a known signal
    into the program's inputs, the other records the program's outputs. The server runs the
    player, then the program, then the recorder in the same cycle, so recording sample n is
    the program's output for played sample n. Both clients count from the same server frame,
    which aligns the take without looking at its content.

    Everything is done on the calling thread except the two process callbacks, which only copy
    samples between preallocated buffers and JACK's port buffers. */
class JackLoopback
{
public:
    /** Opens the two clients (names from `namePrefix`) on the server that JACK_DEFAULT_SERVER
        names, never starting one, trying until `timeoutMs` has passed. Check isOpen(). */
    JackLoopback (const juce::String& namePrefix, int channels, int timeoutMs);
    ~JackLoopback();

    bool isOpen() const { return player != nullptr && recorder != nullptr; }
    juce::String lastError() const { return error; }

    double sampleRate() const;
    int bufferSize() const;

    /** Waits until the client `program` has its input and output ports ("in_1", "out_1", ...)
        and has connected them to the server's own ports, i.e. until it has opened its device. */
    bool waitForProgram (const juce::String& program, int timeoutMs);

    /** Connects the player to the program's inputs and the program's outputs to the recorder,
        then removes every other source from the program's inputs (the server's capture ports),
        so the program hears the signal alone. */
    bool connectAround (const juce::String& program);

    /** Plays `signal` from a cycle boundary a little ahead and records as many samples, so the
        program's blocks are the signal's blocks of bufferSize() samples from its start; false
        when the take did not end within `timeoutMs`. */
    bool play (const juce::AudioBuffer<float>& signal, int timeoutMs);

    const juce::AudioBuffer<float>& recording() const { return recorded; }

    /** Cycles that the server reported as late during the last take. */
    int xrunsDuringTake() const { return takeXruns; }

private:
    static int playerProcess (jack_nframes_t frames, void* self);
    static int recorderProcess (jack_nframes_t frames, void* self);
    static int xrunCallback (void* self);

    /** The take's index of the first sample of the current cycle, or a negative number before it. */
    static juce::int64 takeIndex (jack_client_t* client, jack_nframes_t startFrame);

    bool connect (const juce::String& source, const juce::String& destination);

    int channels;
    jack_client_t* player = nullptr;
    jack_client_t* recorder = nullptr;
    juce::Array<jack_port_t*> playerPorts, recorderPorts;
    juce::String error;

    juce::AudioBuffer<float> signal, recorded;
    std::atomic<bool> takeWanted { false }, startKnown { false };
    std::atomic<jack_nframes_t> startFrame { 0 };
    std::atomic<int> recordedSamples { 0 };
    std::atomic<int> xrunCount { 0 };
    int takeXruns = 0;
};
