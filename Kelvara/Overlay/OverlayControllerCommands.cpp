// The controller's commands and play across screens: which screen's world a command acts on, the slingshot
// remembered between runs, a held ball carried from one screen to the next, and where the first-run tips
// may point.
#include "Kelvara/Overlay/OverlayController.hpp"

#include "Engine/Weathers/Fireworks.hpp"
#include "Engine/Weathers/Starfall.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Overlay/ScreenLookup.hpp"
#include "Kelvara/State/PlayState.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Platform/Defaults.hpp"
#include "Platform/Pointer.hpp"
#include "Platform/ScreenSource.hpp"

#include <QPointer>

#include <algorithm>
#include <cmath>
#include <utility>

namespace kelvara::app {

namespace {

constexpr const char* slingshotOutKey = "slingshot.out";
constexpr const char* slingshotDisplayKey = "slingshot.display";
constexpr const char* slingshotXKey = "slingshot.x";

Overlay* firstRunning(std::vector<Overlay>& overlays, const std::function<bool(const Overlay&)>& also)
{
    for (Overlay& overlay : overlays) {
        if (overlay.view->isRunning() && also(overlay))
            return &overlay;
    }
    return nullptr;
}

Overlay* runningOn(std::vector<Overlay>& overlays, const platform::ScreenInfo* screen)
{
    if (screen == nullptr)
        return nullptr;
    return firstRunning(overlays,
        [id = screen->displayNumber](const Overlay& overlay) { return overlay.view->displayID() == id; });
}

Overlay* anyRunning(std::vector<Overlay>& overlays)
{
    return firstRunning(overlays, [](const Overlay&) { return true; });
}

// A stored fraction of the width; a damaged value counts as none.
std::optional<double> storedFraction(const platform::Defaults& defaults)
{
    if (!defaults.object(slingshotXKey))
        return std::nullopt;
    const double fraction = defaults.doubleValue(slingshotXKey);
    if (!std::isfinite(fraction))
        return std::nullopt;
    return fraction;
}

// The screen under the pointer, else the main screen; its running overlay, else the first running one.
Overlay* pointerOverlay(
    std::vector<Overlay>& overlays, const std::vector<platform::ScreenInfo>& screens, std::optional<Vec2> p)
{
    const platform::ScreenInfo* screen = screenAt(screens, p);
    if (screen == nullptr && !screens.empty())
        screen = &screens.front();
    if (Overlay* overlay = runningOn(overlays, screen))
        return overlay;
    return anyRunning(overlays);
}

// Computed afresh from the attached screens: an overlay made before its screen's key was known keeps an
// older one.
std::string screenKeyOf(const std::vector<platform::ScreenInfo>& screens, const Overlay& overlay)
{
    for (const platform::ScreenInfo& screen : screens) {
        if (screen.displayNumber == overlay.view->displayID())
            return screen.key;
    }
    return overlay.screenKey;
}

// The destination takes the source's held ball at the pointer, or the ball stays where it is: it leaves
// its world only once the other world has taken it, so it is never lost on the way.
bool handOver(Simulation& from, ScreenOverlay& destination)
{
    Simulation& to = destination.world();
    const std::optional<Vec2> q = destination.pointerInView();
    if (to.toys.heldBallID || !q || !destination.playWithSnow())
        return false;
    if (from.toys.heldSnowmanID || !from.toys.heldBallID)
        return false;
    const Snowball* ball = findBall(from, *from.toys.heldBallID);
    if (ball == nullptr)
        return false;
    const double radius = ball->radius;
    const double spin = ball->spin;
    if (!receiveHeldSnowball(to, radius, spin, q->x, q->y))
        return false;
    handOffHeldSnowball(from);
    return true;
}

std::optional<Vec2> globalSpot(const kelvara::Rect& frame, std::optional<Vec2> spot)
{
    if (!spot)
        return std::nullopt;
    return Vec2 { frame.x + spot->x, frame.y + spot->y };
}

} // namespace

// ---- Where commands go

void OverlayController::sendPlough()
{
    // The screen with the Dock, else the main screen, else any; the pointer plays no part.
    const std::vector<platform::ScreenInfo> screens = services_.screens.screens();
    Overlay* overlay
        = firstRunning(overlays_, [](const Overlay& each) { return each.view->dockRect().has_value(); });
    if (overlay == nullptr && !screens.empty())
        overlay = runningOn(overlays_, &screens.front());
    if (overlay == nullptr)
        overlay = anyRunning(overlays_);
    if (overlay == nullptr) {
        showPlayMessage(PlayMessages::notSnowing());
        return;
    }
    if (startPlough(overlay->view->world()))
        playState_.setPloughDriving(true);
    else
        showPlayMessage(QStringLiteral("The plough is out already."));
}

void OverlayController::addTree()
{
    // A tree nobody sees would still take clicks.
    if (!services_.treeArt || !services_.treeArt()) {
        showPlayMessage(PlayMessages::missingPictures(QStringLiteral("tree")));
        return;
    }
    Overlay* overlay = targetOverlay(pointerIn(services_.pointer));
    if (overlay == nullptr) {
        showPlayMessage(PlayMessages::notSnowing());
        return;
    }
    const TreeAddResult result = kelvara::addTree(overlay->view->world());
    switch (result.kind) {
    case TreeAddResult::Kind::tooMany:
        showPlayMessage(
            QStringLiteral("Three trees make a forest already! Click one to decorate it instead."));
        return;
    case TreeAddResult::Kind::noRoom:
        showPlayMessage(QStringLiteral("No room for a tree at the bottom of this screen just now."));
        return;
    case TreeAddResult::Kind::added:
        showPlayMessage(std::nullopt);
        return;
    }
}

bool OverlayController::hasStandingSlingshot(const Simulation& world)
{
    return world.toys.slingshot && world.toys.slingshot->phase != Slingshot::Phase::sinking;
}

void OverlayController::toggleSlingshot()
{
    bool putAway = false;
    for (Overlay& overlay : overlays_) {
        Simulation& world = overlay.view->world();
        if (!hasStandingSlingshot(world))
            continue;
        removeSlingshot(world);
        putAway = true;
    }
    if (putAway) {
        // Only the flag: the screen and the spot are used again the next time it comes out there.
        services_.defaults.setObject(slingshotOutKey, false);
        playState_.setSlingshotOut(false);
        return;
    }

    if (!services_.slingshotArt || !services_.slingshotArt()) {
        showPlayMessage(PlayMessages::missingPictures(QStringLiteral("slingshot")));
        return;
    }
    Overlay* overlay = targetOverlay(pointerIn(services_.pointer));
    if (overlay == nullptr) {
        showPlayMessage(PlayMessages::notSnowing());
        return;
    }
    Simulation& world = overlay->view->world();
    std::optional<double> x;
    const std::optional<double> fraction = storedFraction(services_.defaults);
    if (services_.defaults.stringValue(slingshotDisplayKey)
            == screenKeyOf(services_.screens.screens(), *overlay)
        && fraction)
        x = *fraction * world.width;
    if (!placeSlingshot(world, x)) {
        showPlayMessage(QStringLiteral("No snow for the slingshot to stand in just now."));
        return;
    }
    showPlayMessage(std::nullopt);
    slingshotRestored = true;
    storeSlingshot(*overlay);
}

void OverlayController::launchFirework()
{
    if (!settings_.isOn())
        return;
    Overlay* overlay = pointerOverlay(overlays_, services_.screens.screens(), pointerIn(services_.pointer));
    if (overlay == nullptr)
        return;
    Simulation& world = overlay->view->world();
    world.fireworks().launchRandom(world.width, world.height, world.topInset, world.windowMask.get());
}

void OverlayController::meteorShower()
{
    if (!settings_.isOn() || settings_.effect() != WeatherEffect::starfall)
        return;
    Overlay* overlay = pointerOverlay(overlays_, services_.screens.screens(), pointerIn(services_.pointer));
    if (overlay == nullptr)
        return;
    overlay->view->world().starfall().startShower();
}

// ---- The slingshot between runs

void OverlayController::storeSlingshot(Overlay& overlay)
{
    const bool standing = std::any_of(overlays_.begin(), overlays_.end(),
        [](const Overlay& each) { return hasStandingSlingshot(each.view->world()); });
    playState_.setSlingshotOut(standing);
    const Simulation& world = overlay.view->world();
    if (!world.toys.slingshot || !(world.width > 0))
        return;
    services_.defaults.setObject(slingshotOutKey, true);
    services_.defaults.setObject(slingshotDisplayKey, screenKeyOf(services_.screens.screens(), overlay));
    services_.defaults.setObject(slingshotXKey, std::clamp(world.toys.slingshot->x / world.width, 0.0, 1.0));
}

void OverlayController::restoreSlingshot(Overlay& overlay)
{
    if (slingshotRestored)
        return;
    if (!services_.defaults.boolValue(slingshotOutKey)) {
        slingshotRestored = true;
        return;
    }
    const std::vector<platform::ScreenInfo> screens = services_.screens.screens();
    const std::optional<std::string> stored = services_.defaults.stringValue(slingshotDisplayKey);
    const bool here = stored && *stored == screenKeyOf(screens, overlay);
    const bool attached = stored && std::any_of(overlays_.begin(), overlays_.end(), [&](const Overlay& each) {
        return screenKeyOf(screens, each) == *stored;
    });
    if (attached && !here)
        return; // that screen's own call puts it back
    if (!attached && homeDisplay() != overlay.view->displayID())
        return; // a screen no longer attached: the home screen takes it
    Simulation& world = overlay.view->world();
    if (!world.toys.slingshotAllowed)
        return; // no Dock or ground to stand on yet: a later snapshot tries again
    if (!services_.slingshotArt || !services_.slingshotArt())
        return;
    slingshotRestored = true;
    std::optional<double> x;
    // Without a stored spot it comes back at the default one rather than at the left edge.
    if (const std::optional<double> fraction = storedFraction(services_.defaults); attached && fraction)
        x = *fraction * world.width;
    if (placeSlingshot(world, x))
        storeSlingshot(overlay);
}

// ---- Play across screens

// Each handler holds the controller weakly and acts only while the view is still one of its overlays.
void OverlayController::installPlayHandlers(ScreenOverlay& view)
{
    const QPointer<OverlayController> self(this);
    ScreenOverlay* const source = &view;
    const auto live = [self, source]() -> Overlay* { return self ? self->overlayOf(source) : nullptr; };
    PlayHandlers handlers;
    handlers.ploughFinished = [self] {
        if (self)
            self->ploughFinished();
    };
    handlers.carryOut = [self, live, source] { return live() != nullptr && self->carryOut(*source); };
    handlers.releaseHeld = [self] {
        if (self)
            self->releaseHeld();
    };
    handlers.treeClicked = [self, live, source](std::uint32_t treeID, kelvara::Rect box) {
        if (live() != nullptr)
            self->treeClicked(treeID, box, *source);
    };
    handlers.treeGrabbed = [self] {
        if (self)
            self->treeGrabbed();
    };
    handlers.slingshotMoved = [self, live, source] {
        if (live() != nullptr)
            self->slingshotMoved(*source);
    };
    view.setPlayHandlers(std::move(handlers));
}

void OverlayController::ploughFinished()
{
    playState_.setPloughDriving(std::any_of(overlays_.begin(), overlays_.end(),
        [](const Overlay& overlay) { return overlay.view->world().toys.plough.has_value(); }));
}

bool OverlayController::carryOut(ScreenOverlay& source)
{
    const std::optional<Vec2> p = pointerIn(services_.pointer);
    if (!p)
        return false;
    for (Overlay& overlay : overlays_) {
        ScreenOverlay& destination = *overlay.view;
        if (&destination == &source || !destination.isRunning() || !destination.frame().contains(p->x, p->y))
            continue;
        return handOver(source.world(), destination);
    }
    return false;
}

void OverlayController::treeClicked(std::uint32_t treeID, const kelvara::Rect& box, ScreenOverlay& view)
{
    services_.panels.showTreePanel(treeID, box, view);
}

void OverlayController::treeGrabbed()
{
    services_.panels.hideTreePanel();
}

void OverlayController::slingshotMoved(ScreenOverlay& view)
{
    if (Overlay* overlay = overlayOf(&view))
        storeSlingshot(*overlay);
}

// After a carry the ball is held in another world than the one whose view got the mouse-up.
void OverlayController::releaseHeld()
{
    for (Overlay& overlay : overlays_) {
        Simulation& world = overlay.view->world();
        if (world.toys.heldBallID)
            releaseSnowball(world);
    }
}

// ---- What the first-run tips ask

FullScreenSpaces OverlayController::fullScreenSpaces() const
{
    FullScreenSpaces facts;
    for (const platform::ScreenInfo& screen : services_.screens.screens())
        facts.byDisplay[screen.displayNumber] = fullScreenDisplays.count(screen.displayNumber) != 0;
    return facts;
}

bool OverlayController::mainScreenInFullScreen() const
{
    if (!settings_.hideOverFullScreen())
        return false;
    const std::vector<platform::ScreenInfo> screens = services_.screens.screens();
    if (screens.empty())
        return false;
    return fullScreenDisplays.count(screens.front().displayNumber) != 0;
}

TipScene OverlayController::tipScene()
{
    TipScene scene;
    const WeatherEffect effect = settings_.effect();
    const bool snowFalls
        = effect == WeatherEffect::snow || (effect == WeatherEffect::aurora && settings_.auroraSnow());
    scene.playAllowed = settings_.isOn() && snowFalls && settings_.playWithSnow() && settings_.piling();

    unsigned buttons = 0;
    const std::optional<Vec2> p = pointerIn(services_.pointer, &buttons);
    // The screen under the pointer first, so its points win.
    std::vector<Overlay*> ordered;
    for (const bool underPointer : { true, false }) {
        for (Overlay& overlay : overlays_) {
            if (overlay.view->isRunning()
                && (p && overlay.view->frame().contains(p->x, p->y)) == underPointer)
                ordered.push_back(&overlay);
        }
    }
    const std::vector<platform::ScreenInfo> screens = services_.screens.screens();
    const platform::ScreenInfo* screen = screenAt(screens, p);
    const bool hiddenHere = settings_.hideOverFullScreen() && screen != nullptr
        && fullScreenDisplays.count(screen->displayNumber) != 0;
    const bool paused
        = screensAsleep || systemSleeping || screenLocked || sessionInactive || screenSaverRunning;
    if (!overlaysActive || paused || hiddenHere || services_.panels.anyOpen() || ordered.empty()
        || buttons != 0) {
        scene.busy = true;
        return scene;
    }
    for (Overlay* overlay : ordered) {
        const Simulation& world = overlay->view->world();
        if (world.toys.heldBallID || world.toys.heldSnowmanID || world.treeState.heldTreeID
            || world.toys.slingshot || world.bellState.victory) {
            scene.busy = true;
            return scene;
        }
        const kelvara::Rect frame = overlay->view->frame();
        if (!scene.deepSnow)
            scene.deepSnow = globalSpot(frame, deepSnowSpot(world, tipDeepSnowDepth));
        if (!scene.handBall)
            scene.handBall = globalSpot(frame, handBallSpot(world));
        if (!scene.fox)
            scene.fox = globalSpot(frame, foxSpot(world));
    }
    return scene;
}

} // namespace kelvara::app
