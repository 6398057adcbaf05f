/*
 * Checks what becomes of snowballs that meet windows: thrown ones turn into splats that follow the
 * window, slide and fade, while resting ones ride their pile, melt or fall. Most tests put balls
 * or splats straight into the world and call one engine function; the others go through
 * world->step() so that the whole path runs. All of them share the fixture's world, whose
 * lastWindows list runs from nearest to farthest and decides which splats are covered. Snowfall
 * and ground melt are off, so snow totals change only through what a test does.
 */
#include "tests/Engine/Toys/ToyFixtures.hpp"

using namespace kelvara;
using namespace kelvara::testing;

namespace {

class Splats : public ToyWorld {
protected:
    // Covers x 400 to 800 and y 300 to 600 under id 7; the positions in the tests below are chosen
    // against these edges.
    const WindowRect window = WindowRect::make(7, 400, 300, 400, 300, true, true);

    void SetUp() override
    {
        // The base must run first because it shows the ground and fills it with snow; the window
        // list is replaced after that.
        ToyWorld::SetUp();
        world->lastWindows = { window };
    }

    // The ball is returned by value and never joins the world's list, so it suits direct calls to
    // splatSnowball, which need no step.
    Snowball thrownBall(double x, double y, double r)
    {
        Snowball b;
        b.x = x;
        b.y = y;
        b.radius = r;
        b.vx = 300;
        b.thrown = true;
        return b;
    }
};

} // namespace

TEST_F(Splats, AThrownBallHittingAWindowSplatsOnIt)
{
    Snowball& b = addBall(500, 450, 10, Snowball::State::flying);
    b.vx = 200;
    b.vy = -100;
    b.thrown = true;
    // One step carries the ball 200 / 60 = 3.3 points right, to about (503.3, 448.3), well inside
    // the window.
    world->step();
    EXPECT_TRUE(world->toys.balls.empty());
    ASSERT_EQ(world->toys.splats.size(), 1u);
    const Splat& splat = world->toys.splats[0];
    EXPECT_EQ(splat.windowID, 7u);
    EXPECT_DOUBLE_EQ(splat.radius, 5);
    EXPECT_EQ(splat.partCount, 5u); // the scripted draw gives two droplets
    EXPECT_NEAR(splat.x(), 500 + 200.0 / 60, 0.1);
    EXPECT_DOUBLE_EQ(splat.slide, 5.5);
    // A dropped ball passes in front of windows.
    Snowball& dropped = addBall(500, 450, 10, Snowball::State::flying);
    // thrown keeps its default here, and that alone makes this ball pass: the splat count stays at
    // 1 and the ball lives on.
    dropped.vx = 200;
    world->step();
    EXPECT_EQ(world->toys.splats.size(), 1u);
    EXPECT_EQ(world->toys.balls.size(), 1u);
}

TEST_F(Splats, TheDockAndWindowsWithoutSnowTakeNoSplats)
{
    world->lastWindows = { WindowRect::make(dockWindowID, 400, 300, 400, 300, true, false),
        WindowRect::make(9, 400, 300, 400, 300, false, true) };
    // The point lies inside both rectangles, so position cannot be the reason for the refusal.
    EXPECT_FALSE(splatWindow(*world, 500, 450).has_value());
    // Added last, the window is behind the two others and is still found: windows that refuse
    // splats do not shield those behind them.
    world->lastWindows.push_back(window);
    EXPECT_EQ(splatWindow(*world, 500, 450)->id, 7u);
    EXPECT_FALSE(splatWindow(*world, 399, 450).has_value());
}

TEST_F(Splats, ANarrowWindowTakesTheSplatAtItsMiddle)
{
    const WindowRect narrow = WindowRect::make(8, 300, 200, 10, 400, true, true);
    // The splat is half as large as the ball, so h is 10. Ten points of width leave no room for a
    // margin on both sides, hence the middle, 300 + 5. Vertically the ball is 10 below the top
    // edge and is pushed down to 18.
    splatSnowball(*world, thrownBall(302, 210, 20), narrow);
    ASSERT_EQ(world->toys.splats.size(), 1u);
    EXPECT_DOUBLE_EQ(world->toys.splats[0].x(), 305);
    // Vertically it is kept 1.8 × h inside the window.
    EXPECT_DOUBLE_EQ(world->toys.splats[0].offsetY, 18);
}

TEST_F(Splats, TheSeventeenthSplatRemovesTheOldest)
{
    // Centres run from 420 to 580. The seventeenth pushes out the one at 420, so index 0 now holds
    // 430: the list stays in order of age.
    for (int i = 0; i < 17; ++i)
        splatSnowball(*world, thrownBall(420 + 10 * i, 400, 10), window);
    ASSERT_EQ(world->toys.splats.size(), 16u);
    EXPECT_DOUBLE_EQ(world->toys.splats[0].x(), 430);
    EXPECT_DOUBLE_EQ(world->toys.splats[15].x(), 580);
}

TEST_F(Splats, SlideAndFadeOverItsLife)
{
    Splat splat;
    splat.windowY = 100;
    splat.offsetY = 20;
    splat.slide = 8;
    struct Moment {
        double age, y, opacity;
    };
    // The slide eases out over 2 s as 1 - (1 - age / 2)²: at 1.2 s that is 1 - 0.4² = 0.84 of the
    // 8 points. Opacity holds at 0.55 until 1.2 s, then falls in a straight line to zero at 2.6 s,
    // so 1.9 s is exactly half.
    for (const Moment m : { Moment { 0, 120, 0.55 }, Moment { 1, 126, 0.55 },
             Moment { 1.2, 120 + 8 * 0.84, 0.55 }, Moment { 1.9, 120 + 8 * (1 - 0.05 * 0.05), 0.275 },
             Moment { 2, 128, 0.55 * 0.6 / 1.4 }, Moment { 2.6, 128, 0 } }) {
        splat.age = m.age;
        EXPECT_NEAR(splat.y(), m.y, 1e-9) << m.age;
        EXPECT_NEAR(splat.opacity(), m.opacity, 1e-9) << m.age;
    }
    world->toys.splats.push_back(splat);
    // The loop left the age at 2.6, the end of its life, so it has to start again from zero.
    world->toys.splats[0].age = 0;
    steps(154); // 2.567 s
    EXPECT_EQ(world->toys.splats.size(), 1u);
    steps(3); // 2.6 s, give or take the sum's rounding
    EXPECT_TRUE(world->toys.splats.empty());
}

