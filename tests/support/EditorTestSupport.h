#pragma once

// Shared set-up for tests of the panel: a GUI-initialised framework on the test's thread
// (which becomes the message thread), a real processor and its editor, and helpers to
// deliver posted messages and to render components off-screen.

#include "editor/QuenlowAudioProcessorEditor.h"
#include "support/PendingMessages.h"
#include "support/ProcessorTestSupport.h"
#include "support/WidgetRendering.h"

#include <gtest/gtest.h>

#include <memory>

/** A processor with an open editor. The editor's own timer is stopped so that each test
    decides when a tick happens. */
struct EditorFixture : ::testing::Test
{
    juce::ScopedJuceInitialiser_GUI gui;
    QuenlowAudioProcessor processor;
    std::unique_ptr<QuenlowAudioProcessorEditor> editor { createEditor() };

    std::unique_ptr<QuenlowAudioProcessorEditor> createEditor()
    {
        std::unique_ptr<QuenlowAudioProcessorEditor> e { dynamic_cast<QuenlowAudioProcessorEditor*> (processor.createEditor()) };
        if (e != nullptr)
            e->stopTimer();
        return e;
    }

    juce::RangedAudioParameter& parameter (const char* id) { return *processor.parameters.getParameter (id); }

    float plainValue (const char* id) { return quenlow_test::plainValue (processor, id); }

    void setPlainValue (const char* id, float plain) { quenlow_test::setPlain (processor, id, plain); }
};

/** Paints a component and its children into an image of its size over the given background. */
inline juce::Image renderComponent (juce::Component& c, juce::Colour background = juce::Colours::black)
{
    return WidgetRendering::render (c, background, 0).image;
}
