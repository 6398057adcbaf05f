/*
 * Recognises widget windows by level and size, works out their visible body and collects the ids
 * on screen, each from its arguments alone.
 */
#include "Engine/Rules/DesktopWidgets.hpp"

#include <algorithm>

namespace kelvara::DesktopWidgets {

bool widgetsShown(bool standardHide, bool stageManager, bool stageManagerHide)
{
    return !(stageManager ? stageManagerHide : standardHide);
}

bool looksLikeWidget(int levelOffsetOfWindow, double width, double height)
{
    const auto fits = [](double side) { return side >= smallestSide && side <= largestSide; };
    return levelOffsetOfWindow == levelOffset && fits(width) && fits(height);
}

Rect widgetBody(const Rect& frame)
{
    // The inset comes off both sides: a frame 120 wide leaves 120 − 34 = 86. The clamp acts only
    // below 34 wide or 10 high.
    return { frame.x + bodyInsetX, frame.y + bodyInsetY, std::max(frame.width - 2 * bodyInsetX, 0.0),
        std::max(frame.height - 2 * bodyInsetY, 0.0) };
}

std::set<std::uint32_t> WidgetLiveness::liveIDs(std::span<const Reading> readings)
{
    std::set<std::uint32_t> live;
    for (const Reading& reading : readings) {
        if (reading.onScreen)
            live.insert(reading.id);
    }
    return live;
}

} // namespace kelvara::DesktopWidgets