TEST_F(Splats, SplatsFollowTheirWindowAndHideBehindNearerOnes)
{
    splatSnowball(*world, thrownBall(500, 400, 10), window);
    const double offsetX = world->toys.splats[0].offsetX;
    world->lastWindows = { WindowRect::make(7, 450, 320, 400, 300, true, true) };
    splatsFollowWindows(*world);
    // The splat keeps its offset of 100 from the window's left edge, so moving the window from 400
    // to 450 takes it to 550.
    EXPECT_DOUBLE_EQ(world->toys.splats[0].x(), 450 + offsetX);
    EXPECT_FALSE(world->toys.splats[0].hidden);
    // The front of the list is the nearest window. This one spans x 500 to 800 and y 350 to 650
    // and so covers the splat.
    world->lastWindows.insert(
        world->lastWindows.begin(), WindowRect::make(8, 500, 350, 300, 300, true, true));
    splatsFollowWindows(*world);
    EXPECT_TRUE(world->toys.splats[0].hidden);
    world->lastWindows.clear();
    splatsFollowWindows(*world);
    // With its window missing from the list the splat is only hidden, not removed.
    EXPECT_TRUE(world->toys.splats[0].hidden);
    EXPECT_EQ(world->toys.splats.size(), 1u);
}

TEST_F(Splats, AClosedWindowMeltsItsBallsInPlaceWithoutGivingSnow)
{
    auto pile = addVisiblePile(*world, window);
    Snowball& b = addBall(500, 290, 10, Snowball::State::resting);
    // The id stays good while balls are added; a reference into the list may not, so b is finished
    // before restOn appends another.
    const auto lowerID = b.id;
    b.surfaceID = 7;
    b.offset = 500 - pile->originX;
    const auto upper = restOn(lowerID, 8);
    const auto elsewhere = restOnGround(200, 8);
    meltSnowballsOnWindow(*world, 7);
    EXPECT_EQ(findBall(*world, lowerID)->state, Snowball::State::melting);
    // The upper ball has no surfaceID of its own; it melts because it rests on a ball that does.
    EXPECT_EQ(findBall(*world, upper)->state, Snowball::State::melting);
    EXPECT_FALSE(findBall(*world, upper)->meltsIntoPile);
    EXPECT_EQ(findBall(*world, elsewhere)->state, Snowball::State::resting);
    // Measured before the balls have melted away, so any snow they gave to a pile would show up as
    // a difference.
    const double snow = snowOf(*world->ground) + snowOf(*pile);
    steps(30);
    EXPECT_EQ(world->toys.balls.size(), 1u);
    EXPECT_DOUBLE_EQ(snowOf(*world->ground) + snowOf(*pile), snow);
}

TEST_F(Splats, BallsKeepTheirPlaceWhenTheirPileShiftsAndFallWhenItLeavesThem)
{
    auto pile = addVisiblePile(*world, window);
    Snowball& b = addBall(420, 290, 6, Snowball::State::resting);
    const auto id = b.id;
    b.surfaceID = 7;
    b.offset = 12;
    // The shift is subtracted from the offset: 12 - 4 = 8. The next shift of 10 would give -2, off
    // the pile's left end, so the ball falls.
    pile->resizeShift = 4;
    snowballsFollowPiles(*world);
    EXPECT_DOUBLE_EQ(findBall(*world, id)->offset, 8);
    pile->resizeShift = 10;
    snowballsFollowPiles(*world);
    EXPECT_EQ(findBall(*world, id)->state, Snowball::State::flying);
    EXPECT_FALSE(findBall(*world, id)->surfaceID.has_value());
    // A ball whose pile is gone falls.
    const auto other = restOnGround(300, 6);
    findBall(*world, other)->surfaceID = 99;
    snowballsFollowPiles(*world);
    EXPECT_EQ(findBall(*world, other)->state, Snowball::State::flying);
}

TEST_F(Splats, ClearingThePilesLetsGoOfEverythingAndMeltsEveryBallInPlace)
{
    standSnowman(300);
    // y grows downwards, so this is 2 points below the surface of the 10-point snow, far from the
    // snowman at 300.
    ASSERT_TRUE(scoopSnowball(*world, 801, groundTop() + 2));
    splatSnowball(*world, thrownBall(500, 400, 10), window);
    world->setPiling(false);
    EXPECT_FALSE(world->toys.heldBallID.has_value());
    EXPECT_TRUE(world->toys.snowmen.empty());
    EXPECT_TRUE(world->toys.splats.empty());
    EXPECT_EQ(world->ground->totalSnow(), 0);
    for (const Snowball& b : world->toys.balls) {
        EXPECT_EQ(b.state, Snowball::State::melting);
        EXPECT_FALSE(b.meltsIntoPile);
        EXPECT_FALSE(b.surfaceID.has_value());
        EXPECT_FALSE(b.onBallID.has_value());
    }
    // Written again while already off, it clears again.
    world->ground->heights()[10] = 5;
    world->setPiling(false);
    EXPECT_EQ(world->ground->totalSnow(), 0);
}
