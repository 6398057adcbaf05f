#pragma once

#include "Engine/Core/Rect.hpp"

#include <cstdint>
#include <set>
#include <span>

namespace kelvara::DesktopWidgets {

// A widget window sits exactly this many levels above the desktop window.
constexpr int levelOffset = 22;
// A widget window measures between these, both inclusive, in width and in height (points).
constexpr double smallestSide = 120;
constexpr double largestSide = 1000;
// A widget's visible body lies this far inside its window.
constexpr double bodyInsetX = 17;
constexpr double bodyInsetY = 5;

// Whether the desktop shows widgets: with Stage Manager on its own hide flag decides, else the standard one.
bool widgetsShown(bool standardHide, bool stageManager, bool stageManagerHide);

// levelOffset: the window's level minus the desktop window's level.
bool looksLikeWidget(int levelOffsetOfWindow, double width, double height);

// The visible body of a widget inside its window frame; never of negative size.
Rect widgetBody(const Rect& frame);

struct WidgetLiveness {
    struct Reading {
        std::uint32_t id = 0;
        bool onScreen = false;
        // The poll's own judgement that the widget sits at its resting place; liveness ignores it.
        bool atRest = false;
    };

    // The ids of the widgets reported on screen.
    static std::set<std::uint32_t> liveIDs(std::span<const Reading> readings);
};

} // namespace kelvara::DesktopWidgets
