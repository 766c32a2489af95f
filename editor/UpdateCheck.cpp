#include "UpdateCheck.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#ifndef QUENLOW_UPDATE_BASE_URL
 #error "QUENLOW_UPDATE_BASE_URL comes from the build (cmake/UpdateServer.cmake)"
#endif

namespace
{
    constexpr int connectionTimeoutMs = 3000;
    constexpr int redirectsToFollow = 5;
    constexpr int maxDigitsPerNumber = 9; // any nine digits fit an int

    //==============================================================================
    /** One request for the latest version, run on its own thread. It works on its own copies
        of the address and the completion and touches nothing of the editor. */
    class UpdateCheckJob
    {
    public:
        UpdateCheckJob (juce::String addressToAsk, UpdateCheckCompletion completionToPost)
            : address (std::move (addressToAsk)), completion (std::move (completionToPost))
        {
        }

        /** The thread's body. */
        void run()
        {
            const auto version = announcedUpdateVersion (fetchAnswer(), JucePlugin_VersionString);

            if (version.isNotEmpty() && ! isCancelled())
                juce::MessageManager::callAsync ([completion = completion, version] { completion (true, version); });

            finished = true;
        }

        /** From any thread: aborts the request in flight and drops the result. */
        void cancel()
        {
            const std::lock_guard<std::mutex> lock (streamLock);
            cancelled = true;

            if (activeStream != nullptr)
                activeStream->cancel();
        }

        bool hasFinished() const noexcept { return finished; }

    private:
        /** At most maxUpdateAnswerBytes + 1 bytes of the answer, so a longer one shows itself
            as too long without being read in full; empty when there is no answer. */
        juce::MemoryBlock fetchAnswer()
        {
            // A fresh number on every request, so no cache on the way can answer in the
            // server's place.
            const auto url = juce::URL (address).withParameter ("r", juce::String (juce::Random().nextInt()));

            juce::WebInputStream stream (url, false);
            stream.withConnectionTimeout (connectionTimeoutMs)
                .withNumRedirectsToFollow (redirectsToFollow)
                .withCustomRequestCommand ("GET");

            {
                const std::lock_guard<std::mutex> lock (streamLock);

                if (cancelled)
                    return {};

                activeStream = &stream;
            }

            juce::MemoryBlock answer;

            if (stream.connect (nullptr) && ! stream.isError())
                stream.readIntoMemoryBlock (answer, maxUpdateAnswerBytes + 1);

            const std::lock_guard<std::mutex> lock (streamLock);
            activeStream = nullptr;
            return answer;
        }

        bool isCancelled()
        {
            const std::lock_guard<std::mutex> lock (streamLock);
            return cancelled;
        }

        const juce::String address;
        const UpdateCheckCompletion completion;

        std::mutex streamLock; // guards activeStream and cancelled
        juce::WebInputStream* activeStream = nullptr;
        bool cancelled = false;

        std::atomic<bool> finished { false };
    };

    //==============================================================================
    /** Keeps track of the check threads. The threads run code of this library, so none may
        outlive it: the framework deletes this object when it shuts down (the last plug-in
        instance released, or the standalone program quitting), which cancels the checks still
        running and waits for their threads. Cancelling a request unblocks it within about a
        second; the connection timeout bounds it in any case. */
    class UpdateCheckThreads : private juce::DeletedAtShutdown
    {
    public:
        UpdateCheckThreads() = default;

        ~UpdateCheckThreads() override
        {
            std::vector<Check> stopping;

            {
                const std::lock_guard<std::mutex> lock (checksLock);
                stopping.swap (checks);
            }

            for (auto& check : stopping)
                check.job->cancel();

            for (auto& check : stopping)
                check.thread.join();

            clearSingletonInstance();
        }

        void launch (std::shared_ptr<UpdateCheckJob> job)
        {
            const std::lock_guard<std::mutex> lock (checksLock);
            joinFinishedChecks();

            try
            {
                std::thread thread ([job] { job->run(); });
                checks.push_back ({ std::move (job), std::move (thread) });
            }
            catch (const std::system_error&)
            {
                // No thread, no check: the panel simply shows no notice.
            }
        }

        bool waitForAll (int timeoutMs)
        {
            const auto deadline = juce::Time::getMillisecondCounter() + (juce::uint32) juce::jmax (0, timeoutMs);

            for (;;)
            {
                {
                    const std::lock_guard<std::mutex> lock (checksLock);
                    joinFinishedChecks();

                    if (checks.empty())
                        return true;
                }

                if (juce::Time::getMillisecondCounter() >= deadline)
                    return false;

                juce::Thread::sleep (5);
            }
        }

        JUCE_DECLARE_SINGLETON (UpdateCheckThreads, false)

    private:
        struct Check
        {
            std::shared_ptr<UpdateCheckJob> job;
            std::thread thread;
        };

