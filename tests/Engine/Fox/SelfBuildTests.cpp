/*
 * Checks the run in which three snowballs roll through the ground snow and stack themselves into a
 * snowman: the choice of place, the timing, cancelling and the conditions for a start. The fixture
 * sets up a world in which a run begins on the first step; the tests then step it and read the run
 * out of foxState.selfBuild. The run's balls are found through its ballIDs, so a test that needs a
 * ball after the run has ended must save its ID beforehand. Expected step counts rest on 60 steps
 * per second.
 */
#include "tests/Engine/Toys/ToyFixtures.hpp"

#include <cmath>
#include <functional>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

// An idle world with 10 pt of ground snow and a deeper 200-pt stretch (columns 100 to 149, x 400 to 600).
class SelfBuild : public ToyWorld {
protected:
    void SetUp() override
    {
        // The base sets up first, so that the heights, chance and time written below are the ones
        // that stay.
        ToyWorld::SetUp();
        auto& h = world->ground->heights();
        for (int c = 100; c < 150; ++c)
            h[static_cast<std::size_t>(c)] = 20;
        world->foxState.selfBuildChance = 0.6; // the scripted draw of (0, 1) is 0.5
        world->time = 700;
    }

    const SelfBuildRun& run() const { return *world->foxState.selfBuild; }
    const Snowball& ballOf(int i) const
    {
        // Dereferences both the run and the found ball, so it may be called only while a run is
        // under way.
        return *findBall(*world, world->foxState.selfBuild->ballIDs[static_cast<std::size_t>(i)]);
    }

    // Steps until the run's stage, phase or presence changes; returns the steps taken.
    int stepsUntilChange(int limit = 400)
    {
        // Needs a run under way, since the loop compares against this copy. The copy has to be
        // taken before stepping, because the steps change the run itself.
        const auto before = world->foxState.selfBuild;
        for (int n = 1; n <= limit; ++n) {
            world->step();
            if (!world->foxState.selfBuild || world->foxState.selfBuild->stage != before->stage
                || world->foxState.selfBuild->phase != before->phase)
                return n;
        }
        // No count can be -1, so a run that hangs fails the comparison with the expected steps.
        return -1;
    }
};

} // namespace

TEST_F(SelfBuild, TheDeepestStretchIsChosenAndTheBallComesFromTheRoomierSide)
{
    const auto spot = selfBuildSpot(*world);
    ASSERT_TRUE(spot);
    // The stretch is 50 columns of 4 pt from column 100; the centre comes out as (100 + 25.5) * 4
    // = 502.
    EXPECT_DOUBLE_EQ(spot->x, (100 + 25.5) * 4);
    EXPECT_EQ(spot->pile, world->ground.get());

    world->step(); // the first 5-second check
    ASSERT_TRUE(world->foxState.selfBuild);
    EXPECT_EQ(run().surfaceID, groundWindowID);
    EXPECT_EQ(run().side, 1); // more room to the right of x 502
    EXPECT_DOUBLE_EQ(run().radii[0], 22.5);
    // Each ball is 0.74 times the one below it: 22.5, 16.65 and 12.321.
    EXPECT_DOUBLE_EQ(run().radii[1], 0.74 * 22.5);
    EXPECT_DOUBLE_EQ(run().radii[2], 0.74 * 0.74 * 22.5);
    EXPECT_DOUBLE_EQ(run().fromX, 502 + 160.0);
    EXPECT_EQ(ballOf(0).state, Snowball::State::held);
}

TEST_F(SelfBuild, ASpotNearTheLeftEndSendsTheBallInFromTheRightWithinTheSpan)
{
    auto& h = world->ground->heights();
    for (double& v : h)
        v = 2;
    // From the spot at 402 there are 102 pt to the left end of the span and 158 to the right one,
    // so the right side wins.
    world->ground->spans.assign(1, Span { 300, 560 });
    for (int c = 75; c < 125; ++c)
        h[static_cast<std::size_t>(c)] = 20;
    world->step();
    ASSERT_TRUE(world->foxState.selfBuild);
    EXPECT_DOUBLE_EQ(run().spotX, 402);
    EXPECT_EQ(run().side, 1);
    // 402 + min(158 − 22.5, 160), kept 2 pt plus the radius inside the span.
    EXPECT_DOUBLE_EQ(run().fromX, 560 - 22.5 - 2);
    // 535.5 - 402 = 133.5, so the ball still has a real stretch to roll.
    EXPECT_GE(run().fromX - run().spotX, 30);
}

