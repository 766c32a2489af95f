#pragma once

#include <juce_core/juce_core.h>

/** What a command found, one fact per line ("key: value"). It is printed, and compared with an
    expected file when the command line asks for it. */
class Report
{
public:
    void add (const juce::String& key, const juce::String& value);
    void add (const juce::String& key, bool value);
    void add (const juce::String& key, int value);

    juce::String text() const;

    /** Compares with the text of an expected file, in which blank lines and lines starting
        with '#' (notes on where the numbers come from) are skipped. Returns a description
        of every difference; empty when the report matches. */
    juce::StringArray differencesFrom (const juce::String& expectedText) const;

    static juce::String quoted (const juce::String& s);

private:
    juce::StringArray lines;
};
