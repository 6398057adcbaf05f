/*
 * Checks that a notice reaches only its own handlers, in the order they were added, and that
 * changing the handlers during a notify takes effect without calling the removed or new ones in
 * that round. It also checks that notice names are distinct and that display-power polling reports
 * changes, not states.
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
    observers.add(SystemNotice::screenLocked, [&told] { told.push_back("first lock"); });
    observers.add(SystemNotice::screenUnlocked, [&told] { told.push_back("unlock"); });
    observers.add(SystemNotice::screenLocked, [&told] { told.push_back("second lock"); });
    observers.notify(SystemNotice::screenLocked);
    EXPECT_EQ(told, (std::vector<std::string> { "first lock", "second lock" }));
    EXPECT_TRUE(observers.observes(SystemNotice::screenUnlocked));
    EXPECT_FALSE(observers.observes(SystemNotice::didWake));
}

TEST(NoticeObservers, AHandlerRemovedOrAddedWhileTellingIsNotCalledThisTime)
{
    NoticeObservers observers;
    int later = 0;
    int added = 0;
    // Captured by reference because the ID is assigned after the first handler is added; by the
    // time notify runs, it holds the second handler's ID.
    Watchers::ID second = 0;
    observers.add(SystemNotice::didWake, [&] {
        observers.remove(second);
        observers.add(SystemNotice::didWake, [&added] { ++added; });
    });
    second = observers.add(SystemNotice::didWake, [&later] { ++later; });
    observers.notify(SystemNotice::didWake);
    EXPECT_EQ(later, 0);
    EXPECT_EQ(added, 0);
    // The handler added in the first round is called now, while the one added in this round waits
    // again, so added is 1 and not 2.
    observers.notify(SystemNotice::didWake);
    EXPECT_EQ(added, 1);
}

TEST(SystemNotice, TheTwelveNoticesHaveTwelveNames)
{
    // A set drops duplicates, so two notices sharing a name would make it smaller than the list.
    std::set<std::string_view> names;
    for (SystemNotice notice : allSystemNotices)
        names.insert(systemNoticeName(notice));
    EXPECT_EQ(names.size(), allSystemNotices.size());
    EXPECT_EQ(allSystemNotices.size(), 12U);
}

TEST(FakeSessionNotices, DisplayPowerIsToldOnlyWhenItChanged)
{
    FakeSessionNotices notices;
    std::vector<SystemNotice> told;
    for (SystemNotice notice : allSystemNotices)
        notices.observe(notice, [&told, notice] { told.push_back(notice); });
    // Of the four polls, the first and third see no change and tell nothing; the second tells
    // sleep and the fourth waking.
    notices.pollDisplayPower();
    notices.displaysAsleep = true;
    notices.pollDisplayPower();
    notices.pollDisplayPower();
    notices.displaysAsleep = false;
    notices.pollDisplayPower();
    EXPECT_EQ(told, (std::vector { SystemNotice::screensDidSleep, SystemNotice::screensDidWake }));
    EXPECT_EQ(notices.powerPolls, 4);
}

} // namespace kelvara::platform