        /** A finished job's thread is only returning, so joining it does not wait. */
        void joinFinishedChecks()
        {
            const auto firstFinished = std::stable_partition (checks.begin(), checks.end(),
                                                              [] (const Check& c) { return ! c.job->hasFinished(); });

            for (auto it = firstFinished; it != checks.end(); ++it)
                it->thread.join();

            checks.erase (firstFinished, checks.end());
        }

        std::mutex checksLock;
        std::vector<Check> checks;
    };

    JUCE_IMPLEMENT_SINGLETON (UpdateCheckThreads)

    bool isDigit (char c) noexcept { return c >= '0' && c <= '9'; }

    /** Numbers of 1 to 9 digits joined by single dots. */
    bool isPlainVersion (const std::string& text)
    {
        int digitsInNumber = 0;

        for (const char c : text)
        {
            if (isDigit (c))
            {
                if (++digitsInNumber > maxDigitsPerNumber)
                    return false;
            }
            else if (c == '.' && digitsInNumber > 0)
            {
                digitsInNumber = 0;
            }
            else
            {
                return false;
            }
        }

        return digitsInNumber > 0;
    }

    /** atoi's reading of a piece, with values beyond the int range held at its ends. */
    int readLeadingInt (const juce::String& piece)
    {
        const long value = std::strtol (piece.toRawUTF8(), nullptr, 10);
        return (int) juce::jlimit ((long) INT_MIN, (long) INT_MAX, value);
    }
} // namespace

//==============================================================================
juce::String updateEndpointAddress()
{
    return juce::String (QUENLOW_UPDATE_BASE_URL) + "/quenlow/latest_version.txt";
}

namespace
{
    std::mutex testEndpointLock;
    juce::String testEndpoint;
}

void useUpdateEndpointForTesting (const juce::String& address)
{
    const std::lock_guard<std::mutex> lock (testEndpointLock);
    testEndpoint = address;
}

juce::String editorUpdateEndpoint()
{
    const std::lock_guard<std::mutex> lock (testEndpointLock);
    return testEndpoint.isNotEmpty() ? testEndpoint : updateEndpointAddress();
}

juce::String downloadPageAddress()
{
    return juce::String (QUENLOW_UPDATE_BASE_URL) + "/quenlow/releases";
}

void openDownloadPage()
{
    juce::URL (downloadPageAddress()).launchInDefaultBrowser();
}

void startUpdateCheck (const juce::String& address, UpdateCheckCompletion completion)
{
    UpdateCheckThreads::getInstance()->launch (std::make_shared<UpdateCheckJob> (address, std::move (completion)));
}

UpdateCheckCompletion makeUpdateNotice (juce::Component& editor, juce::Button& updateButton)
{
    return [safeEditor = juce::Component::SafePointer<juce::Component> (&editor),
            safeButton = juce::Component::SafePointer<juce::Button> (&updateButton)] (bool found, const juce::String& version) {
        if (found && safeEditor != nullptr && safeButton != nullptr)
            showUpdateNotice (*safeEditor, *safeButton, version);
    };
}

void showUpdateNotice (juce::Component& editor, juce::Button& updateButton, const juce::String& version)
{
    updateButton.setButtonText ("Update to v" + version);
    updateButton.setVisible (true);
    editor.resized();
}

//==============================================================================
std::vector<int> parseVersion (const juce::String& text)
{
    std::vector<int> numbers;

    if (text.isEmpty())
        return numbers;

    for (int start = 0;;)
    {
        const int dot = text.indexOfChar (start, '.');
        numbers.push_back (readLeadingInt (text.substring (start, dot < 0 ? text.length() : dot)));

        if (dot < 0)
            return numbers;

        start = dot + 1;
    }
}

bool isNewerVersion (const std::vector<int>& latest, const std::vector<int>& current)
{
    const auto positions = std::max (latest.size(), current.size());

    for (size_t i = 0; i < positions; ++i)
    {
        const int l = i < latest.size() ? latest[i] : 0;
        const int c = i < current.size() ? current[i] : 0;

        if (l != c)
            return l > c;
    }

    return false;
}

juce::String announcedUpdateVersion (const juce::MemoryBlock& answer, const juce::String& currentVersion)
{
    if (answer.getSize() > (size_t) maxUpdateAnswerBytes)
        return {};

    // Work on the raw bytes: whatever the server sent, only plain ASCII digits and dots
    // (surrounded by white space) ever become text on the panel.
    std::string text (static_cast<const char*> (answer.getData()), answer.getSize());
    const auto isSpace = [] (char c) { return juce::CharacterFunctions::isWhitespace (c); };
    text.erase (text.begin(), std::find_if_not (text.begin(), text.end(), isSpace));
    text.erase (std::find_if_not (text.rbegin(), text.rend(), isSpace).base(), text.end());

    if (! isPlainVersion (text))
        return {};

    const juce::String version (text.c_str());
    return isNewerVersion (parseVersion (version), parseVersion (currentVersion)) ? version : juce::String();
}

bool waitForUpdateChecks (int timeoutMs)
{
    return UpdateCheckThreads::getInstance()->waitForAll (timeoutMs);
}

void stopUpdateChecks()
{
    UpdateCheckThreads::deleteInstance();
}
