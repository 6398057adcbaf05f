/*
 * Takes snowballs and snowmen through the hand: scooping, picking up, dragging, releasing,
 * throwing and handing over to another screen. heldBallID names the ball in the hand, and for a
 * held snowman that is its bottom ball, with heldSnowmanID set as well. A full hand refuses
 * another scoop, so a test has to release first. A release takes its speed from the recent pointer
 * movement, which is why stroke() comes right before releaseSnowball(). Snow is compared as area,
 * so what leaves the ground can be matched with π × r² of the ball.
 */
#include "tests/Engine/Toys/ToyFixtures.hpp"

#include <cmath>
#include <numbers>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

constexpr double pi = std::numbers::pi;

using HandBalls = ToyWorld;

} // namespace

TEST_F(HandBalls, ScoopTakesExactlyTheBallsSnowFromTheGround)
{
    const double before = snowOf(*world->ground);
    ASSERT_TRUE(scoopSnowball(*world, 501, groundTop() + 2));
    ASSERT_EQ(world->toys.balls.size(), 1u);
    const Snowball& ball = world->toys.balls[0];
    EXPECT_DOUBLE_EQ(ball.radius, 6);
    EXPECT_EQ(ball.state, Snowball::State::held);
    EXPECT_TRUE(ball.byHand);
    EXPECT_EQ(world->toys.heldBallID, ball.id);
    // A radius of 6 is worth π × 36, about 113 points of area, and the ground must lose just that
    // much.
    EXPECT_NEAR(before - snowOf(*world->ground), pi * 36, 1e-9);
    // The ball sits in the scooped hollow (4 points of snow left): centre r − sink above its surface.
    EXPECT_DOUBLE_EQ(ball.y, world->height - 4 - 6 + SnowballRules::sinkDepth(6));
    // A second scoop while holding fails and takes nothing.
    const double left = snowOf(*world->ground);
    EXPECT_FALSE(scoopSnowball(*world, 801, groundTop() + 2));
    EXPECT_EQ(world->toys.balls.size(), 1u);
    EXPECT_DOUBLE_EQ(snowOf(*world->ground), left);
}

TEST_F(HandBalls, ScoopFromLittleSnowStillMakesTheSmallestBallAndSkipsMissingColumns)
{
    fillGround(0);
    // Columns of 3 and 1 point, each four wide, hold 16 points of area, less than the π × 9, about
    // 28, of the smallest ball. The scoop empties both and makes the ball all the same, so snow is
    // not conserved here.
    world->ground->heights()[0] = 3;
    world->ground->heights()[1] = 1;
    // At x 1 the scoop also reaches left of column 0, where there is nothing to take from.
    ASSERT_TRUE(scoopSnowball(*world, 1, world->height - 2));
    EXPECT_DOUBLE_EQ(world->toys.balls[0].radius, 3);
    EXPECT_EQ(world->ground->heights()[0], 0);
    EXPECT_EQ(world->ground->heights()[1], 0);
    // Nowhere deep enough to grab: nothing.
    releaseSnowball(*world);
    // The hand was emptied first, so this refusal comes from the bare ground and not from a ball
    // already held.
    EXPECT_FALSE(scoopSnowball(*world, 1, world->height - 2));
}

TEST_F(HandBalls, TwelveLooseBallsMeltTheOldestRestingOneBeforeANewScoop)
{
    world->time = 1;
    // This ball is older than all the resting ones, yet it must be passed over while a resting
    // ball can be melted.
    const auto flyingOldest = addBall(100, 500, 6, Snowball::State::flying).id;
    for (int i = 0; i < 11; ++i) {
        world->time = 2 + i;
        restOnGround(200 + 40 * i, 6);
    }
    // Ids rise by one with each ball added, so the first resting ball follows the flying one.
    const std::uint32_t oldestResting = flyingOldest + 1;
    world->time = 20;
    ASSERT_TRUE(scoopSnowball(*world, 1001, groundTop() + 2));
    EXPECT_EQ(findBall(*world, oldestResting)->state, Snowball::State::melting);
    EXPECT_TRUE(findBall(*world, oldestResting)->meltsIntoPile);
    EXPECT_EQ(findBall(*world, flyingOldest)->state, Snowball::State::flying);
    // Twelve earlier balls and the new one: a melting ball keeps its place in the list until it is
    // gone.
    EXPECT_EQ(world->toys.balls.size(), 13u);
}

