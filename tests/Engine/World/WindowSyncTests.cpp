/*
 * Drives the simulation's window sync through series of polls and checks what becomes of each
 * window's pile of snow. A poll sends the window list through the surface builder into the world,
 * so a closed, hidden, dragged or resized window is described by the difference between two lists.
 * One group of tests uses a scripted effect that records what it is asked to release; the other
 * swaps in the real snow and looks at flakes and remaining heights. World, store, builder and
 * clock carry state from poll to poll, so the order of polls is part of each test.
 */
#include "tests/Engine/World/WorldFixtures.hpp"

#include "Engine/Weathers/SnowEffect.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

// The members stand in the order they depend on each other: world is made from effect and store,
// so both must be declared above it.
class WindowSync : public ::testing::Test {
protected:
    std::shared_ptr<ScriptedEffect> effect = std::make_shared<ScriptedEffect>();
    std::shared_ptr<SnowStore> store = std::make_shared<SnowStore>();
    std::unique_ptr<Simulation> world = makeWorld(effect, store);
    SurfaceBuilder builder;
    double clock = 0;

    static WindowRect window(std::uint32_t id, double x, double y, double w = 400, double h = 300)
    {
        return WindowRect::make(id, x, y, w, h, true, true);
    }

    // One poll 0.1 s after the previous one.
    void poll(const std::vector<WindowRect>& windows, bool dragging = false,
        const std::vector<std::uint32_t>& fullScreen = {}, double interval = 0.1)
    {
        // The clock moves first, so the first poll comes at 0.1 s. The builder takes the world's
        // pile clearance before it builds the surfaces that syncWindows then reads.
        clock += interval;
        builder.pileClearance = world->pileClearance();
        builder.build(windows, world->width, world->height, world->topInset);
        world->syncWindows(builder, windows, clock, dragging, fullScreen);
    }

    // The id must have a pile, for at() throws otherwise. Tests that expect a pile to be gone ask
    // world->pile instead, which gives null.
    Pile& pileOf(std::uint32_t id) { return *world->piles.at(id); }
};

} // namespace

TEST_F(WindowSync, WindowsBecomeVisiblePilesWithTheGroundLast)
{
    const WindowRect dock = WindowRect::make(dockWindowID, 500, 890, 500, 62, true, false);
    poll({ window(1, 100, 200), window(2, 700, 300), dock });
    ASSERT_EQ(world->visiblePiles.size(), 4u);
    EXPECT_EQ(world->visiblePiles.back(), world->ground);
    EXPECT_EQ(world->hitBoxes.size(), 4u);
    // The hit box begins 8 points inside the window's left edge, 700 + 8, and its index leads back
    // to the same place in visiblePiles.
    EXPECT_EQ(world->hitBoxes[1].minX, 708);
    EXPECT_EQ(world->hitBoxes[1].index, 1);
    EXPECT_EQ(pileOf(1).heightLimit, 18);
    EXPECT_EQ(pileOf(dockWindowID).growth, 2);
    EXPECT_FALSE(pileOf(dockWindowID).heightLimit.has_value());
    EXPECT_TRUE(store->holds(1));
    EXPECT_FALSE(store->holds(dockWindowID));
    ASSERT_TRUE(world->dockBox.has_value());
    EXPECT_EQ(world->dockBox->x, 500);
    // The Dock cuts a gap in the ground drift.
    EXPECT_EQ(world->ground->spans, (std::vector<Span> { { 0, 500 }, { 1000, 1470 } }));
    EXPECT_TRUE(pileOf(1).settlesHere);
    EXPECT_EQ(world->lastWindows.size(), 3u);
}

