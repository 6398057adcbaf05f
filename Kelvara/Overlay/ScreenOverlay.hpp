#pragma once

#include "Engine/Core/Rect.hpp"
#include "Engine/Core/Vec2.hpp"
#include "Engine/Texts/SantaLetters.hpp"
#include "Engine/World/WindowRect.hpp"
#include "Kelvara/View/ViewSettings.hpp"
#include "Platform/DesktopTypes.hpp"
#include "Platform/ScreenSource.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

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

// The two windows of an overlay.
enum class OverlayPart { snow, aurora };

// What a screen's play tells the controller; set once when the overlay is made.
struct PlayHandlers {
    std::function<void()> ploughFinished;
    // The held ball left the window with the button down; true when another screen took it.
    std::function<bool()> carryOut;
    // The mouse-up that ends a grab: the ball is let go wherever it is held now.
    std::function<void()> releaseHeld;
    std::function<void(std::uint32_t treeID, kelvara::Rect box)> treeClicked; // box in global points
    std::function<void()> treeGrabbed;
    // After every slingshot press, shot or carried.
    std::function<void()> slingshotMoved;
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

struct TrackedWindow;

// One window poll as a screen's world takes it. Windows and rectangles are in global points.
struct WindowFeed {
    std::span<const TrackedWindow> windows; // front to back, every screen's
    bool mouseDown = false; // a button was down when the poll began
    bool dockHere = false; // the Dock shows on this screen
    // The top of a panel spanning this screen's bottom, in the screen's own points; none without one.
    std::optional<double> floor;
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
    // Draws for the frame the snow window has where the window manager keeps it off the screen's frame:
    // the world spans the part of it on the screen, the top inset and the floor measured from its top.
    virtual void keepWindowFrames(const platform::ScreenInfo& screen, double topInset) = 0;
    // Hides and closes both windows for good.
    virtual void close() = 0;

    // ---- Settings application
    virtual void applyViewSettings(const ViewSettings& settings) = 0;

    // ---- Keeping the windows in place and the frames coming
    virtual bool isVisible(OverlayPart part) const = 0;
    // Shows the snow window again (without focus) when something hid it while the view runs.
    virtual void showSnowWindow() = 0;
    // The aurora window's frame in the global space.
    virtual kelvara::Rect auroraFrame() const = 0;
    // Whether the window manager says the window is on another workspace than the current one; false
    // when it cannot be read.
    virtual bool isStranded(OverlayPart part) const = 0;
    // Asks the window manager again to keep the aurora window below the windows when it has it above one.
    virtual void keepAuroraBelow() = 0;
    // Puts the window on every workspace again.
    virtual void rejoinAllWorkspaces(OverlayPart part) = 0;
    // Gives the window a new native window, hidden, on the screen's frame; the view and its world stay.
    virtual void replaceWindow(OverlayPart part, const kelvara::Rect& screenFrame) = 0;
    // Media time of the view's last frame.
    virtual double lastFrameTime() const = 0;
    // Drops the view's frame link and makes a new one.
    virtual void restartFrameLink() = 0;

    // Whether the screen can draw fireworks at all: a show it cannot draw would run unseen.
    virtual bool drawsFireworks() const = 0;

    // ---- Play across screens
    virtual bool playWithSnow() const { return true; }
    // The pointer in the snow window's points, or none outside it.
    virtual std::optional<Vec2> pointerInView() { return std::nullopt; }
    virtual void setPlayHandlers(PlayHandlers /*handlers*/) { }

    // ---- Debugging views
    // Shows or hides the debugging views; written afresh at every application of the debug options.
    virtual void setDebugLayers(const DebugLayerFlags& /*flags*/) { }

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

// What a wish slip hands back: the words sent (none for a quiet wish) and the point the wish star rises
// from (global points), or that it was closed unsent.
struct WishSlipHandlers {
    std::function<void(std::optional<std::string> words, Vec2 point)> sent;
    std::function<void()> dismissed;
};

// The floating panels the overlay opens, asks about or closes with a screen. Points and boxes are in
// global points (y down). A panel that cannot be had (the letter without its pictures, the snow card
// before the program plugged it in) answers that it is never open and that it could not be shown; the
// overlay then falls back to Santa's note card.
class FloatingPanels {
public:
    virtual ~FloatingPanels() = default;
    virtual bool wishSlipOpen() const { return false; }
    virtual bool snowCardOpen() const { return false; }
    virtual bool letterOpen() const { return false; }
    virtual bool quoteCardOpen() const { return false; }
    // The tree panel, the quote card, the letter, the wish slip or the snow card.
    virtual bool anyOpen() const { return wishSlipOpen() || snowCardOpen(); }
    // The tree panel beside a clicked tree (box in global points), and hidden when a tree is picked up.
    virtual void showTreePanel(
        std::uint32_t /*treeID*/, const kelvara::Rect& /*box*/, ScreenOverlay& /*overlay*/)
    {
    }
    virtual void hideTreePanel() { }
    // After every window poll: an open tree panel follows its tree, or closes when it cannot be edited.
    virtual void refreshTreePanel() { }
    // Hides the tree panel and closes the quote card when they belong to this overlay.
    virtual void closeFor(const ScreenOverlay& /*overlay*/) { }
    // After the settings reached an overlay: an open tree panel of its view shows them.
    virtual void refreshTreePanelFor(const ScreenOverlay& /*overlay*/) { }
    // Santa's note card on the overlay's view, when it is open: snow play now melts there.
    virtual void closeQuoteCardFor(const ScreenOverlay& /*overlay*/) { }

    // ---- Santa's gifts and notes
    // Santa's note card standing on the point of the overlay's screen for the seconds; `onClose` runs once
    // when it closes. False when no card can be shown.
    virtual bool showQuote(const std::string& /*text*/, Vec2 /*point*/, const ScreenOverlay& /*overlay*/,
        double /*seconds*/, std::function<void()> /*onClose*/)
    {
        return false;
    }
    // Whether the letter's pictures loaded; without them a letter gift is a note card.
    virtual bool letterArtAvailable() const { return false; }
    // Santa's letter rising from the point; `onClose` runs once when it closes. False: not shown.
    virtual bool showLetter(const SantaLetters::Written& /*letter*/, Vec2 /*point*/,
        const ScreenOverlay* /*overlay*/, std::function<void()> /*onClose*/)
    {
        return false;
    }
    // The wish slip on the overlay's screen (none: the main screen). False: not shown.
    virtual bool showWishSlip(const ScreenOverlay* /*overlay*/, WishSlipHandlers /*handlers*/)
    {
        return false;
    }
    // The snow-card panel on the overlay's screen (none: the main screen). False: not shown.
    virtual bool showSnowCard(const ScreenOverlay* /*overlay*/, std::function<void()> /*onClose*/)
    {
        return false;
    }
    // Whether the window of the open gift (snow card, letter or wish slip) is on the screen; true when
    // none is open.
    virtual bool giftWindowShown() const { return true; }
    // Takes the open gift's window away without running its close hooks: it was never seen.
    virtual void discardGiftWindow() { }
};

} // namespace kelvara::app
