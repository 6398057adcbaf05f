#pragma once

#include "Engine/Rules/FirstTips.hpp"
#include "Kelvara/Tips/TipBubbleHost.hpp"
#include "Kelvara/View/TipScene.hpp"
#include "Platform/Scheduler.hpp"

#include <functional>
#include <optional>
#include <set>
#include <string>

namespace kelvara::platform {
class Defaults;
}

namespace kelvara::app {

// Teaches the snowball, the snowman, the fox and the tray panel once each: polls the desktop every
// 4 s, lets the first-tips rules pick the tip that is due, shows it in the bubble and remembers in the
// defaults which tips are done. Main thread only.
class FirstTipsController {
public:
    static constexpr const char* shownKey = "tips.shown";
    static constexpr const char* panelOpenedKey = "tips.panelOpened";
    static constexpr double pollSeconds = 4;

    struct Services {
        platform::Defaults& defaults;
        platform::Scheduler& scheduler;
        TipBubbleHost& bubble;
        // Seconds on a steady clock.
        std::function<double()> now;
        // The count of snowmen ever built.
        std::function<int()> snowmenBuilt;
        std::function<StatusItemPlace()> statusItemPlace;
        // The spot a tip points at when it has nothing better.
        std::function<Vec2()> defaultPoint;
        // The printed on/off shortcut; empty when none is set.
        std::function<std::string()> toggleShortcutText;
    };

    explicit FirstTipsController(Services services);
    ~FirstTipsController();
    FirstTipsController(const FirstTipsController&) = delete;
    FirstTipsController& operator=(const FirstTipsController&) = delete;

    // The desktop's current scene; until set, the empty busy scene, so no tip can be chosen.
    void setScene(std::function<TipScene()> scene);

    // Begins polling; does nothing while polling.
    void start();
    // Forgets all progress and polls from a fresh clock; a bubble that is up stays up.
    void restart();
    // Says where the tray icon is (or why it cannot be seen), now.
    void showMenuBarTip(bool fullScreen);
    // The tray panel opened: remembered for good, and the bubble fades away.
    void panelOpened();

    bool polling() const { return timer_ != 0; }
    // One poll; the timer calls it every 4 s.
    void tick();

    // The stored progress: unknown names dropped.
    static std::set<FirstTips::Tip> readShown(const platform::Defaults& defaults);
    // Written sorted by name.
    static void writeShown(platform::Defaults& defaults, const std::set<FirstTips::Tip>& shown);

private:
    bool showTip(FirstTips::Tip tip, const TipScene& scene);
    // The bubble beside a visible icon: under it pointing up, or over it pointing down at the bottom.
    void showAtIcon(const TipContent& content, const StatusItemPlace& place, double seconds);
    void schedule();

    Services services_;
    std::function<TipScene()> scene_;
    platform::Scheduler::TimerID timer_ = 0;
    double startedAt_ = 0;
    std::optional<double> lastTipAt_;
    int snowmenBefore_ = 0;
};

} // namespace kelvara::app
