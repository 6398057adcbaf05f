/*
 * Checks state that worlds share or that settings and resizing change: window snow, a resident
 * fox, pile limits and tracks in the ground. Each world has its own Pile for a window, but the
 * snow inside comes from a common SnowStore, so two worlds showing one window see the same
 * heights. settleSharedPiles() decides which world settles that snow, and the tests call it in
 * both worlds before stepping them, so that the snow melts once and not twice.
 */
#include "Engine/Weathers/Rain.hpp"
#include "tests/Engine/World/WorldFixtures.hpp"

#include <gtest/gtest.h>

#include <algorithm>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

// Shows a window in one world with snow claimed from the store, which raises the snow's user
// count. The pile is laid out before its span is added, since the span is read from originX and
// maxX(). Assigning visiblePiles replaces what was visible before, while earlier windows stay in
// piles.
std::shared_ptr<Pile> showWindow(Simulation& world, SnowStore& store, std::uint32_t id)
{
    auto pile = std::make_shared<Pile>(id, store.claim(id));
    pile->relayout(WindowRect::make(id, 100, 300, 400, 300, true, true), false, 8, 18);
    pile->spans.push_back({ pile->originX, pile->maxX() });
    world.piles[id] = pile;
    world.visiblePiles.assign(1, pile);
    return pile;
}

} // namespace

TEST(SharedPiles, OneWorldSettlesAWindowShownOnTwoScreens)
{
    auto store = std::make_shared<SnowStore>();
    auto first = makeWorld(nullptr, store);
    auto second = makeWorld(nullptr, store);
    auto a = showWindow(*first, *store, 7);
    auto b = showWindow(*second, *store, 7);
    EXPECT_EQ(a->snow, b->snow);

    first->settleSharedPiles();
    second->settleSharedPiles();
    EXPECT_TRUE(a->settlesHere);
    EXPECT_FALSE(b->settlesHere);
    // Asking again after the second world has asked keeps the first as settler: the role does not
    // pass back and forth while both show the window.
    first->settleSharedPiles();
    EXPECT_TRUE(a->settlesHere);

    // The first world no longer shows the window: the second takes over at its next sync.
    a->spans.clear();
    first->visiblePiles.clear();
    second->settleSharedPiles();
    EXPECT_TRUE(b->settlesHere);
    EXPECT_EQ(b->snow->liveSettler(), second.get());
}

TEST(SharedPiles, ReleasedWorldLeavesNoSettlerAndParksItsSnow)
{
    auto store = std::make_shared<SnowStore>();
    auto first = makeWorld(nullptr, store);
    auto second = makeWorld(nullptr, store);
    auto a = showWindow(*first, *store, 7);
    showWindow(*second, *store, 7);
    showWindow(*first, *store, 9)->heights()[0] = 4;
    first->settleSharedPiles();
    // This handle keeps the snow readable once the first world is gone. Window 7 then drops from
    // two users to one and stays in use; window 9 had no other user, so it is parked.
    std::shared_ptr<PileSnow> shared = a->snow;
    first.reset();
    EXPECT_EQ(shared->liveSettler(), nullptr);
    EXPECT_EQ(shared->users, 1);
    EXPECT_EQ(store->parked, (std::vector<std::uint32_t> { 9 }));
    second->settleSharedPiles();
    EXPECT_EQ(shared->liveSettler(), second.get());
    // The parked window comes back with its snow.
    EXPECT_EQ(store->claim(9)->heights[0], 4);
}

// Rain and "keep windows clear" melt a window's shared snow once per step, however many screens show it.
TEST(SharedPiles, AWindowOnTwoScreensMeltsOncePerStep)
{
    enum class Melt { rain, keepClear };
    for (const Melt melt : { Melt::rain, Melt::keepClear }) {
        SCOPED_TRACE(melt == Melt::rain ? "rain" : "keep windows clear");
        // The snow lost in one step when one world, or both, show the window.
        const auto loss = [melt](bool both) {
            auto store = std::make_shared<SnowStore>();
            auto first = makeWorld(nullptr, store);
            auto second = makeWorld(nullptr, store);
            auto pile = showWindow(*first, *store, 7);
            showWindow(*second, *store, 7);
            // The second world keeps its claim and merely stops showing the window, so the two
            // runs differ in visibility and not in the number of users.
            if (!both)
                second->visiblePiles.clear();
            std::fill(pile->heights().begin(), pile->heights().end(), 10.0);
            for (Simulation* world : { first.get(), second.get() }) {
                world->isSnowing = false;
                world->settleSharedPiles();
                if (melt == Melt::rain)
                    world->rain().setRaining(true);
                else
                    world->keepWindowsClear = true;
            }
            first->step();
            second->step();
            return 10.0 - pile->heights()[0];
        };
        const double alone = loss(false);
        // Without this check, two losses of zero would pass the comparison below. If both worlds
        // melted the snow, loss(true) would be twice this value.
        EXPECT_GT(alone, 0);
        EXPECT_DOUBLE_EQ(loss(true), alone);
    }
}

TEST(SimulationResize, ResidentFoxStaysOnTheNewBottomEdge)
{
    auto world = makeWorld();
    Visitor fox;
    fox.x = 10;
    fox.goalX = 2000;
    fox.resident = true;
    fox.phase = Visitor::Phase::sitting;
    world->foxState.visitor = fox;
    // A sitting fox is moved to the new height of 800 and kept 31.25 from either side: x 10 rises
    // to 31.25, and the goal of 2000 falls to 1200 - 31.25 = 1168.75.
    world->resize(1200, 800, 25);
    EXPECT_EQ(world->foxState.visitor->y, 800);
    EXPECT_EQ(world->foxState.visitor->x, 31.25);
    EXPECT_EQ(world->foxState.visitor->goalX, 1200 - 31.25);

    world->foxState.visitor->phase = Visitor::Phase::jumping;
    world->foxState.visitor->y = 500;
    // During a jump the resize leaves the fox alone, so its goal stays at 1168.75 even though the
    // screen is now 1000 wide.
    world->resize(1000, 700, 25);
    EXPECT_EQ(world->foxState.visitor->y, 500);
    EXPECT_EQ(world->foxState.visitor->goalX, 1200 - 31.25);
}