TEST_F(WindowSync, PilesFollowTheirWindowsWithSmoothedVelocity)
{
    poll({ window(1, 100, 200) });
    pileOf(1).heights()[5] = 4;
    poll({ window(1, 110, 200) });
    // 10 points in 0.1 s is 100 pt/s, and the pile takes the mean of that and its previous
    // velocity: (0 + 100) / 2 = 50, then (50 + 100) / 2 = 75.
    EXPECT_DOUBLE_EQ(pileOf(1).vx, 50);
    poll({ window(1, 120, 200) });
    EXPECT_DOUBLE_EQ(pileOf(1).vx, 75);
    EXPECT_EQ(pileOf(1).originX, 128);
    EXPECT_EQ(pileOf(1).heights()[5], 4);
    // Polls less than 1 ms apart give no velocity.
    poll({ window(1, 130, 200) }, false, {}, 0.0005);
    EXPECT_EQ(pileOf(1).vx, 0);
}

TEST_F(WindowSync, AWindowMissingOnePollStartsAgainAtRest)
{
    poll({ window(1, 100, 200), window(2, 700, 100) });
    poll({ window(1, 110, 200), window(2, 700, 100) });
    pileOf(1).heights()[0] = 2;
    poll({ window(2, 700, 100) }, false, { 1 }); // hidden while full screen
    // Measured from its last place at 110 the window would seem to have moved 30 points. The gap
    // in the listing must break that link.
    poll({ window(1, 140, 200), window(2, 700, 100) });
    EXPECT_EQ(pileOf(1).heights()[0], 2); // the same pile, kept
    EXPECT_EQ(pileOf(1).vx, 0);
    EXPECT_EQ(pileOf(1).lastMove, (Vec2 {}));
}

TEST_F(WindowSync, DraggingFastShedsAShareGrowingWithSpeed)
{
    poll({ window(1, 100, 200), window(2, 800, 500) }, true);
    poll({ window(1, 160, 200), window(2, 800, 500) }, true); // 600 pt/s: vx 300
    EXPECT_TRUE(effect->releasedShares.empty());
    poll({ window(1, 220, 200), window(2, 800, 500) }, true); // vx 450
    ASSERT_EQ(effect->releasedShares.size(), 1u);
    // Shedding begins above 360 pt/s and grows over the next 600: (450 - 360) / 600 = 0.15. The
    // exponent is the poll interval over 0.1 s, here 1, so the share is 0.15 as well.
    const double c = (450.0 - 360) / 600;
    EXPECT_NEAR(effect->releasedShares[0], 1 - std::pow(1 - c, 0.1 / 0.1), 1e-9);
    EXPECT_TRUE(pileOf(1).shaking);
    // The steps now reach 1500 pt/s. The smoothed velocity passes 960, where the formula gives 1,
    // so the share must be capped at the whole pile.
    for (int i = 0; i < 6; ++i)
        poll({ window(1, 320 + 150 * i, 200), window(2, 800, 500) }, true);
    EXPECT_EQ(effect->releasedShares.back(), 1.0);
}

TEST_F(WindowSync, WholeDesktopMovingShedsNothing)
{
    poll({ window(1, 100, 200), window(2, 600, 500) }, true);
    // Both windows move at 1500 pt/s but in opposite directions, so a shared direction is not
    // needed for the desktop to count as moving.
    for (int i = 1; i < 6; ++i)
        poll({ window(1, 100 + 150 * i, 200), window(2, 600 - 150 * i, 500) }, true);
    EXPECT_TRUE(effect->releasedShares.empty());
}

TEST_F(WindowSync, ClosingOneOfSeveralWindowsDropsItsSnow)
{
    poll({ window(1, 100, 200), window(2, 700, 100), window(3, 300, 600) });
    poll({ window(1, 100, 200), window(2, 700, 100), window(3, 300, 600) });
    // Two of the three windows stay listed, which makes window 2 closed rather than hidden: one
    // release of the full share, then its pile and stored snow go.
    poll({ window(1, 100, 200), window(3, 300, 600) });
    EXPECT_EQ(effect->releasedPiles, (std::vector<std::uint32_t> { 2 }));
    EXPECT_EQ(effect->releasedShares, (std::vector<double> { 1.0 }));
    EXPECT_EQ(world->pile(2), nullptr);
    EXPECT_FALSE(store->holds(2));
}

