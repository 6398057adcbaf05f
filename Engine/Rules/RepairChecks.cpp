/*
 * Turns repeated polls into single decisions. Each check keeps its own state between calls, so one
 * object must follow one subject.
 */
#include "Engine/Rules/RepairChecks.hpp"

namespace kelvara {

StrandedRepair::Action StrandedRepair::decide(bool stranded, double now)
{
    if (isResting(now))
        return Action::none;
    restingUntil.reset();
    if (!stranded) {
        strikes = 0;
        return Action::none;
    }
    // A call that comes too early keeps the strikes. Stranded polls at 0, 1 and 2 s give rejoin,
    // replace, then rest until 32 s.
    if (now - lastRepairAt < minimumInterval)
        return Action::none;

    lastRepairAt = now;
    strikes += 1;
    if (strikes == 1)
        return Action::rejoin;
    if (strikes == 2)
        return Action::replace;
    strikes = 0;
    restingUntil = now + restLength;
    return Action::rest;
}

NoticeCheck::NoticeCheck(int neededInARow)
    : needed(neededInARow >= 2 ? neededInARow : 1)
{
}

bool NoticeCheck::check(bool believed, std::optional<bool> answer)
{
    // An unknown answer breaks the run just as a yes does.
    const bool contrary = believed && answer && !*answer;
    if (!contrary) {
        noes = 0;
        return false;
    }
    noes += 1;
    if (noes < needed)
        return false;
    noes = 0;
    return true;
}

bool SleepNoticeCheck::check(bool holding, double now)
{
    if (!holding) {
        since.reset();
        return false;
    }
    if (!since) {
        since = now;
        return false;
    }
    if (now - *since >= patience) {
        // Clearing the start makes continued holding begin a fresh wait on the next call.
        since.reset();
        return true;
    }
    return false;
}

} // namespace kelvara
