/*
 * Checks how the world finds the pile that catches a falling flake, which snow the pointer can
 * grab, and how piles are looked up and removed. A catch query takes the flake's present point and
 * its previous y, and compares that path with the snow top of each visible column. Most tests set
 * column heights by hand and then probe just inside and just outside a limit. Removal also
 * involves the shared snow store, whose entries can outlive a pile.
 */
#include "tests/Engine/World/WorldFixtures.hpp"

#include <gtest/gtest.h>

#include <limits>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

// The order of the members matters: they are initialised as declared, and the pile is added to a
// world that must already exist.
class PileQueries : public ::testing::Test {
protected:
    std::unique_ptr<Simulation> world = makeWorld();
    // Edge at y 300, columns from x 408; column 23 (x 500..504) is far from the rounded corners.
    std::shared_ptr<Pile> window
        = addVisiblePile(*world, WindowRect::make(7, 400, 300, 400, 300, true, true));
};

} // namespace

// With no snow the surface is the edge itself, so y 290 has not reached it and y 300 exactly has.
TEST_F(PileQueries, EmptyColumnCatchesOnlyAtItsEdge)
{
    EXPECT_FALSE(world->pileAt(501, 290, 270).has_value());
    const auto hit = world->pileAt(501, 300, 270);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->pile, window.get());
    EXPECT_EQ(hit->column, 23);
}

// A flake may start at most one point below the snow top: from 291 it is still caught by the top
// at 290, from 291.5 it is not.
TEST_F(PileQueries, FlakeAlreadyInsideTheSnowIsNotCaughtByThatColumn)
{
    window->heights()[23] = 10; // top at 290
    EXPECT_FALSE(world->pileAt(501, 296, 291.5).has_value());
    EXPECT_TRUE(world->pileAt(501, 296, 291).has_value());
    // A higher pile crossed in the same step still catches it.
    auto higher = addVisiblePile(*world, WindowRect::make(8, 450, 292, 200, 100, true, true));
    // The second edge at 292 lies between 291.5 and 296, so this flake does cross it.
    const auto hit = world->pileAt(501, 296, 291.5);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->pile, higher.get());
}

TEST_F(PileQueries, HighestSurfaceWinsAndTiesKeepTheFirstBox)
{
    auto same = addVisiblePile(*world, WindowRect::make(8, 450, 300, 200, 100, true, true));
    auto hit = world->pileAt(501, 301, 290);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->pile, window.get());
    // Column numbers belong to one pile: x 501 is column 23 of the first window but column 10
    // here, since this one starts at 458.
    same->heights()[same->column(501).value()] = 4;
    hit = world->pileAt(501, 301, 290);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->pile, same.get());
}

TEST_F(PileQueries, CatchReachGrowsWithTheGroundDrift)
{
    window->heights()[23] = 0;
    // Reach = 1.5 × 22 + 2 = 35 above the edge: a flake at 265 passing a 34-point column top is caught.
    window->heights()[23] = 34;
    EXPECT_TRUE(world->pileAt(501, 266, 260).has_value());
    EXPECT_FALSE(world->pileAt(501, 264.9, 260).has_value());
    world->bottomDrift = false; // 1.5 × 18 + 2 = 29
    // The flake is already below the snow top at 266, so only the reach turns it away: it ends at
    // 300 − 29 = 271.
    EXPECT_FALSE(world->pileAt(501, 270.9, 260).has_value());
}

TEST_F(PileQueries, HiddenStretchesAndNonFinitePointsCatchNothing)
{
    window->spans = { { 408, 480 } };
    EXPECT_FALSE(world->pileAt(501, 300, 270).has_value());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    EXPECT_FALSE(world->pileAt(nan, 300, 270).has_value());
    // x 450 lies in the visible stretch, which leaves the y that is no number as the only reason
    // for a refusal.
    EXPECT_FALSE(world->pileAt(450, nan, 270).has_value());
    EXPECT_FALSE(world->snowAt(nan, 290).has_value());
}

// The Dock's middle, 600 + 150 = 750, decides the side. A flake at 749 goes to x 596, column 596 /
// 4 = 149; one at 750 goes to x 904, column 226.
TEST_F(PileQueries, DockHalvesSendGroundFlakesBeyondItsEnds)
{
    showGround(*world);
    world->dockBox = WindowRect::make(dockWindowID, 600, 900, 300, 56, true, false);
    world->ground->spans = { { 0, 600 }, { 900, 1470 } };
    auto hit = world->pileAt(749, 957, 955);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->column, 149); // dock.x − 4 = 596
    hit = world->pileAt(750, 957, 955);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->column, 226); // dock end + 4 = 904
    // Both landing points, 596 and 904, are now hidden, so the redirected flake finds no column
    // and is not caught.
    world->ground->spans = { { 0, 590 }, { 910, 1470 } };
    EXPECT_FALSE(world->pileAt(700, 957, 955).has_value());
}

// For a top at 295 the zone runs from 291, four points above it, to 299, one point above the
// window edge. Both ends count as inside.
TEST_F(PileQueries, GrabQueryNeedsThreePointsAndAPointNearTheTop)
{
    window->heights()[23] = 2.9;
    EXPECT_FALSE(world->snowAt(501, 298).has_value());
    window->heights()[23] = 5; // top at 295
    EXPECT_FALSE(world->snowAt(501, 290.9).has_value());
    EXPECT_TRUE(world->snowAt(501, 291).has_value());
    EXPECT_TRUE(world->snowAt(501, 299).has_value());
    EXPECT_FALSE(world->snowAt(501, 299.1).has_value());
}

TEST_F(PileQueries, PileByIdAndRemoval)
{
    // The ground answers to its own id although it is not in the piles map, which holds just the
    // window.
    EXPECT_EQ(world->pile(groundWindowID), world->ground.get());
    EXPECT_EQ(world->pile(7), window.get());
    EXPECT_EQ(world->pile(99), nullptr);
    world->removePile(99, true); // absent: nothing
    EXPECT_EQ(world->piles.size(), 1u);
}

// For a window the second argument of removePile chooses what happens to its snow: true parks it
// in the store, false drops the entry. The Dock's pile has snow of its own, so its removal must
// leave the store's user count at 1.
TEST(PileRemoval, DockPileLeavesTheStoreAloneAndWindowsReleaseTheirSnow)
{
    auto store = std::make_shared<SnowStore>();
    auto world = makeWorld(nullptr, store);
    store->claim(dockWindowID); // a stray entry the world must not touch
    world->piles[dockWindowID] = std::make_shared<Pile>(dockWindowID, std::make_shared<PileSnow>());
    world->removePile(dockWindowID, false);
    EXPECT_EQ(world->pile(dockWindowID), nullptr);
    EXPECT_EQ(store->snow.at(dockWindowID)->users, 1);

    world->piles[5] = std::make_shared<Pile>(5, store->claim(5));
    world->removePile(5, true);
    EXPECT_EQ(store->parked, (std::vector<std::uint32_t> { 5 }));
    // Claimed again after parking, so that the next removal starts from a held entry.
    world->piles[5] = std::make_shared<Pile>(5, store->claim(5));
    world->removePile(5, false);
    EXPECT_FALSE(store->holds(5));
}
