/*
 * Tests the update check: the parsing and comparison of version text, which answers get announced,
 * the fixed addresses, and the live check against a loopback HTTP server. LocalHttpServer serves
 * from its own thread, one connection at a time, recording each request line. NoticeHost stands in
 * for the editor, so a test can see whether the notice showed the button and re-ran the layout. A
 * live test starts a check, waits for its thread with waitForUpdateChecks, then delivers what it
 * posted with dispatchPendingMessages before inspecting the host; TearDown stops any check still
 * running.
 */
#include "editor/UpdateCheck.h"
#include "support/PendingMessages.h"

#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{
    // Copies text.size() bytes, not up to the first null, so the answer "1.0\0" reaches the parser
    // with its trailing null byte.
    juce::MemoryBlock bytes (const std::string& text) { return { text.data(), text.size() }; }

    //==============================================================================
    /** A one-connection-at-a-time HTTP server on 127.0.0.1 that gives every request the same
        reply and records the request lines. A silent server accepts and reads the request
        but never answers. */
    class LocalHttpServer
    {
    public:
        struct Reply
        {
            std::string status = "200 OK";
            std::string body;
            bool silent = false;
        };

        explicit LocalHttpServer (Reply replyToGive) : reply (std::move (replyToGive))
        {
            // Port 0 lets the system pick a free port, which is read back below and put into
            // endpoint().
            if (! listener.createListener (0, "127.0.0.1"))
                throw std::runtime_error ("no loopback listener");

            port = listener.getBoundPort();
            // The thread starts last, after the reply, listener and port are all set, since
            // serve() reads them.
            serverThread = std::thread ([this] { serve(); });
        }

        ~LocalHttpServer()
        {
            // Set before the wake-up connection, so serve() sees it and leaves its loop instead of
            // handling that connection. A silent handle() also polls it every 20 ms, so the join
            // cannot hang on a held connection.
            stopping = true;
            juce::StreamingSocket wake; // unblocks the pending accept
            wake.connect ("127.0.0.1", port, 1000);
            serverThread.join();
        }

        juce::String endpoint() const
        {
            return "http://127.0.0.1:" + juce::String (port) + "/quenlow/latest_version.txt";
        }

        std::vector<std::string> requestLines() const
        {
            const std::lock_guard<std::mutex> lock (linesLock);
            return lines;
        }

        bool waitForRequests (size_t count, int timeoutMs) const
        {
            // Polls every 5 ms. The check after the loop also catches a request that lands at the
            // very end; a timeout of 0 checks just once.
            for (int waited = 0; waited < timeoutMs; waited += 5)
            {
                if (requestLines().size() >= count)
                    return true;

                juce::Thread::sleep (5);
            }

            return requestLines().size() >= count;
        }

    private:
        void serve()
        {
            while (! stopping)
            {
                std::unique_ptr<juce::StreamingSocket> client (listener.waitForNextConnection());

                if (client == nullptr || stopping)
                    break;

                handle (*client);
            }
        }

        void handle (juce::StreamingSocket& client)
        {
            std::string request;
            char buffer[1024];

            // Reads until the blank line that ends the headers. A 5 s silence, a closed connection
            // or a read error drops the request without recording it.
            while (request.find ("\r\n\r\n") == std::string::npos)
            {
                if (client.waitUntilReady (true, 5000) != 1)
                    return;

                const int got = client.read (buffer, (int) sizeof (buffer), false);

                if (got <= 0)
                    return;

                request.append (buffer, (size_t) got);
            }

            {
                const std::lock_guard<std::mutex> lock (linesLock);
                // Keeps only the request line, such as "GET /quenlow/latest_version.txt?r=42
                // HTTP/1.1"; tests compare its start and read the query number from it.
                lines.push_back (request.substr (0, request.find ("\r\n")));
            }

            if (reply.silent)
            {
                // Hold the connection open without a byte until the client gives up or the
                // test ends.
                while (! stopping && client.waitUntilReady (true, 20) != 1) {}
                return;
            }

            // Content-Length and Connection: close tell the client where the body ends. A status
            // such as "404 Not Found" is sent with its body like any other.
            const std::string response = "HTTP/1.1 " + reply.status + "\r\n"
                                                                      "Content-Type: text/plain\r\n"
                                                                      "Content-Length: "
                                         + std::to_string (reply.body.size()) + "\r\n"
                                                                                "Connection: close\r\n\r\n"
                                         + reply.body;

            // A write may send only part of the response, so the loop goes on from the first
            // unsent byte.
            for (size_t sent = 0; sent < response.size();)
            {
                const int n = client.write (response.data() + sent, (int) (response.size() - sent));

                if (n <= 0)
                    return; // the client has stopped reading
                sent += (size_t) n;
            }
        }

        const Reply reply;
        juce::StreamingSocket listener;
        int port = 0;
        // Written by the test thread in the destructor and read by the server thread, hence
        // atomic.
        std::atomic<bool> stopping { false };
        // Mutable so the const requestLines() can lock it while the server thread appends.
        mutable std::mutex linesLock;
        std::vector<std::string> lines;
        std::thread serverThread;
    };

    /** Stands in for the editor: a hidden update button and a count of layout runs. */
    struct NoticeHost : juce::Component
    {
        // The button is added hidden, so a visible button can only come from the notice. resized()
        // counts layouts so tests can see the notice re-ran the layout once.
        NoticeHost() { addChildComponent (updateButton); }
        void resized() override { ++layoutRuns; }

        juce::TextButton updateButton { "Update available" };
        int layoutRuns = 0;
    };

    // No notice means all three things are untouched: the button is still hidden, it has its
    // starting text and no layout has run.
    void expectNoNotice (const NoticeHost& host)
    {
        EXPECT_FALSE (host.updateButton.isVisible());
        EXPECT_EQ (host.updateButton.getButtonText(), "Update available");
        EXPECT_EQ (host.layoutRuns, 0);
    }

    /** A port on 127.0.0.1 where nothing listens. */
    int closedLoopbackPort()
    {
        // Binds port 0 to learn a free port, then closes it, so a connection to that port is
        // refused.
        juce::StreamingSocket probe;
        probe.createListener (0, "127.0.0.1");
        const int port = probe.getBoundPort();
        probe.close();
        return port;
    }

    constexpr int checkTimeoutMs = 3000;  // the check's connection timeout
    constexpr int generousWaitMs = 15000; // only ever reached when something hangs

    class UpdateCheckTest : public ::testing::Test
    {
    protected:
        // Runs once for the whole suite, before its first test.
        static void SetUpTestSuite()
        {
            // Requests to the test server must never take a detour through a proxy, and a
            // client that hangs up must not end the server with SIGPIPE.
#if ! JUCE_WINDOWS
            setenv ("no_proxy", "127.0.0.1", 1);
            setenv ("NO_PROXY", "127.0.0.1", 1);
            std::signal (SIGPIPE, SIG_IGN);
#endif
        }

        // Stops checks still running, so none outlives the server or host of the test that started
        // it.
        void TearDown() override { stopUpdateChecks(); }

        /** Lets every started check end by itself, then delivers what it posted. */
        static void finishChecks()
        {
            // Fails the test if the checks have not all ended within 15 s. The completions are
            // then delivered on this thread, the message thread.
            ASSERT_TRUE (waitForUpdateChecks (generousWaitMs));
            dispatchPendingMessages();
        }

        juce::ScopedJuceInitialiser_GUI framework;
    };
} // namespace

