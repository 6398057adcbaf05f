// The weather view's life and its frame loop. The window feed is in WeatherViewFeed.cpp, pointer
// input in WeatherViewPointer.cpp.
#include "Kelvara/View/WeatherView.hpp"

#include "Engine/Weathers/Aurora.hpp"
#include "Engine/Weathers/Fireworks.hpp"
#include "Engine/Weathers/SnowEffect.hpp"
#include "Engine/World/Simulation.hpp"
#include "Engine/World/SnowStore.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"
#include "Kelvara/View/AuroraPanel.hpp"
#include "Kelvara/View/DebugLayerDrawing.hpp"
#include "Kelvara/View/FrameLog.hpp"

#include <cmath>
#include <utility>

namespace kelvara::app {

namespace {

// The step, in seconds, for a tick that has no earlier timestamp to measure from.
constexpr double firstTick = 1.0 / 60.0;

} // namespace

WeatherView::WeatherView(std::uint32_t displayID, std::optional<double> renderScale,
    std::shared_ptr<SnowStore> snowStore, platform::DesktopRect frame, double topInset,
    WeatherViewServices services)
    : displayID_(displayID)
    , renderScale_(renderScale)
    , services_(std::move(services))
    , boundsWidth_(frame.width)
    , boundsHeight_(frame.height)
    , lastFrameTime_(services_.clock.now())
    , governor_(60)
{
    // Room for the heaviest budget on this screen.
    const int storage = Simulation::particleStorageFor(frame.width, frame.height);
    // The fixed seed gives each view's snow effect the same starting state.
    auto effect = std::make_shared<SnowEffect>(effectSeed);
    simulation_ = std::make_unique<Simulation>(baseParticleLimit, storage, std::move(effect),
        std::move(snowStore), frame.width, frame.height, topInset);
    // The world comes first because the renderer is sized by the capacity of its layers.
    renderer_ = std::make_unique<SnowRenderer>(simulation_->layers.capacity(), services_.gpu);
    if (services_.installDrawers)
        services_.installDrawers(*renderer_);
    debugDrawing_ = std::make_unique<DebugLayerDrawing>(statsLayer_, surfaceLayer_, grabZoneLayer_);
    renderer_->overlayLayers = debugDrawing_.get();
    windowRects_.reserve(windowCapacity);
    maskRects_.reserve(windowCapacity);
    // A new screen starts with snow already falling.
    simulation_->prewarm(prewarmSeconds);
}

// Defined here, where the types the header only declares are complete, as the unique_ptr members
// need to delete them.
WeatherView::~WeatherView() = default;

// Stopping pauses the link and ends a press. Starting forgets the old timing, so the time spent
// stopped does not reach the world as one huge step.
void WeatherView::setRunning(bool running)
{
    isRunning_ = running;
    if (frameLink_)
        frameLink_->setPaused(!running);
    if (!running) {
        cancelPress();
    } else {
        lastTimestamp_.reset();
        lastFrameTime_ = services_.clock.now();
        const double target = governor_.targetFPS();
        governor_.setTargetFPS(target); // factor 1 and a fresh measurement, same target
        smoothing_.reset();
        // The governor's factor has just returned to 1, so only power saving still scales the
        // spawning.
        simulation_->spawnScale = powerSaving ? 0.5 : 1;
    }
    // No pointer state survives a stop or a start.
    simulation_->updatePointer(0, 0, true, 0);
}

void WeatherView::startFrameLink()
{
    if (window_ == nullptr || frameLink_)
        return;
    frameLink_ = services_.clock.makeLink([this](double timestamp) { frame(timestamp); });
    // setRunning may have been called before there was a link, so the new one takes over the
    // stored state.
    frameLink_->setPaused(!isRunning_);
    lastFrameTime_ = services_.clock.now();
    applyFrameRate();
}

void WeatherView::restartFrameLink()
{
    // The old link has to go first: startFrameLink returns early while one exists.
    frameLink_.reset();
    lastTimestamp_.reset();
    startFrameLink();
}

// Has to run again whenever something it reads changes: power saving, heavy snow, blizzard, the
// window's refresh rate or the world's size.
void WeatherView::applyFrameRate()
{
    const double rate = this->rate();
    const double minimum = std::min(rate, 30.0);
    if (frameLink_) {
        frameLink_->setFrameRateRange(
            { static_cast<float>(minimum), static_cast<float>(rate), static_cast<float>(rate) });
    }
    const double screenRate = window_ != nullptr ? window_->refreshRate() : 0;
    const double refresh = screenRate > 0 ? screenRate : 60;
    governor_.setTargetFPS(FrameRateGovernor::evenRate(rate, refresh, minimum));
    // Smoothing measurements belong to one rate, so they are dropped only when the rate really
    // changes and survive a mere change of budget.
    if (smoothingFPS_ != static_cast<float>(rate)) {
        smoothingFPS_ = static_cast<float>(rate);
        smoothing_.reset();
    }
    // The flake budget follows the screen's area; power saving halves it.
    const int base = heavySnow || blizzard ? 3000 : 1500;
    // With an area scale of 1.5, heavy snow gives 4500 flakes, or 2250 in power saving.
    int budget = static_cast<int>(base * Simulation::areaScaleFor(simulation_->width, simulation_->height));
    if (powerSaving)
        budget /= 2;
    simulation_->setParticleLimit(budget);
    simulation_->spawnScale = governor_.factor() * (powerSaving ? 0.5 : 1);
}

void WeatherView::applySettings(const ViewSettings& settings)
{
    playWithSnow = settings.playWithSnow;
    if (!playWithSnow)
        cancelPress();
    if (heavySnow != settings.heavySnow) {
        // The member must be set before applyFrameRate, which reads it to choose the budget.
        heavySnow = settings.heavySnow;
        simulation_->heavySnow = heavySnow;
        applyFrameRate();
    }
    if (blizzard != settings.blizzard) {
        blizzard = settings.blizzard;
        simulation_->blizzard = blizzard;
        applyFrameRate();
    }
    fairyLights = settings.fairyLights;
    renderer_->showFairyLights = fairyLights;
    steadyFairyLights = settings.steadyFairyLights;
    flashesAhead_ = settings.flashesAhead;
    if (SpriteDrawer* lights = renderer_->drawer(DrawerKind::lights))
        lights->setSteady(steadyFairyLights);
}

bool WeatherView::drawsFireworks() const
{
    return renderer_ && renderer_->drawer(DrawerKind::fireworks) != nullptr;
}

// The order matters: the pointer is fed in before the world steps, and the world steps before it
// is drawn. The step length comes from the link's timestamps, while the costs are measured with
// the clock.
void WeatherView::frame(double timestamp)
{
    const double dt = lastTimestamp_ ? timestamp - *lastTimestamp_ : firstTick;
    lastTimestamp_ = timestamp;
    lastFrameTime_ = services_.clock.now();
    if (onFrame)
        onFrame(timestamp);

    const std::optional<Vec2> pointer = pointerInView();
    if (simulation_->toys.heldBallID) {
        const bool leftDown = leftButtonDown();
        // The pointer has left the window with a ball still held and the button down, so the owner
        // is told and may carry the ball to another screen.
        if (!pointer && leftDown) {
            if (onCarryOut)
                onCarryOut(*this);
        } else if (pointer && !grabbing_ && !leftDown) {
            // A ball carried in from another screen is let go when the button comes up.
            releaseSnowball(*simulation_);
        }
    }
    simulation_->updatePointer(pointer ? pointer->x : 0, pointer ? pointer->y : 0, !pointer, dt);
    updateHover(pointer);
    // t0 to t1 times the world's step together with the plough callback, t1 to t2 the drawing and
    // its preparation.
    const double t0 = services_.clock.now();
    simulation_->advance(dt);

    const bool plough = simulation_->toys.plough.has_value();
    if (ploughWasDriving_ && !plough && onPloughFinished)
        onPloughFinished();
    // Updated after the comparison, so the callback fires once, on the tick that finds the plough
    // gone.
    ploughWasDriving_ = plough;

    const double t1 = services_.clock.now();
    smoothing_.recordInterval(dt);
    // With smoothing on, flakes are drawn ahead by the time the world has not yet stepped through;
    // otherwise they are drawn where the last step left them.
    renderer_->flakeLead = smoothing_.isOn() ? simulation_->pendingTime() : 0;
    renderer_->showFairyLights = fairyLights;
    debugDrawing_->topInset = simulation_->topInset;
    debugDrawing_->textScale = drawableScale_;
    // Rockets, meteors and lightning are drawn by other means on some machines: those are readied
    // before the first, which a click or the sky may bring at any moment.
    if (flashesAhead_ || simulation_->fireworks().autoShow())
        renderer_->gpu().expectCostlyDraws();
    const bool drawn = renderer_->render(*simulation_, boundsWidth_, boundsHeight_);
    const double t2 = services_.clock.now();

    // A true result means the spawn scale is to be derived again from the governor's factor, with
    // the same halving as in applyFrameRate.
    if (governor_.record(drawn, dt))
        simulation_->spawnScale = governor_.factor() * (powerSaving ? 0.5 : 1);
    if (services_.frameLog != nullptr)
        services_.frameLog->record(displayID_, drawn, timestamp, dt, t2 - t1, rate());
    if (auroraPanel != nullptr)
        stepAurora(*auroraPanel);
    if (statsLayer_.isShown())
        statsStep(dt, t1 - t0, t2 - t1);
}

void WeatherView::stepAurora(AuroraPanel& panel)
{
    const Aurora& aurora = simulation_->aurora();
    // An aurora that is switched off but still at level 0.3 goes on being drawn until the level
    // reaches 0, and fog alone also keeps the panel up.
    if (!aurora.isOn && aurora.level <= 0 && !(simulation_->fogLevel > 0)) {
        if (panel.isVisible())
            panel.orderOut();
        return;
    }
    ++auroraFrame_;
    // Above 30 frames per second the panel is drawn on every second tick, so a rate of 60 costs 30
    // aurora frames.
    const bool everyTick = rate() <= 30;
    const bool visible = panel.isVisible();
    // A hidden panel is drawn whatever the count, so that it has a current picture before
    // orderFront shows it.
    if (everyTick || auroraFrame_ % 2 == 0 || !visible)
        panel.drawFrame(*simulation_);
    if (!visible)
        panel.orderFront();
}

} // namespace kelvara::app
