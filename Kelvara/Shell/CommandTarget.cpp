/*
 * Turns the commands into callables that can outlive their target, and carries out the snow
 * commands that need more than one controller call. makeActions wraps each body in command() or
 * overlayCommand(), which look up the target, and for the latter its overlay controller, at the
 * moment the command runs. The bodies then act on the simulation of one screen or of several, and
 * a refused snowman or fox is explained through showPlayMessage.
 */
#include "Kelvara/Shell/CommandTarget.hpp"

#include "Engine/Weathers/Aurora.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Overlay/OverlayController.hpp"
#include "Kelvara/State/Settings.hpp"

#include <QPointer>

#include <utility>

namespace kelvara::app {

namespace SnowCommands {

void clearSnow(OverlayController& controller)
{
    for (Overlay& overlay : controller.overlays())
        overlay.view->world().clearPiles();
}

void sendSnowmen(OverlayController& controller, std::optional<Vec2> pointer)
{
    Overlay* target = controller.targetOverlay(pointer);
    if (target == nullptr) {
        controller.showPlayMessage(PlayMessages::notSnowing());
        return;
    }
    Simulation& world = target->view->world();
    // The summons is tried first, and the world is examined for a reason only when no snowman was
    // summoned.
    if (summonSnowmen(world) > 0) {
        controller.showPlayMessage(std::nullopt);
        return;
    }
    // The first reason that fits wins: with five snowmen standing and another arriving, the
    // message is that they are on their way. With four standing and none arriving, only the lack
    // of a free spot is left. bottomDrift is tested before the ground is asked for its spans.
    if (!world.bottomDrift || !world.ground->hasSpans())
        controller.showPlayMessage(PlayMessages::noGround());
    else if (!world.toys.arrivals.empty())
        controller.showPlayMessage(QStringLiteral("Snowmen are on their way already."));
    else if (world.toys.snowmen.size() >= 5)
        controller.showPlayMessage(QStringLiteral("Five snowmen stand here already: no room for more."));
    else
        controller.showPlayMessage(
            QStringLiteral("No free spot at the bottom of this screen for a snowman."));
}

void sendFox(OverlayController& controller, std::optional<Vec2> pointer)
{
    // Checked before the target, so missing pictures are reported even when no screen could take
    // the fox.
    if (!controller.foxArtLoaded()) {
        controller.showPlayMessage(PlayMessages::missingPictures(QStringLiteral("fox")));
        return;
    }
    Overlay* target = controller.targetOverlay(pointer);
    if (target == nullptr) {
        controller.showPlayMessage(PlayMessages::notSnowing());
        return;
    }
    Simulation& world = target->view->world();
    // Not a call to itself: this one-argument sendFox is found through the type of world, and
    // returns whether the fox was sent.
    if (sendFox(world))
        controller.showPlayMessage(std::nullopt);
    else if (!world.ground->hasSpans())
        controller.showPlayMessage(PlayMessages::noGround());
    else if (world.toys.plough)
        controller.showPlayMessage(QStringLiteral("The fox keeps away while the plough drives."));
    else
        controller.showPlayMessage(QStringLiteral("The fox is busy just now. Try again in a moment."));
}

void auroraSurge(OverlayController& controller, const Settings& settings)
{
    // Both tests are needed, since the chosen effect can be aurora while the weather is off.
    if (!settings.isOn() || settings.effect() != WeatherEffect::aurora)
        return;
    for (Overlay& overlay : controller.overlays()) {
        if (overlay.view->isRunning())
            overlay.view->world().aurora().surgeNow();
    }
}

} // namespace SnowCommands

namespace {

// A command that needs only the target.
std::function<void()> command(CommandTarget& target, void (*body)(CommandTarget&))
{
    // The QPointer turns null when the target is destroyed, so an action kept longer does nothing.
    // The body is a plain function pointer: the lambdas passed to it must capture nothing and get
    // what they need as arguments.
    return [weak = QPointer(&target), body] {
        if (weak)
            body(*weak);
    };
}

// A command that needs the overlay: nothing happens before it exists.
std::function<void()> overlayCommand(CommandTarget& target, void (*body)(CommandTarget&, OverlayController&))
{
    return [weak = QPointer(&target), body] {
        if (!weak)
            return;
        // Asked for at each run and never stored, so an action made before the overlay starts
        // works once it has.
        if (OverlayController* controller = weak->overlayController())
            body(*weak, *controller);
    };
}

} // namespace

AppActions makeActions(CommandTarget& target)
{
    using Target = CommandTarget;
    using Controller = OverlayController;
    AppActions actions;
    actions.clearSnow = overlayCommand(target, [](Target&, Controller& c) { SnowCommands::clearSnow(c); });
    actions.sendPlough = overlayCommand(target, [](Target&, Controller& c) { c.sendPlough(); });
    // The pointer is read when the command runs, and only after a controller was found, so the
    // target screen follows the mouse of that moment.
    actions.sendSnowmen = overlayCommand(
        target, [](Target& t, Controller& c) { SnowCommands::sendSnowmen(c, t.pointerLocation()); });
    actions.sendFox = overlayCommand(
        target, [](Target& t, Controller& c) { SnowCommands::sendFox(c, t.pointerLocation()); });
    actions.addTree = overlayCommand(target, [](Target&, Controller& c) { c.addTree(); });
    actions.sendSanta = overlayCommand(target, [](Target&, Controller& c) { c.sendSanta(); });
    actions.toggleSlingshot = overlayCommand(target, [](Target&, Controller& c) { c.toggleSlingshot(); });
    actions.launchFirework = overlayCommand(target, [](Target&, Controller& c) { c.launchFirework(); });
    actions.meteorShower = overlayCommand(target, [](Target&, Controller& c) { c.meteorShower(); });
    actions.auroraSurge = overlayCommand(
        target, [](Target& t, Controller& c) { SnowCommands::auroraSurge(c, t.currentSettings()); });
    // These go through command() and so work before any overlay exists.
    actions.showWelcome = command(target, [](Target& t) { t.showOnboarding(); });
    actions.showTipsAgain = command(target, [](Target& t) { t.showTipsAgain(); });
    actions.checkForUpdates = command(target, [](Target& t) { t.checkForUpdates(); });
    return actions;
}

} // namespace kelvara::app