TEST_F(HandBalls, WithoutRestingBallsTheOldestOtherLooseBallMelts)
{
    for (int i = 0; i < 12; ++i) {
        world->time = 1 + i;
        addBall(100 + 40 * i, 500, 6, Snowball::State::flying);
    }
    // Ids in this list are spared. Ball 0 is the oldest but is kept, so the next oldest melts
    // instead.
    std::array<std::uint32_t, 1> keep { world->toys.balls[0].id };
    meltSurplusSnowball(*world, keep);
    EXPECT_EQ(world->toys.balls[0].state, Snowball::State::flying);
    EXPECT_EQ(world->toys.balls[1].state, Snowball::State::melting);
}

TEST_F(HandBalls, AFullBallListRefusesScoopAndReceive)
{
    // Melting balls still take up places, so at the limit neither a scoop nor a ball from another
    // screen gets in.
    for (std::size_t i = 0; i < Simulation::maxBalls; ++i)
        addBall(10 + 40.0 * static_cast<double>(i), 300, 4, Snowball::State::melting);
    EXPECT_FALSE(scoopSnowball(*world, 501, groundTop() + 2));
    EXPECT_FALSE(receiveHeldSnowball(*world, 10, 0, 500, 500));
    EXPECT_EQ(world->toys.balls.size(), Simulation::maxBalls);
}

TEST_F(HandBalls, PickingUpTakesTheNewestBallUnderThePointerAndDropsWhatSitsOnIt)
{
    world->time = 1;
    const auto older = restOnGround(500, 12);
    world->time = 2;
    const auto newer = restOnGround(505, 12);
    world->time = 3;
    const auto onTop = restOn(newer, 8);
    // The pointer is inside both lower balls and nearer to the older one, 2 points against 3, so
    // age decides and not distance. The ball on top is newer still, but it sits too high for the
    // pointer to be within its radius of 8.
    ASSERT_TRUE(pickUpSnowball(*world, 502, findBall(*world, older)->y));
    EXPECT_EQ(world->toys.heldBallID, newer);
    const Snowball& held = *findBall(*world, newer);
    EXPECT_EQ(held.state, Snowball::State::held);
    EXPECT_FALSE(held.surfaceID.has_value());
    // A ball loses its support as soon as the one below is lifted, without waiting for a step.
    EXPECT_EQ(findBall(*world, onTop)->state, Snowball::State::flying);
    EXPECT_FALSE(findBall(*world, onTop)->onBallID.has_value());
    // Nothing under the pointer.
    releaseSnowball(*world);
    EXPECT_FALSE(pickUpSnowball(*world, 100, 100));
}

TEST_F(HandBalls, GrabbingAnyBallOfASnowmanTakesItByItsBottom)
{
    const auto id = standSnowman(500);
    const Snowman snowman = world->toys.snowmen[0];
    // Copies of the top and bottom balls are kept because the drag moves the live ones.
    const Snowball top = *findBall(*world, snowman.topID);
    ASSERT_TRUE(pickUpSnowball(*world, top.x + 3, top.y));
    EXPECT_EQ(world->toys.heldSnowmanID, id);
    EXPECT_EQ(world->toys.heldBallID, snowman.bottomID);
    const Snowball bottom = *findBall(*world, snowman.bottomID);
    // The offset runs from the pointer, three points right of the top ball's centre, to the bottom
    // ball's centre. Dragging adds it to the new pointer position, so the snowman does not jump to
    // the pointer when grabbed.
    EXPECT_EQ(world->toys.heldSnowmanOffset, (Vec2 { bottom.x - top.x - 3, bottom.y - top.y }));
    EXPECT_EQ(findBall(*world, snowman.topID)->onBallID, snowman.middleID);
    EXPECT_EQ(snowmanMood(*world, world->toys.snowmen[0]), Snowman::Mood::surprised);
    // The snowman keeps its offset while dragged through the air.
    dragHeld(*world, top.x + 103, top.y - 200, 1.0 / 60);
    // The pointer went from top.x + 3 to top.x + 103 and up by 200, and the bottom ball follows by
    // the same 100 and 200.
    EXPECT_DOUBLE_EQ(findBall(*world, snowman.bottomID)->x, bottom.x + 100);
    EXPECT_DOUBLE_EQ(findBall(*world, snowman.bottomID)->y, bottom.y - 200);
}