TEST(SimulationSettings, PileHeightLimitsFollowTheScreenHeight)
{
    struct Case {
        double height;
        double limit;
    };
    // The 60 asked for below is cut to 30 times height / 956, with that factor held between 1 and
    // 1.5: 1912 would give 2 and gets 1.5, so 45; 900 would give less than 1 and gets 30.
    for (const Case c : { Case { 1912, 45 }, Case { 900, 30 }, Case { 1200, 30 * 1200 / 956.0 } }) {
        Simulation world(1500, 3000, nullptr, nullptr, 1470, c.height, 25);
        addVisiblePile(world, WindowRect::make(7, 100, 300, 400, 300, true, true));
        world.piles[dockWindowID] = std::make_shared<Pile>(dockWindowID, std::make_shared<PileSnow>());
        world.setMaxPileHeight(60);
        EXPECT_DOUBLE_EQ(*world.piles[7]->heightLimit, c.limit) << c.height;
        EXPECT_FALSE(world.piles[dockWindowID]->heightLimit.has_value());
    }
}

TEST(SimulationSettings, LoweringPileHeightCutsWindowsAndDockButNotTheGround)
{
    auto world = makeWorld();
    auto window = addVisiblePile(*world, WindowRect::make(7, 100, 300, 400, 300, true, true));
    auto dock = std::make_shared<Pile>(dockWindowID, std::make_shared<PileSnow>());
    dock->heights() = { 15, 5 };
    world->piles[dockWindowID] = dock;
    window->heights()[0] = 18;
    world->ground->heights()[0] = 18;
    world->setMaxPileHeight(10);
    EXPECT_EQ(window->heights()[0], 10);
    EXPECT_EQ(dock->heights(), (std::vector<double> { 10, 5 }));
    EXPECT_EQ(world->ground->heights()[0], 18);
    // Raising the limit again does not bring back the snow that was cut off.
    world->setMaxPileHeight(18);
    EXPECT_EQ(window->heights()[0], 10);

    world->setBottomDriftMaxHeight(12);
    EXPECT_EQ(world->ground->heights()[0], 12);
    EXPECT_EQ(world->ground->heightLimit, 12);
}

TEST(SimulationSettings, PilingOffEmptiesEveryPileEachTime)
{
    auto world = makeWorld();
    auto window = addVisiblePile(*world, WindowRect::make(7, 100, 300, 400, 300, true, true));
    window->heights()[3] = 5;
    world->ground->heights()[3] = 5;
    world->setPiling(false);
    EXPECT_EQ(window->totalSnow(), 0);
    EXPECT_EQ(world->ground->totalSnow(), 0);
    // Snow added after piling went off is removed by a second call with the same value, so
    // setPiling() must not return early when nothing changes.
    window->heights()[3] = 5;
    world->setPiling(false);
    EXPECT_EQ(window->totalSnow(), 0);
}

TEST(SimulationSettings, ParticleLimitAndSantaDelay)
{
    auto world = makeWorld();
    world->setParticleLimit(100000);
    EXPECT_EQ(world->particleLimit(), 3000);
    world->santaState.nextSantaAt = 50;
    world->setSantaDelaySeconds({ 10800, 14400 });
    EXPECT_EQ(world->santaState.nextSantaAt, 50);
    // The earlier range left the planned time at 50; a range that differs by one second discards
    // it.
    world->setSantaDelaySeconds({ 10800, 14401 });
    EXPECT_FALSE(world->santaState.nextSantaAt.has_value());
}

TEST(SimulationSettings, DerivedScales)
{
    EXPECT_EQ(Simulation::areaScaleFor(2940, 1912), 4);
    EXPECT_EQ(Simulation::areaScaleFor(800, 600), 1);
    EXPECT_EQ(Simulation::densityScaleFor(100), 0.5);
    EXPECT_EQ(Simulation::densityScaleFor(5000), 2.5);
    EXPECT_EQ(Simulation::heightScaleFor(1912), 1.5);
    EXPECT_EQ(makeWorld()->pileClearance(), 27);
}

TEST(GroundTracks, StampPressesAColumnAndHalfItsNeighbours)
{
    auto world = makeWorld();
    auto& h = world->ground->heights();
    h[10] = 3;
    h[9] = 0.5;
    h[11] = 3;
    stampTrack(*world, 42, 1.5); // column 10
    EXPECT_EQ(h[10], 3); // no spans: nothing
    world->ground->spans.assign(1, Span { 0, 1470 });
    stampTrack(*world, 42, 1.5);
    // Column 10 loses the full 1.5 and its neighbours 0.75 each: 3 becomes 2.25, while 0.5 would
    // go below zero and stops at 0.
    EXPECT_EQ(h[10], 1.5);
    EXPECT_EQ(h[9], 0);
    EXPECT_EQ(h[11], 2.25);
    // Positions off either end of the ground have to be turned away before they become a column
    // index.
    stampTrack(*world, -3, 1.5);
    stampTrack(*world, 1e9, 1.5);
    stampTrack(*world, 2, 1.5); // column 0: no left neighbour
    EXPECT_EQ(h[0], 0);
}
