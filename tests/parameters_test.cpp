/*
 * Checks the processor's published parameters against the publishedParameters table (ids, names,
 * labels, ranges, step counts, kinds and defaults, in host order), then checks that the per-block
 * snapshot turns each plain value into the right DynamicsParams field. The landings table pairs
 * each published entry, index by index, with the member it fills, and expectFieldsAsIn uses it to
 * compare two records field by field. Tests that walk landings and publishedParameters together
 * first assert that the ids match, so the two tables must stay in the same order.
 */
#include "support/PresetTestSupport.h"
#include "support/PublishedParameters.h"

#include <cmath>

using namespace quenlow_test;

namespace
{
    constexpr int continuous = 0x7fffffff; // the framework's step count for a continuous value

    /** Where the per-block snapshot puts each parameter, in host order: a number field gets the
        plain value times `scale`, a switch is on above 0.5. "clip" lands nowhere: the engine
        takes it as a flag of its own. */
    struct Landing
    {
        const char* id;
        // Null for a switch; when both member pointers are null, as for "clip", every comparison
        // skips the entry.
        float DynamicsParams::*number;
        float scale;
        bool DynamicsParams::*isOn;
    };

    // Order matches publishedParameters entry for entry; the count is checked against
    // numPublishedParameters before any walk relies on it.
    const Landing landings[] = {
        { "crossover", &DynamicsParams::crossoverHz, 1.0f, nullptr },
        { "bandFocus", &DynamicsParams::bandFocus, 1.0f, nullptr },
        { "threshold", &DynamicsParams::thresholdDb, 1.0f, nullptr },
        { "direction", nullptr, 0.0f, &DynamicsParams::upward },
        { "mode", nullptr, 0.0f, &DynamicsParams::fishy },
        { "ratio", &DynamicsParams::ratio, 1.0f, nullptr },
        { "knee", &DynamicsParams::kneeDb, 1.0f, nullptr },
        { "makeup", &DynamicsParams::makeupAmount, 0.01f, nullptr },
        { "attack", &DynamicsParams::attackMs, 1.0f, nullptr },
        { "release", &DynamicsParams::releaseMs, 1.0f, nullptr },
        { "lookahead", &DynamicsParams::lookaheadMs, 1.0f, nullptr },
        { "wet", &DynamicsParams::wet, 1.0f, nullptr },
        { "shape", nullptr, 0.0f, &DynamicsParams::expand },
        { "stereoLink", nullptr, 0.0f, &DynamicsParams::stereoLink },
        { "clip", nullptr, 0.0f, nullptr },
    };

    /** Each landing's field in `record` equals the same field in `expected`, but for `except`.
        Numbers within a few steps of the last bit: a parameter holds its default as it comes
        back through its skewed range. */
    void expectFieldsAsIn (const DynamicsParams& record, const DynamicsParams& expected, const char* except = "")
    {
        for (const auto& landing : landings)
        {
            // The default empty `except` matches no id, so then every field is compared.
            if (juce::String (landing.id) == except)
                continue;

            if (landing.number != nullptr)
            {
                EXPECT_FLOAT_EQ (record.*landing.number, expected.*landing.number) << landing.id;
            }
            else if (landing.isOn != nullptr)
            {
                EXPECT_EQ (record.*landing.isOn, expected.*landing.isOn) << landing.id;
            }
        }
    }
}

TEST (ParameterLayout, HostSeesFifteenParametersInOrderWithNamesLabelsRangesAndDefaults)
{
    QuenlowAudioProcessor processor;
    const auto& params = processor.getParameters();
    // Stops the test on a count mismatch, so publishedParameters[i] below stays within the table.
    ASSERT_EQ ((size_t) params.size(), numPublishedParameters);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& expected = publishedParameters[i];
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (param, nullptr);
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (param->getParameterID(), expected.id);
        EXPECT_EQ (param->getName (100), expected.name);
        EXPECT_EQ (param->getLabel(), expected.label);

        const auto& range = param->getNormalisableRange();
        EXPECT_EQ (range.start, expected.start);
        EXPECT_EQ (range.end, expected.end);
        EXPECT_EQ (range.interval, expected.interval);
        EXPECT_EQ (range.skew, expected.skew);

        const bool isNumber = expected.kind == PublishedKind::number;
        // Number parameters report the framework's continuous count; toggles and two-way choices
        // report two steps.
        EXPECT_EQ (param->getNumSteps(), isNumber ? continuous : 2);

        if (expected.kind == PublishedKind::choice)
        {
            auto* choice = dynamic_cast<juce::AudioParameterChoice*> (param);
            ASSERT_NE (choice, nullptr);
            // A choice is expected to offer exactly the two names in the table, in that order.
            EXPECT_EQ (choice->choices, juce::StringArray (expected.choices[0], expected.choices[1]));
        }

        EXPECT_EQ (dynamic_cast<juce::AudioParameterBool*> (param) != nullptr, expected.kind == PublishedKind::toggle);

        // The normalised default is the default's proportion of the range raised to the skew: for
        // example, a range of 0 to 100 with default 25 and skew 0.5 gives 0.25 to the power 0.5,
        // which is 0.5.
        const float expectedNormalised = std::pow ((expected.defaultValue - expected.start) / (expected.end - expected.start), expected.skew);
        EXPECT_NEAR (param->getDefaultValue(), expectedNormalised, 1.0e-4f);
        // The raw value is the plain value, not the normalised one, so it must equal the published
        // default almost exactly.
        EXPECT_NEAR (processor.parameters.getRawParameterValue (expected.id)->load(), expected.defaultValue, 1.0e-6f);
    }
}

