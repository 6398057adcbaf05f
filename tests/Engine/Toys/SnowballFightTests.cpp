/*
 * Tests snowball fights between snowmen: when one starts, how balls are thrown and land, and how
 * it ends. The fixture fixes the random value and stands two snowmen 200 apart, so times and
 * choices can be worked out by hand. Many tests set a countdown to half a step and then run a
 * single step, which makes the event due at once; others let the whole world run. Fighters and
 * balls are looked up by ID each time, because pair replaces them.
 */
#include "tests/Engine/Toys/ToyFixtures.hpp"

#include <cmath>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

constexpr double dt = 1.0 / 60;

// Two grown snowmen on the ground. Every draw is a quarter of its range: a look finds a fight (0.25 < 0.35),
// which lasts 4.5 s with a throwing first; throws follow 0.6 s apart; the next look comes after 18.75 s.
class Fights : public ToyWorld {
protected:
    std::uint32_t first = 0;
    std::uint32_t second = 0;

    void SetUp() override
    {
        ToyWorld::SetUp();
        effect->randomValue = 0.5;
        world->reduceMotion = true; // no waving
        pair(400, 600);
    }

    // Replaces the snowmen and their balls and stores the new IDs in first and second. A running
    // fight, flying balls, the held snowman and arrivals are left as they are.
    void pair(double xa, double xb)
    {
        world->toys.snowmen.clear();
        world->toys.balls.clear();
        first = standSnowman(xa);
        second = standSnowman(xb);
        // Makes them old enough to fight; at age 0.39 a snowman is still refused.
        for (Snowman& s : world->toys.snowmen)
            s.age = 1;
    }
    Snowman& snowman(std::uint32_t id) { return *findSnowman(*world, id); }
    Snowball& ball(std::uint32_t id) { return *findBall(*world, id); }

    void look()
    {
        // Half a step is left, so the one step below brings the countdown past zero and the look
        // happens in it.
        world->toys.nextFightCheck = dt / 2;
        stepFight(*world, dt);
    }
};

} // namespace

TEST_F(Fights, ALookStartsAFightBetweenTheFirstFitPairFacingEachOther)
{
    // Both start out facing away from each other, so the fight has to turn them both.
    snowman(first).facing = -1;
    snowman(second).facing = 1;
    look();
    ASSERT_TRUE(world->toys.fight.has_value());
    EXPECT_EQ(world->toys.fight->a, first);
    EXPECT_EQ(world->toys.fight->b, second);
    EXPECT_DOUBLE_EQ(world->toys.fight->timeLeft, 4.5);
    EXPECT_DOUBLE_EQ(world->toys.fight->nextThrow, 0.4);
    EXPECT_TRUE(world->toys.fight->aThrows);
    EXPECT_EQ(snowman(first).facing, 1);
    EXPECT_EQ(snowman(second).facing, -1);
    // The next look is drawn from 15 to 30 s: a quarter of the way gives 18.75, and the halfway
    // draw in the next test gives 22.5.
    EXPECT_DOUBLE_EQ(world->toys.nextFightCheck, 18.75);
}

TEST_F(Fights, ALookWithoutLuckOnlyRedrawsTheCountdown)
{
    effect->randomValue = 1; // 0.5: no fight
    look();
    EXPECT_FALSE(world->toys.fight.has_value());
    EXPECT_DOUBLE_EQ(world->toys.nextFightCheck, 22.5);
    // Now the draw is lucky again, and the melting alone prevents the fight. The countdown is
    // redrawn all the same.
    effect->randomValue = 0.5;
    world->snowPlayMelts = true;
    look();
    EXPECT_FALSE(world->toys.fight.has_value());
    EXPECT_DOUBLE_EQ(world->toys.nextFightCheck, 18.75);
}

struct PairCase {
    const char* name;
    double distance;
    bool sameSurface;
    bool fights;
};

// Fights already brings in the GoogleTest base class, so only the parameter interface is added
// here.
class FightPairs : public Fights, public ::testing::WithParamInterface<PairCase> { };

TEST_P(FightPairs, FightOnlyNearEnoughButNotTouchingOnTheSameSnow)
{
    const PairCase c = GetParam();
    // Both limits are exclusive: 61 and 279 fight, 60 and 280 do not.
    pair(400, 400 + c.distance);
    if (!c.sameSurface)
        ball(snowman(second).bottomID).surfaceID = 7;
    look();
    EXPECT_EQ(world->toys.fight.has_value(), c.fights);
}

