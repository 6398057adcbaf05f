/*
 * Checks what the pointer does to snow: fast strokes plough it into flakes, slow sideways moves
 * push it along, and walking over the ground presses tracks. Each update gives a position, a flag
 * and the time since the last one; velocity and history come from successive updates, so a first
 * call only sets the starting point. Snow that leaves a pile is reported to the effect as spilled
 * or sprayed, which lets the tests balance the amounts. Held snowballs, grab zones and the debug
 * fill use the same world.
 */
#include "tests/Engine/Toys/ToyFixtures.hpp"

#include <limits>
#include <vector>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

constexpr double frame = 1.0 / 60;

class Pointer : public ToyWorld {
protected:
    std::shared_ptr<Pile> window;

    void SetUp() override
    {
        // Has to come first, since the pile below is added to the world.
        ToyWorld::SetUp();
        // Edge at y 300, columns from x 408; 10 points of snow, its top at 290.
        window = addVisiblePile(*world, WindowRect::make(7, 400, 300, 400, 300, true, true));
        std::fill(window->heights().begin(), window->heights().end(), 10.0);
    }
    double h(int column) const { return window->heights()[static_cast<std::size_t>(column)]; }
};

} // namespace

// Thirty points in a sixtieth of a second are 1800 pt/s, and smoothing takes half of that on the
// first move. The path with its reach covers x 488 to 542: column 20 has its centre at 490 and
// column 33 at 542, just inside, while 19 and 34 are at 486 and 546. Fourteen columns lose 4
// points each.
TEST_F(Pointer, AFastStrokePloughsAFurrowAndSpillsTheSnowAsFlakes)
{
    world->updatePointer(500, 294, false, frame);
    EXPECT_EQ(effect->spilled, 0);
    world->updatePointer(530, 294, false, frame); // 900 pt/s smoothed
    // Columns whose centre lies within the reach (12) of the path are cut to the path, 4 below the top.
    for (int c = 20; c <= 33; ++c)
        EXPECT_DOUBLE_EQ(h(c), 6) << c;
    EXPECT_EQ(h(19), 10);
    EXPECT_EQ(h(34), 10);
    EXPECT_NEAR(effect->spilled, 14 * 4, 1e-9);
}

// The path runs 0.04 below the snow top, so the cut would only lower a column from 10 to 9.96; it
// is dropped whole, with no flakes.
TEST_F(Pointer, APloughCutOfAHundredthIsIgnored)
{
    world->updatePointer(500, 290.04, false, frame);
    world->updatePointer(530, 290.04, false, frame);
    EXPECT_EQ(h(25), 10);
    EXPECT_EQ(effect->spilled, 0);
}

TEST_F(Pointer, ASlowSidewaysPointerPushesHalfTheSnowAboveItTwoColumnsOn)
{
    world->updatePointer(500, 294, false, frame);
    world->updatePointer(501, 294, false, frame); // 30 pt/s smoothed, to the right
    // Column 23 (under the pointer) and 24 each give half of their 4 points above y = 294 to column 25.
    EXPECT_DOUBLE_EQ(h(23), 8);
    EXPECT_DOUBLE_EQ(h(24), 8);
    EXPECT_DOUBLE_EQ(h(25), 14);
    // A push only moves snow between columns, so the total of the 96 columns must not change.
    EXPECT_NEAR(window->totalSnow(), 96 * 10, 1e-9);
}

// The pointer is inside the snow, but it rises 1 point while moving only 0.5 sideways, so the
// direction alone prevents the push.
TEST_F(Pointer, ASlowMostlyUpwardPointerPushesNothing)
{
    world->updatePointer(500, 295, false, frame);
    world->updatePointer(500.5, 294, false, frame);
    for (int c = 0; c < window->columnCount(); ++c)
        ASSERT_EQ(h(c), 10);
}

// Snow from column 94 is aimed two columns on, at 96, and the last column is 95. What the pile
// loses must equal what the effect received.
TEST_F(Pointer, SnowPushedPastAWindowsEndIsSprayedOff)
{
    const double before = window->totalSnow();
    world->pushSnow(1, window->columnX(94), 294, frame);
    EXPECT_GT(effect->sprayed, 0);
    EXPECT_NEAR(before - window->totalSnow(), effect->sprayed, 1e-9);
}

// Column 149 ends at x 600, where the gap begins, and the columns ahead are full. With no room and
// no way across, the snow returns to where it came from; the ground does not spray it off as a
// window does.
TEST_F(Pointer, OnTheGroundPushedSnowStopsAtAGapAndGoesBack)
{
    world->ground->spans = { { 0, 600 }, { 700, world->width } };
    world->ground->heights()[148] = 33; // at its room: 1.5 × 22
    world->ground->heights()[149] = 33;
    const double before = world->ground->totalSnow();
    world->pushSnow(1, world->ground->columnX(147), world->height - 4, frame);
    EXPECT_DOUBLE_EQ(world->ground->totalSnow(), before);
    EXPECT_EQ(effect->sprayed, 0);
}

