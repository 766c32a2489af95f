// Geometry and the panel's own drawing: the layout table, scaling to the window, the meter
// glows' placement, the background with title and subtitle, and the captions.

#include "QuenlowAudioProcessorEditor.h"

#include "editor/Colours.h"
#include "editor/PanelControls.h"

#include <algorithm>

std::map<juce::String, juce::Rectangle<int>> QuenlowAudioProcessorEditor::makeDefaultLayout()
{
    std::map<juce::String, juce::Rectangle<int>> layout;

    for (const auto& part : PanelControls::otherParts)
        layout[part.layoutId] = part.canvasRect;

    for (const auto& r : PanelControls::rotaries)
        layout[r.layoutId] = r.canvasRect;

    for (const auto& s : PanelControls::switches)
        layout[s.layoutId] = s.canvasRect;

    return layout;
}

namespace
{
    /** Canvas units to pixels. Each number is scaled on its own, so a right edge is
        scaled(x) + scaled(width); roundToInt sends halves to the even neighbour. */
    struct CanvasScale
    {
        float scale;

        int operator() (int v) const noexcept { return juce::roundToInt (scale * (float) v); }

        juce::Rectangle<int> operator() (juce::Rectangle<int> r) const noexcept
        {
            return { (*this) (r.getX()), (*this) (r.getY()), (*this) (r.getWidth()), (*this) (r.getHeight()) };
        }
    };

    constexpr int headerRowY = 20;

    /** A rotary control's caption: a band 14 units high whose top is 10 units above it. */
    juce::Rectangle<int> rotaryCaptionArea (const juce::Component& control, const CanvasScale& S)
    {
        return { control.getX(), control.getY() - S (10), control.getWidth(), S (14) };
    }

    /** A switch's caption: a band 10 units high whose top is 4 units above it. */
    juce::Rectangle<int> switchCaptionArea (const juce::Component& control, const CanvasScale& S)
    {
        return { control.getX(), control.getY() - S (4), control.getWidth(), S (10) };
    }
}

void QuenlowAudioProcessorEditor::resized()
{
    uiScale = juce::jmin ((float) getHeight() / (float) designHeight, (float) getWidth() / (float) designWidth);
    const CanvasScale S { uiScale };

    canvas.setBounds (0, 0, getWidth(), getHeight());

    // The header row (preset bar and update notice) is fixed, outside the layout table.
    const struct
    {
        juce::Component* component;
        int x, width, height;
    } header[] = {
        { &previousButton, 307, 42, 30 },
        { presetLcd.get(), 354, 220, 30 },
        { &nextButton, 579, 42, 30 },
        { &saveButton, 629, 62, 30 },
        { &initButton, 699, 54, 30 },
        { &actionsButton, 761, 44, 30 },
        { &updateButton, 858, 142, 25 },
    };

    for (const auto& h : header)
        if (h.component != nullptr)
            h.component->setBounds (S (h.x), S (headerRowY), S (h.width), S (h.height));

    for (const auto& [id, component] : layoutComponents)
    {
        if (component == nullptr || id == "canvas")
            continue;

        if (const auto rect = layoutRects.find (id); rect != layoutRects.end())
            component->setBounds (S (rect->second));
    }

    positionBlooms();

    // Scaling is done by bounds alone; no child may carry a transform.
    for (auto* child : getChildren())
        child->setTransform ({});
}

void QuenlowAudioProcessorEditor::positionBlooms()
{
    if (meterBlooms.size() != 5)
        return;

    const juce::Component* meters[] = { inputMeter.get(), lowMeter.get(), highMeter.get(), gainMeter.get(), outputMeter.get() };
    const int e = CanvasScale { uiScale }(24);

    for (size_t i = 0; i < 5; ++i)
    {
        if (meters[i] == nullptr)
            continue;

        const auto m = meters[i]->getBounds();
        meterBlooms[i]->setBounds (m.getX() - e, m.getY() - e,
                                   juce::jmax (0, m.getWidth() + 2 * e), juce::jmax (0, m.getHeight() + 2 * e));
    }
}

