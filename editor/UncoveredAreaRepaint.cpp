#include "UncoveredAreaRepaint.h"

void UncoveredAreaRepaint::update()
{
    auto& desktop = juce::Desktop::getInstance();
    const auto* ownWindow = panel.getTopLevelComponent();
    std::map<const juce::Component*, juce::Rectangle<int>> nowCovered;

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (const auto* window = desktop.getComponent (i); window != nullptr && window != ownWindow && window->isShowing())
            nowCovered[window] = window->getScreenBounds();

    for (const auto& [window, area] : covered)
    {
        const auto now = nowCovered.find (window);

        if (now != nowCovered.end() && now->second.contains (area))
            continue;

        // What is left uncovered is not worth working out exactly: the panel repaints all the
        // area the window covered, as a full repaint draws it.
        const auto local = panel.getLocalArea (nullptr, area).getIntersection (panel.getLocalBounds());

        if (! local.isEmpty())
            panel.repaint (local);
    }

    covered = std::move (nowCovered);
}
