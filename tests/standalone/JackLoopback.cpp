/*
 * Plays a buffer out of one JACK client and records it into another, with a program under test
 * wired between them, so the program's output is captured sample-aligned with its input. The
 * constructor opens and activates both clients; waitForProgram and connectAround then wire the
 * program in, and play runs one take. play and the two process callbacks coordinate through shared
 * flags: takeWanted asks the player to choose a start frame, and startKnown and startFrame tell
 * both callbacks where index 0 of the take lies. recordedSamples reports the recorder's progress
 * back to play. Failures are left as a message in error.
 */
#include "JackLoopback.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <thread>

namespace
{
    void pause (int ms) { std::this_thread::sleep_for (std::chrono::milliseconds (ms)); }

    /** Repeats `attempt` every 50 ms until it succeeds or `timeoutMs` has passed. */
    template <typename Attempt>
    bool retry (int timeoutMs, Attempt&& attempt)
    {
        // attempt always runs at least once, even with a timeout of 0.
        const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;

        for (;;)
        {
            if (attempt())
                return true;
            if (juce::Time::getMillisecondCounter() >= deadline)
                return false;
            pause (50);
        }
    }

    juce::String portName (const juce::String& client, const char* prefix, int channel)
    {
        return client + ":" + prefix + juce::String (channel + 1);
    }

    // Never starts a server, and fails rather than taking a changed name when the exact name is in
    // use. The status is not examined, so callers only see null.
    jack_client_t* openClient (const juce::String& name)
    {
        jack_status_t status {};
        return jack_client_open (name.toRawUTF8(),
                                 (jack_options_t) (JackNoStartServer | JackUseExactName), &status);
    }
}

JackLoopback::JackLoopback (const juce::String& namePrefix, int channelCount, int timeoutMs)
    : channels (channelCount)
{
    jack_set_error_function ([] (const char*) {}); // failures are reported through lastError

    // Only the player is retried while waiting for the server to come up. Once it succeeds, the
    // recorder gets a single attempt.
    if (! retry (timeoutMs, [&] { return (player = openClient (namePrefix + "-play")) != nullptr; })
        || (recorder = openClient (namePrefix + "-record")) == nullptr)
    {
        error = "cannot open a JACK client on the server \"" + juce::SystemStats::getEnvironmentVariable ("JACK_DEFAULT_SERVER", "default") + "\"";
        return;
    }

    for (int c = 0; c < channels; ++c)
    {
        playerPorts.add (jack_port_register (player, ("out_" + juce::String (c + 1)).toRawUTF8(),
                                             JACK_DEFAULT_AUDIO_TYPE, JackPortIsOutput, 0));
        recorderPorts.add (jack_port_register (recorder, ("in_" + juce::String (c + 1)).toRawUTF8(),
                                               JACK_DEFAULT_AUDIO_TYPE, JackPortIsInput, 0));
    }

    if (playerPorts.contains (nullptr) || recorderPorts.contains (nullptr))
    {
        error = "cannot register the loopback ports";
        return;
    }

    // Both callbacks receive this object as their argument, so it must outlive activation. The
    // destructor deactivates the clients before freeing anything.
    jack_set_process_callback (player, playerProcess, this);
    jack_set_process_callback (recorder, recorderProcess, this);
    jack_set_xrun_callback (player, xrunCallback, this);

    if (jack_activate (player) != 0 || jack_activate (recorder) != 0)
        error = "cannot activate the loopback clients";
}

JackLoopback::~JackLoopback()
{
    // The recorder is shut down first. A client that failed to open stays null and is skipped.
    for (auto* client : { recorder, player })
    {
        if (client != nullptr)
        {
            jack_deactivate (client);
            jack_client_close (client);
        }
    }
}

double JackLoopback::sampleRate() const { return player != nullptr ? (double) jack_get_sample_rate (player) : 0.0; }
int JackLoopback::bufferSize() const { return player != nullptr ? (int) jack_get_buffer_size (player) : 0; }

bool JackLoopback::waitForProgram (const juce::String& program, int timeoutMs)
{
    // A program port counts only once it exists and has at least one connection, and this must
    // hold for both in_ and out_ on every channel.
    const auto opened = [&] {
        for (int c = 0; c < channels; ++c)
        {
            for (const char* prefix : { "in_", "out_" })
            {
                auto* port = jack_port_by_name (player, portName (program, prefix, c).toRawUTF8());
                if (port == nullptr || jack_port_connected (port) == 0)
                    return false;
            }
        }
        return true;
    };

    if (retry (timeoutMs, opened))
        return true;

    error = "the program \"" + program + "\" did not open its JACK ports within " + juce::String (timeoutMs) + " ms";
    return false;
}

bool JackLoopback::connect (const juce::String& source, const juce::String& destination)
{
    const int result = jack_connect (player, source.toRawUTF8(), destination.toRawUTF8());
    // EEXIST means the ports are already connected, which serves as well.
    if (result == 0 || result == EEXIST)
        return true;

    error = "cannot connect " + source + " to " + destination;
    return false;
}