// vx and vy are the pointer's speed in the stroke, and the expected pair is the ball's speed after
// release.
struct ThrowCase {
    const char* name;
    double vx, vy;
    bool thrown;
    double expectVX, expectVY;
};

class Throws : public ToyWorld, public ::testing::WithParamInterface<ThrowCase> { };

TEST_P(Throws, ReleaseVelocity)
{
    const ThrowCase& c = GetParam();
    ASSERT_TRUE(scoopSnowball(*world, 501, groundTop() + 2));
    stroke(600, 700, c.vx, c.vy);
    releaseSnowball(*world);
    const Snowball& ball = world->toys.balls[0];
    EXPECT_FALSE(world->toys.heldBallID.has_value());
    EXPECT_EQ(ball.state, Snowball::State::flying);
    EXPECT_EQ(ball.thrown, c.thrown);
    EXPECT_NEAR(ball.vx, c.expectVX, 1e-9);
    EXPECT_NEAR(ball.vy, c.expectVY, 1e-9);
}

// From 400 on, a release counts as a throw and keeps its speed; just below, the ball keeps 0.3 of
// it and is not thrown. A stroke of (3000, −4000) has a speed of 5000, so both parts are scaled by
// 2400 / 5000 = 0.48 to 1440 and −1920, which keeps the direction.
INSTANTIATE_TEST_SUITE_P(Table, Throws,
    ::testing::Values(ThrowCase { "AtThrowSpeed", 400, 0, true, 400, 0 },
        ThrowCase { "JustBelowDrops", 399.9, 0, false, 0.3 * 399.9, 0 },
        ThrowCase { "CappedSameDirection", 3000, -4000, true, 1440, -1920 },
        ThrowCase { "Still", 0, 0, false, 0, 0 }),
    [](const ::testing::TestParamInfo<ThrowCase>& param) { return std::string(param.param.name); });

TEST_F(HandBalls, ThrowSpeedIsCappedAtExactly2400)
{
    ASSERT_TRUE(scoopSnowball(*world, 501, groundTop() + 2));
    stroke(600, 700, 5000, 0);
    releaseSnowball(*world);
    // Along a single axis the scaled speed is the cap itself, so no tolerance is needed.
    EXPECT_DOUBLE_EQ(world->toys.balls[0].vx, 2400);
    EXPECT_EQ(world->toys.balls[0].vy, 0);
}

TEST_F(HandBalls, ASinglePointerSampleOrATooShortSpanGivesNoVelocity)
{
    world->pointerClock = 1;
    recordPointer(*world, 100, 100);
    // One sample spans no time, so there is nothing to divide by and the result is zero.
    EXPECT_EQ(throwVelocity(*world), (Vec2 {}));
    world->pointerClock = 1.005;
    recordPointer(*world, 200, 100); // 5 ms: too short to measure
    EXPECT_EQ(throwVelocity(*world), (Vec2 {}));
    // Samples older than 0.08 s before the newest are not used.
    world->pointerClock = 1.2;
    recordPointer(*world, 300, 100);
    world->pointerClock = 1.25;
    recordPointer(*world, 305, 100);
    // The window reaches back to 1.17, so only the samples at 1.2 and 1.25 count: 5 points in 0.05
    // s is 100. Counting from the first sample would give 205 / 0.25 = 820.
    EXPECT_NEAR(throwVelocity(*world).x, 100, 1e-9);
}

TEST_F(HandBalls, AHeldSnowmanThrownFastFallsApart)
{
    standSnowman(500);
    const Snowman snowman = world->toys.snowmen[0];
    ASSERT_TRUE(pickUpSnowball(*world, 500, findBall(*world, snowman.bottomID)->y));
    // 900 is enough to break a held snowman, while the 899 used in the next test is not.
    stroke(500, 700, 900, 0);
    releaseSnowball(*world);
    EXPECT_TRUE(world->toys.snowmen.empty());
    EXPECT_FALSE(world->toys.heldSnowmanID.has_value());
    EXPECT_EQ(effect->bursts, 1); // 16 flakes from the middle ball
    EXPECT_EQ(effect->burstFlakes, 16);
    // The scripted random spread is 0: vx = 0.6 × 900 + 70 × h, vy = −120 − 60 × h.
    const double h[3] = { -1, 0, 1 };
    // h follows the order bottom, middle, top. That gives speeds of (470, −60), (540, −120) and
    // (610, −180), so the balls spread out and the top one flies fastest and highest.
    for (int i = 0; i < 3; ++i) {
        const Snowball& ball
            = *findBall(*world, std::array { snowman.bottomID, snowman.middleID, snowman.topID }[i]);
        EXPECT_EQ(ball.state, Snowball::State::flying);
        EXPECT_FALSE(ball.onBallID.has_value());
        EXPECT_DOUBLE_EQ(ball.vx, 540 + 70 * h[i]);
        EXPECT_DOUBLE_EQ(ball.vy, -120 - 60 * h[i]);
    }
}

