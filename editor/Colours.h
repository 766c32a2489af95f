#pragma once

#include <juce_graphics/juce_graphics.h>

/** The product's two accent colours: input and low-band elements are amber; high-band,
    output and gain-change elements cyan. */
inline const juce::Colour accentCyan { 0xff38d7f4 };
inline const juce::Colour accentAmber { 0xffffb354 };

/** The panel's design canvas; every child's rectangle is given on it. */
inline constexpr int designWidth = 1112;
inline constexpr int designHeight = 424;

/** Period of the editor's timer, the panel's only clock. */
inline constexpr int editorTickMs = 33;
