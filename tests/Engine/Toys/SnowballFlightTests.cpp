/*
 * Drops, throws and places snowballs in a small world and checks how they land, stack, knock each
 * other, melt and fall. Single rules are tried by calling landSnowball or knockSnowball on a local
 * ball, while cases that depend on movement go through world->step(). A step is a sixtieth of a
 * second, so a speed divided by 60 is the distance covered in one. Balls and snowmen refer to each
 * other by id, and a ball can leave the list during a step, so ids or copies are kept and looked
 * up again. Snow is counted as area: a ball of radius r is worth π × r².
 */
#include "tests/Engine/Toys/ToyFixtures.hpp"

#include <cmath>
#include <numbers>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

constexpr double pi = std::numbers::pi;

class Flight : public ToyWorld {
protected:
    // Drops a ball straight down from (x, y) and steps until it comes to rest.
    std::uint32_t drop(double x, double y, double r)
    {
        const auto id = addBall(x, y, r, Snowball::State::flying).id;
        // The lookup comes before the state because a ball that bursts is no longer in the list.
        // The limit of 300 steps is five seconds, so a ball that never settles ends the loop, and
        // the caller has to check the state itself.
        for (int i = 0;
             i < 300 && findBall(*world, id) && findBall(*world, id)->state != Snowball::State::resting; ++i)
            world->step();
        return id;
    }
    // Dereferences the lookup without a check, so the id must belong to a ball that is still in
    // the world.
    const Snowball& ball(std::uint32_t id) { return *findBall(*world, id); }
};

// vy is the downward speed at the strike. For a burst the last three fields are not compared,
// because the test returns before it reaches them.
struct LandingCase {
    const char* name;
    double vy;
    BallLanding result;
    Snowball::State state;
    double expectVX, expectVY;
};

class Landings : public Flight, public ::testing::WithParamInterface<LandingCase> { };

} // namespace

TEST_P(Landings, OnTheGround)
{
    const LandingCase& c = GetParam();
    // This ball is never added to the world's list, so the outcome is read from the result, the
    // ball passed in and the ground.
    Snowball b;
    b.id = 99;
    b.x = 300;
    b.radius = 10;
    b.y = groundTop() - 9;
    b.vx = 50;
    b.vy = c.vy;
    b.state = Snowball::State::flying;
    b.thrown = true;
    const double snow = snowOf(*world->ground);
    // The ball's lowest point is at groundTop() − 9 + 10, one point into the snow, and the third
    // argument lies two points above it, so the surface has been crossed.
    EXPECT_EQ(landSnowball(*world, b, groundTop() - 2), c.result);
    if (c.result == BallLanding::burst) {
        // Its snow goes onto the pile around where it struck.
        EXPECT_NEAR(snowOf(*world->ground) - snow, pi * 100, 1e-9);
        return;
    }
    EXPECT_EQ(b.state, c.state);
    EXPECT_FALSE(b.thrown);
    EXPECT_DOUBLE_EQ(b.vx, c.expectVX);
    EXPECT_DOUBLE_EQ(b.vy, c.expectVY);
    // A bounced ball and a rolling one are both set to the same height: one radius above the snow,
    // less the depth they sink in.
    EXPECT_DOUBLE_EQ(b.y, groundTop() - 10 + SnowballRules::sinkDepth(10));
    if (c.state == Snowball::State::rolling) {
        EXPECT_EQ(b.surfaceID, groundWindowID);
        EXPECT_DOUBLE_EQ(b.offset, 300);
    }
}

// Both landings cut the sideways speed from 50 to 20, a factor of 0.4. At 500 the ball goes back
// up at 75, which is 0.15 × 500, and at 100 it stays down. A bounce also reports landed, so the
// state is needed to tell it from a roll.
INSTANTIATE_TEST_SUITE_P(Table, Landings,
    ::testing::Values(LandingCase { "FastBursts", 700, BallLanding::burst, Snowball::State::flying, 0, 0 },
        LandingCase { "MediumBounces", 500, BallLanding::landed, Snowball::State::flying, 20, -75 },
        LandingCase { "SlowRolls", 100, BallLanding::landed, Snowball::State::rolling, 20, 0 }),
    [](const ::testing::TestParamInfo<LandingCase>& param) { return std::string(param.param.name); });

