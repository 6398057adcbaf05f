/*
 * Checks how handlers for session notices are registered and told, on the observer list alone and
 * then on the fake notices. Handlers run in the order they were added and only for their own
 * notice, and changes made during a round of calls count from then on without adding calls to that
 * round. Display power is polled, but told only when it differs from before.
 */
#include "Platform/Fakes/FakeSessionNotices.hpp"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace kelvara::platform {

TEST(NoticeObservers, TellsOnlyTheHandlersOfTheNoticeInTheOrderTheyCame)
{
    NoticeObservers observers;
    std::vector<std::string> told;
    observers.add(SessionNotice::screenIsLocked, [&told] { told.push_back("first lock"); });
    observers.add(SessionNotice::screenIsUnlocked, [&told] { told.push_back("unlock"); });
    observers.add(SessionNotice::screenIsLocked, [&told] { told.push_back("second lock"); });
    observers.notify(SessionNotice::screenIsLocked);
    EXPECT_EQ(told, (std::vector<std::string> { "first lock", "second lock" }));
    EXPECT_TRUE(observers.observes(SessionNotice::screenIsUnlocked));
    EXPECT_FALSE(observers.observes(SessionNotice::didWake));
}

TEST(NoticeObservers, AHandlerRemovedOrAddedWhileTellingIsNotCalledThisTime)
{
    NoticeObservers observers;
    int later = 0;
    int added = 0;
    // Declared ahead of the first handler, which captures it by reference: the ID to remove is
    // known only after the second add.
    Watchers::ID second = 0;
    observers.add(SessionNotice::didWake, [&] {
        observers.remove(second);
        observers.add(SessionNotice::didWake, [&added] { ++added; });
    });
    second = observers.add(SessionNotice::didWake, [&later] { ++later; });
    observers.notify(SessionNotice::didWake);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(added, 0);
    // The first handler runs again and removes the same ID a second time. The handler it added in
    // round one now runs, making `added` 1, while the one added in this round has to wait.
    observers.notify(SessionNotice::didWake);
    EXPECT_EQ(added, 1);
}

TEST(SessionNotice, TheTwelveNoticesHaveTwelveNames)
{
    std::set<std::string_view> names;
    for (SessionNotice notice : allSessionNotices)
        names.insert(sessionNoticeName(notice));
    // A set drops duplicates, so two notices sharing a name would leave it smaller than the list.
    EXPECT_EQ(names.size(), allSessionNotices.size());
    EXPECT_EQ(allSessionNotices.size(), 12U);
}

TEST(FakeSessionNotices, DisplayPowerIsToldOnlyWhenItChanged)
{
    FakeSessionNotices notices;
    std::vector<SessionNotice> told;
    for (SessionNotice notice : allSessionNotices)
        notices.watch(notice, [&told, notice] { told.push_back(notice); });
    // The displays start awake, so this poll tells nothing; of the four polls only the second and
    // the fourth see a change.
    notices.pollDisplayPower();
    notices.displaysAsleep = true;
    notices.pollDisplayPower();
    notices.pollDisplayPower();
    notices.displaysAsleep = false;
    notices.pollDisplayPower();
    EXPECT_EQ(told, (std::vector { SessionNotice::screensDidSleep, SessionNotice::screensDidWake }));
    EXPECT_EQ(notices.powerPolls, 4);
}

} // namespace kelvara::platform
