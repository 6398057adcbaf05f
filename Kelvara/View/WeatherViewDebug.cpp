// The weather view's debugging views: the statistics box, the surface outlines, the grab zones and the tint,
// kept up to date from ticks and polls while shown.
#include "Kelvara/View/WeatherView.hpp"

#include "Engine/World/Pile.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/View/DebugLayerDrawing.hpp"

namespace kelvara::app {

namespace {

// Stands in for the real scale while the view has no window to ask.
constexpr double unknownBackingScale = 2;

} // namespace

bool WeatherView::tint() const
{
    return debugDrawing_->tint;
}

void WeatherView::setTint(bool tint)
{
    debugDrawing_->tint = tint;
}

void WeatherView::setShowStats(bool show)
{
    statsLayer_.setShown(show);
}

void WeatherView::setShowSurfaces(bool show)
{
    // The flag changes before the update, because updateDebugLayers passes over a layer that is
    // still hidden.
    surfaceLayer_.hidden = !show;
    if (show)
        updateDebugLayers();
}

void WeatherView::setShowGrabZones(bool show)
{
    grabZoneLayer_.hidden = !show;
    if (show)
        grabZoneLayer_.rebuild(*simulation_);
}

// Rebuilds just the layers on show, so hidden ones cost nothing here. Both setShowSurfaces and
// debugPoll rely on that check.
void WeatherView::updateDebugLayers()
{
    if (!surfaceLayer_.hidden) {
        const double scale = window_ != nullptr ? window_->backingScale() : unknownBackingScale;
        // A world without ground hands over an empty span, so the layer needs no case of its own.
        const std::span<const Span> ground = simulation_->ground
            ? std::span<const Span>(simulation_->ground->spans)
            : std::span<const Span>();
        surfaceLayer_.update(surfaces_, ground, boundsHeight_, scale);
    }
    if (!grabZoneLayer_.hidden)
        grabZoneLayer_.rebuild(*simulation_);
}

void WeatherView::statsStep(double dt, double stepTime, double drawTime)
{
    if (statsLayer_.note != statsNote_)
        statsLayer_.note = statsNote_;
    const double fps = services_.defaults.fps;
    StatsFigures figures;
    figures.flakes = simulation_->layers.count();
    figures.wind = simulation_->wind;
    figures.share = simulation_->spawnScale;
    // A positive frame rate setting wins even while power saving is on. With a setting of 0, the
    // target is 30 when saving power and 60 otherwise.
    figures.targetFPS = fps > 0 ? fps : (powerSaving ? 30 : 60);
    figures.smoothing = smoothing_.isOn();
    statsLayer_.tick(dt, stepTime, drawTime, figures);
}

// Runs at the end of update, once the surfaces are rebuilt, so the count and the outlines match
// the poll just handled.
void WeatherView::debugPoll(double pollDuration, int windowCount)
{
    if (statsLayer_.isShown())
        statsLayer_.poll(pollDuration, windowCount, static_cast<int>(surfaces_.surfaces.size()));
    updateDebugLayers();
}

} // namespace kelvara::app