TEST_F(Flight, ThreeBallsDroppedOnEachOtherMakeASnowmanFacingTheMiddle)
{
    // The radii 20, 18 and 16 shrink upwards, and each later ball starts 80 points above the
    // centre of the one below. They are one or two points off centre, which must not stop them
    // from stacking.
    const auto bottom = drop(400, 900, 20);
    ASSERT_EQ(ball(bottom).state, Snowball::State::resting);
    EXPECT_EQ(ball(bottom).surfaceID, groundWindowID);
    const auto middle = drop(402, ball(bottom).y - 80, 18);
    ASSERT_EQ(ball(middle).onBallID, bottom);
    // Two stacked balls are not a snowman yet; it appears when the third one lands.
    EXPECT_TRUE(world->toys.snowmen.empty());
    const auto top = drop(401, ball(middle).y - 80, 16);
    ASSERT_EQ(ball(top).onBallID, middle);
    ASSERT_EQ(world->toys.snowmen.size(), 1u);
    const Snowman& snowman = world->toys.snowmen[0];
    EXPECT_EQ(snowman.bottomID, bottom);
    EXPECT_EQ(snowman.middleID, middle);
    EXPECT_EQ(snowman.topID, top);
    // 1 means towards +x, since this snowman stands left of the middle.
    EXPECT_EQ(snowman.facing, 1);
    EXPECT_EQ(world->toys.snowmenCompleted, 1);
    // It stands: the step keeps it whole and ages it.
    steps(30);
    ASSERT_EQ(world->toys.snowmen.size(), 1u);
    EXPECT_NEAR(world->toys.snowmen[0].age, 31.0 / 60, 1e-9); // it stood from the step of the landing

    // A fourth ball dropped on it bounces off, away to −x when exactly centred.
    const auto fourth = addBall(ball(top).x, ball(top).y - 40, 14, Snowball::State::flying).id;
    // The ball starts with no sideways speed, so the first vx other than 0 marks the bounce.
    // Stopping there lets vy be checked while it still points up.
    for (int i = 0; i < 60 && ball(fourth).vx == 0; ++i)
        world->step();
    EXPECT_EQ(ball(fourth).state, Snowball::State::flying);
    EXPECT_DOUBLE_EQ(std::fabs(ball(fourth).vx), 80);
    EXPECT_LT(ball(fourth).vy, 0);
    EXPECT_EQ(world->toys.snowmen.size(), 1u);
}

TEST_F(Flight, ASnowmanRightOfTheMiddleFacesLeft)
{
    const auto a = restOnGround(735, 20);
    const auto b = restOn(a, 18);
    const auto c = restOn(b, 16);
    // The last argument is the middle that the facing is worked out from. The snowman at 735 is to
    // the right of it and so turns towards −x.
    addSnowman(*world, a, b, c, false, true, world->width / 2);
    EXPECT_EQ(world->toys.snowmen[0].facing, -1);
}

TEST_F(Flight, ABallTooBigForTheBallBelowBouncesOffSideways)
{
    // A ball of 12 on one of 10 does not stack, while 18 on 20 does. Both centres are at x 400, so
    // the push goes to −x, as it does on a snowman's head.
    const auto lower = restOnGround(400, 10);
    const auto upper = addBall(400, ball(lower).y - 40, 12, Snowball::State::flying).id;
    for (int i = 0; i < 60 && ball(upper).vx == 0; ++i)
        world->step();
    EXPECT_DOUBLE_EQ(ball(upper).vx, -80);
    EXPECT_LT(ball(upper).vy, 0);
    EXPECT_FALSE(ball(upper).onBallID.has_value());
}