TEST_F(Pointer, AGapOfAFifthOfASecondStartsAfresh)
{
    world->updatePointer(100, 100, false, frame);
    world->updatePointer(110, 100, false, frame);
    // 10 points per frame are 600 pt/s, of which the smoothing takes half.
    EXPECT_DOUBLE_EQ(world->pointerVX, 300);
    world->updatePointer(120, 100, false, 0.2);
    EXPECT_EQ(world->pointerVX, 0);
    // The one entry is the new position, so a later throw cannot draw on movement from before the
    // gap.
    EXPECT_EQ(world->pointerHistoryCount, 1);
    // So does a jump of more than 250 points.
    world->updatePointer(130, 100, false, frame);
    world->updatePointer(400, 100, false, frame);
    EXPECT_EQ(world->pointerVX, 0);
    // A frame time that is no number neither moves the pointer's clock nor gives a velocity.
    const double clock = world->pointerClock;
    world->updatePointer(410, 100, false, std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ(world->pointerClock, clock);
    EXPECT_EQ(world->pointerVX, 0);
}

// The points themselves are still on the screen; the flag in the last call is what ends the hold.
// The ball falls without sideways speed, although the pointer moved about 100 points a frame.
TEST_F(Pointer, LeavingTheScreenDropsAHeldBall)
{
    ASSERT_TRUE(scoopSnowball(*world, 801, groundTop() + 2));
    world->updatePointer(801, 900, false, frame);
    world->updatePointer(900, 880, false, frame);
    world->updatePointer(1000, 860, true, frame);
    EXPECT_FALSE(world->toys.heldBallID.has_value());
    EXPECT_FALSE(world->hasPointer);
    EXPECT_EQ(world->toys.balls[0].state, Snowball::State::flying);
    EXPECT_EQ(world->toys.balls[0].vx, 0);
    EXPECT_FALSE(world->toys.balls[0].thrown);
}

// Each frame moves the pointer by 15 and −10 points, which is 900 and −600 pt/s. The narrow
// tolerance leaves no room for the lag that the smoothed pointer velocity has.
TEST_F(Pointer, AHeldBallFollowsThePointerAndIsThrownByItsHistory)
{
    ASSERT_TRUE(scoopSnowball(*world, 801, groundTop() + 2));
    for (int i = 1; i <= 6; ++i)
        world->updatePointer(801 + 15 * i, 800 - 10 * i, false, frame);
    EXPECT_DOUBLE_EQ(world->toys.balls[0].x, 801 + 90);
    releaseSnowball(*world);
    EXPECT_TRUE(world->toys.balls[0].thrown);
    EXPECT_NEAR(world->toys.balls[0].vx, 900, 1e-6);
    EXPECT_NEAR(world->toys.balls[0].vy, -600, 1e-6);
}

TEST_F(Pointer, WalkingThroughTheGroundSnowPressesATrackEveryEighteenPoints)
{
    const double y = world->height - 5;
    double x = 300;
    world->updatePointer(x, y, false, frame);
    // Must be a copy, because the walk changes these heights in place.
    std::vector<double> before = world->ground->heights();
    for (int i = 0; i < 40; ++i) {
        x += 1;
        world->updatePointer(x, y, false, frame);
    }
    const auto& after = world->ground->heights();
    double pressed = 0;
    for (std::size_t c = 0; c < after.size(); ++c)
        pressed += before[c] - after[c];
    EXPECT_NEAR(pressed, 2 * 3.0, 1e-9); // two tracks of 1.5 + 2 × 0.75
    // The 40 points walked hold two tracks, at 18 and 36, and the remaining 4 count towards the
    // next.
    EXPECT_NEAR(world->trackDistance, 4, 1e-9);
    EXPECT_EQ(effect->spilled, 0);
}

// Columns 10 to 19 span 408 + 40 = 448 to 488. Their different heights still make one zone, whose
// top follows the highest column, and exactly 3 points is deep enough.
TEST_F(Pointer, GrabZonesOutlineRunsOfSnowAtLeastThreePointsDeep)
{
    std::fill(window->heights().begin(), window->heights().end(), 0.0);
    for (int c = 10; c < 20; ++c)
        window->heights()[static_cast<std::size_t>(c)] = c == 15 ? 7 : 3;
    // Keeps the ground from adding zones of its own.
    fillGround(0);
    struct Zone {
        double minX, maxX, minY, maxY;
    };
    std::vector<Zone> zones;
    world->forEachGrabZone([&](double a, double b, double c, double d) { zones.push_back({ a, b, c, d }); });
    ASSERT_EQ(zones.size(), 1u);
    EXPECT_DOUBLE_EQ(zones[0].minX, 448);
    EXPECT_DOUBLE_EQ(zones[0].maxX, 488);
    EXPECT_DOUBLE_EQ(zones[0].minY, 300 - 7 - 4);
    EXPECT_DOUBLE_EQ(zones[0].maxY, 299);
}

// The first fill starts from 10 points in each window column and the second from none, so equal
// results also show that old snow has no influence. The time is set once because both fills must
// see the same value.
TEST_F(Pointer, TheDebugFillIsReproducibleAndStaysUnderTheLimit)
{
    world->time = 12.5;
    world->fillPiles();
    const std::vector<double> first = window->heights();
    for (const double v : first) {
        EXPECT_GT(v, 0);
        EXPECT_LE(v, 18);
    }
    std::fill(window->heights().begin(), window->heights().end(), 0.0);
    world->fillPiles();
    EXPECT_EQ(window->heights(), first);
}
