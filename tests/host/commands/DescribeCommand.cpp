// The plug-in instance as the framework's VST3 hosting presents it to a DAW: its description,
// programs, buses, the channel layouts it accepts, tail and initial latency.

#include "HostCommand.h"
#include "HostedPlugin.h"
#include "Vst3Sdk.h"

namespace
{
    using Set = juce::AudioChannelSet;

    // Adds the bus count for one side, then one line per bus numbered from 1: its quoted name, the
    // description of its current layout and whether it is enabled. Each index below the count is
    // taken to give a bus, since the pointer is used without a check.
    void reportBuses (Report& report, juce::AudioProcessor& processor, bool isInput)
    {
        const juce::String side = isInput ? "input" : "output";
        const int count = processor.getBusCount (isInput);
        report.add (side + " buses", count);

        for (int i = 0; i < count; ++i)
        {
            const auto* bus = processor.getBus (isInput, i);
            report.add (side + " bus " + juce::String (i + 1),
                        Report::quoted (bus->getName()) + ", " + bus->getCurrentLayout().getDescription()
                            + (bus->isEnabled() ? ", enabled" : ", disabled"));
        }
    }

    juce::String text (const Steinberg::Vst::String128 s)
    {
        // Reads the SDK's String128 as UTF-16 text up to its terminating zero; the cast only
        // changes the pointer's element type, and no bytes are copied or converted.
        return juce::String (juce::CharPointer_UTF16 (reinterpret_cast<const juce::CharPointer_UTF16::CharType*> (s)));
    }

    /** Units and program lists, read from the component's unit interface as a host's preset
        browser reads them (the framework's hosting lists programs only behind a program-change
        parameter). */
    void reportUnitsAndPrograms (Report& report, const HostedPlugin& hosted)
    {
        using namespace Steinberg;
        // Asks the component for its unit interface; the pointer stays null when the component
        // does not implement it, and the report then says so instead of listing units.
        FUnknownPtr<Vst::IUnitInfo> units (hosted.component());

        if (units == nullptr)
        {
            report.add ("units", juce::String ("(no unit interface)"));
            return;
        }

        report.add ("units", (int) units->getUnitCount());
        for (int32 i = 0; i < units->getUnitCount(); ++i)
        {
            // Zero-initialised so that a unit whose getUnitInfo call fails (its result is not
            // checked) reports id 0 and an empty name rather than leftover memory.
            Vst::UnitInfo unit {};
            units->getUnitInfo (i, unit);
            report.add ("unit " + juce::String (i + 1),
                        "id=" + juce::String (unit.id) + " name=" + Report::quoted (text (unit.name))
                            + " program list=" + juce::String (unit.programListId));
        }

        report.add ("program lists", (int) units->getProgramListCount());
        for (int32 i = 0; i < units->getProgramListCount(); ++i)
        {
            Vst::ProgramListInfo list {};
            units->getProgramListInfo (i, list);
            report.add ("program list " + juce::String (i + 1),
                        "id=" + juce::String (list.id) + " name=" + Report::quoted (text (list.name))
                            + " programs=" + juce::String (list.programCount));

            // Programs are asked for by the list's id and a 0-based index, and reported numbered
            // from 1, as "program list 1 program 1" for the first.
            for (int32 p = 0; p < list.programCount; ++p)
            {
                // Cleared first so that a name the call leaves unwritten reads as empty text.
                Vst::String128 name {};
                units->getProgramName (list.id, p, name);
                report.add ("program list " + juce::String (i + 1) + " program " + juce::String (p + 1),
                            Report::quoted (text (name)));
            }
        }
    }

    // The plug-in is never prepared here, so every value reported is what the instance gives
    // straight after creation.
    void run (const juce::ArgumentList& args, Report& report)
    {
        HostedPlugin hosted (CommandLine::bundle (args));
        auto& plugin = hosted.instance();
        const auto& description = hosted.description();

        report.add ("name", Report::quoted (description.name));
        report.add ("manufacturer", Report::quoted (description.manufacturerName));
        report.add ("version", Report::quoted (description.version));
        report.add ("format", Report::quoted (description.pluginFormatName));
        report.add ("category", Report::quoted (description.category));
        report.add ("instrument", description.isInstrument);
        report.add ("accepts midi", plugin.acceptsMidi());
        report.add ("produces midi", plugin.producesMidi());
        report.add ("tail seconds", juce::String (plugin.getTailLengthSeconds()));

        reportUnitsAndPrograms (report, hosted);
        reportBuses (report, plugin, true);
        reportBuses (report, plugin, false);

        const struct
        {
            const char* name;
            Set in, out;
        } layouts[] = {
            { "mono -> mono", Set::mono(), Set::mono() },
            { "stereo -> stereo", Set::stereo(), Set::stereo() },
            { "mono -> stereo", Set::mono(), Set::stereo() },
            { "stereo -> mono", Set::stereo(), Set::mono() },
            { "LCR -> LCR", Set::createLCR(), Set::createLCR() },
            { "5.1 -> 5.1", Set::create5point1(), Set::create5point1() },
        };

        for (const auto& layout : layouts)
        {
            // Each request holds exactly one input bus and one output bus, so each answer is for
            // that single pair of buses with the two channel sets named in the table.
            juce::AudioProcessor::BusesLayout requested;
            requested.inputBuses.add (layout.in);
            requested.outputBuses.add (layout.out);
            report.add (juce::String ("layout ") + layout.name,
                        juce::String (plugin.checkBusesLayoutSupported (requested) ? "accepted" : "refused"));
        }

        // Read before any prepare call, this is the latency the plug-in declares at creation,
        // which may differ from what it reports once prepared at a given rate and block size.
        report.add ("latency before preparing", hosted.latency());
    }
}

HostCommand describeCommand()
{
    // The usage text is empty because run reads no options besides the bundle.
    return { "describe", "", "description, programs, buses, accepted layouts, tail and initial latency", run };
}
