/*
 * Joins one screen's snow window, aurora window and weather view, and passes the controller's
 * calls on to them. The constructor builds the snow window first, since the view takes its GPU
 * object, then hooks the view to both windows and leaves it stopped. Screen changes reach the view
 * through fitView, either after the windows have moved (refit) or with the windows left in place
 * (keepWindowFrames). Both set originDrop_, which feedWindows subtracts from the floor so that it
 * is measured from the view's top. close undoes the hooks, and the destructor calls it while all
 * three objects still exist.
 */
#include "Kelvara/Overlay/WindowOverlay.hpp"

#include "Kelvara/Gpu/GpuContext.hpp"
#include "Kelvara/Overlay/AuroraWindow.hpp"
#include "Kelvara/Overlay/OverlayWindow.hpp"
#include "Kelvara/View/WeatherView.hpp"

#include <QRect>
#include <QScreen>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace kelvara::app {

namespace {

platform::DesktopRect desktopRect(const kelvara::Rect& rect)
{
    return platform::DesktopRect { rect.x, rect.y, rect.width, rect.height };
}

// Rounds position and size separately to whole numbers, halves away from zero: x -0.5 becomes -1
// and width 1279.5 becomes 1280.
QRect windowRect(const kelvara::Rect& rect)
{
    return QRect(static_cast<int>(std::lround(rect.x)), static_cast<int>(std::lround(rect.y)),
        static_cast<int>(std::lround(rect.width)), static_cast<int>(std::lround(rect.height)));
}

} // namespace

// Neither window is shown here: running shows them.
WindowOverlay::WindowOverlay(const OverlaySpec& spec, const Services& services)
{
    const kelvara::Rect& frame = spec.screen.frame;
    panel_ = std::make_unique<OverlayWindow>(desktopRect(frame), OverlayWindow::Layer::above);
    // A copy, because the cap or rate set below belongs to this screen while the factory passes
    // the same services to each overlay.
    ViewDefaults defaults = services.defaults;
    if (GpuContext::shared().softwareRendering())
        defaults.rendererCap = ViewDefaults::softwareRendererCap;
    else if (const QScreen* screen = panel_->screen())
        defaults.displayRate = screen->refreshRate();
    // The view's own rectangle starts at 0, 0; displayOrigin below holds its place on the desktop.
    view_ = std::make_unique<WeatherView>(spec.screen.displayNumber, spec.renderScale, spec.snowStore,
        platform::DesktopRect { 0, 0, frame.width, frame.height }, spec.topInset,
        WeatherViewServices { services.clock, services.pointer, panel_->gpu(), defaults, services.frameLog,
            nullptr, services.installDrawers });
    view_->displayOrigin = Vec2 { frame.x, frame.y };
    panel_->setView(view_.get());
    view_->moveToWindow(panel_.get());
    aurora_ = std::make_unique<AuroraWindow>(desktopRect(frame));
    // The view gets a bare pointer; this class keeps ownership, so close must clear it.
    view_->auroraPanel = aurora_.get();
    // Hidden windows are stopped: the first setRunning(true) then shows them.
    view_->setRunning(false);
}

WindowOverlay::~WindowOverlay()
{
    close();
}

std::uint32_t WindowOverlay::displayID() const
{
    return view_->displayID();
}

Simulation& WindowOverlay::world()
{
    return view_->simulation();
}

// Asks the window itself rather than the screen it was made for, which is what lets
// keepWindowFrames measure a window that is not where the screen is.
kelvara::Rect WindowOverlay::frame() const
{
    const platform::DesktopRect box = panel_->frame();
    return kelvara::Rect { box.x, box.y, box.width, box.height };
}

bool WindowOverlay::isRunning() const
{
    return view_->isRunning();
}

void WindowOverlay::setRunning(bool running)
{
    view_->setRunning(running);
    if (running) {
        panel_->showOverlay(); // the view shows the aurora window when it has something to show
        return;
    }
    // Both windows are hidden here, although a start shows only the snow window directly.
    panel_->hideOverlay();
    aurora_->orderOut();
}

void WindowOverlay::setPowerSaving(bool saving)
{
    if (view_->powerSaving == saving)
        return;
    view_->powerSaving = saving;
    view_->applyFrameRate();
}

// Moves a window only when its rounded geometry differs. The view still gets the unrounded frame,
// and the drop returns to 0 because the view begins at the screen's top again.
void WindowOverlay::refit(const platform::ScreenInfo& screen, double topInset)
{
    const QRect target = windowRect(screen.frame);
    if (panel_->geometry() != target)
        panel_->setGeometry(target);
    if (aurora_->geometry() != target)
        aurora_->setGeometry(target);
    fitView(screen.frame, topInset);
    originDrop_ = 0;
}

void WindowOverlay::keepWindowFrames(const platform::ScreenInfo& screen, double topInset)
{
    // The part of the snow window on the screen, measured from the window's top-left.
    const kelvara::Rect window = frame();
    const kelvara::Rect& bounds = screen.frame;
    const double width = std::min(window.maxX(), bounds.maxX()) - window.x;
    const double height = std::min(window.maxY(), bounds.maxY()) - window.y;
    // Written as a negated test so that a NaN returns too; with no overlap the view and the drop
    // keep their former values.
    if (!(width > 0) || !(height > 0))
        return;
    // With a screen from y 0 to 1080 and a window at y 32 of height 1080, the view gets height
    // 1048 and the drop is 32. A top inset of 40 then becomes 8, and one of 20 becomes 0.
    originDrop_ = window.y - bounds.y;
    fitView(kelvara::Rect { window.x, window.y, width, height }, std::max(0.0, topInset - originDrop_));
}

