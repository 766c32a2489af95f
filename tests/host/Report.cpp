/*
 * Collects a command's findings as "key: value" lines, joins them for printing and compares them
 * in order, one by one, with an expected file's text after dropping its blank and '#' lines. Both
 * sides are trimmed at the end, so trailing spaces never count.
 */
#include "Report.h"

void Report::add (const juce::String& key, const juce::String& value)
{
    // Trimming the end turns an empty value into "key:" rather than "key: ", which matches
    // expected lines trimmed the same way.
    lines.add ((key + ": " + value).trimEnd());
}

void Report::add (const juce::String& key, bool value)
{
    add (key, juce::String (value ? "yes" : "no"));
}

void Report::add (const juce::String& key, int value)
{
    add (key, juce::String (value));
}

juce::String Report::text() const
{
    return lines.joinIntoString ("\n") + "\n";
}

juce::String Report::quoted (const juce::String& s)
{
    return "\"" + s + "\"";
}

juce::StringArray Report::differencesFrom (const juce::String& expectedText) const
{
    juce::StringArray expected;

    for (const auto& line : juce::StringArray::fromLines (expectedText))
        if (line.trim().isNotEmpty() && ! line.trimStart().startsWithChar ('#'))
            expected.add (line.trimEnd());

    juce::StringArray differences;
    // Lines are matched by position, so one extra or missing line shifts and reports every later
    // line, with the shorter side shown as "(nothing)".
    const int count = juce::jmax (expected.size(), lines.size());

    for (int i = 0; i < count; ++i)
    {
        const auto want = i < expected.size() ? expected[i] : juce::String ("(nothing)");
        const auto got = i < lines.size() ? lines[i] : juce::String ("(nothing)");

        if (want != got)
            differences.add ("line " + juce::String (i + 1) + ": expected [" + want + "], got [" + got + "]");
    }

    return differences;
}
