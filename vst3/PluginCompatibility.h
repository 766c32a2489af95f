#pragma once

// The plug-in compatibility interface of the VST3 SDK (introduced in SDK 3.7.5). The SDK that
// comes with the framework is older and lacks it, so it is declared here exactly as the public
// SDK defines it: same IID, same single method, same class category.

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ibstream.h>

namespace Steinberg
{
    /** A factory class whose object tells the host, as a UTF-8 JSON array, which older plug-ins
        the other classes of the module replace. */
    class IPluginCompatibility : public FUnknown
    {
    public:
        virtual tresult PLUGIN_API getCompatibilityJSON (IBStream* stream) = 0;

        static const FUID iid;
    };

    DECLARE_CLASS_IID (IPluginCompatibility, 0x4AFD4B6A, 0x35D7C240, 0xA5C31414, 0xFB7D15E6)
}

#ifndef kPluginCompatibilityClass
 #define kPluginCompatibilityClass "Plugin Compatibility Class"
#endif
