#pragma once

#include "Engine/Rect.hpp"
#include "Engine/Vec2.hpp"
#include "Platform/ScreenSource.hpp"

#include <cstdint>
#include <memory>
#include <optional>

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

// The debugging views of an overlay: a red tint over it, the statistics box, the outlines of the snow
// surfaces and the grab zones.
struct DebugLayerFlags {
    bool tint = false;
    bool stats = false;
    bool surfaces = false;
    bool grabZones = false;
    bool operator==(const DebugLayerFlags&) const = default;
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
    // Shows or hides the debugging views; written afresh at every application of the debug options.
    virtual void setDebugLayers(const DebugLayerFlags& /*flags*/) { }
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
