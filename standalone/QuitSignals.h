#pragma once

/** While it exists, SIGINT (Ctrl+C in a terminal), SIGTERM and SIGHUP (sent at logout) end the
    program the way the system's request to quit does, as closing the window does: the
    effect's state is stored in the settings file, the program shuts down normally (storing
    the audio settings and the window position) and exits with status 0.

    The signal handlers only write a byte to a pipe; the message loop watches the pipe and asks
    the application to quit on the message thread. Create it after the framework's message loop
    exists: its own SIGINT handler, installed then, quits without storing the effect's state
    and is replaced here. A SIGTERM or SIGHUP that the program was started ignoring (as under
    nohup) stays ignored. Linux only. */
class QuitSignals
{
public:
    QuitSignals();
    ~QuitSignals();

    QuitSignals (const QuitSignals&) = delete;
    QuitSignals& operator= (const QuitSignals&) = delete;

private:
    int watchedFd = -1;
};
