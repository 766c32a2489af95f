#include "standalone/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace
{
    constexpr int quitSignals[] = { SIGINT, SIGTERM, SIGHUP };

    // The pipe's write end, for the handler. The pipe is never closed: a signal that arrives
    // while the program shuts down, after the watch has ended, still writes into an open pipe
    // (and not into some other file that reused the number), and the shutdown goes on.
    std::atomic<int> signalPipeWriteFd { -1 };
    static_assert (std::atomic<int>::is_always_lock_free, "the signal handler needs a lock-free atomic");

    // Runs on whatever thread the signal interrupts: only async-signal-safe calls, and errno
    // left as the interrupted code had it.
    void onQuitSignal (int)
    {
        const int savedErrno = errno;
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (signalPipeWriteFd.load (std::memory_order_relaxed), &byte, 1);
        errno = savedErrno;
    }

    bool openSignalPipe (int& readFd)
    {
        int fds[2];
        if (::pipe2 (fds, O_NONBLOCK | O_CLOEXEC) != 0)
            return false;

        readFd = fds[0];
        signalPipeWriteFd.store (fds[1]);
        return true;
    }

    void drain (int fd)
    {
        char bytes[64];
        while (::read (fd, bytes, sizeof (bytes)) > 0)
        {
        }
    }

    bool startsIgnored (int signalNumber)
    {
        struct sigaction current = {};
        return ::sigaction (signalNumber, nullptr, &current) == 0 && current.sa_handler == SIG_IGN;
    }

    void installHandler (int signalNumber)
    {
        struct sigaction action = {};
        action.sa_handler = onQuitSignal;
        sigemptyset (&action.sa_mask);
        for (const int s : quitSignals)
            sigaddset (&action.sa_mask, s);
        // Reads and writes that a signal interrupts on other threads (audio, X11) are resumed.
        action.sa_flags = SA_RESTART;
        ::sigaction (signalNumber, &action, nullptr);
    }
}

QuitSignals::QuitSignals()
{
    int readFd = -1;
    if (! openSignalPipe (readFd))
        return; // the framework's handling stays

    watchedFd = readFd;
    juce::LinuxEventLoop::registerFdCallback (watchedFd, [] (int fd) {
        drain (fd);

        // The window's close button stores the effect's state and quits; the system's request
        // to quit does the same after closing any open dialog.
        if (auto* app = juce::JUCEApplicationBase::getInstance())
            app->systemRequestedQuit();
    });

    // SIGINT's handler by now is the framework's, which replaces whatever the program was
    // started with, so it is always taken over.
    for (const int s : quitSignals)
        if (s == SIGINT || ! startsIgnored (s))
            installHandler (s);
}

QuitSignals::~QuitSignals()
{
    if (watchedFd >= 0)
        juce::LinuxEventLoop::unregisterFdCallback (watchedFd);
}
