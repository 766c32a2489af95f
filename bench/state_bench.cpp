// Cost of hostile saved states once they are in: restoring one, then what the panel and the
// host do afterwards (the modified test runs every 33 ms tick, a save whenever the host asks).
// Shapes: the effect's own state; junk nested 1000 levels below the root (about 7 KB); 50000
// root attributes; and junk at the edge of what is read (8 levels, 256 elements, 1020
// attributes), which is read and then dropped.

#include "processor/ParameterLayout.h"
#include "processor/QuenlowAudioProcessor.h"

#include <benchmark/benchmark.h>

#include <string>

namespace
{
    // One PARAM element for each row of the parameter table, each with value 1, as the content of
    // the effect's own state.
    std::string params()
    {
        std::string s;
        for (const auto& row : parameterTable<DynamicsParams>)
            s += std::string ("<PARAM id=\"") + row.id + "\" value=\"1\"/>";
        return s;
    }

    std::string repeated (const std::string& s, int count)
    {
        std::string r;
        for (int i = 0; i < count; ++i)
            r += s;
        return r;
    }

    // Shape 0 is the own state alone. Shape 1 appends 1000 nested x elements (3000 bytes of
    // openings and 4000 of closings, hence about 7 KB). Shape 2 adds 50000 root attributes. Shape
    // 3 adds 990 root attributes, 7 nested levels and 256 - 16 - 7 = 233 empty junk elements.
    std::string document (int shape)
    {
        std::string rootAttributes, content = params();

        switch (shape)
        {
            case 1: content += repeated ("<x>", 1000) + repeated ("</x>", 1000); break;
            case 2:
                // Counts down from 49999 to 0, so the names run from a49999 to a0 and each one is
                // distinct.
                for (int i = 50000; --i >= 0;)
                    rootAttributes += " a" + std::to_string (i) + "=\"0\"";
                break;
            case 3:
                for (int i = 990; --i >= 0;)
                    rootAttributes += " a" + std::to_string (i) + "=\"0\"";
                content += repeated ("<x>", 7) + repeated ("</x>", 7) + repeated ("<junk/>", 256 - 16 - 7);
                break;
            default: break;
        }

        return "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Quenlow quenlowCurrentPreset=\"Bench\"" + rootAttributes + ">"
               + content + "</Quenlow>";
    }

    juce::MemoryBlock blob (int shape)
    {
        const auto text = document (shape);
        juce::MemoryBlock block;
        // Each word is appended as four bytes, lowest byte first: a fixed header word, then the
        // length of the text.
        const juce::uint32 words[] = { 0x21324356, (juce::uint32) text.size() };
        for (auto word : words)
            for (int shift = 0; shift < 32; shift += 8)
            {
                const auto b = (char) ((word >> shift) & 0xff);
                block.append (&b, 1);
            }
        // The extra byte copies the string's terminating null after the text.
        block.append (text.data(), text.size() + 1);
        return block;
    }

    const char* const shapeNames[] = { "own", "nested 1000 deep", "50000 root attributes", "junk at the bounds" };

    void restore (benchmark::State& state)
    {
        const auto block = blob ((int) state.range (0));
        QuenlowAudioProcessor processor;
        // The shape index, 0 to 3 from DenseRange, picks the label.
        state.SetLabel (shapeNames[state.range (0)]);

        // Restores the same blob into one processor on every iteration, so each restore replaces
        // the state left by the previous one.
        for (auto _ : state)
            processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    void modifiedTestAfterRestore (benchmark::State& state)
    {
        const auto block = blob ((int) state.range (0));
        QuenlowAudioProcessor processor;
        // Restored once outside the timed loop, so only the modified test is timed.
        processor.setStateInformation (block.getData(), (int) block.getSize());
        state.SetLabel (shapeNames[state.range (0)]);

        for (auto _ : state)
            benchmark::DoNotOptimize (processor.presetManager.isModified());
    }

    void saveAfterRestore (benchmark::State& state)
    {
        const auto block = blob ((int) state.range (0));
        QuenlowAudioProcessor processor;
        processor.setStateInformation (block.getData(), (int) block.getSize());
        state.SetLabel (shapeNames[state.range (0)]);

        for (auto _ : state)
        {
            // A fresh block on each iteration, so every save starts from empty.
            juce::MemoryBlock saved;
            processor.getStateInformation (saved);
            benchmark::DoNotOptimize (saved.getData());
        }
    }
}

// Each of the four shapes, 0 to 3, runs as its own case.
BENCHMARK (restore)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);
BENCHMARK (modifiedTestAfterRestore)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);
BENCHMARK (saveAfterRestore)->DenseRange (0, 3)->Unit (benchmark::kMicrosecond);