TEST_F(Flight, ASixthSnowmanMeltsTheOldest)
{
    std::uint32_t first = 0;
    for (int i = 0; i < 5; ++i) {
        // Times one second apart settle which snowman is the oldest.
        world->time = 1 + i;
        const auto id = standSnowman(100 + 150 * i);
        if (i == 0)
            first = id;
    }
    // A copy, because the entry leaves the list when the sixth is made and its ball ids are still
    // needed.
    const Snowman oldest = world->toys.snowmen[0];
    world->time = 10;
    const auto sixth = standSnowman(1000);
    EXPECT_EQ(world->toys.snowmen.size(), 5u);
    EXPECT_EQ(sixth, first + 5);
    EXPECT_NE(world->toys.snowmen[0].id, oldest.id);
    // The snowman itself is gone at once, but its three balls stay in the list while they melt.
    for (const auto id : { oldest.bottomID, oldest.middleID, oldest.topID }) {
        EXPECT_EQ(ball(id).state, Snowball::State::melting);
        EXPECT_TRUE(ball(id).meltsIntoPile);
    }
    // Melting gives their snow back to the ground a step at a time, no column above 1.5 × its limit,
    // until they are gone.
    const double snow = snowOf(*world->ground);
    world->step();
    // Each radius shrinks by half a point in this step, which frees π × (19.75 + 17.75 + 15.75) =
    // π × 53.25, about 167 points of area.
    EXPECT_NEAR(snowOf(*world->ground) - snow,
        pi * (20 * 20 - 19.5 * 19.5 + 18 * 18 - 17.5 * 17.5 + 16 * 16 - 15.5 * 15.5), 1e-9);
    // At half a point a step the largest ball, of radius 20, lasts 40 steps at most, so 60 are
    // enough.
    steps(60);
    EXPECT_EQ(findBall(*world, oldest.bottomID), nullptr);
    EXPECT_EQ(findBall(*world, oldest.topID), nullptr);
    const auto& heights = world->ground->heights();
    // With the ground's limit of 22 the fullest column must have reached 33 and stopped there.
    EXPECT_DOUBLE_EQ(*std::max_element(heights.begin(), heights.end()), 1.5 * 22);
}

TEST_F(Flight, AHeldOldestSnowmanIsLetGoWhenASixthIsMade)
{
    for (int i = 0; i < 5; ++i) {
        world->time = 1 + i;
        standSnowman(100 + 150 * i);
    }
    // The first snowman has the earliest time, so it is the one the sixth pushes out. Both held
    // ids must then be cleared, or the hand would keep hold of a melting ball.
    ASSERT_TRUE(pickUpSnowball(*world, 100, ball(world->toys.snowmen[0].bottomID).y));
    ASSERT_TRUE(world->toys.heldSnowmanID.has_value());
    standSnowman(1000);
    EXPECT_FALSE(world->toys.heldSnowmanID.has_value());
    EXPECT_FALSE(world->toys.heldBallID.has_value());
}

TEST_F(Flight, AThrownBallSmashesASnowmanAndItsSnowLandsWhereItStood)
{
    standSnowman(400);
    const Snowman snowman = world->toys.snowmen[0];
    // The centres are 30 points apart and the balls touch at 10 + 18 = 28. At 1500 the hitter
    // covers 25 points in a step, so the hit falls within the first one.
    Snowball& hitter = addBall(370, ball(snowman.middleID).y, 10, Snowball::State::flying);
    hitter.vx = 1500;
    hitter.thrown = true;
    const double snow = snowOf(*world->ground);
    world->step();
    EXPECT_TRUE(world->toys.snowmen.empty());
    EXPECT_TRUE(world->toys.balls.empty());
    // More than fits under the snowman overflows to its sides; the last hundredth of a point is let go.
    EXPECT_NEAR(snowOf(*world->ground) - snow, pi * (10 * 10 + 20 * 20 + 18 * 18 + 16 * 16), 0.05);
    EXPECT_EQ(effect->bursts, 3);
    EXPECT_EQ(effect->burstFlakes, 15 + 14 + 14);
}

