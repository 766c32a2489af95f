// The VST3 module's entry point. The framework's wrapper builds a factory with the audio
// component and the edit controller; this layer wraps that factory and appends a third class,
// the plug-in compatibility class, which JUCE 7's wrapper does not provide. The wrapper's own
// GetPluginFactory is compiled under another name (see the root CMakeLists.txt), so the module
// exports only this one.

#include <juce_core/system/juce_TargetPlatform.h>
#include <juce_core/system/juce_CompilerWarnings.h>

#define JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY 1
#include <juce_audio_processors/format_types/juce_VST3Headers.h>
#undef JUCE_VST3HEADERS_INCLUDE_HEADERS_ONLY

#include <juce_audio_plugin_client/juce_audio_plugin_client.h>

#include "FrameworkHold.h"
#include "PluginCompatibility.h"

#include <atomic>
#include <cstring>
#include <initializer_list>

using namespace Steinberg;

DEF_CLASS_IID (IPluginCompatibility)

// The framework's factory, renamed in the wrapper's translation unit.
extern "C" IPluginFactory* PLUGIN_API juceGetPluginFactory();

JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wnon-virtual-dtor")

namespace
{
    // Same layout as the framework's component and controller IDs: fixed prefix, class word,
    // manufacturer code, plug-in code, in the SDK's byte order for this platform.
    const TUID compatibilityClassId = INLINE_UID (0xABCDEF01, 0xC0DEF00D,
                                                  JucePlugin_ManufacturerCode, JucePlugin_PluginCode);

    const PClassInfo2 compatibilityClassInfo (compatibilityClassId,
                                              PClassInfo::kManyInstances,
                                              kPluginCompatibilityClass,
                                              JucePlugin_Name,
                                              0,
                                              "",
                                              JucePlugin_Manufacturer,
                                              JucePlugin_VersionString,
                                              kVstVersionString);

    /** The COM query of an object with a single interface chain: any of the given IDs yields
        the object as Interface, with a new reference. */
    template <typename Interface>
    tresult answerQuery (Interface* self, const TUID queried, void** obj,
                         std::initializer_list<const FUID*> answeredIds)
    {
        if (obj == nullptr)
            return kInvalidArgument;

        for (const auto* id : answeredIds)
        {
            if (FUnknownPrivate::iidEqual (queried, *id))
            {
                self->addRef();
                *obj = self;
                return kResultOk;
            }
        }

        *obj = nullptr;
        return kNoInterface;
    }

    /** COM reference counting for an object that implements one interface chain; the object
        starts with one reference, held by whoever created it. */
    template <typename Interface>
    class RefCounted : public Interface
    {
    public:
        virtual ~RefCounted() = default;

        uint32 PLUGIN_API addRef() override { return (uint32) ++refCount; }

        uint32 PLUGIN_API release() override
        {
            const int remaining = --refCount;
            if (remaining == 0)
                delete this;
            return (uint32) remaining;
        }

    private:
        std::atomic<int> refCount { 1 };
    };

    /** Answers the host's compatibility query. No older plug-in is replaced by this one, so the
        answer is an empty list; the processor is still built and dropped, as the wrappers of later
        framework versions do when they ask it for the classes it replaces. */
    class QuenlowPluginCompatibility final : public RefCounted<IPluginCompatibility>
    {
    public:
        tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
        {
            return answerQuery<IPluginCompatibility> (this, queried, obj,
                                                      { &FUnknown::iid, &IPluginCompatibility::iid });
        }

        tresult PLUGIN_API getCompatibilityJSON (IBStream* stream) override
        {
            if (stream == nullptr)
                return kInvalidArgument;

            juce::createPluginFilterOfType (juce::AudioProcessor::wrapperType_VST3).reset();

            char json[] = "[]";
            const auto length = (int32) std::strlen (json);
            int32 written = 0;

            if (stream->write (json, length, &written) != kResultOk || written != length)
                return kResultFalse;

            return kResultOk;
        }

    private:
        // Keeps the framework running as the wrapper's own objects do, its message thread
        // included, so that components come and go in any order around this object.
        FrameworkHold framework;
    };

    class QuenlowPluginFactory;
    QuenlowPluginFactory* globalFactory = nullptr;

