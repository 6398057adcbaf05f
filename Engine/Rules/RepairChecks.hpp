#pragma once

#include <limits>
#include <optional>

namespace kelvara {

// Times are seconds on one monotonic clock chosen by the caller.

// Escalation for one overlay window the system left on another workspace: put it back on every
// workspace, a second later replace it, a second after that rest for 30 s, then start again.
struct StrandedRepair {
    enum class Action { none, rejoin, replace, rest };

    static constexpr double restLength = 30;
    static constexpr double minimumInterval = 1;

    int strikes = 0;
    double lastRepairAt = -std::numeric_limits<double>::infinity();
    std::optional<double> restingUntil;

    void reset() { *this = StrandedRepair(); }
    // stranded: the window was found off its place at this poll.
    Action decide(bool stranded, double now);
    bool isResting(double now) const { return restingUntil && *restingUntil > now; }

    bool operator==(const StrandedRepair&) const = default;
};

// Accepts that a pause is over only after the system has contradicted it `needed` times in a row.
struct NoticeCheck {
    int needed = 1;
    int noes = 0;

    // needed below 1 counts as 1.
    explicit NoticeCheck(int neededInARow);

    // believed: the pause is in force; answer: what the system says now, absent when unknown.
    // True when the caller should treat the pause as over.
    bool check(bool believed, std::optional<bool> answer);

    bool operator==(const NoticeCheck&) const = default;
};

// Accepts that a system sleep is over once it has been believed for 30 s without news.
struct SleepNoticeCheck {
    static constexpr double patience = 30;

    std::optional<double> since;

    bool check(bool holding, double now);

    bool operator==(const SleepNoticeCheck&) const = default;
};

} // namespace kelvara