// Bottom balls of radius 20: they must be more than 60 apart.
INSTANTIATE_TEST_SUITE_P(Distances, FightPairs,
    ::testing::Values(PairCase { "d279", 279, true, true }, PairCase { "d280", 280, true, false },
        PairCase { "d61", 61, true, true }, PairCase { "d60", 60, true, false },
        PairCase { "otherPile", 200, false, false }),
    [](const auto& param) { return std::string(param.param.name); });

TEST_F(Fights, UnfitSnowmenAreNeverPicked)
{
    const auto unfit = [this](const char* what, auto spoil) {
        SCOPED_TRACE(what);
        // A fresh pair undoes what the previous case did to the snowmen or balls. The spoiling
        // runs after it and reads first and second through this, so it gets the new IDs.
        pair(400, 600);
        spoil();
        look();
        EXPECT_FALSE(world->toys.fight.has_value());
    };
    unfit("young", [this] { snowman(first).age = 0.39; });
    unfit("held", [this] { world->toys.heldSnowmanID = second; });
    // The held snowman and the arrivals are not part of the pair, so they must be cleared by hand
    // or the later cases would pass because of them.
    world->toys.heldSnowmanID.reset();
    unfit("walking in", [this] { world->toys.arrivals.push_back({ .snowmanID = first }); });
    world->toys.arrivals.clear();
    unfit("in the air", [this] { ball(snowman(first).bottomID).state = Snowball::State::flying; });
    unfit("hidden", [this] { ball(snowman(second).bottomID).hidden = true; });
    unfit("off the snow", [this] { ball(snowman(second).bottomID).surfaceID.reset(); });
}

TEST_F(Fights, TheCountdownRunsOnlyWhileThereAreSnowmen)
{
    world->toys.snowmen.clear();
    world->toys.balls.clear();
    // 1800 steps are 30 s, longer than the 20 s countdown, yet it has not moved.
    steps(1800);
    EXPECT_EQ(world->toys.nextFightCheck, 20);
    pair(400, 600);
    steps(60);
    EXPECT_NEAR(world->toys.nextFightCheck, 19, 1e-9);
}

TEST_F(Fights, BallsFlyInTurnAndHitTheTargetsMiddleBall)
{
    look();
    // 23 steps are about 0.383 s, just short of the first throw at 0.4 s. Up to two more are
    // allowed because rounding may push the 24th step to either side of it.
    steps(23);
    EXPECT_TRUE(world->toys.fightBalls.empty());
    for (int i = 0; i < 2 && world->toys.fightBalls.empty(); ++i)
        world->step(); // 0.4 s after the start
    ASSERT_EQ(world->toys.fightBalls.size(), 1u);
    EXPECT_EQ(world->toys.fightBalls[0].targetID, second);
    EXPECT_FALSE(world->toys.fightBalls[0].fromFox);
    EXPECT_FALSE(world->toys.fight->aThrows);

    // A copy from before the hit, as the hop may move the ball.
    const Snowball target = ball(snowman(second).middleID);
    FightBall last = world->toys.fightBalls[0];
    while (!world->toys.fightBalls.empty() && world->toys.fightBalls[0].targetID == second) {
        EXPECT_EQ(snowman(second).hopTime, -1) << "hopped before the ball came down";
        last = world->toys.fightBalls[0];
        world->step();
    }
    // The ball came down on the target's middle ball, which now hops.
    last.vy += 900 * dt;
    // The ball is removed in the step in which it lands, so its last known state is one step old.
    // That step is repeated here, with gravity added to the speed before the move.
    last.x += last.vx * dt;
    last.y += last.vy * dt;
    EXPECT_LT(std::hypot(last.x - target.x, last.y - target.y), target.radius);
    EXPECT_GE(snowman(second).hopTime, 0);
    EXPECT_GE(snowman(second).surprisedFor, 1.5);

    // The other fighter answers 0.6 s after the first throw.
    while (world->toys.fightBalls.empty())
        world->step();
    EXPECT_EQ(world->toys.fightBalls[0].targetID, first);
}

