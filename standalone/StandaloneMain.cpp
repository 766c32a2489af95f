// Entry point of the standalone program. The framework's window code assumes an X server;
// without one it would fail deep inside the first window, so the program checks first
// and leaves with a plain message instead. Once the framework's message loop exists, the
// quit signals are routed to the same quit that closing the window takes.

#include "standalone/QuitSignals.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cstdio>
#include <dlfcn.h>

juce::JUCEApplicationBase* juce_CreateApplication();

namespace
{
    bool canOpenDisplay()
    {
        void* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
        if (x11 == nullptr)
            return false;

        using OpenDisplay = void* (*) (const char*);
        using CloseDisplay = int (*) (void*);
        auto openDisplay = reinterpret_cast<OpenDisplay> (dlsym (x11, "XOpenDisplay"));
        auto closeDisplay = reinterpret_cast<CloseDisplay> (dlsym (x11, "XCloseDisplay"));

        bool ok = false;
        if (openDisplay != nullptr && closeDisplay != nullptr)
        {
            if (void* display = openDisplay (nullptr))
            {
                closeDisplay (display);
                ok = true;
            }
        }

        dlclose (x11);
        return ok;
    }
}

int main (int argc, char* argv[])
{
    if (! canOpenDisplay())
    {
        std::fprintf (stderr, "Quenlow: cannot open a display; the standalone program needs a graphical "
                              "session (check the DISPLAY environment variable).\n");
        return 1;
    }

    // The application's own start-up finds the framework already initialised and leaves its
    // shutdown to `framework`, which ends after the signals' watch.
    juce::JUCEApplicationBase::createInstance = &juce_CreateApplication;
    const juce::ScopedJuceInitialiser_GUI framework;
    const QuitSignals quitSignals;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