TEST_F(HandBalls, AHeldSnowmanReleasedSlowlyLandsWholeAndDizzy)
{
    standSnowman(500);
    const Snowman snowman = world->toys.snowmen[0];
    ASSERT_TRUE(pickUpSnowball(*world, 500, findBall(*world, snowman.bottomID)->y));
    // Lifted 60 points first, so that the release is followed by a real fall and landing.
    dragHeld(*world, 500, findBall(*world, snowman.bottomID)->y - 60, 1.0 / 60);
    stroke(500, 700, 899, 0);
    releaseSnowball(*world);
    ASSERT_EQ(world->toys.snowmen.size(), 1u);
    EXPECT_DOUBLE_EQ(world->toys.snowmen[0].dizzyFor, 1.6);
    // Below the breaking speed the snowman keeps 0.3 of the pointer's speed, 269.7 here, just as a
    // dropped ball does.
    EXPECT_DOUBLE_EQ(findBall(*world, snowman.bottomID)->vx, 0.3 * 899);
    // Two seconds outlast the 1.6 of dizziness, so the snowman has both landed and become happy
    // again.
    steps(120);
    ASSERT_EQ(world->toys.snowmen.size(), 1u);
    const Snowball& bottom = *findBall(*world, snowman.bottomID);
    EXPECT_EQ(bottom.state, Snowball::State::resting);
    EXPECT_EQ(bottom.surfaceID, groundWindowID);
    EXPECT_EQ(snowmanMood(*world, world->toys.snowmen[0]), Snowman::Mood::happy);
    EXPECT_EQ(findBall(*world, snowman.topID)->onBallID, snowman.middleID);
}

TEST_F(HandBalls, DraggingThroughSnowGrowsTheBallUpToItsLimit)
{
    ASSERT_TRUE(scoopSnowball(*world, 501, groundTop() + 2));
    // The ground is filled again after the scoop, so the ball has enough snow to reach its limit.
    fillGround(22);
    double x = 501;
    for (int i = 0; i < 2000; ++i) {
        x += 2;
        dragHeld(*world, x, groundTop(), 1.0 / 60);
        // Going back to 200 keeps the ball over snow for all 2000 drags. The loop ends at x 1196
        // and not on such a jump, so the drag after it, at the same x, is free of sideways
        // movement.
        if (x > 1300)
            x = 200;
    }
    const Snowball& ball = world->toys.balls[0];
    EXPECT_DOUBLE_EQ(ball.radius, SnowballRules::maxRadius);
    // Dragging without moving sideways does not grow it.
    world->toys.balls[0].radius = 10;
    const double snow = snowOf(*world->ground);
    dragHeld(*world, x, groundTop(), 1.0 / 60);
    EXPECT_DOUBLE_EQ(snowOf(*world->ground), snow);
    EXPECT_DOUBLE_EQ(world->toys.balls[0].radius, 10);
}

