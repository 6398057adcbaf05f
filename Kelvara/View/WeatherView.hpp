#pragma once
// One screen's weather: owns the screen's world and its renderer, steps the world from its own frame
// link in fixed steps, paces the frame rate, feeds the pointer, takes clicks only over something it
// can grab, and drives the screen's aurora window. Main thread only.

#include "Engine/Core/Vec2.hpp"
#include "Engine/World/FramePacing.hpp"
#include "Engine/World/SurfaceBuilder.hpp"
#include "Engine/World/WindowMask.hpp"
#include "Engine/World/WindowRect.hpp"
#include "Kelvara/View/GrabZoneLayer.hpp"
#include "Kelvara/View/StatsLayer.hpp"
#include "Kelvara/View/SurfaceDebugLayer.hpp"
#include "Kelvara/View/ViewDefaults.hpp"
#include "Kelvara/View/ViewSettings.hpp"
#include "Kelvara/View/ViewWindow.hpp"
#include "Kelvara/View/WindowSnapshot.hpp"
#include "Kelvara/View/WorldPresses.hpp"
#include "Platform/DesktopTypes.hpp"
#include "Platform/FrameClock.hpp"
#include "Platform/Pointer.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelvara {
class Simulation;
class SnowStore;
} // namespace kelvara

namespace kelvara::app {

class AuroraPanel;
class DebugLayerDrawing;
class FrameLog;
class GpuCommands;
class SnowRenderer;

// What a weather view draws with and listens to; all outlive the view.
struct WeatherViewServices {
    platform::FrameClock& clock;
    platform::SharedPointer& pointer;
    GpuCommands& gpu; // the view's drawing target
    ViewDefaults defaults; // the debugging defaults, read once per process
    FrameLog* frameLog = nullptr; // null: no frame log
    WorldPresses* presses = nullptr; // null: the world's own answers
    // Fills the renderer's drawer slots once it is made; null: the renderer draws only its own snow.
    std::function<void(SnowRenderer&)> installDrawers = nullptr;
};

class WeatherView {
public:
    enum class SlingPress { pouch, frame };
    struct TreePress {
        std::uint32_t id = 0;
        double x = 0;
        double y = 0;
        bool operator==(const TreePress&) const = default;
    };

    static constexpr std::uint64_t effectSeed = 0x5EED5A0F;
    static constexpr int baseParticleLimit = 1500;
    static constexpr double prewarmSeconds = 12;
    static constexpr int windowCapacity = 128;

    // frame: the screen's size at the origin; topInset: the menu-bar band. renderScale: a fixed
    // drawing scale, or none to follow the window's backing scale.
    WeatherView(std::uint32_t displayID, std::optional<double> renderScale,
        std::shared_ptr<SnowStore> snowStore, platform::DesktopRect frame, double topInset,
        WeatherViewServices services);
    ~WeatherView();
    WeatherView(const WeatherView&) = delete;
    WeatherView& operator=(const WeatherView&) = delete;

    // ---- The frame loop
    bool isRunning() const { return isRunning_; }
    // Pauses or resumes the link; stopping ends any press, starting makes the next tick a 1/60-s one.
    void setRunning(bool running);
    // Makes the link when the view is in a window and has none.
    void startFrameLink();
    // Drops a stalled link and makes a fresh one (the next tick uses 1/60 s).
    void restartFrameLink();
    // Link range, governor target, flake budget and spawn scale for the current state.
    void applyFrameRate();
    // One tick at the link's timestamp.
    void frame(double timestamp);
    // The aurora step of a tick.
    void stepAurora(AuroraPanel& panel);

    // ---- Window feed and sizing
    // One window poll: windows front to back (all screens, widgets included), whether a button was
    // down when it began, whether the Dock shows here, the windows that fill a screen, the content
    // rectangles (global points), how long the poll took and when it began.
    void update(std::span<const TrackedWindow> windows, bool mouseDown, bool dockHere,
        std::span<const std::uint32_t> filledWindowIDs, std::span<const platform::DesktopRect> contentRects,
        double pollDuration, double pollTime);
    void setTopInset(double inset);
    // The top of a panel spanning the screen's bottom, in view points: the world ends there and its
    // ground lies along it. None: the world reaches the screen's bottom edge.
    void setFloor(std::optional<double> floorY);
    // The world's height: the view's, or down to the floor.
    double worldHeight() const;
    void updateDrawableSize();
    // The view entered a window (or left it, with null).
    void moveToWindow(ViewWindow* window);
    void backingPropertiesChanged();
    void setFrameSize(double width, double height);

    // ---- Pointer input and cursors
    // The mouse in view points, or none outside the window (and without one).
    std::optional<Vec2> pointerInView();
    bool catchableAt(Vec2 p);
    void updateHover(std::optional<Vec2> pointer);
    void mouseDown();
    void mouseDragged();
    void mouseUp();
    // False when the event goes on to the default handling.
    bool rightMouseDown();
    // Ends whatever press is in progress.
    void cancelPress();

    // ---- Read access
    Simulation& simulation() { return *simulation_; }
    const Simulation& simulation() const { return *simulation_; }
    SnowRenderer& renderer() { return *renderer_; }
    // Whether the renderer has a fireworks drawer.
    bool drawsFireworks() const;
    ViewWindow* window() const { return window_; }
    std::uint32_t displayID() const { return displayID_; }
    std::optional<double> renderScale() const { return renderScale_; }
    double boundsWidth() const { return boundsWidth_; }
    double boundsHeight() const { return boundsHeight_; }
    double drawableScale() const { return drawableScale_; }
    bool hasFrameLink() const { return frameLink_ != nullptr; }
    std::optional<double> lastTimestamp() const { return lastTimestamp_; }
    double lastFrameTime() const { return lastFrameTime_; }
    const FrameSmoothing& smoothing() const { return smoothing_; }
    const FrameRateGovernor& governor() const { return governor_; }
    const std::vector<WindowRect>& windowRects() const { return windowRects_; }
    const SurfaceBuilder& surfaces() const { return surfaces_; }
    int auroraFrame() const { return auroraFrame_; }
    double lastAutoFill() const { return lastAutoFill_; }
    // The frame rate the link asks for now.
    double rate() const { return services_.defaults.rate(powerSaving); }

