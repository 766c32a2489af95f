// Instances created and released in the orders hosts use: the compatibility object held while
// audio components come and go (as a validator that checks one class at a time does), and
// taken and dropped while a component lives. Every step must return; a watchdog fails the run
// when one does not.

#include "HostCommand.h"
#include "Vst3Module.h"
#include "Watchdog.h"

#include <deque>
#include <iterator>

using namespace Steinberg;

namespace
{
    // Each value is one call a host makes. InstancePlayer::perform carries it out, and run plays
    // lists of these steps in order, stopping at the first one that reports a problem.
    enum class Step
    {
        holdCompatibility, // create the compatibility object and keep it
        askCompatibility,  // ask the held object for its JSON description
        dropCompatibility, // release it
        createComponent,   // create and initialise an audio component and keep it
        releaseComponent   // terminate and release the oldest component still held
    };

    // A named list of steps played on a fresh InstancePlayer. The name labels the watchdog steps
    // and the report line.
    struct Order
    {
        const char* name;
        std::vector<Step> steps;
    };

    // Gives each step a readable label for the watchdog and for the report of a failed step. The
    // empty string after the switch is reached only for a value outside the enum.
    juce::String stepName (Step step)
    {
        switch (step)
        {
            case Step::holdCompatibility: return "create the compatibility object";
            case Step::askCompatibility: return "ask for the compatibility JSON";
            case Step::dropCompatibility: return "release the compatibility object";
            case Step::createComponent: return "create an audio component";
            case Step::releaseComponent: return "release an audio component";
        }
        return {};
    }

    /** The class ID of the first class of the factory in this category. */
    FUID classOfCategory (IPluginFactory& factory, const char* category)
    {
        // Scans the classes in index order and takes the first whose category matches exactly.
        // Classes whose info cannot be read are skipped, and if none matches the run fails.
        for (int32 i = 0; i < factory.countClasses(); ++i)
        {
            PClassInfo info;
            if (factory.getClassInfo (i, &info) == kResultOk && juce::String (info.category) == category)
                return FUID::fromTUID (info.cid);
        }

        juce::ConsoleApplication::fail (juce::String ("The factory has no class of category ") + category);
        return {};
    }

    // Holds at most one compatibility object and any number of components, each with the reference
    // the factory gave it, until a release step or the destructor lets it go.
    class InstancePlayer
    {
    public:
        // Both class IDs are looked up once here, so a factory lacking either category fails the
        // run before any step is played.
        explicit InstancePlayer (IPluginFactory& f)
            : factory (f),
              componentClass (classOfCategory (f, kVstAudioEffectClass)),
              compatibilityClass (classOfCategory (f, kPluginCompatibilityClass))
        {
        }

        // Whatever an order left held, whether it ended early or by design, is released here:
        // components first, oldest first, then the compatibility object.
        ~InstancePlayer()
        {
            while (! components.empty())
                perform (Step::releaseComponent);

            if (compatibility != nullptr)
                perform (Step::dropCompatibility);
        }

        /** Returns a description of what went wrong, or nothing. */
        juce::String perform (Step step)
        {
            switch (step)
            {
                case Step::holdCompatibility:
                {
                    // Taking a second object would lose the pointer to the first, so this is
                    // reported as a problem instead.
                    if (compatibility != nullptr)
                        return "a compatibility object is already held";

                    void* object = nullptr;
                    if (factory.createInstance (compatibilityClass.toTUID(), IPluginCompatibility::iid, &object) != kResultOk
                        || object == nullptr)
                        return "no compatibility object";

                    compatibility = static_cast<IPluginCompatibility*> (object);
                    return {};
                }

                case Step::askCompatibility:
                {
                    if (compatibility == nullptr)
                        return "no compatibility object is held";

                    // The stream starts with one reference and the IPtr takes it without adding
                    // another, so the stream is freed when the IPtr goes out of scope.
                    IPtr<MemoryStream> stream (new MemoryStream(), false);
                    if (compatibility->getCompatibilityJSON (stream) != kResultOk)
                        return "the compatibility query failed";

                    const auto json = juce::String::fromUTF8 (stream->getData(), (int) stream->getSize());
                    // Only the exact text [] passes. Any other answer, even an empty list written
                    // with white space, is reported together with the JSON.
                    return json == "[]" ? juce::String() : "unexpected compatibility JSON " + json;
                }

                case Step::dropCompatibility:
                    if (compatibility == nullptr)
                        return "no compatibility object is held";

                    // The pointer is cleared after release so that later steps and the destructor
                    // see no object held.
                    compatibility->release();
                    compatibility = nullptr;
                    return {};

                case Step::createComponent:
                {
                    void* object = nullptr;
                    if (factory.createInstance (componentClass.toTUID(), Vst::IComponent::iid, &object) != kResultOk
                        || object == nullptr)
                        return "no audio component";

                    auto* component = static_cast<Vst::IComponent*> (object);
                    // Kept before initialising, so a component whose initialise fails is still
                    // terminated and released by a later step or by the destructor.
                    components.push_back (component);
                    return component->initialize (nullptr) == kResultOk ? juce::String() : "the component did not initialise";
                }

                case Step::releaseComponent:
                {
                    if (components.empty())
                        return "no component is held";

                    // Components leave in the order they were created, and each is terminated
                    // before its final release.
                    auto* component = components.front();
                    components.pop_front();
                    component->terminate();
                    component->release();
                    return {};
                }
            }

            return "unknown step";
        }

