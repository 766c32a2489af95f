#pragma once

#include <array>

/** Parameter IDs, in the order hosts see them. They are stored in saved projects and
    preset files, and hosts derive automation IDs from them: never rename one. */
namespace ParamIDs
{
    inline constexpr const char* crossover = "crossover";
    inline constexpr const char* bandFocus = "bandFocus";
    inline constexpr const char* threshold = "threshold";
    inline constexpr const char* direction = "direction";
    inline constexpr const char* mode = "mode";
    inline constexpr const char* ratio = "ratio";
    inline constexpr const char* knee = "knee";
    inline constexpr const char* makeup = "makeup";
    inline constexpr const char* attack = "attack";
    inline constexpr const char* release = "release";
    inline constexpr const char* lookahead = "lookahead";
    inline constexpr const char* wet = "wet";
    inline constexpr const char* shape = "shape";
    inline constexpr const char* stereoLink = "stereoLink";
    inline constexpr const char* clip = "clip";
}

inline constexpr int numParameters = 15;

enum class ParameterKind
{
    number, // a float over its range
    choice, // two named choices; the plain value is the index
    toggle  // off or on; the plain value is 0 or 1
};

/** Where the processor puts a parameter's plain value in its per-block record: a number
    field gets the value times `scale`, a switch is on when the value is above 0.5. A
    parameter the record does not hold (the soft clip, which the engine takes as a separate
    flag) has neither. */
template <typename Record>
struct ParameterDestination
{
    constexpr ParameterDestination() = default;
    constexpr ParameterDestination (float Record::*field, float scaleToApply = 1.0f) : number (field), scale (scaleToApply) {}
    constexpr ParameterDestination (bool Record::*field) : isOn (field) {}

    constexpr bool holdsValue() const noexcept { return number != nullptr || isOn != nullptr; }

    constexpr void store (Record& record, float plain) const noexcept
    {
        if (number != nullptr)
            record.*number = plain * scale;
        else if (isOn != nullptr)
            record.*isOn = plain > 0.5f;
    }

    float Record::*number = nullptr;
    float scale = 1.0f;
    bool Record::*isOn = nullptr;
};

/** One parameter. Numbers have the range (start, end, interval, skew) and the default in
    their own units; choices and toggles have the plain range 0 to 1 in steps of 1 and their
    default as an index. Only numbers have a label; nullptr means none. */
template <typename Record>
struct ParameterRow
{
    const char* id;
    const char* name;
    ParameterKind kind;
    float start, end, interval, skew;
    float defaultValue;
    const char* label;
    std::array<const char*, 2> choices;
    ParameterDestination<Record> destination;
};

/** The effect's parameters, one row each, in the order in which they are added to the
    layout, which is the order hosts see them in. Everything about a parameter is read from
    here: the layout, the factory presets' value order, the processor's per-block snapshot and
    the defaults of the record it fills. The table is a template on that record only so that
    the record (DynamicsParams) can take its own defaults from it; the effect uses
    parameterTable<DynamicsParams>. */
// clang-format off
template <typename Record>
inline constexpr std::array<ParameterRow<Record>, numParameters> parameterTable { {
  //  id                    name              kind                    start   end      step   skew   default label    choices                    lands in DynamicsParams
    { ParamIDs::crossover,  "Crossover",      ParameterKind::number,  20.0f,  2000.0f, 0.01f, 0.35f, 220.0f, "Hz",    {},                        { &Record::crossoverHz } },
    { ParamIDs::bandFocus,  "Low / High",     ParameterKind::number,  -1.0f,  1.0f,    0.01f, 1.0f,  0.0f,   nullptr, {},                        { &Record::bandFocus } },
    { ParamIDs::threshold,  "Threshold",      ParameterKind::number,  -60.0f, 0.0f,    0.1f,  1.0f,  -18.0f, "dB",    {},                        { &Record::thresholdDb } },
    { ParamIDs::direction,  "Direction",      ParameterKind::choice,  0.0f,   1.0f,    1.0f,  1.0f,  0.0f,   nullptr, { "DOWN", "UP" },          { &Record::upward } },
    { ParamIDs::mode,       "Mode",           ParameterKind::choice,  0.0f,   1.0f,    1.0f,  1.0f,  0.0f,   nullptr, { "NORMAL", "FISHY" },     { &Record::fishy } },
    { ParamIDs::ratio,      "Ratio",          ParameterKind::number,  1.0f,   20.0f,   0.01f, 0.4f,  3.0f,   ":1",    {},                        { &Record::ratio } },
    { ParamIDs::knee,       "Knee",           ParameterKind::number,  0.0f,   24.0f,   0.1f,  1.0f,  6.0f,   "dB",    {},                        { &Record::kneeDb } },
    { ParamIDs::makeup,     "Makeup",         ParameterKind::number,  0.0f,   100.0f,  1.0f,  1.0f,  100.0f, "%",     {},                        { &Record::makeupAmount, 0.01f } }, // percent to fraction
    { ParamIDs::attack,     "Attack",         ParameterKind::number,  0.1f,   200.0f,  0.1f,  0.35f, 12.0f,  "ms",    {},                        { &Record::attackMs } },
    { ParamIDs::release,    "Release",        ParameterKind::number,  5.0f,   2000.0f, 1.0f,  0.35f, 160.0f, "ms",    {},                        { &Record::releaseMs } },
    { ParamIDs::lookahead,  "Look ahead",     ParameterKind::number,  0.0f,   20.0f,   0.1f,  1.0f,  0.0f,   "ms",    {},                        { &Record::lookaheadMs } },
    { ParamIDs::wet,        "Wet / Dry",      ParameterKind::number,  0.0f,   1.0f,    0.01f, 1.0f,  1.0f,   nullptr, {},                        { &Record::wet } },
    { ParamIDs::shape,      "Dynamics shape", ParameterKind::choice,  0.0f,   1.0f,    1.0f,  1.0f,  0.0f,   nullptr, { "COMPRESS", "EXPAND" },  { &Record::expand } },
    { ParamIDs::stereoLink, "Stereo link",    ParameterKind::toggle,  0.0f,   1.0f,    1.0f,  1.0f,  1.0f,   nullptr, {},                        { &Record::stereoLink } },
    { ParamIDs::clip,       "Soft clip",      ParameterKind::toggle,  0.0f,   1.0f,    1.0f,  1.0f,  1.0f,   nullptr, {},                        {} },
} };
// clang-format on

/** The value a record field starts from: the default of the parameter that lands in it,
    converted as the snapshot converts it. */
template <typename Record>
constexpr float defaultFor (float Record::*field) noexcept
{
    for (const auto& row : parameterTable<Record>)
        if (row.destination.number == field)
            return row.defaultValue * row.destination.scale;

    return 0.0f;
}

template <typename Record>
constexpr bool defaultFor (bool Record::*field) noexcept
{
    for (const auto& row : parameterTable<Record>)
        if (row.destination.isOn == field)
            return row.defaultValue > 0.5f;

    return false;
}