TEST_F(Fights, ABallLeavesJustInFrontOfTheThrowersMiddleBall)
{
    look();
    world->toys.fight->nextThrow = 0.5 * dt;
    stepFight(*world, dt);
    ASSERT_EQ(world->toys.fightBalls.size(), 1u);
    const FightBall& thrown = world->toys.fightBalls[0];
    const Snowball& m = ball(snowman(first).middleID);
    const Snowball& t = ball(snowman(second).middleID);
    // The target stands to the right, so the ball starts 0.9 of a radius that way and 0.3 higher,
    // as y grows downwards. The sideways speed stays constant and covers the remaining gap in 0.55
    // s.
    EXPECT_DOUBLE_EQ(thrown.x, m.x + 0.9 * m.radius);
    EXPECT_DOUBLE_EQ(thrown.y, m.y - 0.3 * m.radius);
    EXPECT_DOUBLE_EQ(thrown.vx, (t.x - thrown.x) / 0.55);
    EXPECT_EQ(thrown.flight, 0.55);
    EXPECT_EQ(thrown.age, 0);
    EXPECT_DOUBLE_EQ(world->toys.fight->nextThrow, 0.6);
}

TEST_F(Fights, WhenTheTimeIsUpBothFightersAreDizzy)
{
    look();
    // The end and a throw fall due in the same step, and the end must win.
    world->toys.fight->timeLeft = 0.5 * dt;
    world->toys.fight->nextThrow = 0.5 * dt; // due in the last step: not made
    stepFight(*world, dt);
    EXPECT_FALSE(world->toys.fight.has_value());
    EXPECT_TRUE(world->toys.fightBalls.empty());
    EXPECT_EQ(snowman(first).dizzyFor, 1.8);
    EXPECT_EQ(snowman(second).dizzyFor, 1.8);
}

TEST_F(Fights, AFightIsBrokenOffWithoutDizziness)
{
    look();
    world->snowPlayMelts = true;
    stepFight(*world, dt);
    EXPECT_FALSE(world->toys.fight.has_value());
    EXPECT_EQ(snowman(first).dizzyFor, 0);

    world->snowPlayMelts = false;
    look();
    ASSERT_TRUE(world->toys.fight.has_value());
    // Time is still left on the fight, so it stops without the dizziness of a finished one.
    world->toys.heldSnowmanID = first; // picked up mid-fight
    stepFight(*world, dt);
    EXPECT_FALSE(world->toys.fight.has_value());
    EXPECT_EQ(snowman(second).dizzyFor, 0);
}

TEST_F(Fights, WithEightBallsInTheAirAThrowIsSkippedButTheTurnPasses)
{
    look();
    // With 10 s of flight none of these balls can land during the step, so the count stays at the
    // limit of eight.
    world->toys.fightBalls.assign(
        8, FightBall { .x = 0, .y = 0, .vx = 0, .vy = 0, .targetID = 0, .flight = 10 });
    world->toys.fight->nextThrow = 0.5 * dt;
    stepFight(*world, dt);
    EXPECT_EQ(world->toys.fightBalls.size(), 8u);
    EXPECT_FALSE(world->toys.fight->aThrows);
    EXPECT_DOUBLE_EQ(world->toys.fight->nextThrow, 0.6);
}

TEST_F(Fights, ALandingOnAHoppingOrMissingTargetOnlyBursts)
{
    // Already hopping, so the hit must neither restart the hop nor raise the surprise.
    snowman(second).hopTime = 0.1;
    snowman(second).surprisedFor = 0.2;
    world->toys.fightBalls.push_back(
        { .x = 0, .y = 0, .vx = 1, .vy = 0, .targetID = second, .flight = 0.5 * dt });
    // No snowman has this ID. The flight of half a step makes both balls land in the one step
    // below.
    world->toys.fightBalls.push_back(
        { .x = 0, .y = 0, .vx = 1, .vy = 0, .targetID = 999, .flight = 0.5 * dt });
    stepFightBalls(*world, dt);
    EXPECT_TRUE(world->toys.fightBalls.empty());
    EXPECT_EQ(effect->bursts, 2);
    // Two bursts of 6 flakes each.
    EXPECT_EQ(effect->burstFlakes, 12);
    EXPECT_EQ(snowman(second).hopTime, 0.1);
    EXPECT_EQ(snowman(second).surprisedFor, 0.2);
}
