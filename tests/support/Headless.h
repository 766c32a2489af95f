#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

namespace quenlow_test
{
    /** Test programs draw into images and need no display. Without DISPLAY the framework tries
        ":0.0" and would use whatever X server happens to run there (another test's, for one),
        and die when it goes away; a name that is no display keeps the run as headless as on a
        machine without X. A display given on purpose is kept. */
    inline void stayHeadlessUnlessADisplayIsGiven()
    {
#if JUCE_LINUX || JUCE_BSD
        if (const char* display = std::getenv ("DISPLAY"); display == nullptr || *display == '\0')
            setenv ("DISPLAY", "none", 1);
#endif
    }
}
