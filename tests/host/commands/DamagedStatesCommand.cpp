// A damaged or hostile project reopened: the corpus of DamagedStates handed to the plug-in's
// audio component one after another, each twice (the second time every value is already what
// the first restore made it). After each, the plug-in must still run, every parameter must be
// in its range, and a fresh save must hold nothing but the effect's own state. States whose
// wrapper trailer does not fit must be refused by setState, changing nothing.

#include "DamagedStates.h"
#include "HostCommand.h"
#include "HostedPlugin.h"
#include "SavedState.h"
#include "tests/support/PublishedParameters.h"

#include <cmath>
#include <iostream>
#include <map>
#include <regex>

namespace
{
    /** The parameter as the product documents it (with its plain range), or nullptr. */
    const quenlow_test::PublishedParameter* rangeOf (const juce::String& id)
    {
        for (const auto& parameter : quenlow_test::publishedParameters)
            if (id == parameter.id)
                return &parameter;
        return nullptr;
    }

    /** What is wrong with a fresh save, or nothing: the root "Quenlow" with only the preset
        name, then one PARAM per parameter with only its id and a plain number in range. */
    juce::String problemsWithSave (const juce::MemoryBlock& saved)
    {
        const auto parts = SavedState::split (saved);

        if (! parts.hasTrailer || ! parts.privateData.hasType ("JUCEPrivateData"))
            return "no wrapper trailer";

        const auto xml = SavedState::processorXml (parts.processorPart);

        if (xml == nullptr)
            return "the processor's part does not read";

        if (xml->getTagName() != "Quenlow" || xml->getNumAttributes() != 1
            || xml->getAttributeName (0) != "quenlowCurrentPreset")
            return "the root is not the effect's: " + xml->getTagName() + " with " + juce::String (xml->getNumAttributes()) + " attributes";

        static const std::regex plainNumber ("-?[0-9]+(\\.[0-9]+)?([eE][-+]?[0-9]+)?");
        std::map<juce::String, int> seen;

        for (const auto* child : xml->getChildIterator())
        {
            const auto id = child->getStringAttribute ("id");
            const auto value = child->getStringAttribute ("value");
            const auto* range = rangeOf (id);

            if (child->getTagName() != "PARAM" || child->getNumAttributes() != 2 || range == nullptr
                || child->getAttributeName (0) != "id" || child->getAttributeName (1) != "value"
                || child->getNumChildElements() != 0)
                return "a foreign entry: " + child->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader());

            if (! std::regex_match (value.toStdString(), plainNumber))
                return id + " kept the text \"" + value.substring (0, 40) + "\"";

            const auto number = value.getDoubleValue();
            const auto slack = 1.0e-6 * ((double) range->end - (double) range->start);

            if (! (number >= range->start - slack && number <= range->end + slack))
                return id + " out of range: " + value;

            ++seen[id];
        }

        if (seen.size() != quenlow_test::numPublishedParameters
            || xml->getNumChildElements() != (int) quenlow_test::numPublishedParameters)
            return "not one entry per parameter";

        return {};
    }

    juce::String problemsWithParameters (juce::AudioPluginInstance& plugin)
    {
        for (auto* parameter : plugin.getParameters())
        {
            const auto value = parameter->getValue();
            if (! (value >= 0.0f && value <= 1.0f))
                return parameter->getName (100) + " at " + juce::String (value);
        }
        return {};
    }

    struct Tally
    {
        int cases = 0;
        int mustBeRefused = 0;
        int failures = 0;
    };

    void run (const juce::ArgumentList& args, Report& report)
    {
        HostedPlugin hosted (CommandLine::bundle (args));
        hosted.prepare (48000.0, 512);
        hosted.restoreState (SavedState::standaloneForm (args.getExistingFileForOption ("--from").loadFileAsString()));
        hosted.processSilence();

        const auto good = hosted.savedState();
        const auto only = args.getValueForOption ("--only");

        std::vector<juce::String> order;
        std::map<juce::String, Tally> tallies;

        for (const auto& c : DamagedStates::make (good))
        {
            if (only.isNotEmpty() && ! (c.category + ": " + c.description).contains (only))
                continue;

            if (tallies.find (c.category) == tallies.end())
                order.push_back (c.category);

            auto& tally = tallies[c.category];
            ++tally.cases;
            tally.mustBeRefused += c.mustBeRefused ? 1 : 0;

            const auto before = hosted.savedState();
            juce::String problem;

            for (int pass = 0; pass < 2 && problem.isEmpty(); ++pass)
            {
                // As a host hands back a project: straight to the component, whose answer is
                // checked, then the framework's own way (component, controller, parameters).
                const bool accepted = hosted.setComponentState (c.bytes);
                hosted.restoreState (c.bytes);
                hosted.processSilence();

                if (c.mustBeRefused && accepted)
                    problem = "setState did not refuse it";
                else if (c.mustBeRefused && hosted.savedState() != before)
                    problem = "refused, but the state changed";
            }

            if (problem.isEmpty())
                problem = problemsWithParameters (hosted.instance());

            if (problem.isEmpty())
                problem = problemsWithSave (hosted.savedState());

            if (problem.isNotEmpty())
            {
                ++tally.failures;
                std::cerr << c.category << ", " << c.description << ": " << problem << std::endl;
            }
        }

        int total = 0;
        for (const auto& category : order)
        {
            const auto& tally = tallies[category];
            total += tally.cases;
            report.add (category + ": states", tally.cases);
            report.add (category + ": plug-in running, parameters in range, fresh save clean", tally.failures == 0);

            if (tally.mustBeRefused > 0)
                report.add (category + ": trailers that do not fit, refused with nothing changed", tally.mustBeRefused);
        }

        report.add ("damaged states", total);

        // The plug-in is as good as new: the first state comes back whole.
        const bool accepted = hosted.setComponentState (good);
        hosted.processSilence();
        const auto again = SavedState::split (hosted.savedState()).processorPart;
        report.add ("the good state restores afterwards",
                    accepted && again == SavedState::split (good).processorPart);
    }
}

HostCommand damagedStatesCommand()
{
    return { "damaged-states", "--from=FILE [--only=TEXT]",
             "restores a corpus of damaged states made from FILE and reports what the plug-in made of them", run };
}