    private:
        IPluginFactory& factory;
        const FUID componentClass, compatibilityClass;
        IPluginCompatibility* compatibility = nullptr;
        std::deque<Vst::IComponent*> components;
    };

    void run (const juce::ArgumentList& args, Report& report)
    {
        using S = Step;
        // Order 3 interleaves the two kinds of object: a component is created, and the
        // compatibility object is held and asked while that component lives. That component goes
        // and a second comes, the object is dropped under it, then a third comes and goes.
        const Order orders[] = {
            { "compatibility object held while components come and go",
              { S::holdCompatibility, S::askCompatibility, S::createComponent, S::releaseComponent,
                S::createComponent, S::releaseComponent, S::createComponent, S::releaseComponent, S::dropCompatibility } },
            { "compatibility object held, never asked",
              { S::holdCompatibility, S::createComponent, S::releaseComponent, S::createComponent,
                S::releaseComponent, S::dropCompatibility } },
            { "compatibility object taken and dropped while a component lives",
              { S::createComponent, S::holdCompatibility, S::askCompatibility, S::releaseComponent,
                S::createComponent, S::dropCompatibility, S::releaseComponent, S::createComponent, S::releaseComponent } },
            { "compatibility queries alone, then components",
              { S::holdCompatibility, S::askCompatibility, S::dropCompatibility, S::holdCompatibility,
                S::askCompatibility, S::dropCompatibility, S::createComponent, S::releaseComponent } },
        };

        // --order=N plays only the Nth order.
        const int only = (int) CommandLine::number (args, "--order", 0);
        // Zero, the default, plays all four orders, and 1 to 4 pick one. A negative number or one
        // above 4 fails before the module is loaded.
        if (only < 0 || only > (int) std::size (orders))
            juce::ConsoleApplication::fail ("Expected --order=1.." + juce::String ((int) std::size (orders)));

        // One watchdog spans all orders, with 60 seconds unless --watchdog gives another limit.
        // Each step below gives it the label of the step about to run, so a hang names that step.
        Watchdog watchdog (watchdogSeconds (args, 60.0), "instances");

        // One load of the module for all orders, as a validator keeps it between its tests.
        Vst3Module module (CommandLine::bundle (args));

        for (int n = 1; n <= (int) std::size (orders); ++n)
        {
            if (only != 0 && n != only)
                continue;

            const auto& order = orders[n - 1];
            // A fresh player per order, so nothing one order holds carries into the next: its
            // destructor releases the leftovers at the end of each pass.
            InstancePlayer player (module.factory());
            // This text also marks that no step has failed yet. The loop below runs only while
            // outcome still equals it, so the first problem ends the order.
            juce::String outcome = "every step returned";

            for (size_t i = 0; i < order.steps.size() && outcome == "every step returned"; ++i)
            {
                watchdog.step (juce::String (order.name) + ", step " + juce::String ((int) i + 1) + ": "
                               + stepName (order.steps[i]));

                const auto problem = player.perform (order.steps[i]);
                if (problem.isNotEmpty())
                    outcome = "step " + juce::String ((int) i + 1) + " (" + stepName (order.steps[i]) + "): " + problem;
            }

            // Labels the release that the player's destructor does at the end of this pass, so a
            // hang there is named too.
            watchdog.step (juce::String (order.name) + ": releasing what is still held");
            report.add (order.name, outcome);
        }
    }
}

HostCommand instancesCommand()
{
    return { "instances", "[--order=N] [--watchdog=SECONDS]",
             "creates and releases compatibility objects and audio components in the orders hosts use", run };
}
