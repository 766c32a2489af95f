/*
 * Every route into the state, a click or a key, goes through setState, which ignores a repeat of
 * the current value, repaints, and tells onChange only when asked to notify. Paint works out the
 * whole layout from the component's height, with the knob centred in the left or right half of the
 * track.
 */
#include "QuenlowTwoPositionSwitch.h"

#include "editor/Colours.h"

QuenlowTwoPositionSwitch::QuenlowTwoPositionSwitch (juce::String titleToUse, juce::String left, juce::String right)
    : title (std::move (titleToUse)), leftText (std::move (left)), rightText (std::move (right))
{
    // Without keyboard focus keyPressed is never called, so the arrow keys and space would do
    // nothing.
    setWantsKeyboardFocus (true);
}

QuenlowTwoPositionSwitch::~QuenlowTwoPositionSwitch() = default;

void QuenlowTwoPositionSwitch::setState (bool newState, juce::NotificationType notification)
{
    // An unchanged state neither repaints nor notifies: pressing the left arrow while already left
    // calls no onChange.
    if (newState == state)
        return;

    state = newState;
    repaint();

    if (notification != juce::dontSendNotification && onChange)
        onChange (state);
}

void QuenlowTwoPositionSwitch::mouseDown (const juce::MouseEvent&)
{
    // Any press flips, wherever it lands and whichever button it is.
    setState (! state, juce::sendNotificationSync);
}

bool QuenlowTwoPositionSwitch::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    // Keys with a modifier return false and pass on to other key listeners, such as the owner's
    // shortcuts.
    if (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown())
        return false;

    if (key.isKeyCode (juce::KeyPress::leftKey))
    {
        setState (false, juce::sendNotificationSync);
        return true;
    }

    // Space sets true rather than flipping, like the right arrow.
    if (key.isKeyCode (juce::KeyPress::rightKey) || key.isKeyCode (juce::KeyPress::spaceKey))
    {
        setState (true, juce::sendNotificationSync);
        return true;
    }

    return false;
}

void QuenlowTwoPositionSwitch::paint (juce::Graphics& g)
{
    using R = juce::Rectangle<float>;

    const auto w = (float) getWidth();
    const auto h = (float) getHeight();

    // Everything follows the height: 40 px is the unscaled switch, 80 px twice its size.
    const float s = juce::jlimit (1.0f, 2.0f, h / 40.0f);

    // t is the track's top, 9 units down but never below the component's height; at h = 60, s =
    // 1.5 gives t = 13.5 and th = 15.75.
    const float t = juce::jmin (9.0f * s, h);
    // Track width is the width less 42 units, held between 54 and 82 units: at s = 1 and w = 100
    // it is 58 px, so tx = 21.
    const float tw = juce::jmin (juce::jmax (w - 42.0f * s, 54.0f * s), 82.0f * s);
    const float th = 10.5f * s;
    const float tx = w / 2.0f - tw / 2.0f;
    const float cx = tx + tw / 2.0f;

    const float kw = 22.0f * s;
    const float kh = th - 2.2f;
    // With tx = 21 and tw = 58 the knob's centre is at 35.5 (false) or 64.5 (true), a quarter or
    // three quarters along the track.
    const float kx = tx + tw * (state ? 0.75f : 0.25f) - kw / 2.0f;
    const float ky = t + 1.1f;

    const float lx = tx - 12.0f * s;
    const float ty = t + th - 0.5f * s;
    // The text band starts half a unit above the track's bottom and stays at least 8.5 units tall,
    // even if the component is shorter.
    const float sh = juce::jmax (h - t - th + 0.5f * s, 8.5f * s);
    // Each text gets half of the track plus 12 units on either side; the right one starts at the
    // middle.
    const float hw = juce::jmax ((tw + 24.0f * s) / 2.0f, 0.0f);
    const float rx = lx + (tw + 24.0f * s) / 2.0f;

    const R track { tx, t, tw, th };
    const R knob { kx, ky, kw, kh };

    // Track
    g.setColour (juce::Colour (0x7a000000));
    // A dark copy 1.2 px lower is drawn first, so the track painted over it leaves a drop shadow.
    g.fillRoundedRectangle ({ tx, t + 1.2f, tw, th }, 3.5f);

    g.setGradientFill ({ juce::Colour (0xff0b1417), cx, t, juce::Colour (0xff1a292d), cx, t + th, false });
    g.fillRoundedRectangle (track, 3.5f);

    g.setColour (juce::Colour (0xc2000000));
    g.drawRoundedRectangle ({ tx + 0.5f, t + 0.5f, juce::jmax (tw - 1.0f, 0.0f), juce::jmax (th - 1.0f, 0.0f) }, 3.5f, 0.9f);

    g.setColour (juce::Colour (0x1affffff));
    g.drawLine (tx + 4.0f, t + 0.7f, tx + tw - 4.0f, t + 0.7f, 0.65f);

    g.setColour (juce::Colour (0x1fffffff));
    g.drawLine (cx, t + 2.0f, cx, t + th - 2.0f, 0.65f);

    // Knob
    g.setColour (accentCyan.withAlpha ((juce::uint8) 14));
    g.fillRoundedRectangle ({ kx - 4.0f, ky - 2.0f, juce::jmax (kw + 8.0f, 0.0f), juce::jmax (kh + 4.0f, 0.0f) }, 3.0f);

    g.setColour (accentCyan.withAlpha ((juce::uint8) 33));
    g.fillRoundedRectangle ({ kx - 1.5f, ky - 1.0f, juce::jmax (kw + 3.0f, 0.0f), juce::jmax (kh + 2.0f, 0.0f) }, 2.4f);

    g.setColour (juce::Colour (0x94000000));
    g.fillRoundedRectangle ({ kx, ky + 1.0f, kw, kh }, 2.3f);

    g.setGradientFill ({ juce::Colour (0xff657e83), kx + kw / 2.0f, ky, juce::Colour (0xff1a2c31), kx + kw / 2.0f, ky + kh, false });
    g.fillRoundedRectangle (knob, 2.3f);

    g.setColour (accentCyan.withAlpha ((juce::uint8) 158));
    g.drawRoundedRectangle ({ kx + 0.35f, ky + 0.35f, juce::jmax (kw - 0.7f, 0.0f), juce::jmax (kh - 0.7f, 0.0f) }, 2.0f, 0.65f);

    g.setColour (juce::Colour (0x52ffffff));
    g.drawLine (kx + 2.5f, ky + 0.6f, kx + kw - 2.5f, ky + 0.6f, 0.65f);

    // Position texts; the active one is brighter.
    g.setFont (juce::Font (10.5f * s, juce::Font::bold));

    const auto active = juce::Colour (0xfaffffff);
    const auto inactive = juce::Colour (0xc2ffffff);
    const float textW = juce::jmax (hw - 2.0f, 0.0f);
    const float textH = juce::jmax (sh - 2.0f, 0.0f);

    // The brighter colour goes to the text on the knob's side.
    g.setColour (state ? inactive : active);
    g.drawText (leftText, R { lx + 1.0f, ty + 1.0f, textW, textH }, juce::Justification::centredLeft, true);

    g.setColour (state ? active : inactive);
    g.drawText (rightText, R { rx + 1.0f, ty + 1.0f, textW, textH }, juce::Justification::centredRight, true);
}
