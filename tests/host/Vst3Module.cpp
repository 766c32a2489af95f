#include "Vst3Module.h"

#include <dlfcn.h>
#include <sys/utsname.h>

namespace
{
    // The VST3 bundle layout on Linux: Contents/<machine>-linux/<bundle name>.so
    juce::File libraryInside (const juce::File& bundle)
    {
        utsname machine {};
        uname (&machine);

        return bundle.getChildFile ("Contents")
                     .getChildFile (juce::String (machine.machine) + "-linux")
                     .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
    }
}

Vst3Module::Vst3Module (const juce::File& bundle)
{
    const auto file = libraryInside (bundle);
    library = dlopen (file.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);

    if (library == nullptr)
        juce::ConsoleApplication::fail ("Cannot open " + file.getFullPathName() + ": " + juce::String (dlerror()));

    using ModuleEntry = bool (*) (void*);
    if (auto entry = reinterpret_cast<ModuleEntry> (dlsym (library, "ModuleEntry")))
    {
        if (! entry (library))
            juce::ConsoleApplication::fail ("ModuleEntry failed");

        entered = true;
    }

    using GetFactory = Steinberg::IPluginFactory* (PLUGIN_API*) ();
    auto getFactory = reinterpret_cast<GetFactory> (dlsym (library, "GetPluginFactory"));
    pluginFactory = getFactory != nullptr ? getFactory() : nullptr;

    if (pluginFactory == nullptr)
        juce::ConsoleApplication::fail ("The module has no plug-in factory");
}

Vst3Module::~Vst3Module()
{
    if (pluginFactory != nullptr)
        pluginFactory->release();

    using ModuleExit = bool (*)();
    if (entered)
        if (auto exit = reinterpret_cast<ModuleExit> (dlsym (library, "ModuleExit")))
            exit();

    if (library != nullptr)
        dlclose (library);
}

bool Vst3Module::exportsSymbol (const char* name) const
{
    return dlsym (library, name) != nullptr;
}