TEST_F(Flight, KnockingABallSharesTheHittersMomentumByVolume)
{
    const auto target = restOnGround(400, 10);
    // The hitter stays outside the list, so the target is ball 0, the index passed to
    // knockSnowball.
    Snowball hitter;
    hitter.radius = 10;
    hitter.vx = 1000;
    knockSnowball(*world, 0, hitter, { 380, ball(target).y });
    EXPECT_EQ(ball(target).state, Snowball::State::flying);
    EXPECT_FALSE(ball(target).surfaceID.has_value());
    // Equal radii give the hitter half of the joint volume. The target gets 600, which is 1.2 ×
    // half of 1000, and a lift of 120.
    EXPECT_DOUBLE_EQ(ball(target).vx, 600);
    EXPECT_DOUBLE_EQ(ball(target).vy, -120);

    // A tiny hitter leaves a big ball in place but still bursts and spreads its snow.
    const auto big = restOnGround(800, 30);
    // Volume goes with the cube of the radius, so 3 against 30 is 1 against 1000 and the hitter's
    // speed hardly counts.
    hitter.radius = 3;
    const double snow = snowOf(*world->ground);
    const int bursts = effect->bursts;
    knockSnowball(*world, 1, hitter, { 760, ball(big).y });
    EXPECT_EQ(ball(big).state, Snowball::State::resting);
    EXPECT_EQ(effect->bursts, bursts + 1);
    EXPECT_NEAR(snowOf(*world->ground) - snow, pi * 9, 1e-9);
}

TEST_F(Flight, AThrownBallCrossingTwoBallsKnocksOnlyTheFirst)
{
    const auto first = restOnGround(320, 5);
    const auto second = restOnGround(340, 5);
    // At 3000 the hitter covers 50 points in one step, from 300 to 350, and so passes both balls.
    // The nearer one must take the hit and use the hitter up.
    Snowball& hitter = addBall(300, ball(first).y, 5, Snowball::State::flying);
    const auto id = hitter.id;
    hitter.vx = 3000;
    hitter.thrown = true;
    world->step();
    EXPECT_EQ(findBall(*world, id), nullptr);
    EXPECT_EQ(ball(first).state, Snowball::State::flying);
    EXPECT_EQ(ball(second).state, Snowball::State::resting);
}

TEST_F(Flight, ABallFallingSteeplyOntoAnotherLandsOnItInsteadOfKnockingIt)
{
    const auto lower = restOnGround(400, 20);
    // The centres start 60 points apart and touch at 30, about three steps at 600. Although thrown
    // is set, as for a ball that knocks others, the steep path makes this one stack.
    Snowball& faller = addBall(400, ball(lower).y - 60, 10, Snowball::State::flying);
    const auto id = faller.id;
    faller.vy = 600;
    faller.thrown = true;
    for (int i = 0; i < 30 && ball(id).state == Snowball::State::flying; ++i)
        world->step();
    EXPECT_EQ(ball(id).onBallID, lower);
    EXPECT_EQ(ball(lower).state, Snowball::State::resting);
}

TEST_F(Flight, BallsBurstAtTheScreenSidesAndVanishBelowIt)
{
    // With its centre at 5 and a radius of 10 the ball reaches five points past the left side.
    addBall(5, 500, 10, Snowball::State::flying);
    world->step();
    EXPECT_TRUE(world->toys.balls.empty());
    EXPECT_EQ(effect->burstFlakes, 12);
    // Below the screen a ball is removed without a burst, so the count stays at the one from the
    // side.
    addBall(500, world->height + 60, 10, Snowball::State::flying);
    world->step();
    EXPECT_TRUE(world->toys.balls.empty());
    EXPECT_EQ(effect->bursts, 1);
}