    // Press state, written by the view alone.
    bool catching() const { return catching_; }
    bool grabbing() const { return grabbing_; }
    std::optional<TreePress> treePress() const { return treePress_; }
    bool giftPress() const { return giftPress_; }
    bool petting() const { return petting_; }
    bool overFoxShown() const { return overFoxShown_; }
    std::optional<SlingPress> slingPress() const { return slingPress_; }
    bool draggingTree() const { return draggingTree_; }
    const std::string& lastGrab() const { return lastGrab_; }
    // The statistics box's note on the last grab.
    const std::string& statsNote() const { return statsNote_; }

    // ---- Debugging views, drawn over the world: each setter shows or hides its view at once
    bool showStats() const { return statsLayer_.isShown(); }
    bool showSurfaces() const { return !surfaceLayer_.hidden; }
    bool showGrabZones() const { return !grabZoneLayer_.hidden; }
    bool tint() const;
    void setShowStats(bool show);
    void setShowSurfaces(bool show);
    void setShowGrabZones(bool show);
    void setTint(bool tint);
    const StatsLayer& statsLayer() const { return statsLayer_; }
    const SurfaceDebugLayer& surfaceLayer() const { return surfaceLayer_; }
    const GrabZoneLayer& grabZoneLayer() const { return grabZoneLayer_; }
    DebugLayerDrawing& debugDrawing() { return *debugDrawing_; }

    // ---- Written by the overlay controller
    // The user's settings for this view, in order: giving up snow play ends a press in progress; heavy
    // snow and blizzard reach the world and re-derive the flake budget only when they change.
    void applySettings(const ViewSettings& settings);
    std::function<void(double timestamp)> onFrame;
    std::function<void()> onPloughFinished;
    std::function<bool(WeatherView&)> onCarryOut;
    std::function<void()> onReleaseHeld;
    std::function<void(std::uint32_t treeID, platform::DesktopRect box)>
        onTreeClicked; // box in global points
    std::function<void()> onTreeGrabbed;
    std::function<void()> onSlingshotMoved;

    AuroraPanel* auroraPanel = nullptr; // this screen's aurora window; not owned
    std::optional<WindowRect> dockRect; // the Dock's box on this screen, in view points
    Vec2 displayOrigin; // the screen's top-left in global points
    int snowmenCounted = 0;
    int giftsDroppedCounted = 0;
    int giftsOpenedCounted = 0;
    int wishesCaughtCounted = 0;
    int visitGiftsCounted = 0;
    int victoriesCounted = 0;
    bool playWithSnow = true;
    bool powerSaving = false;
    bool heavySnow = false;
    bool blizzard = false;
    bool fairyLights = false;
    bool steadyFairyLights = false;

private:
    void applyHover(bool catching, bool overFox, std::optional<Vec2> p);
    void finishPress();
    void showCursor(CursorShape shape);
    bool leftButtonDown();
    WorldPresses& presses();
    // Refits the surface outlines and grab zones to the view's size and scale.
    void updateDebugLayers();
    void statsStep(double dt, double stepTime, double drawTime);
    // The poll's share of the debugging views.
    void debugPoll(double pollDuration, int windowCount);
    void noteGrab();

    std::uint32_t displayID_;
    std::optional<double> renderScale_;
    WeatherViewServices services_;
    std::unique_ptr<Simulation> simulation_;
    std::unique_ptr<SnowRenderer> renderer_;
    WorldPresses ownPresses_;
    ViewWindow* window_ = nullptr;
    double boundsWidth_;
    double boundsHeight_;
    std::optional<double> floor_;
    double drawableScale_ = 2;

    std::unique_ptr<platform::FrameLink> frameLink_;
    std::optional<double> lastTimestamp_;
    double lastFrameTime_;
    FrameSmoothing smoothing_;
    float smoothingFPS_ = 0;
    FrameRateGovernor governor_;

    SurfaceBuilder surfaces_ { windowCapacity };
    std::vector<WindowRect> windowRects_;
    std::vector<WindowMask::Rect> maskRects_;
    double lastAutoFill_ = -10;
    int auroraFrame_ = 0;
    bool ploughWasDriving_ = false;
    bool flashesAhead_ = false; // readies the costly draws every frame

    bool catching_ = false;
    bool grabbing_ = false;
    std::optional<TreePress> treePress_;
    bool giftPress_ = false;
    bool petting_ = false;
    bool overFoxShown_ = false;
    std::optional<SlingPress> slingPress_;
    bool draggingTree_ = false;
    std::string lastGrab_;
    std::string statsNote_;
    bool isRunning_ = true;

    StatsLayer statsLayer_;
    SurfaceDebugLayer surfaceLayer_;
    GrabZoneLayer grabZoneLayer_;
    std::unique_ptr<DebugLayerDrawing> debugDrawing_;
};

// The tree's box at mouse-up of a click, in global points: centred on the tree's x, standing on its foot.
platform::DesktopRect treeClickBox(
    double treeX, double treeY, double treeHeight, const platform::DesktopRect& windowFrame);

} // namespace kelvara::app