//==============================================================================
TEST (UpdateVersionText, ParsesDottedPiecesTheWayAtoiReadsThem)
{
    // Each dotted piece is read as atoi would: "v1.0" gives 0 for "v1", an empty piece gives 0,
    // leading spaces and signs are accepted, and "" gives no numbers.
    const struct
    {
        const char* text;
        std::vector<int> numbers;
    } cases[] = {
        { "1.10.2", { 1, 10, 2 } },
        { "0.9.0", { 0, 9, 0 } },
        { "2.0-beta", { 2, 0 } },
        { "v1.0", { 0, 0 } },
        { "1..3", { 1, 0, 3 } },
        { "1.", { 1, 0 } },
        { "", {} },
        { " 7.-2.+3", { 7, -2, 3 } },
        { "99999999999.1", { INT_MAX, 1 } }, // saturates instead of overflowing
    };

    for (const auto& c : cases)
        EXPECT_EQ (parseVersion (c.text), c.numbers) << '"' << c.text << '"';
}

TEST (UpdateVersionText, OnlyANewerPlainVersionOfBoundedLengthIsAnnounced)
{
    // " 1.0.0" is 6 characters, padded with spaces to exactly maxUpdateAnswerBytes. The same text
    // with one more space must be refused, even though trimming would give the same version.
    const std::string atLimit = " 1.0.0" + std::string (maxUpdateAnswerBytes - 6, ' ');
    ASSERT_EQ (atLimit.size(), (size_t) maxUpdateAnswerBytes);

    const struct
    {
        std::string answer;
        const char* announced;
    } cases[] = {
        { "0.9.0", "" },
        { "0.9", "" },
        { "0.8.9", "" },
        { "0.9.0.0", "" },
        { "0.9.1", "0.9.1" },
        { "0.10.0", "0.10.0" },
        { "1", "1" },
        { "0.9.0.1", "0.9.0.1" },
        { " 1.0.0 \r\n", "1.0.0" },
        { "v1.0", "" },
        { "2.0-beta", "" },
        { "1..3", "" },
        { "1.0.", "" },
        { ".1", "" },
        { "", "" },
        { " \r\n", "" },
        { "1.0 1", "" },
        { std::string ("1.0\0", 4), "" },
        { "<html><body>Not Found</body></html>", "" },
        { "1234567890.0", "" }, // more digits than an int holds
        { "123456789.0", "123456789.0" },
        { atLimit, "1.0.0" },
        { atLimit + " ", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (announcedUpdateVersion (bytes (c.answer), "0.9.0"), juce::String (c.announced))
            << '"' << c.answer << '"';
}

TEST (UpdateVersionText, VersionsCompareAsSignedNumbersWithMissingPositionsAsZero)
{
    EXPECT_TRUE (isNewerVersion ({ 0, 9, 0, 1 }, { 0, 9, 0 }));
    EXPECT_FALSE (isNewerVersion ({ 0, 9 }, { 0, 9, 0 }));
    // The missing third position counts as 0, and -1 < 0, so this is older.
    EXPECT_FALSE (isNewerVersion ({ 0, 9, -1 }, { 0, 9 }));
    EXPECT_TRUE (isNewerVersion ({ 0, 9 }, { 0, 8, 99 }));
    EXPECT_FALSE (isNewerVersion ({}, {}));
}

TEST (UpdateAddresses, BothAreHttpsOnTheSameServerWithTheirFixedPaths)
{
    // Both addresses are parsed as URLs so that their domains and ports can be compared.
    const juce::URL endpoint (updateEndpointAddress());
    const juce::URL page (downloadPageAddress());

    EXPECT_TRUE (updateEndpointAddress().startsWith ("https://"));
    EXPECT_TRUE (updateEndpointAddress().endsWith ("/quenlow/latest_version.txt"));
    EXPECT_FALSE (updateEndpointAddress().containsChar ('?'));
    EXPECT_TRUE (downloadPageAddress().startsWith ("https://"));
    EXPECT_EQ (page.getSubPath(), "quenlow/releases");
    EXPECT_EQ (page.getDomain(), endpoint.getDomain());
    EXPECT_EQ (page.getPort(), endpoint.getPort());
}

//==============================================================================
TEST_F (UpdateCheckTest, NewerAnswerShowsTheNoticeAndRerunsTheLayout)
{
    // The spaces and CRLF around the version are trimmed, giving "Update to v1.0.0".
    LocalHttpServer server ({ "200 OK", " 1.0.0 \r\n" });
    NoticeHost host;

    startUpdateCheck (server.endpoint(), makeUpdateNotice (host, host.updateButton));
    finishChecks();

    EXPECT_TRUE (host.updateButton.isVisible());
    EXPECT_EQ (host.updateButton.getButtonText(), "Update to v1.0.0");
    EXPECT_EQ (host.layoutRuns, 1);

    const auto lines = server.requestLines();
    ASSERT_EQ (lines.size(), 1u);
    // rfind with position 0 returns 0 only when the line starts with the prefix.
    EXPECT_EQ (lines[0].rfind ("GET /quenlow/latest_version.txt?r=", 0), 0u) << lines[0];
}

TEST_F (UpdateCheckTest, OlderEmptyOversizeOrErrorAnswersShowNothing)
{
    const LocalHttpServer::Reply replies[] = {
        { "200 OK", "0.9.0" },
        { "200 OK", "0.8.9\n" },
        { "200 OK", "" },
        { "200 OK", "2.0-beta" },
        { "200 OK", std::string (65536, '9') },
        { "200 OK", "1.0.0" + std::string (maxUpdateAnswerBytes, ' ') },
        { "404 Not Found", "<html><body><h1>404 Not Found</h1></body></html>" },
        { "500 Internal Server Error", "" },
    };

    for (const auto& reply : replies)
    {
        SCOPED_TRACE (reply.status + " \"" + reply.body.substr (0, 40) + "\"");
        LocalHttpServer server (reply);
        NoticeHost host;

        startUpdateCheck (server.endpoint(), makeUpdateNotice (host, host.updateButton));
        finishChecks();

        // One recorded request proves the server was reached, so the missing notice comes from
        // refusing the answer, not from a failed connection.
        EXPECT_EQ (server.requestLines().size(), 1u); // the answer was given and refused
        expectNoNotice (host);
    }
}

TEST_F (UpdateCheckTest, WithNoServerTheCheckEndsQuietly)
{
    NoticeHost host;
    startUpdateCheck ("http://127.0.0.1:" + juce::String (closedLoopbackPort()) + "/quenlow/latest_version.txt",
                      makeUpdateNotice (host, host.updateButton));

    // A refused connection is expected to end the check within the connection timeout.
    EXPECT_TRUE (waitForUpdateChecks (checkTimeoutMs));
    dispatchPendingMessages();
    expectNoNotice (host);
}

TEST_F (UpdateCheckTest, AServerThatNeverAnswersIsGivenUpAfterTheTimeout)
{
    LocalHttpServer server ({ "200 OK", "", true });
    NoticeHost host;

    startUpdateCheck (server.endpoint(), makeUpdateNotice (host, host.updateButton));
    // Waits until the request is recorded, so the check is known to be waiting on the silent
    // server before its timeout is measured.
    ASSERT_TRUE (server.waitForRequests (1, generousWaitMs));

    // Allows three times the connection timeout for the check to give up and end by itself.
    EXPECT_TRUE (waitForUpdateChecks (3 * checkTimeoutMs)) << "the check did not end by itself";
    dispatchPendingMessages();
    expectNoNotice (host);
}

TEST_F (UpdateCheckTest, AnswerForADeletedEditorChangesNothing)
{
    LocalHttpServer server ({ "200 OK", "1.2.3" });

    // The button lives outside the editor, so it can still be inspected after the editor is
    // deleted.
    auto editor = std::make_unique<juce::Component>();
    juce::TextButton buttonOutsideTheEditor { "Update available" };
    NoticeHost stillOpen; // proves that the answer did arrive

    startUpdateCheck (server.endpoint(), makeUpdateNotice (*editor, buttonOutsideTheEditor));
    startUpdateCheck (server.endpoint(), makeUpdateNotice (stillOpen, stillOpen.updateButton));
    editor.reset();
    finishChecks();

    EXPECT_EQ (stillOpen.updateButton.getButtonText(), "Update to v1.2.3");
    EXPECT_FALSE (buttonOutsideTheEditor.isVisible());
    EXPECT_EQ (buttonOutsideTheEditor.getButtonText(), "Update available");
}

TEST_F (UpdateCheckTest, EveryRequestCarriesAFreshRandomNumber)
{
    LocalHttpServer server ({ "200 OK", "0.1" });
    const int checks = 4;

    // Four checks against the same server. "0.1" is older, and the empty completion ignores the
    // result anyway.
    for (int i = 0; i < checks; ++i)
        startUpdateCheck (server.endpoint(), [] (bool, const juce::String&) {});

    finishChecks();

    std::set<std::string> numbers;
    const std::string prefix = "GET /quenlow/latest_version.txt?r=";

    for (const auto& line : server.requestLines())
    {
        ASSERT_EQ (line.rfind (prefix, 0), 0u) << line;
        // The number runs from the end of the prefix to the space before the HTTP version.
        const auto number = line.substr (prefix.size(), line.find (' ', prefix.size()) - prefix.size());
        const juce::String text (number.c_str());

        // Printing the parsed value must give back the same text, so the query number is plain
        // decimal with no leading zeros or plus sign; the bounds then keep it within a 32-bit int.
        EXPECT_EQ (juce::String (text.getLargeIntValue()), text) << "not a 32-bit decimal: " << line;
        EXPECT_GE (text.getLargeIntValue(), (juce::int64) INT_MIN);
        EXPECT_LE (text.getLargeIntValue(), (juce::int64) INT_MAX);
        numbers.insert (number);
    }

    EXPECT_EQ (server.requestLines().size(), (size_t) checks);
    // Four numbers but one set entry per distinct value, so equal sizes mean no number repeated.
    EXPECT_EQ (numbers.size(), (size_t) checks);
}

TEST_F (UpdateCheckTest, FrameworkShutdownCancelsARunningCheckAndWaitsForItsThread)
{
    LocalHttpServer server ({ "200 OK", "", true });

    // The completion owns a token: once shutdown returns, nothing of the check is left.
    auto token = std::make_shared<int> (0);
    // Captured by reference, so delivering the completion after shutdown would be visible here as
    // a count above zero.
    int calls = 0;
    startUpdateCheck (server.endpoint(), [token, &calls] (bool, const juce::String&) { ++calls; });
    ASSERT_TRUE (server.waitForRequests (1, generousWaitMs));

    // What the framework does first when the last plug-in instance goes away.
    juce::DeletedAtShutdown::deleteAll();

    // The completion's copy is the only other owner of the token, so a count of 1 means the check
    // and its completion have been destroyed.
    EXPECT_EQ (token.use_count(), 1);
    dispatchPendingMessages();
    // Cancelled before it finished, the check posted nothing, so dispatching delivers no
    // completion.
    EXPECT_EQ (calls, 0);
}