bool JackLoopback::connectAround (const juce::String& program)
{
    const auto playerName = juce::String (jack_get_client_name (player));
    const auto recorderName = juce::String (jack_get_client_name (recorder));

    for (int c = 0; c < channels; ++c)
    {
        const auto programInput = portName (program, "in_", c);

        if (! connect (portName (playerName, "out_", c), programInput)
            || ! connect (portName (program, "out_", c), portName (recorderName, "in_", c)))
            return false;

        // Disconnected only now that the player feeds the input too, so the program's set of
        // connected inputs never changes and its device keeps running undisturbed.
        auto* input = jack_port_by_name (player, programInput.toRawUTF8());
        // Removes every source of the program's input except this player's ports, for example
        // whatever the program was connected to before.
        if (const char** sources = jack_port_get_all_connections (player, input))
        {
            for (auto** source = sources; *source != nullptr; ++source)
                if (! juce::String (*source).startsWith (playerName + ":"))
                    jack_disconnect (player, *source, programInput.toRawUTF8());
            jack_free (sources);
        }
    }

    return true;
}

bool JackLoopback::play (const juce::AudioBuffer<float>& toPlay, int timeoutMs)
{
    // The signal and the recording buffer are set up before takeWanted is raised, because the
    // callbacks touch them only once a take is wanted and started.
    signal.makeCopyOf (toPlay);
    recorded.setSize (channels, toPlay.getNumSamples());
    recorded.clear();
    recordedSamples = 0;

    const int xrunsBefore = xrunCount.load();
    takeWanted = true; // the player's next cycle sets the start

    const bool done = retry (timeoutMs, [&] { return recordedSamples.load() >= recorded.getNumSamples(); });
    // Clearing both flags puts the player back to silence and stops the recorder writing until the
    // next take.
    takeWanted = false;
    startKnown = false;
    // Only xruns reported by the player during this take are counted.
    takeXruns = xrunCount.load() - xrunsBefore;

    if (! done)
        error = "the take did not end within " + juce::String (timeoutMs) + " ms ("
                + juce::String (recordedSamples.load()) + " of " + juce::String (recorded.getNumSamples()) + " samples)";
    return done;
}

juce::int64 JackLoopback::takeIndex (jack_client_t* client, jack_nframes_t start)
{
    // Frame times wrap around at 2^32; the difference as a signed 32-bit number does not care.
    return (juce::int64) (std::int32_t) (jack_last_frame_time (client) - start);
}

int JackLoopback::playerProcess (jack_nframes_t frames, void* arg)
{
    auto& self = *static_cast<JackLoopback*> (arg);

    // The signal is only set up, by play(), before a take is wanted: until then the player
    // plays silence and does not look at it.
    if (! self.takeWanted.load())
    {
        for (int c = 0; c < self.channels; ++c)
            std::fill_n (static_cast<float*> (jack_port_get_buffer (self.playerPorts.getUnchecked (c), frames)), frames, 0.0f);

        return 0;
    }

    // Only the first cycle of a take chooses the start; later cycles reuse it.
    if (! self.startKnown.load())
    {
        // The start of a cycle a quarter of a second ahead: the recorder learns of it long
        // before it comes, and the program's blocks begin where the signal's do.
        const auto leadCycles = (jack_nframes_t) std::ceil (jack_get_sample_rate (self.player) / 4.0 / frames);
        self.startFrame = jack_last_frame_time (self.player) + leadCycles * frames;
        self.startKnown = true;
    }

    const auto first = self.startKnown.load() ? takeIndex (self.player, self.startFrame.load())
                                              : std::numeric_limits<juce::int64>::min() / 2;
    const auto length = (juce::int64) self.signal.getNumSamples();

    for (int c = 0; c < self.channels; ++c)
    {
        auto* out = static_cast<float*> (jack_port_get_buffer (self.playerPorts.getUnchecked (c), frames));

        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            const auto index = first + (juce::int64) i;
            // Negative indices before the start and indices past the end play silence.
            out[i] = index >= 0 && index < length ? self.signal.getSample (c, (int) index) : 0.0f;
        }
    }

    return 0;
}

int JackLoopback::recorderProcess (jack_nframes_t frames, void* arg)
{
    auto& self = *static_cast<JackLoopback*> (arg);
    // Nothing is recorded before the player has chosen a start.
    if (! self.startKnown.load())
        return 0;

    // Uses the same startFrame as the player, so both count index 0 from the same frame.
    const auto first = takeIndex (self.recorder, self.startFrame.load());
    const auto length = (juce::int64) self.recorded.getNumSamples();
    juce::int64 end = -1;

    for (int c = 0; c < self.channels; ++c)
    {
        const auto* in = static_cast<const float*> (jack_port_get_buffer (self.recorderPorts.getUnchecked (c), frames));

        for (jack_nframes_t i = 0; i < frames; ++i)
        {
            const auto index = first + (juce::int64) i;
            if (index >= 0 && index < length)
            {
                self.recorded.setSample (c, (int) index, in[i]);
                end = index + 1;
            }
        }
    }

    // end is the last in-range index plus one. recordedSamples moves only in cycles that wrote
    // something, and play waits for it to reach the full length.
    if (end > 0)
        self.recordedSamples = (int) end;

    return 0;
}

int JackLoopback::xrunCallback (void* arg)
{
    ++static_cast<JackLoopback*> (arg)->xrunCount;
    return 0;
}