TEST_F(HandBalls, ADraggedBallPushesALowerBallAsideAndClimbsOntoAHigherOne)
{
    const auto lying = restOnGround(600, 10);
    // The scooped ball has a radius of 6 and the lying one 10, so they touch at 16. At x 590 the
    // centres are only about 10 apart sideways, and the lying ball has to give way.
    ASSERT_TRUE(scoopSnowball(*world, 570, groundTop() + 2));
    const std::uint32_t held = *world->toys.heldBallID;
    // Dragged along the snow into the lying ball: pushes it sideways, rolling to the right.
    dragHeld(*world, 590, groundTop() - 4, 1.0 / 60);
    const Snowball& pushed = *findBall(*world, lying);
    EXPECT_EQ(pushed.state, Snowball::State::rolling);
    EXPECT_GT(pushed.x, 600);
    EXPECT_GT(pushed.vx, 0);
    EXPECT_LE(pushed.vx, 300);
    // Over no pile, dragged into a resting ball: it sits on top of it, rising at most 600 pt/s.
    world->ground->spans.clear();
    const auto big = restOnGround(300, 30);
    const double bigY = findBall(*world, big)->y;
    // The held ball starts 60 points above the big one, clear of it. The pointer asks for the big
    // ball's centre, but the held ball stops where the two touch.
    findBall(*world, held)->x = 300;
    findBall(*world, held)->y = bigY - 60;
    dragHeld(*world, 300, bigY, 1.0 / 60);
    const double reach = 30 + findBall(*world, held)->radius; // it grew a little on the snow
    EXPECT_DOUBLE_EQ(findBall(*world, held)->y, bigY - reach);
    // Now it starts deep inside the big ball. The place on top is more than 36 points up, but 600
    // points per second allows only 10 in this drag, so it ends at bigY.
    findBall(*world, held)->y = bigY + 10;
    dragHeld(*world, 300, bigY + 10, 1.0 / 60);
    EXPECT_DOUBLE_EQ(findBall(*world, held)->y, bigY);
}

TEST_F(HandBalls, ABallDraggedIntoTheDockIsPushedOutTheShorterWay)
{
    // The Dock covers x 600 to 900 and y 890 to 956.
    world->dockBox = WindowRect::make(dockWindowID, 600, 890, 300, 66, true, false);
    ASSERT_TRUE(scoopSnowball(*world, 501, groundTop() + 2));
    world->ground->spans.clear();
    dragHeld(*world, 620, 920, 1.0 / 60);
    // Clearing the left side from 620 takes 26 points and the right side 286, so the ball goes
    // left and keeps its height.
    EXPECT_DOUBLE_EQ(world->toys.balls[0].x, 600 - 6); // out to the left
    EXPECT_DOUBLE_EQ(world->toys.balls[0].y, 920);
    // In the Dock's middle, up onto its snow is shorter than either side.
    Snowball probe = world->toys.balls[0];
    probe.x = 750;
    probe.y = 895;
    // From 750 both sides are 150 + 6 = 156 away, and the tie goes to the right. Up is no choice
    // while there is no pile to rest on.
    EXPECT_EQ(dockPushOut(*world, probe, false), (Vec2 { 156, 0 })); // no Dock pile yet
    addVisiblePile(*world, *world->dockBox);
    // With a pile on the Dock the ball can go up to 890 − 6 = 884, only 11 points from 895.
    EXPECT_EQ(dockPushOut(*world, probe, false), (Vec2 { 0, -11 }));
    // Passing true rules out the way up, so the longer way sideways is taken even though the pile
    // is there.
    EXPECT_EQ(dockPushOut(*world, probe, true), (Vec2 { 156, 0 }));
}

TEST_F(HandBalls, HandingABallToAnotherScreenMovesItsSizeAndSpin)
{
    ASSERT_TRUE(scoopSnowball(*world, 501, groundTop() + 2));
    world->toys.balls[0].spin = 2.5;
    // The handed ball leaves this world at once and the hand is emptied, so it is not on two
    // screens at the same time.
    const auto handed = handOffHeldSnowball(*world);
    ASSERT_TRUE(handed.has_value());
    EXPECT_DOUBLE_EQ(handed->radius, 6);
    EXPECT_TRUE(world->toys.balls.empty());
    EXPECT_FALSE(world->toys.heldBallID.has_value());

    auto other = makeWorld();
    // Radius and spin come from the handed ball, but the position is given anew, as the other
    // world has its own coordinates.
    ASSERT_TRUE(receiveHeldSnowball(*other, handed->radius, handed->spin, 10, 400));
    EXPECT_EQ(other->toys.balls[0].state, Snowball::State::held);
    EXPECT_DOUBLE_EQ(other->toys.balls[0].spin, 2.5);
    EXPECT_EQ(other->toys.heldBallID, other->toys.balls[0].id);
    // The other hand is already full, so a second ball is refused.
    EXPECT_FALSE(receiveHeldSnowball(*other, 5, 0, 10, 400));
    // A held snowman is not handed off.
    standSnowman(300);
    ASSERT_TRUE(pickUpSnowball(*world, 300, findBall(*world, world->toys.snowmen[0].bottomID)->y));
    EXPECT_FALSE(handOffHeldSnowball(*world).has_value());
}
