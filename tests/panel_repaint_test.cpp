// The panel repaints only what changed. After every tick, the frame that the window has
// composed from those repaints must equal a full repaint of the same state bit for bit (one
// painted without any of the panel's own shortcuts in filling paths), and an idle panel must
// paint nothing at all.

#include "support/EditorTestSupport.h"
#include "support/RepaintRecorder.h"

#include "editor/Colours.h"
#include "editor/ShapeClippedContext.h"
#include "processor/ParameterLayout.h"

#include <thread>

namespace
{
    using Editor = QuenlowAudioProcessorEditor;

    /** Stands in for the actions menu's window: another window of the program over the panel. */
    struct StandInMenu : juce::Component
    {
        juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return RepaintRecorder::createStandInPeer (*this, styleFlags); }
    };

    /** Stands in for the preset-name dialog (the framework's dialog needs a display): a modal
        window with "Save" and "Cancel" that Escape closes too. */
    struct StandInDialog : juce::Component
    {
        juce::TextButton save { "Save" }, cancel { "Cancel" };

        StandInDialog()
        {
            for (auto* b : { &save, &cancel })
                addAndMakeVisible (*b);

            save.onClick = [this] { exitModalState (1); };
            cancel.onClick = [this] { exitModalState (0); };
        }

        bool keyPressed (const juce::KeyPress& key) override
        {
            if (key != juce::KeyPress::escapeKey)
                return false;

            exitModalState (0);
            return true;
        }

        juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return RepaintRecorder::createStandInPeer (*this, styleFlags); }
    };

    /** A panel in a stand-in window that records what the panel marks for repainting and
        composes each frame from those areas only, as a window system does. The window is
        large enough for the panel at 2x. */
    struct PanelRepaint : EditorFixture
    {
        RepaintRecorder window { *editor, 2 * designWidth, 2 * designHeight };
        int tick = 0;

        ~PanelRepaint() override
        {
            PresetManager::getPresetFile (longName).deleteFile();
        }

        static inline const juce::String longName { "A preset name far too long for the display" };

        /** Runs one tick and composes the frame from what it marked; then the frame must
            equal the whole panel painted afresh. Between the tick and the paints the readings
            move on, as the audio thread publishes at any moment: what is painted must still
            be what the tick planned. The readings are put back afterwards. */
        void tickAndCompare (const std::string& step, juce::Rectangle<int> coveredByAnotherWindow = {})
        {
            dispatchPendingMessages();
            editor->timerCallback();

            const auto held = takeReadings();
            setReadings (-1.0f - (float) (tick % 7), -40.0f + (float) (tick % 5), -8.0f, -50.0f, 5.0f, -0.04f * (float) (tick % 3));
            window.composeFrame();
            auto whole = renderWholeUnaided();
            putBackReadings (held);

            // Where another window lies, the frame shows that window.
            if (! coveredByAnotherWindow.isEmpty())
            {
                juce::Graphics g (whole);
                g.setColour (coveredColour);
                g.fillRect (coveredByAnotherWindow);
            }

            const auto difference = RepaintRecorder::compare (window.getFrame(), whole);
            EXPECT_EQ (difference.pixels, 0) << step << ", tick " << tick << ", panel " << editor->getWidth()
                                             << " px wide; differing pixels within " << difference.bounds.toString();

            if (difference.pixels != 0)
                saveForInspection (step, whole, difference.bounds);

            ++tick;
        }

        /** The whole panel painted afresh the way the framework paints it on its own: with
            no path fill narrowed to a box around the path. */
        juce::Image renderWholeUnaided()
        {
            const juce::ScopedValueSetter<bool> unaided (ShapeClippedContext::enabled, false);
            return window.renderWhole();
        }

        /** With QUENLOW_RENDER_DIR set, writes the differing part of both frames there, side
            by side and enlarged, with the differing pixels marked in red below. */
        void saveForInspection (const std::string& step, const juce::Image& whole, juce::Rectangle<int> differing) const
        {
            const char* folder = std::getenv ("QUENLOW_RENDER_DIR");

            if (folder == nullptr)
                return;

            const auto area = differing.expanded (12).getIntersection (whole.getBounds());
            const int zoom = 4;
            juce::Image sheet (juce::Image::ARGB, area.getWidth() * zoom * 2, area.getHeight() * zoom * 2, true);

            for (int y = 0; y < area.getHeight(); ++y)
            {
                for (int x = 0; x < area.getWidth(); ++x)
                {
                    const auto composed = window.getFrame().getPixelAt (area.getX() + x, area.getY() + y);
                    const auto painted = whole.getPixelAt (area.getX() + x, area.getY() + y);
                    const auto mark = composed == painted ? composed.withMultipliedBrightness (0.4f) : juce::Colours::red;
                    juce::Graphics g (sheet);
                    g.setColour (composed);
                    g.fillRect (x * zoom, y * zoom, zoom, zoom);
                    g.setColour (painted);
                    g.fillRect ((area.getWidth() + x) * zoom, y * zoom, zoom, zoom);
                    g.setColour (mark);
                    g.fillRect (x * zoom, (area.getHeight() + y) * zoom, zoom, zoom);
                }
            }

            const auto file = juce::File (folder).getChildFile ("repaint_tick" + juce::String (tick) + "_"
                                                                + juce::String (step).retainCharacters ("abcdefghijklmnopqrstuvwxyz0123456789")
                                                                + ".png");
            file.deleteFile();
            juce::FileOutputStream out (file);
            juce::PNGImageFormat().writeImageToStream (sheet, out);
        }

        struct Readings
        {
            float levels[QuenlowAudioProcessor::meterCount], peaks[QuenlowAudioProcessor::meterCount], gainDb;
        };

        Readings takeReadings() const
        {
            Readings r;
            for (size_t i = 0; i < QuenlowAudioProcessor::meterCount; ++i)
            {
                r.levels[i] = processor.meters[i].levelDb.load();
                r.peaks[i] = processor.meters[i].peakDb.load();
            }
            r.gainDb = processor.gainChangeDb.load();
            return r;
        }

        void putBackReadings (const Readings& r)
        {
            for (size_t i = 0; i < QuenlowAudioProcessor::meterCount; ++i)
            {
                processor.meters[i].levelDb.store (r.levels[i]);
                processor.meters[i].peakDb.store (r.peaks[i]);
            }
            processor.gainChangeDb.store (r.gainDb);
        }

        void setReadings (float inputDb, float lowDb, float highDb, float outputDb, float peakAboveDb, float gainDb)
        {
            const float levels[QuenlowAudioProcessor::meterCount] { inputDb, lowDb, highDb, outputDb }; // by MeterIndex

            for (size_t i = 0; i < QuenlowAudioProcessor::meterCount; ++i)
            {
                processor.meters[i].levelDb.store (levels[i]);
                processor.meters[i].peakDb.store (levels[i] + peakAboveDb);
            }

            processor.gainChangeDb.store (gainDb);
        }

        static inline const juce::Colour coveredColour { juce::Colours::red };

        /** A window of the program opened over the panel: the frame shows it (red) where it lies. */
        template <typename WindowType>
        void open (WindowType& w, juce::Rectangle<int> screenArea)
        {
            w.setBounds (screenArea);
            w.addToDesktop (juce::ComponentPeer::windowIsTemporary);
            w.setVisible (true);
            window.coverWith (screenArea, coveredColour);
        }

        /** The actions menu opened at the "..." button, then closed three ways (an item chosen,
            Escape, a click outside: each takes the window away), and the name dialog, closed
            with Escape and with its "Cancel" button. The window system reports the uncovered
            area or does not, and paints it before the panel's next tick or with it. */
        void closeMenuAndDialog (const std::string& size)
        {
            const auto menuArea = juce::Rectangle<int> (224, 122).withPosition (editor->actionsButton.getScreenBounds().getBottomLeft());
            const auto dialogArea = juce::Rectangle<int> (350, 200).withCentre (editor->getScreenBounds().getCentre());

            for (const auto* way : { "item chosen", "Escape", "click outside" })
            {
                const bool reported = std::string (way) != "Escape";
                auto menu = std::make_unique<StandInMenu>();
                open (*menu, menuArea);
                tickAndCompare (size + " menu open", menuArea);
                menu.reset();

                if (reported)
                {
                    window.expose (menuArea);
                    window.composeFrame();
                }
                tickAndCompare (size + " menu closed, " + way);
                tickAndCompare (size + " after the menu, " + way);
            }

            for (const auto* way : { "Escape", "Cancel" })
            {
                auto dialog = std::make_unique<StandInDialog>();
                open (*dialog, dialogArea);
                dialog->enterModalState (false);
                tickAndCompare (size + " dialog open", dialogArea);

                if (std::string (way) == "Escape")
                    dialog->keyPressed (juce::KeyPress (juce::KeyPress::escapeKey));
                else
                    dialog->cancel.triggerClick();

                dispatchPendingMessages();
                EXPECT_FALSE (dialog->isCurrentlyModal()) << way << " did not close the dialog";
                dialog.reset();
                window.expose (dialogArea);
                window.composeFrame();
                tickAndCompare (size + " dialog closed, " + way);
                tickAndCompare (size + " after the dialog, " + way);
            }
        }

        juce::MouseEvent mouseAt (juce::Component& c, juce::Point<float> at, juce::Point<float> downAt, bool dragged) const
        {
            return { juce::Desktop::getInstance().getMainMouseSource(), at, juce::ModifierKeys::leftButtonModifier,
                     juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f, &c, &c,
                     juce::Time::getCurrentTime(), downAt, juce::Time::getCurrentTime(), 1, dragged };
        }

        /** Every kind of change the panel shows, one after the other, with a comparison after
            each tick. */
        void runScript (const std::string& size)
        {
            for (int i = 0; i < 3; ++i)
                tickAndCompare (size + " idle");

            // Meters rise through every segment and the hot zones, then fall back below the
            // scale; the peaks and the gain change move with them.
            for (int i = 0; i <= 14; ++i)
            {
                const float x = -75.0f + 6.0f * (float) i;
                setReadings (x, x - 3.0f, x + 2.0f, x - 1.0f, 4.0f, -30.0f + 4.5f * (float) i);
                tickAndCompare (size + " meters rising");
            }

            for (int i = 14; i >= 0; --i)
            {
                const float x = -75.0f + 6.0f * (float) i - 1.7f;
                setReadings (x, x + 1.0f, x - 2.0f, x, 1.5f, 26.0f - 4.0f * (float) i);
                tickAndCompare (size + " meters falling");
            }

            // A long name makes the marquee run; meanwhile both bands jump up and fall silent,
            // so their peak holds sit for a second and then fade. Ticks follow real time.
            processor.presetManager.savePreset (longName);
            editor->refreshPresetDisplay();
            setReadings (-20.0f, -6.0f, -14.0f, -9.0f, 3.0f, -5.0f);
            tickAndCompare (size + " peaks");
            setReadings (-100.0f, -100.0f, -100.0f, -100.0f, 0.0f, 0.0f);

            const auto start = juce::Time::getMillisecondCounterHiRes();
            while (juce::Time::getMillisecondCounterHiRes() - start < 2400.0)
            {
                std::this_thread::sleep_for (std::chrono::milliseconds (40));
                tickAndCompare (size + " peak hold and marquee");
            }
            EXPECT_GT (editor->presetLcd->getScrollOffset(), 0.0f) << "the marquee never moved";

            // A knob moved by the host, on its own thread, and another from the message thread.
            auto& threshold = parameter (ParamIDs::threshold);
            std::thread host ([&threshold] { threshold.setValueNotifyingHost (threshold.convertTo0to1 (-33.0f)); });
            host.join();
            tickAndCompare (size + " threshold from the host");

            setPlainValue (ParamIDs::knee, 18.0f);
            tickAndCompare (size + " knee from the host");

            // A knob dragged with the mouse.
            auto& ratio = editor->ratioSlider;
            const auto before = ratio.getValue();
            const juce::Point<float> down { ratio.getWidth() * 0.5f, ratio.getHeight() * 0.4f };
            ratio.mouseDown (mouseAt (ratio, down, down, false));
            for (int step = 1; step <= 3; ++step)
            {
                ratio.mouseDrag (mouseAt (ratio, down.translated (0.0f, -15.0f * (float) step), down, true));
                tickAndCompare (size + " ratio dragged");
            }
            ratio.mouseUp (mouseAt (ratio, down.translated (0.0f, -45.0f), down, true));
            EXPECT_NE (ratio.getValue(), before) << "the drag did not move the knob";
            tickAndCompare (size + " ratio released");

            // Every switch clicked, then a few set by the host.
            for (auto* sw : { editor->shapeSwitch.get(), editor->directionSwitch.get(), editor->modeSwitch.get(),
                              editor->stereoLinkSwitch.get(), editor->softClipSwitch.get() })
            {
                sw->mouseDown (mouseAt (*sw, { 3.0f, 3.0f }, { 3.0f, 3.0f }, false));
                tickAndCompare (size + " switch clicked");
            }

            setPlainValue (ParamIDs::shape, 0.0f);
            setPlainValue (ParamIDs::stereoLink, 1.0f);
            tickAndCompare (size + " switches from the host");

            // A preset loaded, then modified, then the next one.
            editor->loadPreset ("Factory/04 Dual Noise Gate");
            tickAndCompare (size + " preset loaded");
            setPlainValue (ParamIDs::attack, 50.0f);
            tickAndCompare (size + " preset modified");
            editor->loadNextPreset();
            tickAndCompare (size + " next preset");

            // A gain change that rounds to zero, then exactly zero of either sign: the value below
            // the gain meter reads the same each time, and is drawn as a full repaint draws it.
            for (float gainDb : { -0.04f, -0.0f, 0.0f, -0.0f, 0.03f })
            {
                processor.gainChangeDb.store (gainDb);
                tickAndCompare (size + " gain change near zero");
            }

            // A menu and a dialog opened over the panel and closed again: whatever the window
            // system does about the area they covered, the panel ends up as a full repaint.
            closeMenuAndDialog (size);

            // Levels that stay put: nothing more to paint.
            setReadings (-30.0f, -28.0f, -35.0f, -31.0f, 2.0f, -4.0f);
            for (int i = 0; i < 3; ++i)
                tickAndCompare (size + " steady");
        }
    };
}

