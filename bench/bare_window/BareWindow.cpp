// A window with nothing moving in it: the framework's own window, title bar and message loop,
// with a plain content area of the panel's size. scripts/measure-idle-cpu.sh runs it beside the
// standalone program, so that the idle figure can be split into what the framework costs by
// itself and what the panel adds.
//
//   quenlow_bare_window [width height]

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
    struct PlainContent : juce::Component
    {
        void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (0xff101a1d)); }
    };

    struct BareWindow : juce::DocumentWindow
    {
        BareWindow (int width, int height)
            : juce::DocumentWindow ("Quenlow bare window", juce::Colours::black, juce::DocumentWindow::closeButton)
        {
            auto* content = new PlainContent();
            content->setSize (width, height);
            setContentOwned (content, true);
            setResizable (true, false);
            centreWithSize (getWidth(), getHeight());
            setVisible (true);
        }

        void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }
    };

    struct BareWindowApplication : juce::JUCEApplication
    {
        const juce::String getApplicationName() override { return "Quenlow bare window"; }
        const juce::String getApplicationVersion() override { return "1"; }

        void initialise (const juce::String& commandLine) override
        {
            const auto args = juce::StringArray::fromTokens (commandLine, true);
            const int width = args.size() >= 2 ? args[0].getIntValue() : 1112;
            const int height = args.size() >= 2 ? args[1].getIntValue() : 424;
            window = std::make_unique<BareWindow> (juce::jmax (100, width), juce::jmax (100, height));
        }

        void shutdown() override { window.reset(); }

        std::unique_ptr<BareWindow> window;
    };
}

// The framework's application macro is reserved for the plug-in's own standalone program in
// code built for the plug-in, so the window starts the application as that program's entry
// point does.
int main (int argc, char* argv[])
{
    juce::JUCEApplicationBase::createInstance = [] () -> juce::JUCEApplicationBase* { return new BareWindowApplication(); };
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
