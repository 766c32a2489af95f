#include "QuenlowMeterBloom.h"

#include "editor/Colours.h"
#include "processor/QuenlowAudioProcessor.h"

namespace
{
    constexpr int levelGlow = 0;         // kinds of glow
    constexpr int gainChangeGlow = 1;
    constexpr float margin = 24.0f;      // how far the bloom reaches beyond its meter
    constexpr float glowRadius = 43.0f;
    constexpr float glowHalfHeight = 38.0f;
    constexpr float topRow = 58.0f;      // glow centre at full reading
    constexpr float hotLevelDb = -12.0f; // above this a level glow turns amber
}

QuenlowMeterBloom::QuenlowMeterBloom (QuenlowAudioProcessor& processor, int glowKind,
                                      int meterIndexToFollow, juce::Colour glowColour)
    : audioProcessor (processor),
      kind (glowKind),
      meterIndex (meterIndexToFollow),
      colour (glowColour)
{
    jassert (kind == levelGlow || kind == gainChangeGlow);
    jassert (kind != levelGlow || (meterIndex >= 0 && meterIndex < (int) audioProcessor.meters.size()));
    // Lies over the meter it surrounds and lets clicks through to it.
    setInterceptsMouseClicks (false, false);
    setAlwaysOnTop (true);
}

QuenlowMeterBloom::~QuenlowMeterBloom() = default;

void QuenlowMeterBloom::paint (juce::Graphics& g)
{
    const float width = (float) getWidth();
    const float height = (float) getHeight();

    const float x0 = juce::jmax (width - 2.0f * margin, 0.0f) * 0.5f + margin;
    const float travel = juce::jmax (juce::jmax (height - 2.0f * margin, 0.0f) - 74.0f, 24.0f);

    float strength = 0.0f;
    juce::Colour glowColour;
    float centreRow = 0.0f;

    if (kind == levelGlow)
    {
        const float level = juce::jlimit (-60.0f, 6.0f,
                                          audioProcessor.meters[(size_t) meterIndex].levelDb.load (std::memory_order_relaxed));
        strength = juce::jlimit (0.0f, 1.0f, (level + 60.0f) / 66.0f);
        glowColour = level > hotLevelDb ? accentAmber : colour;
        centreRow = travel + topRow - travel * strength;
    }
    else
    {
        const float gain = juce::jlimit (-24.0f, 24.0f, audioProcessor.gainChangeDb.load (std::memory_order_relaxed));
        strength = juce::jlimit (0.0f, 1.0f, std::abs (gain) / 24.0f);
        glowColour = gain >= 0.0f ? accentCyan : accentAmber;
        centreRow = travel * 0.5f + topRow - travel * gain / 48.0f;
    }

    if (strength <= 0.001f)
        return;

    juce::ColourGradient glow (glowColour.withAlpha (strength * 0.3f), x0, centreRow,
                               glowColour.withAlpha (0.0f), x0 + glowRadius, centreRow, true);
    glow.addColour (0.32, glowColour.withAlpha (strength * 0.135f));
    glow.addColour (0.66, glowColour.withAlpha (strength * 0.04f));
    glow.addColour (0.86, glowColour.withAlpha (strength * 0.008f));

    // Keep the glow off the meter's bar: a 22 px strip down the centre stays unpainted.
    g.excludeClipRegion ({ juce::roundToInt (x0 - 11.0f), 55, 22, juce::roundToInt (travel + 6.0f) });
    g.setGradientFill (glow);
    g.fillEllipse (x0 - glowRadius, centreRow - glowHalfHeight, 2.0f * glowRadius, 2.0f * glowHalfHeight);
}
