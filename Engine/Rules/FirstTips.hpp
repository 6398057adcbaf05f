#pragma once

#include <optional>
#include <set>
#include <string_view>

// Which first-run tip to show, from a record of what the tips controller observed. Each tip is
// shown at most once, never while the user is busy, not in the first seconds, not in quick
// succession; a tip whose lesson the user has already learned by doing counts as done.
namespace kelvara::FirstTips {

enum class Tip { snowball, snowman, fox, panel };

constexpr Tip allTips[] = { Tip::snowball, Tip::snowman, Tip::fox, Tip::panel };

// The tips' stored names.
std::string_view toString(Tip tip);
std::optional<Tip> tipFromString(std::string_view name);

struct Facts {
    double secondsRunning = 0;
    // Absent when no tip was shown since the controller started.
    std::optional<double> secondsSinceLastTip;
    bool deepSnow = false; // deep snow under the pointer that a bubble can point at
    bool handBall = false; // the user holds a snowball
    bool foxInView = false;
    bool panelOpened = false; // the menu-bar panel has ever been opened
    bool playAllowed = false; // snowball play is possible now
    bool busy = false; // now is not the moment for a tip

    bool operator==(const Facts&) const = default;
};

// Seconds.
constexpr double startDelay = 15;
constexpr double gap = 40;
constexpr double panelDelay = 180;

// The tips whose lesson the facts show to be learned already.
std::set<Tip> satisfied(const Facts& facts, int snowmenBuilt);

// The tip to show now, if any, given the tips already shown or satisfied.
std::optional<Tip> nextTip(const std::set<Tip>& shown, const Facts& facts);

} // namespace kelvara::FirstTips