TEST_F(WindowSync, SpaceSwitchHidesEveryPileWithItsSnow)
{
    const std::vector<WindowRect> desk { window(1, 100, 200), window(2, 700, 100), window(3, 300, 600) };
    poll(desk);
    poll(desk);
    pileOf(2).heights()[3] = 6;
    // An empty list takes all three windows away at once. Their piles lose their spans but stay in
    // the map with their columns, so the 6 in column 3 is there again later.
    poll({});
    EXPECT_TRUE(effect->releasedShares.empty());
    EXPECT_EQ(world->piles.size(), 3u);
    EXPECT_FALSE(pileOf(2).hasSpans());
    EXPECT_EQ(world->visiblePiles.size(), 1u); // the ground only
    poll(desk);
    EXPECT_TRUE(pileOf(2).hasSpans());
    EXPECT_EQ(pileOf(2).heights()[3], 6);
}

TEST_F(WindowSync, OnlyWindowVanishingAmongNewOnesCountsAsASpaceSwitch)
{
    poll({ window(1, 100, 200) });
    poll({ window(1, 100, 200) });
    // The one known window goes while a new one appears. No earlier window is left to show that
    // the desktop is still the same, so pile 1 is kept.
    poll({ window(5, 600, 300) });
    EXPECT_TRUE(effect->releasedShares.empty());
    EXPECT_NE(world->pile(1), nullptr);
}

TEST_F(WindowSync, FullScreenWindowIsHiddenNotEmptied)
{
    const std::vector<WindowRect> desk { window(1, 100, 200), window(2, 700, 100), window(3, 300, 600) };
    poll(desk);
    poll(desk);
    // The window list alone would look like window 2 being closed; the full-screen list is what
    // tells the two apart.
    poll({ window(1, 100, 200), window(3, 300, 600) }, false, { 2 });
    EXPECT_TRUE(effect->releasedShares.empty());
    ASSERT_NE(world->pile(2), nullptr);
    EXPECT_FALSE(pileOf(2).hasSpans());
}

TEST_F(WindowSync, WindowClosedOffScreenIsParkedAndComesBackWithItsSnow)
{
    poll({ window(1, 100, 200), window(2, 700, 100) });
    pileOf(2).heights()[4] = 5;
    // x = 1500 lies past the world's width of 1470. When window 2 then leaves the list, its pile
    // leaves the world but its snow is parked under its id, ready for the same id to return.
    poll({ window(1, 100, 200), window(2, 1500, 100) }); // moved off screen
    poll({ window(1, 100, 200) });
    EXPECT_EQ(world->pile(2), nullptr);
    EXPECT_EQ(store->parked, (std::vector<std::uint32_t> { 2 }));
    poll({ window(1, 100, 200), window(2, 700, 100) });
    EXPECT_EQ(pileOf(2).heights()[4], 5);
}

TEST_F(WindowSync, TrackedResizeDriftsTheSnowPushedOffItsEnd)
{
    poll({ window(1, 100, 200) });
    std::fill(pileOf(1).heights().begin(), pileOf(1).heights().end(), 3.0);
    // The width shrinks from 400 to 300, so the snow of the last 100 points loses its support. It
    // goes to the effect's drift, and the pile's released list must be empty once the poll is
    // over.
    poll({ window(1, 100, 200, 300) });
    EXPECT_GT(effect->drifts, 0);
    EXPECT_TRUE(pileOf(1).released.empty());
}