    /** Lists the framework's classes followed by the compatibility class, and creates each. */
    class QuenlowPluginFactory final : public RefCounted<IPluginFactory3>
    {
    public:
        explicit QuenlowPluginFactory (IPluginFactory* frameworkFactoryToOwn)
            : framework (owned (frameworkFactoryToOwn)),
              framework2 (framework),
              framework3 (framework),
              numFrameworkClasses (framework != nullptr ? framework->countClasses() : 0)
        {
        }

        ~QuenlowPluginFactory() override
        {
            if (globalFactory == this)
                globalFactory = nullptr;
        }

        tresult PLUGIN_API queryInterface (const TUID queried, void** obj) override
        {
            return answerQuery<IPluginFactory3> (this, queried, obj,
                                                 { &FUnknown::iid, &IPluginFactory::iid,
                                                   &IPluginFactory2::iid, &IPluginFactory3::iid });
        }

        tresult PLUGIN_API getFactoryInfo (PFactoryInfo* info) override
        {
            return framework != nullptr ? framework->getFactoryInfo (info) : kInternalError;
        }

        int32 PLUGIN_API countClasses() override { return numFrameworkClasses + 1; }

        tresult PLUGIN_API getClassInfo (int32 index, PClassInfo* info) override
        {
            if (info == nullptr || ! isValidIndex (index))
                return kInvalidArgument;

            if (index == compatibilityIndex())
            {
                *info = PClassInfo (compatibilityClassInfo.cid, compatibilityClassInfo.cardinality,
                                    compatibilityClassInfo.category, compatibilityClassInfo.name);
                return kResultOk;
            }

            return framework->getClassInfo (index, info);
        }

        tresult PLUGIN_API getClassInfo2 (int32 index, PClassInfo2* info) override
        {
            if (info == nullptr || ! isValidIndex (index))
                return kInvalidArgument;

            if (index == compatibilityIndex())
            {
                *info = compatibilityClassInfo;
                return kResultOk;
            }

            return framework2 != nullptr ? framework2->getClassInfo2 (index, info) : kNotImplemented;
        }

        tresult PLUGIN_API getClassInfoUnicode (int32 index, PClassInfoW* info) override
        {
            if (info == nullptr || ! isValidIndex (index))
                return kInvalidArgument;

            if (index == compatibilityIndex())
            {
                info->fromAscii (compatibilityClassInfo);
                return kResultOk;
            }

            return framework3 != nullptr ? framework3->getClassInfoUnicode (index, info) : kNotImplemented;
        }

        tresult PLUGIN_API createInstance (FIDString cid, FIDString interfaceId, void** obj) override
        {
            if (obj == nullptr)
                return kInvalidArgument;

            *obj = nullptr;

            if (cid == nullptr || interfaceId == nullptr)
                return kInvalidArgument;

            if (FUnknownPrivate::iidEqual (cid, compatibilityClassId))
            {
                auto* instance = new QuenlowPluginCompatibility();
                const auto result = instance->queryInterface (interfaceId, obj);
                instance->release();
                return result;
            }

            return framework != nullptr ? framework->createInstance (cid, interfaceId, obj) : kNoInterface;
        }

        tresult PLUGIN_API setHostContext (FUnknown* context) override
        {
            return framework3 != nullptr ? framework3->setHostContext (context) : kNotImplemented;
        }

    private:
        int32 compatibilityIndex() const noexcept { return numFrameworkClasses; }
        bool isValidIndex (int32 index) const noexcept { return index >= 0 && index <= compatibilityIndex(); }

        IPtr<IPluginFactory> framework;
        FUnknownPtr<IPluginFactory2> framework2;
        FUnknownPtr<IPluginFactory3> framework3;
        const int32 numFrameworkClasses;
    };
}

JUCE_END_IGNORE_WARNINGS_GCC_LIKE

extern "C" SMTG_EXPORT_SYMBOL IPluginFactory* PLUGIN_API GetPluginFactory()
{
    // One factory for the module, as the framework keeps one: later calls share it and count a
    // reference each, and the last release lets both factories go.
    if (globalFactory == nullptr)
        globalFactory = new QuenlowPluginFactory (juceGetPluginFactory());
    else
        globalFactory->addRef();

    return globalFactory;
}
