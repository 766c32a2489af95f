// The module as a host's scanner reads it through the SDK's factory interfaces: exported entry
// points, factory information, every class record, and the compatibility class's answer.

#include "HostCommand.h"
#include "Vst3Module.h"

#include <cstdlib>

using namespace Steinberg;

DEF_CLASS_IID (IPluginCompatibility)

namespace
{
    juce::String text (const char8* s) { return juce::String (juce::CharPointer_UTF8 (s)); }
    juce::String text (const char16* s) { return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (s))); }

    juce::String hexBytes (const uint8* bytes, int count)
    {
        juce::StringArray parts;
        for (int i = 0; i < count; ++i)
            parts.add (juce::String::toHexString ((int) bytes[i]).paddedLeft ('0', 2).toUpperCase());
        return parts.joinIntoString (" ");
    }

    /** The same class ID as the Windows build lays it out (the SDK's COM-compatible order): the
        first word little-endian, the second as its high then its low half, each little-endian,
        and the last two words big-endian. */
    juce::String windowsBytes (uint32 w1, uint32 w2, uint32 w3, uint32 w4)
    {
        const uint8 bytes[16] = {
            uint8 (w1), uint8 (w1 >> 8), uint8 (w1 >> 16), uint8 (w1 >> 24),
            uint8 (w2 >> 16), uint8 (w2 >> 24), uint8 (w2), uint8 (w2 >> 8),
            uint8 (w3 >> 24), uint8 (w3 >> 16), uint8 (w3 >> 8), uint8 (w3),
            uint8 (w4 >> 24), uint8 (w4 >> 16), uint8 (w4 >> 8), uint8 (w4)
        };
        return hexBytes (bytes, 16);
    }

    void reportClassId (Report& report, const juce::String& prefix, const TUID cid)
    {
        uint32 w1 = 0, w2 = 0, w3 = 0, w4 = 0;
        FUID::fromTUID (cid).to4Int (w1, w2, w3, w4);

        juce::StringArray words;
        for (auto w : { w1, w2, w3, w4 })
            words.add (juce::String::toHexString ((juce::int64) w).paddedLeft ('0', 8).toUpperCase());

        const auto* bytes = reinterpret_cast<const uint8*> (cid);
        report.add (prefix + "id", words.joinIntoString (" "));
        report.add (prefix + "id bytes on this platform", hexBytes (bytes, 16));
        report.add (prefix + "id bytes on Windows", windowsBytes (w1, w2, w3, w4));
        report.add (prefix + "id codes", juce::String (reinterpret_cast<const char*> (bytes) + 8, 4) + " "
                                             + juce::String (reinterpret_cast<const char*> (bytes) + 12, 4));
    }

    bool unicodeRecordAgrees (const PClassInfoW& w, const PClassInfo2& a)
    {
        return FUnknownPrivate::iidEqual (w.cid, a.cid) && w.cardinality == a.cardinality
               && text (w.category) == text (a.category) && text (w.name) == text (a.name)
               && w.classFlags == a.classFlags && text (w.subCategories) == text (a.subCategories)
               && text (w.vendor) == text (a.vendor) && text (w.version) == text (a.version)
               && text (w.sdkVersion) == text (a.sdkVersion);
    }

    bool basicRecordAgrees (const PClassInfo& b, const PClassInfo2& a)
    {
        return FUnknownPrivate::iidEqual (b.cid, a.cid) && b.cardinality == a.cardinality
               && text (b.category) == text (a.category) && text (b.name) == text (a.name);
    }

    juce::String compatibilityJson (IPluginFactory& factory, const TUID cid)
    {
        IPluginCompatibility* compatibility = nullptr;
        if (factory.createInstance (cid, INLINE_UID_OF (IPluginCompatibility), reinterpret_cast<void**> (&compatibility)) != kResultOk
            || compatibility == nullptr)
            return "(no object)";

        IPtr<MemoryStream> stream (new MemoryStream(), false);
        const auto result = compatibility->getCompatibilityJSON (stream);
        compatibility->release();

        if (result != kResultOk)
            return "(query failed)";

        return juce::String::fromUTF8 (stream->getData(), (int) stream->getSize());
    }