TEST_F(WindowSync, GroundDriftGapsOnlyForWindowsStandingOnTheBottom)
{
    struct Case {
        WindowRect rect;
        std::size_t spans;
    };
    // The world is 956 high, and the first window ends at 700 + 256 = 956. Of the second, 36 of
    // 200 points show in height; of the third, 30 of 330 across; of the fourth, 40 of 300. The
    // fifth ends 23 points above the bottom.
    const Case cases[] = {
        { window(9, 600, 700, 300, 256), 2 }, // stands on the bottom edge: a gap
        { window(9, 600, 920, 300, 200), 1 }, // mostly below the screen
        { window(9, -300, 700, 330, 300), 1 }, // pushed off the left edge
        { window(9, 1430, 700, 300, 300), 1 }, // pushed off the right edge
        { window(9, 600, 500, 300, 433), 1 }, // ends above the drift band
    };
    // One world serves all the cases, so a gap left over from the previous poll would fail the
    // next case.
    for (const Case& c : cases) {
        poll({ c.rect });
        EXPECT_EQ(world->ground->spans.size(), c.spans) << c.rect.x << "," << c.rect.y;
    }
    world->bottomDrift = false;
    poll({});
    EXPECT_FALSE(world->ground->hasSpans());
    EXPECT_EQ(world->visiblePiles.size(), 0u);
}

TEST_F(WindowSync, DockLeavingEmptiesItsSpansOnceAndKeepsItsSnow)
{
    const WindowRect dock = WindowRect::make(dockWindowID, 500, 890, 500, 62, true, false);
    poll({ window(1, 100, 200), dock });
    pileOf(dockWindowID).heights()[2] = 3;
    poll({ window(1, 100, 200) });
    ASSERT_NE(world->pile(dockWindowID), nullptr);
    EXPECT_FALSE(pileOf(dockWindowID).hasSpans());
    EXPECT_FALSE(world->dockBox.has_value());
    EXPECT_EQ(pileOf(dockWindowID).heights()[2], 3);
    poll({ window(1, 100, 200), dock });
    EXPECT_TRUE(pileOf(dockWindowID).hasSpans());
}

TEST_F(WindowSync, WindowsUnseenForTenMinutesAreForgotten)
{
    const std::vector<WindowRect> desk { window(1, 100, 200), window(2, 700, 100), window(3, 300, 600) };
    poll(desk);
    poll(desk);
    poll({}); // hidden by a Space switch
    // The polls' own clock has reached just 0.3 s here. The time that passes the ten minutes is
    // the world's, moved on by prewarm.
    world->prewarm(601);
    poll({ window(4, 500, 500) });
    EXPECT_EQ(world->pile(1), nullptr);
    EXPECT_FALSE(store->holds(1));
    EXPECT_NE(world->pile(4), nullptr);
}

TEST_F(WindowSync, ManyWindowsStillCatchSnow)
{
    std::vector<WindowRect> desk;
    // Each window is 40 by 20 and sits 5 points right of and 4 above the one before, up to (995,
    // 104). Neighbours overlap heavily, yet each must keep its own pile.
    for (std::uint32_t i = 0; i < 200; ++i)
        desk.push_back(window(i + 1, 5.0 * i, 900 - 4.0 * i, 40, 20));
    poll(desk);
    EXPECT_EQ(world->piles.size(), 200u);
    EXPECT_EQ(world->lastWindows.size(), 200u);
    EXPECT_EQ(world->poll.lastWindowIDs.size(), 200u);
}

namespace {

// The window sync with the real snow: what vanishing and dragged windows do to the snow itself.
class WindowSyncWithSnow : public WindowSync {
protected:
    WindowSyncWithSnow()
    {
        // Replaces the base fixture's world, so the scripted effect takes no part here. With
        // snowfall off, the flakes counted come from the piles.
        world = makeWorld(std::make_shared<SnowEffect>(), store);
        world->isSnowing = false;
    }

    const std::vector<WindowRect> desk { window(1, 100, 200), window(2, 700, 100) };

    // Both windows listed twice, each pile holding 4 points in every column.
    void settle()
    {
        // The polls come first because the piles must exist before their columns can be filled.
        poll(desk);
        poll(desk);
        for (const std::uint32_t id : { 1u, 2u })
            std::fill(pileOf(id).heights().begin(), pileOf(id).heights().end(), 4.0);
    }

