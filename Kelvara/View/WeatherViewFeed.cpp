// The weather view's window feed and sizing: the poll's windows become this screen's window
// rectangles, surfaces, piles and window mask.
#include "Kelvara/View/WeatherView.hpp"

#include "Engine/World/Simulation.hpp"
#include "Kelvara/View/WindowSnapshot.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara::app {

namespace {

constexpr int dockLayerCeiling = 20; // the Dock sits above every window at this layer or below
constexpr double autoFillInterval = 5; // s
constexpr double unknownBackingScale = 2;

} // namespace

void WeatherView::update(std::span<const TrackedWindow> windows, bool mouseDown, bool dockHere,
    std::span<const std::uint32_t> filledWindowIDs, std::span<const platform::DesktopRect> contentRects,
    double pollDuration, double pollTime)
{
    const Vec2 origin = displayOrigin;
    windowRects_.clear();
    std::optional<WindowRect> dock = dockHere ? dockRect : std::nullopt;
    for (const TrackedWindow& window : windows) {
        if (dock && window.layer <= dockLayerCeiling) {
            windowRects_.push_back(*dock);
            dock.reset();
        }
        WindowRect rect;
        rect.id = window.id;
        rect.x = window.frame.x - origin.x;
        rect.y = window.frame.y - origin.y;
        rect.width = window.frame.width;
        rect.height = window.frame.height;
        rect.holdsSnow = window.holdsSnow;
        // A desktop widget never throws its snow and shakes it only while it is dragged.
        rect.throwsSnow = !window.isWidget;
        rect.shakesSnow = !window.isWidget || window.liveDrag;
        windowRects_.push_back(rect);
    }
    if (dock)
        windowRects_.push_back(*dock);

    Simulation& world = *simulation_;
    surfaces_.pileClearance = world.maxPileHeight() * 1.5;
    surfaces_.build(windowRects_, boundsWidth_, world.height, world.topInset);
    world.syncWindows(surfaces_, windowRects_, pollTime, mouseDown, filledWindowIDs);

    maskRects_.clear();
    const platform::DesktopRect bounds { 0, 0, boundsWidth_, world.height };
    for (const platform::DesktopRect& content : contentRects) {
        const double minX = std::max(content.minX() - origin.x, bounds.minX());
        const double minY = std::max(content.minY() - origin.y, bounds.minY());
        const double maxX = std::min(content.maxX() - origin.x, bounds.maxX());
        const double maxY = std::min(content.maxY() - origin.y, bounds.maxY());
        // A rectangle that misses the screen or only touches its edge adds nothing.
        if (maxX - minX > 0 && maxY - minY > 0)
            maskRects_.push_back({ minX, minY, maxX, maxY });
    }
    world.updateWindowMask(maskRects_);

    if (services_.defaults.keepPilesFull && world.time - lastAutoFill_ > autoFillInterval) {
        lastAutoFill_ = world.time;
        world.fillPiles();
    }
    debugPoll(pollDuration, static_cast<int>(windows.size()));
}

void WeatherView::setTopInset(double inset)
{
    if (inset == simulation_->topInset)
        return;
    simulation_->resize(boundsWidth_, worldHeight(), inset);
    updateDebugLayers();
}

void WeatherView::setFloor(std::optional<double> floorY)
{
    if (floorY == floor_)
        return;
    floor_ = floorY;
    if (worldHeight() == simulation_->height)
        return;
    simulation_->resize(boundsWidth_, worldHeight(), simulation_->topInset);
    updateDebugLayers();
}

double WeatherView::worldHeight() const
{
    if (!floor_ || !std::isfinite(*floor_))
        return boundsHeight_;
    // A floor too near the top would leave no sky: such a panel is not taken as the floor.
    return *floor_ > boundsHeight_ * 0.5 ? std::min(*floor_, boundsHeight_) : boundsHeight_;
}

void WeatherView::updateDrawableSize()
{
    if (renderScale_) {
        drawableScale_ = *renderScale_;
    } else {
        drawableScale_ = window_ != nullptr ? window_->backingScale() : unknownBackingScale;
    }
    if (window_ != nullptr)
        window_->setDrawableScale(drawableScale_);
    updateDebugLayers();
}

void WeatherView::moveToWindow(ViewWindow* window)
{
    window_ = window;
    if (window_ != nullptr) {
        updateDrawableSize();
        startFrameLink();
    } else {
        frameLink_.reset();
    }
}

void WeatherView::backingPropertiesChanged()
{
    updateDrawableSize();
}

void WeatherView::setFrameSize(double width, double height)
{
    boundsWidth_ = width;
    boundsHeight_ = height;
    simulation_->resize(width, worldHeight(), simulation_->topInset);
    updateDrawableSize();
    applyFrameRate();
}

} // namespace kelvara::app
