#pragma once

// The VST3 SDK's interfaces, as far as the test host uses them directly. The SDK's own code
// is compiled into the framework's hosting module; this brings in declarations only.

#include <juce_core/system/juce_TargetPlatform.h>
#include <juce_core/system/juce_CompilerWarnings.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include "vst3/PluginCompatibility.h"