std::vector<juce::Rectangle<int>> QuenlowAudioProcessorEditor::drawnShapes() const
{
    const CanvasScale S { uiScale };
    std::vector<juce::Rectangle<int>> shapes;

    for (const auto& bloom : meterBlooms)
        if (bloom->isVisible())
            shapes.push_back (bloom->getGlowReach() + bloom->getPosition()); // a band down its middle

    for (auto* child : getChildren())
    {
        const bool isBloom = std::any_of (meterBlooms.begin(), meterBlooms.end(), [child] (const auto& b) { return b.get() == child; });

        if (! child->isVisible() || child == panelSurface.get() || isBloom)
            continue;

        // The level meters draw their scale up to 3 units left of their bounds, the gain
        // meter up to 1, both their shadow below them and, at larger sizes, the gain meter's
        // value reaches below too.
        if (child->isPaintingUnclipped())
            shapes.push_back (child->getBounds().withTrimmedLeft (-S (child == gainMeter.get() ? 2 : 4)).withTrimmedBottom (-S (24)));
        else
            shapes.push_back (child->getBounds());
    }

    shapes.push_back ({ S (24), S (16), S (260), S (30) }); // title
    shapes.push_back ({ S (27), S (47), S (220), S (15) }); // subtitle

    if (presetLcd != nullptr)
        shapes.push_back (presetLcd->getBounds().expanded (11, 9)); // its glow

    // The captions, as paintOverChildren draws them.
    for (const auto& r : PanelControls::rotaries)
        shapes.push_back (rotaryCaptionArea (this->*r.slider, S));

    for (const auto& s : PanelControls::switches)
        if (const auto& sw = this->*s.control)
            shapes.push_back (switchCaptionArea (*sw, S));

    return shapes;
}

void QuenlowAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff101a1d));

    {
        // Title and subtitle are placed in canvas units.
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::scale (uiScale));

        g.setColour (juce::Colour (0xe6ffffff));
        g.setFont (juce::Font (24.0f, juce::Font::bold));
        g.drawText ("QUENLOW", juce::Rectangle<float> (24.0f, 16.0f, 260.0f, 30.0f), juce::Justification::left, true);

        g.setColour (accentCyan.withAlpha ((juce::uint8) 184));
        g.setFont (juce::Font (11.0f, juce::Font::bold));
        g.drawText ("DUAL-BAND DYNAMICS", juce::Rectangle<float> (27.0f, 47.0f, 220.0f, 15.0f), juce::Justification::left, true);
    }

    // Warm glow behind the preset display; its offsets are pixels at every size.
    if (presetLcd != nullptr)
    {
        const auto b = presetLcd->getBounds().toFloat();
        const float x = b.getX(), y = b.getY(), w = b.getWidth(), h = b.getHeight();

        g.setColour (juce::Colour (0x03ffbd45));
        g.fillRoundedRectangle (x - 10.0f, y - 8.0f, juce::jmax (w + 20.0f, 0.0f), juce::jmax (h + 16.0f, 0.0f), 9.0f);
        g.setColour (juce::Colour (0x06ffbd45));
        g.fillRoundedRectangle (x - 6.0f, y - 5.0f, juce::jmax (w + 12.0f, 0.0f), juce::jmax (h + 10.0f, 0.0f), 7.0f);
        g.setColour (juce::Colour (0x0dffc65a));
        g.fillRoundedRectangle (x - 3.0f, y - 2.5f, juce::jmax (w + 6.0f, 0.0f), juce::jmax (h + 5.0f, 0.0f), 5.8f);
    }
}

void QuenlowAudioProcessorEditor::paintOverChildren (juce::Graphics& g)
{
    const CanvasScale S { uiScale };

    g.setColour (juce::Colour (0xc7ffffff));
    g.setFont (juce::Font (11.0f * uiScale, juce::Font::bold));

    for (const auto& r : PanelControls::rotaries)
        g.drawText (r.caption, rotaryCaptionArea (this->*r.slider, S), juce::Justification::centred, true);

    // Switch captions: the only place the switches' titles appear.
    g.setColour (juce::Colour (0xd6ffffff));
    g.setFont (juce::Font (10.0f * uiScale, juce::Font::bold));

    for (const auto& s : PanelControls::switches)
        if (const auto& sw = this->*s.control)
            g.drawText (s.title, switchCaptionArea (*sw, S), juce::Justification::centred, true);
}
