/*
 * Checks three small state machines that decide from repeated polls when to act: StrandedRepair
 * escalates repairs and then rests, NoticeCheck counts contrary answers, and SleepNoticeCheck
 * limits how long a sleep is believed. Times are passed in as plain seconds, so no test waits.
 * Each object keeps state between calls, so the order of the polls is part of what is tested.
 */
#include "Engine/Rules/RepairChecks.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using kelvara::NoticeCheck;
using kelvara::SleepNoticeCheck;
using kelvara::StrandedRepair;
using Action = StrandedRepair::Action;

namespace {

struct Poll {
    bool stranded;
    double now;
    Action expected;
};

// Takes the repair by reference, so a second run of polls continues from the state the first one
// left.
void runPolls(StrandedRepair& repair, const std::vector<Poll>& polls)
{
    for (const Poll& poll : polls) {
        SCOPED_TRACE(testing::Message() << "stranded " << poll.stranded << " at " << poll.now);
        EXPECT_EQ(repair.decide(poll.stranded, poll.now), poll.expected);
    }
}

} // namespace

TEST(StrandedRepair, EscalatesRestsAndStartsAgain)
{
    StrandedRepair repair;
    // Minus infinity lets the first poll repair at once, even at time 0, whatever spacing is
    // required between repairs.
    EXPECT_TRUE(std::isinf(repair.lastRepairAt) && repair.lastRepairAt < 0);
    // The poll at 0.5 comes too soon after the repair at 0 and does nothing; the one at 1.0 is far
    // enough away. Resting from 2.0 lasts 30 seconds, until 32.0, which itself no longer counts as
    // resting.
    runPolls(repair,
        { { true, 0, Action::rejoin }, { true, 0.5, Action::none }, { true, 1.0, Action::replace },
            { true, 2.0, Action::rest } });
    EXPECT_EQ(repair.strikes, 0);
    EXPECT_TRUE(repair.isResting(31.9));
    EXPECT_FALSE(repair.isResting(32.0));
    runPolls(repair,
        { { true, 31.9, Action::none }, { false, 31.95, Action::none }, { true, 32.0, Action::rejoin } });
    EXPECT_FALSE(repair.restingUntil.has_value());
}

TEST(StrandedRepair, AWindowFoundInPlaceClearsTheStrikes)
{
    StrandedRepair repair;
    // Without the good poll at 1.5, the poll at 3 would be the second strike and ask for replace.
    runPolls(
        repair, { { true, 0, Action::rejoin }, { false, 1.5, Action::none }, { true, 3, Action::rejoin } });
    EXPECT_EQ(repair.strikes, 1);
}

TEST(StrandedRepair, AnExpiredRestEndsInTheSameCall)
{
    StrandedRepair repair;
    runPolls(
        repair, { { true, 0, Action::rejoin }, { true, 1, Action::replace }, { true, 2, Action::rest } });
    // The rest ended at 32, and a poll that needs no repair must still clear it.
    runPolls(repair, { { false, 40, Action::none } });
    EXPECT_FALSE(repair.restingUntil.has_value());

    repair.reset();
    EXPECT_EQ(repair, StrandedRepair());
}

TEST(NoticeCheck, NeedsAtLeastOneContraryAnswer)
{
    EXPECT_EQ(NoticeCheck(0).needed, 1);
    EXPECT_EQ(NoticeCheck(-5).needed, 1);
    EXPECT_EQ(NoticeCheck(1).needed, 1);
    EXPECT_EQ(NoticeCheck(3).needed, 3);

    NoticeCheck once(0);
    EXPECT_TRUE(once.check(true, false));
    EXPECT_TRUE(once.check(true, false));
}

TEST(NoticeCheck, OnlyContraryAnswersInARowEndAPause)
{
    struct Step {
        bool believed;
        std::optional<bool> answer;
        bool fires;
    };
    // With two answers needed, an unknown answer, a confirming one, or a poll where the pause
    // isn't believed sets the count back to zero. The first firing is therefore at index 7, after
    // 6 and 7 in a row, and firing also restarts the count, so index 9 fires next.
    const std::vector<Step> steps = {
        { true, false, false },
        { true, std::nullopt, false },
        { true, false, false },
        { true, true, false },
        { true, false, false },
        { false, false, false },
        { true, false, false },
        { true, false, true },
        { true, false, false },
        { true, false, true },
    };
    NoticeCheck check(2);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(check.check(steps[i].believed, steps[i].answer), steps[i].fires);
    }
    EXPECT_EQ(check.noes, 0);
}

TEST(SleepNoticeCheck, BelievesASleepForThirtySeconds)
{
    SleepNoticeCheck check;
    EXPECT_FALSE(check.check(true, 0));
    EXPECT_FALSE(check.check(true, 29.9));
    EXPECT_TRUE(check.check(true, 30.0));
    EXPECT_FALSE(check.since.has_value());
    // Firing cleared the start time, so this call begins a new period at 30.5.
    EXPECT_FALSE(check.check(true, 30.5));
    EXPECT_EQ(check.since, 30.5);
    // 39.5 seconds have passed since 30.5, but a poll without sleep clears the start instead of
    // firing.
    EXPECT_FALSE(check.check(false, 70));
    EXPECT_FALSE(check.since.has_value());
    EXPECT_FALSE(check.check(true, 71));
}
