#pragma once
// What the command set reaches, and how the shell binds each command to it: every command looks the
// application up when it runs.

#include "Engine/Core/Vec2.hpp"
#include "Kelvara/Commands/AppActions.hpp"

#include <QObject>

#include <optional>

namespace kelvara::app {

class OverlayController;
class Settings;

// What the commands reach: the application delegate. Main thread only.
class CommandTarget : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // None until the overlay has started.
    virtual OverlayController* overlayController() = 0;
    virtual const Settings& currentSettings() const = 0;
    // The mouse in global points, when the desktop answers.
    virtual std::optional<Vec2> pointerLocation() = 0;
    virtual void showOnboarding() = 0;
    virtual void showTipsAgain() = 0;
    virtual void checkForUpdates() = 0;
};

// Every command holds the target weakly.
AppActions makeActions(CommandTarget& target);

// The snow commands the set carries out itself, on a running controller.
namespace SnowCommands {
// Empties every screen's piles, paused screens' too.
void clearSnow(OverlayController& controller);
// On the target screen only (the running one under the pointer, else the main screen's).
void sendSnowmen(OverlayController& controller, std::optional<Vec2> pointer);
void sendFox(OverlayController& controller, std::optional<Vec2> pointer);
// Flares the aurora of every running screen while the aurora is the weather that shows.
void auroraSurge(OverlayController& controller, const Settings& settings);
} // namespace SnowCommands

} // namespace kelvara::app
