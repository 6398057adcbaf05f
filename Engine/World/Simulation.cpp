/*
 * Sets up one screen's world, turns uneven frame times into fixed steps and applies settings whose
 * change has to reach existing state. advance banks frame time and calls step for each whole step
 * it holds, while prewarm calls step directly and leaves the bank alone. Window piles may share
 * their snow with other screens, so teardown hands that snow back through releaseWindowPiles
 * before the members go away.
 */
#include "Engine/World/Simulation.hpp"

#include "Engine/Weathers/SnowEffect.hpp"
#include "Engine/Weathers/WorldWeathers.hpp"

#include <algorithm>
#include <cassert>
#include <cmath>

namespace kelvara {

Simulation::Simulation(int particleLimit_, int particleStorage, std::shared_ptr<Effect> effect_,
    std::shared_ptr<SnowStore> snowStore_, double width_, double height_, double topInset_)
    : width(width_)
    , height(height_)
    , topInset(topInset_)
    , layers(std::min(particleLimit_, particleStorage), particleStorage)
    , effect(effect_ ? std::move(effect_) : std::make_shared<SnowEffect>())
    , windowMask(std::make_shared<WindowMask>())
    , snowStore(std::move(snowStore_))
    , weathers_(std::make_unique<WorldWeathers>())
    , handle_(std::make_shared<WorldHandle>(WorldHandle { this }))
{
    ground = std::make_shared<Pile>(groundWindowID, std::make_shared<PileSnow>());
    ground->heightLimit = bottomDriftMaxHeight_;
    ground->dropsOffEnds = false;
    ground->slumpsOnlyInSight = true;
    ground->spans.reserve(64);

    visiblePiles.reserve(64);
    hitBoxes.reserve(64);
    lastWindowIDs.reserve(128);
    windowIDs.reserve(128);
    cutNext.reserve(64);
    toys.balls.reserve(maxBalls);
    toys.snowmen.reserve(6);
    toys.arrivals.reserve(3);
    toys.fightBalls.reserve(8);
    treeState.trees.reserve(4);
    treeState.treeSplashes.reserve(13);
    toys.slingshotArc.reserve(72);
    toys.snowmanProps.reserve(7);
    toys.snowChunks.reserve(49);
    bellState.fallingBells.reserve(8);
    bellState.goldSparkles.reserve(161);
    bellState.confetti.reserve(131);
    toys.splats.reserve(16);
    lastWindows.reserve(128);
    foxState.foxHearts.reserve(14);
    treeState.treeCascades.reserve(4);
    treeState.fallingBaubles.reserve(8);
    lightEdges.reserve(16);

    // The ground is a flat pile along the bottom edge: no inset, no corner radius. Passing false
    // for consecutive keeps this first layout from counting as a resize, so it releases no snow.
    ground->relayout({ groundWindowID, 0, height, width, 0, true, true, true }, false, 0, 0);
}

Simulation::~Simulation()
{
    releaseWindowPiles();
}

void Simulation::releaseWindowPiles()
{
    for (const auto& [id, held] : piles) {
        // Another screen may keep showing this window: it takes over settling at its next sync.
        if (held->snow->liveSettler() == this)
            held->snow->settler.reset();
        // The Dock's snow is not returned to the store, and ids the store does not hold are passed
        // over.
        if (id == dockWindowID || !snowStore || !snowStore->holds(id))
            continue;
        snowStore->release(id, true);
    }
    piles.clear();
}

int Simulation::particleStorageFor(double screenWidth, double screenHeight)
{
    return static_cast<int>(std::ceil(3000 * areaScaleFor(screenWidth, screenHeight)));
}

int Simulation::advance(double dt)
{
    // Written so that NaN counts as no time at all.
    const double clamped = dt > 0 ? std::min(dt, longestFrame) : 0.0;
    // A frame of 0.04 s holds 2.4 steps: two run and about 0.0067 s waits for the next frame. The
    // cut to longestFrame limits a long stall to about six steps instead of a growing backlog.
    accumulator += clamped;
    int steps = 0;
    while (accumulator >= fixedStep) {
        step();
        accumulator -= fixedStep;
        ++steps;
    }
    return steps;
}

void Simulation::prewarm(double seconds)
{
    assert(std::isfinite(seconds) && seconds >= 0 && "prewarm needs a finite, non-negative duration");
    // Repeats the assertion's test because assertions vanish in release builds. A part step is
    // dropped, not banked.
    if (!(seconds >= 0) || !std::isfinite(seconds))
        return;
    // Capped far beyond any real use so that the conversion stays defined.
    const auto steps = static_cast<long long>(std::min(seconds / fixedStep, 1e15));
    for (long long i = 0; i < steps; ++i)
        step();
}

double Simulation::pendingTime() const
{
    return std::clamp(accumulator, 0.0, fixedStep);
}

void Simulation::resize(double newWidth, double newHeight, double newTopInset)
{
    width = newWidth;
    height = newHeight;
    topInset = newTopInset;
    // A visitor in mid-jump keeps its height; otherwise it is put back on the new bottom edge.
    if (!foxState.visitor || foxState.visitor->phase == Visitor::Phase::jumping)
        return;
    foxState.visitor->y = height;
    if (!foxState.visitor->targetID && foxState.visitor->resident && !foxState.visitor->leaving) {
        const double lo = 31.25;
        // std::clamp needs lo <= hi, which a screen narrower than 62.5 points would break without
        // this.
        const double hi = std::max(lo, width - 31.25);
        foxState.visitor->x = std::clamp(foxState.visitor->x, lo, hi);
        foxState.visitor->goalX = std::clamp(foxState.visitor->goalX, lo, hi);
    }
}

void Simulation::updateWindowMask(std::span<const WindowMask::Rect> windows)
{
    windowMask->update(windows, width, height);
}

// A height of 956 or less gives 1, 1200 gives about 1.26, and 1434 or more gives 1.5, so the
// window pile cap runs from 30 to 45 points.
double Simulation::heightScaleFor(double screenHeight)
{
    return std::clamp(screenHeight / referenceHeight, 1.0, 1.5);
}

double Simulation::windowPileCapFor(double screenHeight)
{
    return windowPileBaseCap * heightScaleFor(screenHeight);
}

double Simulation::densityScaleFor(double screenWidth)
{
    return std::clamp(screenWidth / referenceWidth, 0.5, 2.5);
}

double Simulation::areaScaleFor(double screenWidth, double screenHeight)
{
    // Twice the reference area gives 2, so particleStorageFor returns 6000; its results run from
    // 3000 to 12000.
    const double scale = screenWidth * screenHeight / referenceArea;
    // A NaN area counts as the smallest screen.
    return scale > 1 ? std::min(scale, 4.0) : 1.0;
}

void Simulation::setMaxPileHeight(double value)
{
    const double old = maxPileHeight_;
    maxPileHeight_ = value;
    const double limit = std::min(windowPileCap(), value);
    for (auto& [id, held] : piles) {
        if (id != dockWindowID)
            held->heightLimit = limit;
    }
    // Deposits never lower a column, so a smaller limit alone would leave taller snow standing.
    // The cut covers the Dock's pile too, although its heightLimit is left alone above, and it
    // uses value itself rather than the window cap.
    if (!(value < old))
        return;
    for (auto& [id, held] : piles) {
        for (double& h : held->heights())
            h = std::min(h, value);
    }
}

void Simulation::setBottomDriftMaxHeight(double value)
{
    const double old = bottomDriftMaxHeight_;
    bottomDriftMaxHeight_ = value;
    ground->heightLimit = value;
    if (!(value < old))
        return;
    for (double& h : ground->heights())
        h = std::min(h, value);
}

void Simulation::setPiling(bool value)
{
    piling_ = value;
    if (!value)
        clearPiles();
}

void Simulation::setResidentFox(bool value)
{
    if (value == residentFox_)
        return;
    // Set before the call so that residentFoxChanged finds the new value in the world it is given.
    residentFox_ = value;
    residentFoxChanged(*this);
}

void Simulation::setSantaDelaySeconds(SecondsRange value)
{
    if (value == santaDelaySeconds_)
        return;
    santaDelaySeconds_ = value;
    // Drops the time planned from the old range; writing the same range again returns early and
    // keeps it.
    santaState.nextSantaAt.reset();
}

void Simulation::setParticleLimit(int value)
{
    // The cap may not exceed the storage reserved at construction. Lowering it removes no live
    // particles here.
    layers.cap = std::min(value, layers.stores[0].capacity);
}

} // namespace kelvara
