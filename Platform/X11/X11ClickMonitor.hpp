#pragma once

#include "Platform/ClickMonitor.hpp"

#include <QString>

#include <memory>

namespace kelvara::platform {

// Left-button presses anywhere on an X11 desktop: XInput 2 raw button presses selected on the root window
// over a connection of our own, opened when started and closed when stopped. The raw event carries no
// position, so the pointer is asked where it is; a press over a window of this process (its _NET_WM_PID)
// is not told. Nothing about a click is kept or logged.
// Not available: servers without XInput 2 (start() fails); the button is the device's first, before any
// left-handed remapping.
class X11ClickMonitor final : public ClickMonitor {
public:
    // Positions are X pixels divided by the desktop's uniform `scale`. `displayName` empty: $DISPLAY.
    explicit X11ClickMonitor(
        double scale = 1, QString displayName = {}, PressButtons buttons = PressButtons::left);
    ~X11ClickMonitor() override;
    X11ClickMonitor(const X11ClickMonitor&) = delete;
    X11ClickMonitor& operator=(const X11ClickMonitor&) = delete;

    bool start(std::function<void(GlobalClick)> clicked) override;
    void stop() override;
    bool isRunning() const override { return connection_ != nullptr; }

private:
    struct Connection;
    void readEvents();

    double scale_;
    QString displayName_;
    PressButtons buttons_;
    std::function<void(GlobalClick)> clicked_;
    std::unique_ptr<Connection> connection_;
};

} // namespace kelvara::platform
