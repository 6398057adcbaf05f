#pragma once

#include <functional>

namespace kelvara::platform {

// A left-button press somewhere on the desktop, at the pointer's position in global points (origin at the
// top-left of the whole desktop, y down), as the pointer reports it. Nothing else about the click is known.
struct GlobalClick {
    double x = 0;
    double y = 0;
    bool operator==(const GlobalClick&) const = default;
};

// Which presses a monitor hears: the left button alone (launching on the desktop), or the right one too
// (closing a floating panel).
enum class PressButtons { left, leftAndRight };

// Hears left-button presses in other programs' windows and on the bare desktop while it is started;
// presses on this program's own windows are not told. Installed only while someone wants the clicks.
class ClickMonitor {
public:
    virtual ~ClickMonitor() = default;
    // Begins telling clicks on the main thread. False when the desktop offers no way to hear them; nothing
    // is told then and a later start may try again. Starting a started monitor only replaces the handler.
    virtual bool start(std::function<void(GlobalClick)> clicked) = 0;
    // Stops listening at once; stopping a stopped monitor does nothing.
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
};

} // namespace kelvara::platform