TEST_F(Flight, SnowPlayMeltsASmallBallAwayInTwoSeconds)
{
    world->snowPlayMelts = true;
    restOnGround(400, 3);
    // 118 steps are just under two seconds and 121 just over, so the check does not hang on the
    // exact step in which the ball goes.
    steps(118);
    EXPECT_EQ(world->toys.balls.size(), 1u);
    steps(3);
    EXPECT_TRUE(world->toys.balls.empty());
}

TEST_F(Flight, ABallOnAMeltingBallFalls)
{
    const auto lower = restOnGround(400, 20);
    const auto upper = restOn(lower, 10);
    // A melting ball carries nothing, so the next step must let the upper ball go and clear its
    // onBallID.
    findBall(*world, lower)->state = Snowball::State::melting;
    world->step();
    EXPECT_EQ(ball(upper).state, Snowball::State::flying);
    EXPECT_FALSE(ball(upper).onBallID.has_value());
}

TEST_F(Flight, ABallRollingOffAWindowsPileFalls)
{
    auto window = addVisiblePile(*world, WindowRect::make(7, 400, 300, 400, 300, true, true));
    Snowball& b = addBall(window->maxX() - 10, 300 - 6, 6, Snowball::State::rolling);
    const auto id = b.id;
    // The pile's id and the offset along it tie a rolling ball to its surface, so both are set to
    // match x. At 200 it moves about 3.3 points a step and passes the edge, 10 points away, within
    // the ten steps.
    b.surfaceID = 7;
    b.offset = window->innerWidth - 10;
    b.vx = 200;
    for (int i = 0; i < 10 && ball(id).surfaceID; ++i)
        world->step();
    EXPECT_EQ(ball(id).state, Snowball::State::flying);
    EXPECT_FALSE(ball(id).surfaceID.has_value());
}

TEST_F(Flight, ABallBehindANearerWindowIsHiddenStillAndCannotBeGrabbed)
{
    auto window = addVisiblePile(*world, WindowRect::make(7, 400, 300, 400, 300, true, true));
    // The nearer window comes first in the list. Window 8 covers x 450 to 650 and y 250 to 450,
    // which takes in the ball at about (500, 294).
    world->lastWindows = { WindowRect::make(8, 450, 250, 200, 200, true, true),
        WindowRect::make(7, 400, 300, 400, 300, true, true) };
    Snowball& b = addBall(500, 300 - 6 + SnowballRules::sinkDepth(6), 6, Snowball::State::resting);
    const auto id = b.id;
    b.surfaceID = 7;
    b.offset = 500 - window->originX;
    const Snowball before = b;
    steps(5);
    EXPECT_TRUE(ball(id).hidden);
    EXPECT_DOUBLE_EQ(ball(id).x, before.x);
    EXPECT_DOUBLE_EQ(ball(id).y, before.y);
    EXPECT_FALSE(snowballAt(*world, 500, before.y).has_value());
    EXPECT_FALSE(pickUpSnowball(*world, 500, before.y));
}

TEST_F(Flight, ABallOnASlopeRollsDownAndComesToRest)
{
    // Snow rising to the right: the ball rolls left and settles where the ground is flat.
    for (int j = 100; j < 140; ++j)
        world->ground->heights()[static_cast<std::size_t>(j)] = 10 + 2.0 * (j - 100);
    const auto id = restOnGround(500, 8);
    // Columns are four points wide, so x 500 is column 125, where the snow is 10 + 2 × 25 = 60
    // deep. The ball is put on that surface by hand.
    findBall(*world, id)->y = world->height - 10 - 2.0 * 25 - 8;
    steps(600);
    EXPECT_EQ(ball(id).state, Snowball::State::resting);
    // The slope begins at column 100, x 400, so the ball must have come down at least to its last
    // 20 points.
    EXPECT_LT(ball(id).x, 420);
}
