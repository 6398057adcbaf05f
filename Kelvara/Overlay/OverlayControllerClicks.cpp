// The occasions on which the overlay does more than follow the settings: clicks on the bare desktop that
// launch fireworks or meteors, the welcome flurry and the New Year show.
#include "Kelvara/Overlay/OverlayController.hpp"

#include "Engine/Christmas/ChristmasSeason.hpp"
#include "Engine/Rules/WeatherEffect.hpp"
#include "Engine/Weathers/Fireworks.hpp"
#include "Engine/Weathers/Starfall.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Platform/MotionPreference.hpp"
#include "Platform/ScreenSource.hpp"

#include <QPointer>

#include <algorithm>

namespace kelvara::app {

namespace {

bool holds(const kelvara::Rect& rect, double x, double y)
{
    return x >= rect.minX() && x < rect.maxX() && y >= rect.minY() && y < rect.maxY();
}

bool holds(const WindowRect& window, double x, double y)
{
    return x >= window.x && x < window.maxX() && y >= window.y && y < window.maxY();
}

} // namespace

void OverlayController::globalClick(platform::GlobalClick click)
{
    const std::vector<platform::ScreenInfo> screens = services_.screens.screens();
    const auto screen = std::find_if(screens.begin(), screens.end(),
        [&click](const platform::ScreenInfo& info) { return holds(info.frame, click.x, click.y); });
    if (screen == screens.end())
        return;
    const auto overlay = std::find_if(overlays_.begin(), overlays_.end(),
        [&screen](const Overlay& item) { return item.view->displayID() == screen->displayNumber; });
    if (overlay == overlays_.end() || !overlay->view->isRunning())
        return;

    Simulation& world = overlay->view->world();
    const double x = click.x - screen->frame.minX();
    const double y = click.y - screen->frame.minY();
    // The last poll's windows of every screen, in this screen's points; the Dock is among them.
    const bool onWindow = std::any_of(world.lastWindows.begin(), world.lastWindows.end(),
        [x, y](const WindowRect& window) { return holds(window, x, y); });
    if (onWindow || y <= world.topInset)
        return;
    const auto dock = std::find_if(world.lastWindows.begin(), world.lastWindows.end(),
        [](const WindowRect& window) { return window.id == dockWindowID; });
    // Below the Dock's top edge, also in the gap under a Dock that floats above the screen's bottom.
    if (dock != world.lastWindows.end() && x >= dock->x && x <= dock->maxX() && y >= dock->y)
        return;

    if (settings_.effect() == WeatherEffect::starfall)
        world.starfall().launchMeteor(world.starfallInputs(), Starfall::FireballChoice::byChance, x, y);
    else
        world.fireworks().launch(x, y, world.height);
}

void OverlayController::startFlurry(double duration)
{
    const bool reduceMotion = services_.motion != nullptr && services_.motion->reduceMotion();
    if (!settings_.isOn() || settings_.effect() != WeatherEffect::snow || reduceMotion)
        return;
    flurry = true;
    for (Overlay& overlay : overlays_)
        overlay.view->world().amount = effectiveAmount();
    if (flurryTimer != 0)
        services_.scheduler.cancel(flurryTimer);
    flurryTimer = services_.scheduler.startOneShot(duration, [self = QPointer(this)] {
        if (!self)
            return;
        self->flurryTimer = 0;
        self->flurry = false;
        for (Overlay& overlay : self->overlays_)
            overlay.view->world().amount = self->effectiveAmount();
    });
}

void OverlayController::checkNewYear()
{
    if (!settings_.newYearShow() || !settings_.isOn())
        return;
    const std::optional<int> year
        = ChristmasSeason::newYearsFirstMinute(services_.wallClock(), services_.calendar);
    if (!year || *year == settings_.newYearShownYear())
        return;
    // A year in which no screen ran during its first minute gets no show.
    if (startNewYearShow())
        settings_.setNewYearShownYear(*year);
}

bool OverlayController::startNewYearShow()
{
    bool started = false;
    // Only a screen that shows it counts: without one the year's show is still owed.
    for (Overlay& overlay : overlays_) {
        if (!overlay.view->isRunning() || !overlay.view->drawsFireworks())
            continue;
        overlay.view->world().fireworks().startShow(newYearShowSeconds);
        started = true;
    }
    if (!started)
        return false;
    newYearShowEnds = services_.wallClock() + newYearShowSeconds;
    return true;
}

} // namespace kelvara::app
