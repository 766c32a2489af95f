#include "processor/QuenlowAudioProcessor.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        const char* label;
        float start, end, skew, defaultValue; // start == end marks a choice or bool
        int steps;                             // number of steps a host sees
    };

    constexpr int continuous = 0x7fffffff; // the framework's step count for a continuous value

    const ExpectedParameter expectedParameters[] = {
        { "crossover",  "Crossover",      "Hz", 20.0f, 2000.0f, 0.35f, 220.0f, continuous },
        { "bandFocus",  "Low / High",     "",   -1.0f, 1.0f, 1.0f, 0.0f, continuous },
        { "threshold",  "Threshold",      "dB", -60.0f, 0.0f, 1.0f, -18.0f, continuous },
        { "direction",  "Direction",      "",   0.0f, 0.0f, 1.0f, 0.0f, 2 },
        { "mode",       "Mode",           "",   0.0f, 0.0f, 1.0f, 0.0f, 2 },
        { "ratio",      "Ratio",          ":1", 1.0f, 20.0f, 0.4f, 3.0f, continuous },
        { "knee",       "Knee",           "dB", 0.0f, 24.0f, 1.0f, 6.0f, continuous },
        { "makeup",     "Makeup",         "%",  0.0f, 100.0f, 1.0f, 100.0f, continuous },
        { "attack",     "Attack",         "ms", 0.1f, 200.0f, 0.35f, 12.0f, continuous },
        { "release",    "Release",        "ms", 5.0f, 2000.0f, 0.35f, 160.0f, continuous },
        { "lookahead",  "Look ahead",     "ms", 0.0f, 20.0f, 1.0f, 0.0f, continuous },
        { "wet",        "Wet / Dry",      "",   0.0f, 1.0f, 1.0f, 1.0f, continuous },
        { "shape",      "Dynamics shape", "",   0.0f, 0.0f, 1.0f, 0.0f, 2 },
        { "stereoLink", "Stereo link",    "",   0.0f, 0.0f, 1.0f, 1.0f, 2 },
        { "clip",       "Soft clip",      "",   0.0f, 0.0f, 1.0f, 1.0f, 2 },
    };
}

TEST (ParameterLayout, HostSeesFifteenParametersInOrderWithNamesLabelsAndDefaults)
{
    QuenlowAudioProcessor processor;
    const auto& params = processor.getParameters();
    ASSERT_EQ (params.size(), 15);

    for (int i = 0; i < params.size(); ++i)
    {
        const auto& expected = expectedParameters[i];
        auto* param = dynamic_cast<juce::RangedAudioParameter*> (params[i]);
        ASSERT_NE (param, nullptr);
        SCOPED_TRACE (expected.id);

        EXPECT_EQ (param->getParameterID(), expected.id);
        EXPECT_EQ (param->getName (100), expected.name);
        EXPECT_EQ (param->getLabel(), expected.label);
        EXPECT_EQ (param->getNumSteps(), expected.steps);

        const bool isFloat = expected.start != expected.end;
        const float expectedNormalised = isFloat
            ? std::pow ((expected.defaultValue - expected.start) / (expected.end - expected.start), expected.skew)
            : expected.defaultValue;
        EXPECT_NEAR (param->getDefaultValue(), expectedNormalised, 1.0e-4f);
        EXPECT_NEAR (processor.parameters.getRawParameterValue (expected.id)->load(), expected.defaultValue, 1.0e-6f);
    }
}

TEST (ParameterLayout, NormalisedDefaultsMatchThePublishedFigures)
{
    QuenlowAudioProcessor processor;
    const struct { const char* id; float normalised; } figures[] = {
        { "crossover", 0.448f }, { "ratio", 0.406f }, { "attack", 0.373f }, { "release", 0.409f },
        { "threshold", 0.7f },   { "knee", 0.25f },   { "bandFocus", 0.5f },
    };
    for (const auto& f : figures)
        EXPECT_NEAR (processor.parameters.getParameter (f.id)->getDefaultValue(), f.normalised, 1.0e-3f) << f.id;
}

TEST (ParameterSnapshot, ConvertsPercentAndSwitchesStrictlyAboveHalf)
{
    QuenlowAudioProcessor processor;
    auto set = [&] (const char* id, float plain)
    {
        auto* p = processor.parameters.getParameter (id);
        p->setValueNotifyingHost (p->convertTo0to1 (plain));
    };

    set ("makeup", 50.0f);
    set ("bandFocus", -1.0f);
    set ("direction", 1.0f);
    set ("stereoLink", 0.0f);

    const auto snapshot = processor.snapshotParameters();
    EXPECT_FLOAT_EQ (snapshot.makeupAmount, 0.5f);
    EXPECT_FLOAT_EQ (snapshot.bandFocus, -1.0f);
    EXPECT_TRUE (snapshot.upward);
    EXPECT_FALSE (snapshot.expand);
    EXPECT_FALSE (snapshot.fishy);
    EXPECT_FALSE (snapshot.stereoLink);
    EXPECT_FLOAT_EQ (snapshot.thresholdDb, -18.0f);
}
