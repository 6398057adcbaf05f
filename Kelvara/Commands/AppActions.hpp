#pragma once
// The command set the tray panel and the settings window send. Each command is bound by the shell to the
// running application and does nothing once the application is gone, so a set may be built and copied freely.

#include <functional>

namespace kelvara::app {

struct AppActions {
    std::function<void()> clearSnow;
    std::function<void()> sendPlough;
    std::function<void()> sendSnowmen;
    std::function<void()> sendFox;
    std::function<void()> addTree;
    std::function<void()> sendSanta;
    std::function<void()> toggleSlingshot;
    std::function<void()> launchFirework;
    std::function<void()> meteorShower;
    std::function<void()> auroraSurge;
    std::function<void()> showWelcome;
    std::function<void()> showTipsAgain;
    std::function<void()> checkForUpdates;
};

} // namespace kelvara::app