TEST_F(SelfBuild, ThreeBallsRollAndHopIntoASelfBuiltSnowmanWithTheirTimings)
{
    world->step();
    ASSERT_TRUE(world->foxState.selfBuild);
    // The bottom ball has nothing to climb, so its roll leads straight to stage 1; the two later
    // balls roll and then hop, which makes two changes each.
    EXPECT_NEAR(stepsUntilChange(), 132, 1); // the bottom ball rolls 2.2 s
    EXPECT_EQ(run().stage, 1);
    EXPECT_EQ(ballOf(0).state, Snowball::State::resting);
    EXPECT_NEAR(ballOf(0).x, 502, 1e-9);
    EXPECT_NEAR(ballOf(0).radius, 22.5, 1e-9);
    EXPECT_LT(ballOf(1).x, 502); // the middle ball comes from the other side

    EXPECT_NEAR(stepsUntilChange(), 96, 1); // 1.6 s
    EXPECT_EQ(run().phase, SelfBuildRun::Phase::hopping);
    EXPECT_NEAR(stepsUntilChange(), 30, 1); // 0.5 s
    EXPECT_EQ(run().stage, 2);
    EXPECT_EQ(ballOf(1).onBallID, run().ballIDs[0]);
    EXPECT_GT(ballOf(2).x, 502);
    EXPECT_NEAR(stepsUntilChange(), 78, 1); // 1.3 s
    EXPECT_NEAR(stepsUntilChange(), 30, 1);

    EXPECT_FALSE(world->foxState.selfBuild);
    ASSERT_EQ(world->toys.snowmen.size(), 1u);
    const Snowman& snowman = world->toys.snowmen[0];
    EXPECT_TRUE(snowman.selfBuilt);
    EXPECT_EQ(world->toys.snowmenCompleted, 1);
    const Snowball& bottom = *findBall(*world, snowman.bottomID);
    const Snowball& middle = *findBall(*world, snowman.middleID);
    const Snowball& top = *findBall(*world, snowman.topID);
    EXPECT_NEAR(middle.radius / bottom.radius, 0.74, 1e-9);
    EXPECT_NEAR(top.radius / bottom.radius, 0.5476, 1e-9);
    EXPECT_EQ(top.onBallID, snowman.middleID);
    EXPECT_EQ(middle.onBallID, snowman.bottomID);

    // With a self-built snowman standing no other run starts.
    world->foxState.lastPlayTime = -1000;
    // The last play is moved far back and the next check made due, so that neither waiting time
    // can be what holds a new run back.
    world->foxState.nextSnowPlayCheck = 0;
    world->step();
    EXPECT_FALSE(world->foxState.selfBuild);
}

TEST_F(SelfBuild, TheRollingBallGathersTheSnowItCrosses)
{
    world->step();
    // Measured after the step that started the run. The 60 steps that follow are 1 s of the bottom
    // ball's 2.2 s roll, so only that ball is at work.
    const double before = snowOf(*world->ground);
    for (int i = 0; i < 60; ++i)
        world->step();
    EXPECT_LT(snowOf(*world->ground), before - 50);
}

TEST_F(SelfBuild, GrabbingABallOfTheRunStopsItAndTheHeldBallsDrop)
{
    world->step();
    stepsUntilChange(); // the bottom ball rests, the middle one rolls in
    // A copy, because its ID is read after the run is gone, when ballOf can no longer be used. The
    // same goes for middleID below.
    const Snowball bottom = ballOf(0);
    ASSERT_TRUE(pickUpSnowball(*world, bottom.x, bottom.y));
    const std::uint32_t middleID = run().ballIDs[1];
    world->step();
    // The state held covers both a ball led by the run and one in the hand. Cancelling lets go of
    // the middle ball but must leave the bottom one, which the hand has taken over.
    EXPECT_FALSE(world->foxState.selfBuild);
    EXPECT_EQ(findBall(*world, middleID)->state, Snowball::State::flying);
    EXPECT_EQ(findBall(*world, bottom.id)->state, Snowball::State::held); // still in the hand
}

TEST_F(SelfBuild, SwitchingTheSettingOffCancelsAtTheNextStep)
{
    world->step();
    const std::uint32_t id = run().ballIDs[0];
    world->foxState.selfBuildSnowmen = false;
    world->step();
    EXPECT_FALSE(world->foxState.selfBuild);
    EXPECT_EQ(findBall(*world, id)->state, Snowball::State::flying);
}

TEST_F(SelfBuild, NoRunStartsWhenItsConditionsFail)
{
    struct Case {
        // Each entry spoils one condition of a world that would otherwise start a run. The lambdas
        // read world when called, so they act on the world made for their own case. In the last
        // entry the chance equals the draw of 0.5, which shows that the draw must be strictly
        // below the chance.
        const char* what;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        { "played recently", [this] { world->foxState.lastPlayTime = 200; } },
        { "setting off", [this] { world->foxState.selfBuildSnowmen = false; } },
        { "too little snow",
            [this] {
                for (double& v : world->ground->heights())
                    v = 7.9;
            } },
        { "spans too short",
            [this] {
                world->ground->spans.assign(1, Span { 0, 199 });
            } },
        { "five snowmen",
            [this] {
                for (int i = 0; i < 5; ++i)
                    standSnowman(100 + 250 * i);
                world->time = 700;
            } },
        { "no room for three balls",
            [this] {
                for (int i = 0; i < 31; ++i)
                    addBall(40 + 40 * i, 100, 5, Snowball::State::melting);
            } },
        { "chance", [this] { world->foxState.selfBuildChance = 0.5; } },
    };
    for (const Case& c : cases) {
        // The test framework has already run SetUp once, so that is undone before the next world
        // is built; nothing spoiled by one case may reach another.
        TearDown();
        world = makeWorld(effect);
        SetUp();
        c.spoil();
        // Called directly instead of through a step, so that the result does not hang on when the
        // next check is due.
        maybeStartSelfBuild(*world);
        EXPECT_FALSE(world->foxState.selfBuild) << c.what;
    }
}
