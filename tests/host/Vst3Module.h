#pragma once

#include "Vst3Sdk.h"

#include <juce_core/juce_core.h>

/** A VST3 bundle opened the way a host's plug-in scanner opens it: the shared library for this
    machine inside the bundle, its entry function, and the factory it hands out. Used for what
    the framework's hosting layer does not show (exports, factory and class records). */
class Vst3Module
{
public:
    /** Opens the module; ends the command with a message when that fails. */
    explicit Vst3Module (const juce::File& bundle);
    ~Vst3Module();

    bool exportsSymbol (const char* name) const;
    Steinberg::IPluginFactory& factory() const { return *pluginFactory; }

private:
    void* library = nullptr;
    bool entered = false;
    Steinberg::IPluginFactory* pluginFactory = nullptr;

    JUCE_DECLARE_NON_COPYABLE (Vst3Module)
};
