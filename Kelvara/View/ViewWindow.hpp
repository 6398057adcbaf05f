#pragma once
// The window a weather view lives in, as the view sees it: the real overlay window on X11, or a
// fake in tests.

#include "Platform/DesktopTypes.hpp"

namespace kelvara::app {

// What a press at the pointer would do, shown as the cursor.
enum class CursorShape { arrow, openHand, closedHand, pointingHand, openPet, pressedPet };

class ViewWindow {
public:
    virtual ~ViewWindow() = default;
    // The window's frame in global points (origin top-left of the desktop, y down).
    virtual platform::DesktopRect frame() const = 0;
    // Device pixels per point of the window's screen.
    virtual double backingScale() const = 0;
    // The refresh rate of the window's screen, Hz; 0 or below when unknown.
    virtual double refreshRate() const = 0;
    // Click-through when true: events fall to the windows below.
    virtual void setIgnoresMouseEvents(bool ignores) = 0;
    virtual void setCursorShape(CursorShape shape) = 0;
    // Pixels per point of the view's drawing (the window shows it stretched to its own size).
    virtual void setDrawableScale(double scale) = 0;
};

} // namespace kelvara::app
