#include "editor/lookandfeel/QuenlowLookAndFeel.h"

namespace
{
    // Drawing scale of a control: its height over the height it has on the design canvas, so text
    // and boxes grow with the panel, held between 1x and 2x.
    float drawingScale (float height, float designHeight)
    {
        return juce::jlimit (1.0f, 2.0f, height / designHeight);
    }

    constexpr float presetButtonDesignHeight = 30.0f;
    constexpr float rotaryDesignHeight = 112.0f;

    juce::PathStrokeType roundStroke (float thickness)
    {
        return { thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded };
    }

    bool hasComponentId (const juce::Component& component, const char* id)
    {
        return component.getComponentID() == id;
    }
} // namespace

QuenlowLookAndFeel::QuenlowLookAndFeel() = default;

QuenlowLookAndFeel::~QuenlowLookAndFeel() = default;

//==============================================================================
void QuenlowLookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button,
                                               const juce::Colour& backgroundColour,
                                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (hasComponentId (button, presetRubberId))
        drawRubberKeyBackground (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    else
        LookAndFeel_V4::drawButtonBackground (g, button, backgroundColour,
                                              shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

void QuenlowLookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button,
                                         bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown)
{
    if (hasComponentId (button, presetRubberId))
        drawRubberKeyText (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
    else
        LookAndFeel_V4::drawButtonText (g, button, shouldDrawButtonAsHighlighted, shouldDrawButtonAsDown);
}

// A rubber key: a dark gradient body with a drop shadow, a faint top highlight and a dark lower
// edge; pressed, it sinks by one pixel and shows an inner shadow instead.
void QuenlowLookAndFeel::drawRubberKeyBackground (juce::Graphics& g, juce::Button& button, bool over, bool down)
{
    const auto w = juce::jmax ((float) button.getWidth() - 1.0f, 0.0f);
    const auto h = juce::jmax ((float) button.getHeight() - 1.6f, 0.0f);
    const auto enabled = button.isEnabled();
    constexpr float corner = 4.4f;

    if (enabled && ! down)
    {
        g.setColour (juce::Colour (0x52000000));
        g.fillRoundedRectangle (0.5f, 2.6f, w, h, corner);
    }

    auto top = juce::Colour (0xff35464b);
    if (over && enabled)
        top = top.brighter (0.04f);
    const auto bottom = juce::Colour (down ? 0xff121d20 : 0xff1b2b2f);

    // The gradient stays put when the key sinks, so a pressed key looks a little darker.
    g.setGradientFill (juce::ColourGradient (top, w / 2.0f + 0.5f, 0.8f, bottom, w / 2.0f + 0.5f, h + 0.8f, false));
    g.fillRoundedRectangle (0.5f, 0.8f + (down ? 1.0f : 0.0f), w, h, corner);

    if (down)
    {
        g.setColour (juce::Colour (0x4c000000));
        g.drawRoundedRectangle (1.1f, 2.4f, juce::jmax (w - 1.2f, 0.0f), juce::jmax (h - 1.2f, 0.0f), 3.8f, 1.0f);
    }
    else
    {
        g.setColour (juce::Colours::white.withAlpha (enabled ? 0.12f : 0.05f));
        g.drawLine (4.5f, 1.6f, w - 3.5f, 1.6f, 0.7f);
        g.setColour (juce::Colour (0x66000000));
        g.drawLine (3.5f, h + 0.1f, w - 2.5f, h + 0.1f, 0.8f);
    }

    if (button.hasKeyboardFocus (true))
    {
        g.setColour (juce::Colour (0x4cffffff));
        g.drawRoundedRectangle (-0.5f, -0.2f, juce::jmax (w + 2.0f, 0.0f), juce::jmax (h + 2.0f, 0.0f), 5.0f, 0.7f);
    }
}

// The arrow keys show drawn chevrons (crisper than the glyphs and the same in every font); the
// other keys a bold caption squeezed onto one line.
void QuenlowLookAndFeel::drawRubberKeyText (juce::Graphics& g, juce::TextButton& button, bool over, bool down)
{
    const auto width = (float) button.getWidth();
    const auto height = (float) button.getHeight();
    const auto s = drawingScale (height, presetButtonDesignHeight);
    const auto dy = down ? 1.0f : 0.0f;

    const auto alpha = ! button.isEnabled() ? 0.3f : (over ? 0.94f : 0.82f);
    g.setColour (juce::Colours::white.withAlpha (alpha));

    const auto text = button.getButtonText();
    if (text == "<" || text == ">")
    {
        const auto cx = width / 2.0f;
        const auto cy = height / 2.0f + dy;
        const auto d = text == "<" ? 1.0f : -1.0f;

        juce::Path chevron;
        chevron.startNewSubPath (cx + 3.5f * s * d, cy - 6.0f * s);
        chevron.lineTo (cx - 3.5f * s * d, cy);
        chevron.lineTo (cx + 3.5f * s * d, cy + 6.0f * s);
        g.strokePath (chevron, roundStroke (1.8f * s));
        return;
    }

    g.setFont (juce::Font (11.0f * s, juce::Font::bold));
    g.drawFittedText (text, 0, (int) dy, button.getWidth(), button.getHeight(), juce::Justification::centred, 1, 0.0f);
}

//==============================================================================
// Value boxes of the rotary controls: bold text only, no background or border, also while the
// text is being edited. Other labels keep the framework's drawing.
void QuenlowLookAndFeel::drawLabel (juce::Graphics& g, juce::Label& label)
{
    auto* slider = dynamic_cast<juce::Slider*> (label.getParentComponent());
    if (slider == nullptr)
    {
        LookAndFeel_V4::drawLabel (g, label);
        return;
    }

    const auto s = drawingScale ((float) slider->getHeight(), rotaryDesignHeight);
    g.setColour (label.findColour (juce::Label::textColourId));
    g.setFont (juce::Font (11.0f * s, juce::Font::bold));
    g.drawText (label.getText(), label.getLocalBounds(), juce::Justification::centred, true);
}

//==============================================================================
// The knob fills the whole slider; the value box sits under the arc, across the full width.
juce::Slider::SliderLayout QuenlowLookAndFeel::getSliderLayout (juce::Slider& slider)
{
    const auto width = slider.getWidth();
    const auto height = slider.getHeight();
    const auto boxHeight = juce::roundToInt (19.0f * drawingScale ((float) height, rotaryDesignHeight));
    const auto arcBottom = 0.31f * (float) juce::jmin (width, height) + 0.4f * (float) height;
    const auto boxTop = juce::jmin ((int) std::ceil (arcBottom), height - boxHeight);

    juce::Slider::SliderLayout layout;
    layout.sliderBounds = { 0, 0, width, height };
    layout.textBoxBounds = { 0, boxTop, width, boxHeight };
    return layout;
}

void QuenlowLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                           float sliderPosProportional, float rotaryStartAngle,
                                           float rotaryEndAngle, juce::Slider& slider)
{
    // The knob sits above the middle, leaving room for the value box below the arc.
    const juce::Point<float> centre ((float) x + (float) width / 2.0f, (float) y + 0.4f * (float) height);
    const auto radius = juce::jmax (0.31f * (float) juce::jmin (width, height), 8.0f);
    const auto angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    // A bipolar control measures its amount from the centre of its range.
    const auto bipolar = hasComponentId (slider, bipolarRotaryId);
    const auto amount = bipolar ? std::abs (2.0f * sliderPosProportional - 1.0f) : sliderPosProportional;
    const auto fill = slider.findColour (juce::Slider::rotarySliderFillColourId);

    juce::Path track;
    track.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (juce::Colour (0xff202e31));
    g.strokePath (track, roundStroke (3.0f));

    const auto middle = (rotaryStartAngle + rotaryEndAngle) / 2.0f;
    const auto arcFrom = bipolar ? juce::jmin (angle, middle) : rotaryStartAngle;
    const auto arcTo = bipolar ? juce::jmax (angle, middle) : angle;

    juce::Path valueArc;
    valueArc.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, arcFrom, arcTo, true);
    g.setColour (fill.withAlpha (0.05f + 0.15f * amount));
    g.strokePath (valueArc, roundStroke (8.0f));
    g.setColour (fill);
    g.strokePath (valueArc, roundStroke (3.0f));

    if (amount > 0.015f)
    {
        const auto dot = centre.getPointOnCircumference (radius, angle);
        g.setColour (fill.brighter (0.25f).withAlpha (0.45f + 0.35f * amount));
        g.fillEllipse (juce::Rectangle<float> (3.6f, 3.6f).withCentre (dot));
    }

    // Knob: shadow, shaded body, soft highlight, vignette, dark and light rims.
    const auto kr = 0.68f * radius;
    const auto kd = 2.0f * kr;
    const auto cx = centre.x;
    const auto cy = centre.y;
    const juce::Rectangle<float> knob (cx - kr, cy - kr, kd, kd);
    const juce::Rectangle<float> inner (cx - kr + 1.0f, cy - kr + 1.0f, juce::jmax (kd - 2.0f, 0.0f), juce::jmax (kd - 2.0f, 0.0f));

    g.setColour (juce::Colour (0x6b000000));
    g.fillEllipse (cx - kr - 1.0f, cy - kr + 0.7f, juce::jmax (kd + 2.0f, 0.0f), juce::jmax (kd + 2.0f, 0.0f));

    g.setGradientFill (juce::ColourGradient (juce::Colour (0xff50676c), cx - 0.24f * kr, cy - kr,
                                             juce::Colour (0xff101c21), cx + 0.28f * kr, cy + kr, false));
    g.fillEllipse (knob);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x2effffff), cx - 0.3f * kr, cy - 0.35f * kr,
                                             juce::Colour (0x00000000), cx + 0.78f * kr, cy + 0.02f, true));
    g.fillEllipse (inner);

    g.setGradientFill (juce::ColourGradient (juce::Colour (0x00000000), cx, cy,
                                             juce::Colour (0x33000000), cx + 0.38f * kr, cy + kr, true));
    g.fillEllipse (inner);

    g.setColour (juce::Colour (0x75000000));
    g.drawEllipse (cx - kr + 0.5f, cy - kr + 1.1f, juce::jmax (kd - 1.0f, 0.0f), juce::jmax (kd - 1.0f, 0.0f), 1.0f);
    g.setColour (juce::Colour (0x24ffffff));
    g.drawEllipse (inner, 0.75f);

    // Pointer: a soft halo, a coloured glow and a white core.
    juce::Path pointer;
    pointer.startNewSubPath (centre.getPointOnCircumference (0.16f * kr, angle));
    pointer.lineTo (centre.getPointOnCircumference (0.72f * kr, angle));
    g.setColour (juce::Colours::white.withAlpha (0.035f + 0.035f * amount));
    g.strokePath (pointer, roundStroke (5.6f));
    g.setColour (fill.withAlpha (0.1f + 0.1f * amount));
    g.strokePath (pointer, roundStroke (3.9f));
    g.setColour (juce::Colour (0xedffffff));
    g.strokePath (pointer, roundStroke (1.45f));
}