TEST (ParameterLayout, NormalisedDefaultsMatchThePublishedFigures)
{
    QuenlowAudioProcessor processor;
    const struct
    {
        const char* id;
        float normalised;
    } figures[] = {
        { "crossover", 0.448f },
        { "ratio", 0.406f },
        { "attack", 0.373f },
        { "release", 0.409f },
        { "threshold", 0.7f },
        { "knee", 0.25f },
        { "bandFocus", 0.5f },
    };
    for (const auto& f : figures)
        EXPECT_NEAR (processor.parameters.getParameter (f.id)->getDefaultValue(), f.normalised, 1.0e-3f) << f.id;
}

TEST (ParameterSnapshot, ConvertsPercentAndSwitchesStrictlyAboveHalf)
{
    QuenlowAudioProcessor processor;
    setPlain (processor, "makeup", 50.0f);
    setPlain (processor, "bandFocus", -1.0f);
    setPlain (processor, "direction", 1.0f);
    setPlain (processor, "stereoLink", 0.0f);

    // "makeup" is a percentage scaled by 0.01, so 50 becomes 0.5; switches not set here keep their
    // defaults, and an untouched number such as the threshold keeps -18 dB.
    const auto snapshot = processor.snapshotParameters();
    EXPECT_FLOAT_EQ (snapshot.makeupAmount, 0.5f);
    EXPECT_FLOAT_EQ (snapshot.bandFocus, -1.0f);
    EXPECT_TRUE (snapshot.upward);
    EXPECT_FALSE (snapshot.expand);
    EXPECT_FALSE (snapshot.fishy);
    EXPECT_FALSE (snapshot.stereoLink);
    EXPECT_FLOAT_EQ (snapshot.thresholdDb, -18.0f);
}

TEST (ParameterSnapshot, FreshRecordHoldsThePublishedDefaultsAndSoDoesTheSnapshotAtDefaults)
{
    // A default-constructed record must already hold each published default, numbers multiplied by
    // their scale and switches on only for a default above 0.5.
    const DynamicsParams fresh;

    ASSERT_EQ (std::size (landings), numPublishedParameters);

    for (size_t i = 0; i < std::size (landings); ++i)
    {
        const auto& landing = landings[i];
        const auto& published = publishedParameters[i];
        ASSERT_STREQ (landing.id, published.id);

        if (landing.number != nullptr)
        {
            EXPECT_FLOAT_EQ (fresh.*landing.number, published.defaultValue * landing.scale) << landing.id;
        }
        else if (landing.isOn != nullptr)
        {
            EXPECT_EQ (fresh.*landing.isOn, published.defaultValue > 0.5f) << landing.id;
        }
    }

    QuenlowAudioProcessor processor;
    // At defaults the snapshot must match the fresh record; "clip" is left out because it has no
    // field.
    expectFieldsAsIn (processor.snapshotParameters(), fresh);
}

TEST (ParameterSnapshot, EachParameterLandsInItsOwnFieldOnly)
{
    for (size_t i = 0; i < std::size (landings); ++i)
    {
        const auto& landing = landings[i];
        const auto& published = publishedParameters[i];
        ASSERT_STREQ (landing.id, published.id);
        SCOPED_TRACE (landing.id);

        // A number a third of the way along its range, which is no default; a switch flipped.
        QuenlowAudioProcessor processor;
        // For example, a range of -60 to 0 gives -60 + 0.3 * 60 = -42; a switch whose default is 0
        // is set to 1.
        const float value = published.kind == PublishedKind::number ? published.start + 0.3f * (published.end - published.start)
                                                                    : 1.0f - published.defaultValue;
        setPlain (processor, landing.id, value);
        // The value is read back because the parameter may round what was set; the assertion makes
        // sure the reading still differs from the default.
        const float plain = plainValue (processor, landing.id);
        ASSERT_NE (plain, published.defaultValue);

        const auto snapshot = processor.snapshotParameters();

        if (landing.number != nullptr)
        {
            // The field holds the value read back times its scale, so percentages arrive as
            // fractions.
            EXPECT_FLOAT_EQ (snapshot.*landing.number, plain * landing.scale);
        }
        else if (landing.isOn != nullptr)
        {
            EXPECT_EQ (snapshot.*landing.isOn, plain > 0.5f);
        }

        // All other fields must stay at their fresh defaults, which shows that a parameter writes
        // into no field but its own.
        expectFieldsAsIn (snapshot, DynamicsParams(), landing.id);
    }
}