    int flakes() const { return world->layers[Depth::middle].count(); }
};

} // namespace

TEST_F(WindowSyncWithSnow, VanishingWindows)
{
    struct Case {
        const char* name;
        std::vector<std::uint32_t> listed;
        std::vector<std::uint32_t> fullScreen;
        bool closed; // window 2's snow falls and its pile goes
    };
    const Case cases[] = {
        { "one closed", { 1 }, {}, true },
        { "both gone at once: a workspace switch", {}, {}, false },
        { "one gone full screen", { 1 }, { 2 }, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new world and store. Assigning to the fixture's store keeps
        // store->holds asking the one this world uses; the clock and builder run on across the
        // cases.
        world = makeWorld(std::make_shared<SnowEffect>(), store = std::make_shared<SnowStore>());
        world->isSnowing = false;
        settle();
        std::vector<WindowRect> listed;
        for (const WindowRect& w : desk) {
            if (std::find(c.listed.begin(), c.listed.end(), w.id) != c.listed.end())
                listed.push_back(w);
        }
        poll(listed, false, c.fullScreen);
        if (c.closed) {
            EXPECT_EQ(world->pile(2), nullptr);
            EXPECT_FALSE(store->holds(2));
            EXPECT_GE(flakes(), 2 * 48); // every visible pair of columns sheds at least one flake
            for (const Particle& p : world->layers[Depth::middle].particles) {
                // The flakes must lie over window 2's pile, from 700 + 8 up to the window's right
                // edge at 700 + 400.
                ASSERT_TRUE(p.thrown && p.lands);
                ASSERT_GE(p.x, 708);
                ASSERT_LT(p.x, 1100);
            }
            // Pile 2 is gone in this case, and the checks below read it.
            continue;
        }
        EXPECT_EQ(flakes(), 0);
        ASSERT_NE(world->pile(2), nullptr);
        EXPECT_FALSE(pileOf(2).hasSpans());
        EXPECT_DOUBLE_EQ(pileOf(2).totalSnow(), 4.0 * pileOf(2).columnCount());
        // Listed again: shown again with its snow.
        poll(desk);
        EXPECT_TRUE(pileOf(2).hasSpans());
        EXPECT_DOUBLE_EQ(pileOf(2).totalSnow(), 4.0 * pileOf(2).columnCount());
        EXPECT_DOUBLE_EQ(pileOf(1).totalSnow(), 4.0 * pileOf(1).columnCount());
    }
}

TEST_F(WindowSyncWithSnow, DraggingFastShedsUnlessEveryThrowingWindowIsDragged)
{
    struct Case {
        const char* name;
        double secondStep; // how far window 2 moves per poll
        bool sheds;
    };
    const Case cases[] = {
        { "one window dragged", 0, true },
        { "both dragged: the whole desktop moves", -150, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        world = makeWorld(std::make_shared<SnowEffect>(), store = std::make_shared<SnowStore>());
        world->isSnowing = false;
        settle();
        // Window 1 moves at 1500 pt/s in both cases, its smoothed velocity running 750, 1125,
        // 1312.5 and 1406.25, so the outcome hangs on window 2 alone.
        for (int i = 1; i <= 4; ++i)
            poll({ window(1, 100 + 150 * i, 200), window(2, 700 + c.secondStep * i, 100) }, true);
        const double left = pileOf(1).totalSnow();
        const double full = 4.0 * pileOf(1).columnCount();
        if (c.sheds) {
            EXPECT_LT(left, 0.5 * full);
            EXPECT_GT(flakes(), 20);
            EXPECT_TRUE(pileOf(1).shaking);
        } else {
            EXPECT_DOUBLE_EQ(left, full);
            EXPECT_EQ(flakes(), 0);
        }
        // Window 2 stood still or moved with the desktop: none of its snow was thrown.
        EXPECT_DOUBLE_EQ(pileOf(2).totalSnow(), 4.0 * pileOf(2).columnCount());
    }
}
