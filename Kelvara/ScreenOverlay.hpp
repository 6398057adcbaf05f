#pragma once

#include "Engine/Rect.hpp"
#include "Engine/Vec2.hpp"
#include "Engine/WindowRect.hpp"
#include "Platform/DesktopTypes.hpp"
#include "Platform/ScreenSource.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace kelvara {
class Simulation;
class SnowStore;
} // namespace kelvara

namespace kelvara::app {

// What a screen's overlay is built from.
struct OverlaySpec {
    platform::ScreenInfo screen;
    std::optional<double> renderScale; // none: the screen's own
    double topInset = 0; // the top panel's band, points
    std::shared_ptr<SnowStore> snowStore; // shared by every screen's world
};

struct TrackedWindow;

// One window poll as a screen's world takes it. Windows and rectangles are in global points.
struct WindowFeed {
    std::span<const TrackedWindow> windows; // front to back, every screen's
    bool mouseDown = false; // a button was down when the poll began
    bool dockHere = false; // the Dock shows on this screen
    std::span<const std::uint32_t> filledWindowIDs; // windows that fill a screen
    std::span<const platform::DesktopRect> contentRects;
    double duration = 0; // how long the read took
    double timestamp = 0; // when it began, frame-clock seconds
};

// One screen's overlay: the click-through snow window with the weather view that owns the screen's world,
// and the aurora window above the desktop. Windows are made hidden; running shows them.
class ScreenOverlay {
public:
    virtual ~ScreenOverlay() = default;

    virtual std::uint32_t displayID() const = 0;
    virtual Simulation& world() = 0;
    // The snow window's frame in the global space.
    virtual kelvara::Rect frame() const = 0;

    virtual bool isRunning() const = 0;
    // Running steps the world and shows both windows; stopping pauses the frames and hides them.
    virtual void setRunning(bool running) = 0;
    virtual void setPowerSaving(bool saving) = 0;
    // Puts both windows on the screen's frame again, with its top inset and frame rate.
    virtual void refit(const platform::ScreenInfo& screen, double topInset) = 0;
    // Hides and closes both windows for good.
    virtual void close() = 0;

    // ---- Window polling
    // Called at every frame tick with the tick's timestamp, before the world steps.
    virtual void setFrameHook(std::function<void(double timestamp)> hook) = 0;
    virtual void feedWindows(const WindowFeed& feed) = 0;
    // The Dock's box on this screen, in the screen's own points.
    virtual std::optional<WindowRect> dockRect() const = 0;
    virtual void setDockRect(const std::optional<WindowRect>& rect) = 0;
    // How many of the world's finished snowmen have been counted into the settings.
    virtual int snowmenCounted() const = 0;
    virtual void setSnowmenCounted(int count) = 0;
};

// Makes the overlays; the real one builds windows, tests build worlds alone.
class OverlayFactory {
public:
    virtual ~OverlayFactory() = default;
    virtual std::unique_ptr<ScreenOverlay> makeOverlay(const OverlaySpec& spec) = 0;
};

// The floating panels the overlay asks about or closes with a screen. Until those panels exist nothing is
// ever open.
class FloatingPanels {
public:
    virtual ~FloatingPanels() = default;
    virtual bool wishSlipOpen() const { return false; }
    virtual bool snowCardOpen() const { return false; }
    // Hides the tree panel and closes the quote card when they belong to this overlay.
    virtual void closeFor(const ScreenOverlay& /*overlay*/) { }
};

} // namespace kelvara::app
