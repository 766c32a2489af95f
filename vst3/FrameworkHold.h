#pragma once

#include <memory>

/** Keeps the framework running while it lives, as the wrapper's audio component does: the
    library initialiser (which keeps the message manager) and, on Linux, the plug-in's message
    thread. Every object of the module that the wrapper does not make must hold one. Holding
    only the initialiser is not enough: when the last component goes, the message thread
    stops its dispatch loop, and a message manager that outlives it refuses every later
    message, so the next component's message-manager lock waits for ever.

    Defined in the patched wrapper (vst3/patches/), where the message thread is known. */
class FrameworkHold
{
public:
    FrameworkHold();
    ~FrameworkHold();

    FrameworkHold (const FrameworkHold&) = delete;
    FrameworkHold& operator= (const FrameworkHold&) = delete;

private:
    struct Members;
    std::unique_ptr<Members> members;
};
