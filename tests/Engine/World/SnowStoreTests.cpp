/*
 * Checks how a SnowStore hands out snow by window id. claim() creates or shares an entry and
 * counts a user, release() takes one off, and once none is left its flag decides whether the snow
 * is parked for a later claim or forgotten.
 */
#include "Engine/World/SnowStore.hpp"

#include <gtest/gtest.h>

using namespace kelvara;

TEST(SnowStore, ClaimSharesAndCountsUsers)
{
    SnowStore store;
    const auto a = store.claim(5);
    const auto b = store.claim(5);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->users, 2);
    store.release(5, true);
    EXPECT_EQ(a->users, 1);
    EXPECT_TRUE(store.parked.empty());
}

TEST(SnowStore, ParkedSnowComesBackOnClaim)
{
    SnowStore store;
    store.claim(5)->heights = { 1, 2 };
    store.release(5, true);
    EXPECT_EQ(store.parked, (std::vector<std::uint32_t> { 5 }));
    store.release(5, true); // already idle: not parked twice
    EXPECT_EQ(store.parked.size(), 1u);
    EXPECT_EQ(store.claim(5)->heights, (std::vector<double> { 1, 2 }));
    EXPECT_TRUE(store.parked.empty());
}

TEST(SnowStore, ReleaseWithoutKeepForgets)
{
    SnowStore store;
    store.claim(5);
    store.release(5, false);
    EXPECT_FALSE(store.holds(5));
    store.release(77, false); // unknown: nothing
    EXPECT_TRUE(store.snow.empty());
}

TEST(SnowStore, SixtyFifthParkedWindowPushesOutTheOldest)
{
    SnowStore store;
    // Parked windows leave in the order they came: the 65th pushes out id 1, whose snow is
    // dropped, and id 2 becomes the oldest.
    for (std::uint32_t id = 1; id <= 65; ++id) {
        store.claim(id);
        store.release(id, true);
    }
    EXPECT_EQ(store.parked.size(), 64u);
    EXPECT_EQ(store.parked.front(), 2u);
    EXPECT_FALSE(store.holds(1));
    EXPECT_TRUE(store.holds(2));
    EXPECT_TRUE(store.holds(65));
}