TEST_F (PanelRepaint, EveryFrameEqualsAFullRepaintAt1xAnd2x)
{
    runScript ("1x");

    // The update notice appears, then the host makes the panel twice as large.
    showUpdateNotice (*editor, editor->updateButton, "9.9.9");
    tickAndCompare ("update notice");

    editor->setSize (2 * designWidth, 2 * designHeight);
    tickAndCompare ("resized to 2x");

    runScript ("2x");
}

TEST_F (PanelRepaint, AnIdlePanelPaintsNothing)
{
    setReadings (-18.0f, -20.0f, -25.0f, -16.0f, 3.0f, -6.0f);
    editor->timerCallback();
    editor->timerCallback();
    window.composeFrame();

    for (int i = 0; i < 20; ++i)
    {
        editor->timerCallback();
        EXPECT_TRUE (window.getDirtyArea().isEmpty()) << "tick " << i << ": " << window.getDirtyArea().getBounds().toString();
        window.composeFrame();
    }
}

TEST_F (PanelRepaint, AMovingReadingRepaintsOnlyTheWidgetsThatShowIt)
{
    setReadings (-18.0f, -20.0f, -25.0f, -16.0f, 3.0f, -6.0f);
    editor->timerCallback();
    window.composeFrame();

    // Per child of the panel, how many ticks painted it: the window paints a child when the
    // dirty area reaches into its bounds.
    std::map<juce::Component*, int> paints;
    const auto countPaints = [&] {
        for (auto* child : editor->getChildren())
            if (child->isVisible() && window.getDirtyArea().intersectsRectangle (child->getBoundsInParent()))
                ++paints[child];

        window.composeFrame();
    };

    // Only the output meter's level moves.
    for (int i = 1; i <= 10; ++i)
    {
        processor.meters[QuenlowAudioProcessor::outputMeter].levelDb.store (-16.0f + (float) i);
        editor->timerCallback();
        countPaints();
    }

    EXPECT_EQ (paints[editor->outputMeter.get()], 10);
    EXPECT_EQ (paints[editor->meterBlooms[4].get()], 10); // its glow

    // Nothing far from it is painted. (The glows and meters on the right overlap one another,
    // so a change among them repaints across that group.)
    for (auto* c : std::initializer_list<juce::Component*> { editor->lowMeter.get(), editor->highMeter.get(),
                                                             editor->transferDisplay.get(), editor->presetLcd.get(),
                                                             editor->shapeSwitch.get(), editor->modeSwitch.get(),
                                                             &editor->thresholdSlider, &editor->wetSlider,
                                                             &editor->saveButton, editor->meterBlooms[1].get() })
        EXPECT_EQ (paints[c], 0) << c->getName() << " at " << c->getBounds().toString();
}