#if JUCE_WINDOWS
    // A Windows host calls InitDll and ExitDll around its use of the module.
    const char* const entryPoints[] = { "GetPluginFactory", "InitDll", "ExitDll" };
    const char* const presetsFolderName = "%APPDATA%\\Quenlow\\Presets";

    /** Where the framework's application-data folder puts the presets on Windows: the user's
        roaming application data, which Windows also names in APPDATA, then Quenlow\Presets.
        Built from the environment here rather than asked of the framework. */
    juce::File presetsFolder()
    {
        return juce::File (juce::String (std::getenv ("APPDATA")) + "\\Quenlow\\Presets");
    }
#else
    // A Linux host calls ModuleEntry and ModuleExit around its use of the module.
    const char* const entryPoints[] = { "GetPluginFactory", "ModuleEntry", "ModuleExit" };
    const char* const presetsFolderName = "$HOME/.config/Quenlow/Presets";

    /** Where the framework's application-data folder puts the presets on Linux: ~/.config (it
        reads XDG_CONFIG_HOME only from ~/.config/user-dirs.dirs, which the host's empty HOME
        lacks), then Quenlow/Presets. Built from HOME here rather than asked of the framework. */
    juce::File presetsFolder()
    {
        return juce::File (juce::String (std::getenv ("HOME")) + "/.config/Quenlow/Presets");
    }
#endif

    void run (const juce::ArgumentList& args, Report& report)
    {
        const Vst3Module module (CommandLine::bundle (args));

        for (const char* symbol : entryPoints)
            report.add (juce::String ("exports ") + symbol, module.exportsSymbol (symbol));

        // The framework's own factory is wrapped by the module's and must not be reachable.
        report.add ("exports juceGetPluginFactory", module.exportsSymbol ("juceGetPluginFactory"));

        auto& factory = module.factory();
        FUnknownPtr<IPluginFactory2> factory2 (&factory);
        FUnknownPtr<IPluginFactory3> factory3 (&factory);
        report.add ("factory interfaces 2 and 3", factory2 != nullptr && factory3 != nullptr);

        if (factory2 == nullptr || factory3 == nullptr)
            return;

        PFactoryInfo info {};
        factory.getFactoryInfo (&info);
        report.add ("factory vendor", Report::quoted (text (info.vendor)));
        report.add ("factory url", Report::quoted (text (info.url)));
        report.add ("factory e-mail", Report::quoted (text (info.email)));
        report.add ("factory flags", (int) info.flags);

        const int count = factory.countClasses();
        report.add ("classes", count);

        for (int i = 0; i < count; ++i)
        {
            PClassInfo basic {};
            PClassInfo2 record {};
            PClassInfoW unicode {};
            factory.getClassInfo (i, &basic);
            factory2->getClassInfo2 (i, &record);
            factory3->getClassInfoUnicode (i, &unicode);

            const auto prefix = "class " + juce::String (i + 1) + " ";
            report.add (prefix + "category", Report::quoted (text (record.category)));
            report.add (prefix + "name", Report::quoted (text (record.name)));
            report.add (prefix + "sub-categories", Report::quoted (text (record.subCategories)));
            report.add (prefix + "vendor", Report::quoted (text (record.vendor)));
            report.add (prefix + "version", Report::quoted (text (record.version)));
            report.add (prefix + "sdk version", Report::quoted (text (record.sdkVersion)));
            report.add (prefix + "cardinality", juce::String::toHexString ((juce::int64) (uint32) record.cardinality).toUpperCase());
            report.add (prefix + "flags", (int) record.classFlags);
            reportClassId (report, prefix, record.cid);
            report.add (prefix + "basic and unicode records agree",
                        basicRecordAgrees (basic, record) && unicodeRecordAgrees (unicode, record));

            if (text (record.category) == kPluginCompatibilityClass)
            {
                // Answering the query builds and deletes a processor, which creates the presets folder.
                report.add (juce::String (presetsFolderName) + " before the compatibility query", presetsFolder().isDirectory());
                report.add (prefix + "compatibility json", compatibilityJson (factory, record.cid));
                report.add (juce::String (presetsFolderName) + " after the compatibility query", presetsFolder().isDirectory());
            }
        }

        PClassInfo beyond {};
        report.add ("class record past the end refused", factory.getClassInfo (count, &beyond) != kResultOk);
    }
}

HostCommand factoryCommand()
{
    return { "factory", "", "the module's entry points, factory information and class records", run };
}