void WindowOverlay::fitView(const kelvara::Rect& frame, double topInset)
{
    view_->displayOrigin = Vec2 { frame.x, frame.y };
    if (view_->boundsWidth() != frame.width || view_->boundsHeight() != frame.height)
        view_->setFrameSize(frame.width, frame.height);
    view_->setTopInset(topInset);
    view_->applyFrameRate();
}

// Stops the view before its links are cut. Nothing is destroyed here, so the destructor can run
// the same steps again after an explicit close.
void WindowOverlay::close()
{
    if (!view_)
        return;
    view_->setRunning(false);
    // Members are destroyed in reverse order, the aurora window before the view, so this pointer
    // would otherwise outlive its window.
    view_->auroraPanel = nullptr;
    aurora_->hideOverlay();
    panel_->setView(nullptr);
    view_->moveToWindow(nullptr);
    panel_->hideOverlay();
}

void WindowOverlay::applyViewSettings(const ViewSettings& settings)
{
    view_->applySettings(settings);
}

OverlayWindow& WindowOverlay::window(OverlayPart part) const
{
    if (part == OverlayPart::snow)
        return *panel_;
    return *aurora_;
}

bool WindowOverlay::isVisible(OverlayPart part) const
{
    // The qualified name calls QWindow's own version, whatever a derived window declares under
    // that name.
    return window(part).QWindow::isVisible();
}

void WindowOverlay::showSnowWindow()
{
    panel_->showOverlay();
}

kelvara::Rect WindowOverlay::auroraFrame() const
{
    const platform::DesktopRect box = aurora_->frame();
    return kelvara::Rect { box.x, box.y, box.width, box.height };
}

bool WindowOverlay::isStranded(OverlayPart part) const
{
    return window(part).isStranded();
}

void WindowOverlay::keepAuroraBelow()
{
    aurora_->keepBelow();
}

void WindowOverlay::rejoinAllWorkspaces(OverlayPart part)
{
    window(part).rejoinAllWorkspaces();
}

// The window object stays the same, so the pointers the view and this class hold to it remain
// valid.
void WindowOverlay::replaceWindow(OverlayPart part, const kelvara::Rect& screenFrame)
{
    window(part).recreate(desktopRect(screenFrame));
}

double WindowOverlay::lastFrameTime() const
{
    return view_->lastFrameTime();
}

void WindowOverlay::restartFrameLink()
{
    view_->restartFrameLink();
}

bool WindowOverlay::drawsFireworks() const
{
    return view_->drawsFireworks();
}

// ---- Play across screens

bool WindowOverlay::playWithSnow() const
{
    return view_->playWithSnow;
}

std::optional<Vec2> WindowOverlay::pointerInView()
{
    const std::optional<Vec2> p = view_->pointerInView();
    if (!p)
        return std::nullopt;
    return Vec2 { p->x, p->y };
}

void WindowOverlay::setPlayHandlers(PlayHandlers handlers)
{
    view_->onPloughFinished = std::move(handlers.ploughFinished);
    // The wrapper drops the view argument and is never empty itself, so it must test the inner
    // handler; without one it answers false.
    view_->onCarryOut = [carry = std::move(handlers.carryOut)](WeatherView&) { return carry && carry(); };
    view_->onReleaseHeld = std::move(handlers.releaseHeld);
    view_->onTreeClicked
        = [clicked = std::move(handlers.treeClicked)](std::uint32_t id, platform::DesktopRect box) {
              if (clicked)
                  clicked(id, kelvara::Rect { box.x, box.y, box.width, box.height });
          };
    view_->onTreeGrabbed = std::move(handlers.treeGrabbed);
    view_->onSlingshotMoved = std::move(handlers.slingshotMoved);
}

void WindowOverlay::setDebugLayers(const DebugLayerFlags& flags)
{
    view_->setTint(flags.tint);
    view_->setShowStats(flags.stats);
    view_->setShowSurfaces(flags.surfaces);
    view_->setShowGrabZones(flags.grabZones);
}

void WindowOverlay::setFrameHook(std::function<void(double timestamp)> hook)
{
    view_->onFrame = std::move(hook);
}

void WindowOverlay::feedWindows(const WindowFeed& feed)
{
    // The floor arrives measured from the screen's top: 1080 with a drop of 32 becomes 1048 in the
    // view. No floor stays none.
    view_->setFloor(feed.floor ? std::optional<double>(*feed.floor - originDrop_) : std::nullopt);
    view_->update(feed.windows, feed.mouseDown, feed.dockHere, feed.filledWindowIDs, feed.contentRects,
        feed.duration, feed.timestamp);
}

std::optional<WindowRect> WindowOverlay::dockRect() const
{
    return view_->dockRect;
}

void WindowOverlay::setDockRect(const std::optional<WindowRect>& rect)
{
    view_->dockRect = rect;
}

int WindowOverlay::snowmenCounted() const
{
    return view_->snowmenCounted;
}

void WindowOverlay::setSnowmenCounted(int count)
{
    view_->snowmenCounted = count;
}

} // namespace kelvara::app
