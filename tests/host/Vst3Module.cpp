/*
 * Opens a VST3 bundle's library directly, apart from the framework's hosting, through per-platform
 * helpers that locate, open, enter and exit the module. The constructor opens the library, calls
 * its entry function, then takes the plug-in factory; any failing step ends the command with a
 * message. The destructor undoes these in reverse order: it releases the factory, calls the exit
 * function once entry has succeeded, and closes the library.
 */
#include "Vst3Module.h"

#if JUCE_WINDOWS
 #include <windows.h>
#else
 #include <dlfcn.h>
 #include <sys/utsname.h>
#endif

namespace
{
#if JUCE_WINDOWS
    // The VST3 bundle layout on 64-bit Windows: Contents/x86_64-win/<bundle name>.vst3
    juce::File libraryInside (const juce::File& bundle)
    {
        return bundle.getChildFile ("Contents").getChildFile ("x86_64-win").getChildFile (bundle.getFileName());
    }

    void* openLibrary (const juce::File& file, juce::String& error)
    {
        auto* module = LoadLibraryW (file.getFullPathName().toWideCharPointer());
        // GetLastError is read immediately, before another call can replace it.
        if (module == nullptr)
            error = "error " + juce::String ((int) GetLastError());
        return (void*) module;
    }

    void* findSymbol (void* library, const char* name)
    {
        return (void*) GetProcAddress ((HMODULE) library, name);
    }

    void closeLibrary (void* library) { FreeLibrary ((HMODULE) library); }

    // A Windows host calls InitDll after loading the module and ExitDll before unloading it.
    bool enterModule (void* library)
    {
        using InitDll = bool (*)();
        auto init = reinterpret_cast<InitDll> (findSymbol (library, "InitDll"));
        // A module without InitDll counts as entered; only an InitDll returning false fails.
        return init == nullptr || init();
    }

    void exitModule (void* library)
    {
        using ExitDll = bool (*)();
        if (auto exit = reinterpret_cast<ExitDll> (findSymbol (library, "ExitDll")))
            exit();
    }
#else
    // The VST3 bundle layout on Linux: Contents/<machine>-linux/<bundle name>.so
    juce::File libraryInside (const juce::File& bundle)
    {
        utsname machine {};
        // The machine name from uname picks the architecture folder, so the library found matches
        // the machine this host runs on.
        uname (&machine);

        return bundle.getChildFile ("Contents")
            .getChildFile (juce::String (machine.machine) + "-linux")
            .getChildFile (bundle.getFileNameWithoutExtension() + ".so");
    }

    void* openLibrary (const juce::File& file, juce::String& error)
    {
        // RTLD_NOW resolves every symbol at load, so an unresolved one fails here rather than on
        // first call. RTLD_LOCAL keeps the module's symbols from binding into libraries loaded
        // later.
        auto* library = dlopen (file.getFullPathName().toRawUTF8(), RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr)
            error = dlerror();
        return library;
    }

    void* findSymbol (void* library, const char* name) { return dlsym (library, name); }
    void closeLibrary (void* library) { dlclose (library); }

    // A Linux host calls ModuleEntry with the library's handle after loading it and ModuleExit
    // before unloading it.
    bool enterModule (void* library)
    {
        using ModuleEntry = bool (*) (void*);
        auto entry = reinterpret_cast<ModuleEntry> (findSymbol (library, "ModuleEntry"));
        // As on Windows, a missing ModuleEntry counts as success; the library's own handle is
        // passed in.
        return entry == nullptr || entry (library);
    }

    void exitModule (void* library)
    {
        using ModuleExit = bool (*)();
        if (auto exit = reinterpret_cast<ModuleExit> (findSymbol (library, "ModuleExit")))
            exit();
    }
#endif
}

Vst3Module::Vst3Module (const juce::File& bundle)
{
    const auto file = libraryInside (bundle);
    juce::String error;
    library = openLibrary (file, error);

    if (library == nullptr)
        juce::ConsoleApplication::fail ("Cannot open " + file.getFullPathName() + ": " + error);

    if (! enterModule (library))
        juce::ConsoleApplication::fail ("The module's entry function failed");

    // Set only after entry succeeds, so the destructor pairs an exit call only with an entry that
    // returned true.
    entered = true;

    using GetFactory = Steinberg::IPluginFactory*(PLUGIN_API*) ();
    auto getFactory = reinterpret_cast<GetFactory> (findSymbol (library, "GetPluginFactory"));
    // A missing GetPluginFactory and one that returns null both end in the failure below.
    pluginFactory = getFactory != nullptr ? getFactory() : nullptr;

    if (pluginFactory == nullptr)
        juce::ConsoleApplication::fail ("The module has no plug-in factory");
}

Vst3Module::~Vst3Module()
{
    // The factory is released while the module is still entered and loaded, since release runs the
    // module's own code.
    if (pluginFactory != nullptr)
        pluginFactory->release();

    if (entered)
        exitModule (library);

    if (library != nullptr)
        closeLibrary (library);
}

bool Vst3Module::exportsSymbol (const char* name) const
{
    // Only looks the name up in the open library; nothing is called.
    return findSymbol (library, name) != nullptr;
}
