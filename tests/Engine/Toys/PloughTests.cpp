/*
 * Runs the snow plough through its trip: in from the right along the ground, up onto the Dock if
 * that can be seen, and out to the right. The tests step the plough alone, with a fixed time step
 * and scripted random draws, so positions, step counts and amounts of spray can be worked out by
 * hand. Snow it clears becomes its load, whose size sets how far the heap reaches ahead of the
 * blade and so where balls are pushed. The load is thrown off at the end of the ground and again
 * at the end of the Dock. Starting the plough also affects a fox that is visiting.
 */
#include "tests/Engine/Toys/ToyFixtures.hpp"

#include <cmath>
#include <vector>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

// The step counts below rest on 60 steps a second: at 140 points a second the plough covers about
// 2.33 points a step.
constexpr double dt = Simulation::fixedStep;

// A still world with 10 points of snow on the ground, optionally a Dock pile with its own snow.
class PloughWorld : public ToyWorld {
protected:
    // Null until addDock runs, so only tests that call it may use it.
    std::shared_ptr<Pile> dock;

    void addDock(double x = 400, double w = 600, double snow = 5)
    {
        const WindowRect rect { dockWindowID, x, world->height - 56, w, 56 };
        dock = addVisiblePile(*world, rect);
        world->dockBox = rect;
        for (double& h : dock->heights())
            h = snow;
    }

    // Drives the plough alone (the balls do not move by themselves) until it is gone or n steps ran.
    int drive(int n)
    {
        // The check comes before the step, so a plough that goes in the very last step still
        // yields n. Callers that need to know look at toys.plough themselves.
        for (int i = 0; i < n; ++i) {
            if (!world->toys.plough)
                return i;
            stepPlough(*world, dt);
        }
        return n;
    }
};

} // namespace

TEST_F(PloughWorld, StartsOffTheRightEdgeOnceAndClearsNothingUntilOnScreen)
{
    ASSERT_TRUE(startPlough(*world));
    const Plough p = *world->toys.plough;
    EXPECT_EQ(p.leg, Plough::Leg::bottom);
    EXPECT_DOUBLE_EQ(p.x, world->width + 46);
    EXPECT_DOUBLE_EQ(p.bladeX(), world->width + 19);
    EXPECT_DOUBLE_EQ(p.y, world->height);
    EXPECT_EQ(p.direction, -1);
    EXPECT_DOUBLE_EQ(p.speed, 140);
    EXPECT_FALSE(p.airborne);

    // A mark to tell the ploughs apart: had the refused second start replaced the plough, the load
    // would be back at 0.
    world->toys.plough->collected = 5;
    EXPECT_FALSE(startPlough(*world));
    EXPECT_DOUBLE_EQ(world->toys.plough->collected, 5);
    world->toys.plough->collected = 0;

    // The scrape behind the blade first overlaps the ground's strip (ending at 1470) in the 9th step.
    drive(8);
    // The blade starts at 1489. Eight steps bring it to about 1470.3, just short of the snow, and
    // the ninth to 1468.
    EXPECT_EQ(world->toys.plough->collected, 0);
    drive(1);
    EXPECT_GT(world->toys.plough->collected, 0);
}

TEST_F(PloughWorld, WithoutADockTheTripEndsPastTheLeftEdgeWithTheGroundCleared)
{
    // A layer this thin keeps a quarter of the load below the most that one dump can spray, 320,
    // so the share itself can be measured.
    fillGround(0.1);
    const double snow = snowOf(*world->ground);
    ASSERT_TRUE(startPlough(*world));
    // From width + 46 to below −85 at 140 pt/s: 1601 / (140/60) = 686.1 steps.
    EXPECT_EQ(drive(686), 686);
    ASSERT_TRUE(world->toys.plough);
    EXPECT_EQ(world->toys.plough->leg, Plough::Leg::bottom);
    EXPECT_EQ(world->toys.plough->collected, 0); // dumped at the edge
    drive(1);
    EXPECT_FALSE(world->toys.plough);
    EXPECT_EQ(world->ground->totalSnow(), 0);
    // A quarter of the load is thrown off as spray; the scripted draw (0.5) never takes the spill chance.
    EXPECT_NEAR(effect->sprayed, 0.25 * snow, 1e-9);
    EXPECT_EQ(effect->spilled, 0);
}

TEST_F(PloughWorld, ABigLoadThrowsAtMostFortyPortionsOfEight)
{
    ASSERT_TRUE(startPlough(*world));
    // More than the 687 steps the trip takes. The default depth of snow gives a load whose quarter
    // exceeds 40 × 8 = 320, so the cap decides.
    drive(1000);
    EXPECT_FALSE(world->toys.plough);
    EXPECT_NEAR(effect->sprayed, 320, 1e-9);
}

TEST_F(PloughWorld, AHiddenDockPileEndsTheTripAtTheLeftEdge)
{
    addDock();
    // Without visible spans the pile counts as hidden though its snow is still there, so the trip
    // lasts as long as it would with no Dock.
    dock->spans.clear();
    ASSERT_TRUE(startPlough(*world));
    EXPECT_EQ(drive(800), 687);
    EXPECT_GT(dock->totalSnow(), 0);
}

TEST_F(PloughWorld, NothingToClearMeansNoLoadNoSpillAndNoDump)
{
    fillGround(0);
    // With the draw out of the way, the zero spill below can come only from the missing load.
    effect->randomValue = 0; // every chance would be taken
    ASSERT_TRUE(startPlough(*world));
    drive(800);
    EXPECT_FALSE(world->toys.plough);
    EXPECT_EQ(effect->sprayed, 0);
    EXPECT_EQ(effect->spilled, 0);
}

TEST_F(PloughWorld, ALoadAboveSizeFourSpillsWhenTheChanceIsTaken)
{
    effect->randomValue = 0.5; // draws 0.25, under 20 × dt
    ASSERT_TRUE(startPlough(*world));
    drive(100);
    EXPECT_GT(world->toys.plough->loadSize(), 4);
    EXPECT_GT(effect->spilled, 0);
}

TEST_F(PloughWorld, TheTripGoesOverTheDockAndOutOnTime)
{
    addDock();
    ASSERT_TRUE(startPlough(*world));
    drive(687);
    ASSERT_TRUE(world->toys.plough);
    Plough p = *world->toys.plough;
    EXPECT_EQ(p.leg, Plough::Leg::dock);
    EXPECT_EQ(p.direction, 1);
    // The plough is set down 85 points in from the Dock's left end and 60 above its edge, now
    // facing right, in the same step that ends the ground leg.
    EXPECT_DOUBLE_EQ(p.x, dock->originX + 85);
    EXPECT_DOUBLE_EQ(p.y, dock->edgeY - 60);
    EXPECT_TRUE(p.airborne);

    // It falls onto the Dock without moving sideways, then clears it from its left end to the blade.
    int fall = 0;
    // The bound of 100 keeps a plough that fails to land from hanging the test.
    while (world->toys.plough->airborne && fall < 100) {
        EXPECT_DOUBLE_EQ(world->toys.plough->x, dock->originX + 85);
        stepPlough(*world, dt);
        ++fall;
    }
    // Falling 60 points at 1400 points per second squared takes about 0.29 seconds, or 17.6 steps;
    // the tolerance allows for whole steps.
    EXPECT_NEAR(fall, std::sqrt(2 * 60 / 1400.0) * 60, 1.5);
    EXPECT_DOUBLE_EQ(world->toys.plough->y, dock->edgeY);
    // The plough came down 85 points in, so the snow behind it has to be cleared on landing as
    // well. The last 3 points before the blade are left out of the check.
    for (int c = 0; c < dock->columnCount() && dock->columnX(c) <= world->toys.plough->bladeX() - 3; ++c)
        EXPECT_EQ(dock->heights()[static_cast<std::size_t>(c)], 0) << c;

    // Off the Dock's right end it drops while driving on.
    int onDock = 0;
    while (world->toys.plough->leg == Plough::Leg::dock && onDock < 1000) {
        stepPlough(*world, dt);
        ++onDock;
    }
    // The leg ends when the blade, not the middle, reaches the Dock's end: 85 points of the width
    // lie behind the start and the blade is 27 ahead, which makes 112.
    EXPECT_NEAR(onDock, (dock->innerWidth - 112) / (140 * dt), 1.5);
    EXPECT_EQ(dock->totalSnow(), 0);
    p = *world->toys.plough;
    EXPECT_EQ(p.leg, Plough::Leg::exit);
    EXPECT_TRUE(p.airborne);
    stepPlough(*world, dt);
    // Unlike the fall onto the Dock, this one keeps its sideways speed.
    EXPECT_NEAR(world->toys.plough->x - p.x, 140 * dt, 1e-9);

    // Out past width + 85 on the ground.
    const double left = world->width + 85 - world->toys.plough->x;
    const int out = drive(2000);
    EXPECT_NEAR(out, left / (140 * dt), 1.5);
    EXPECT_FALSE(world->toys.plough);
}

TEST_F(PloughWorld, TheLoadIsDumpedAsSprayAtBothEdges)
{
    fillGround(0.1);
    addDock(400, 600, 0.2);
    ASSERT_TRUE(startPlough(*world));
    const double groundSnow = snowOf(*world->ground);
    const double dockSnow = snowOf(*dock);
    // Just long enough for the dump at the left edge, so the spray so far comes from the ground's
    // snow alone. The sum keeps growing, and the later check covers both loads.
    drive(687);
    EXPECT_NEAR(effect->sprayed, 0.25 * groundSnow, 1e-9);
    drive(5000);
    EXPECT_FALSE(world->toys.plough);
    EXPECT_NEAR(effect->sprayed, 0.25 * (groundSnow + dockSnow), 1e-9);
}

TEST_F(PloughWorld, ARestingBallAheadIsCaughtByTheHeapAndRollsOnAhead)
{
    const auto ahead = restOnGround(700, 10);
    ASSERT_TRUE(startPlough(*world));
    // Stops in the step that catches the ball, so its place can be compared with the blade and
    // load of that same step.
    while (findBall(*world, ahead)->state == Snowball::State::resting && world->toys.plough)
        stepPlough(*world, dt);
    const Snowball& ball = *findBall(*world, ahead);
    const Plough& p = *world->toys.plough;
    EXPECT_EQ(ball.state, Snowball::State::rolling);
    EXPECT_DOUBLE_EQ(ball.vx, -140);
    const double front = p.bladeX() - 0.7 * p.loadSize();
    // The ball sits 0.9 of its radius ahead of the heap's front, 9 points for a radius of 10, so
    // it dips slightly into the heap.
    EXPECT_DOUBLE_EQ(ball.x, front - 9);
    EXPECT_DOUBLE_EQ(ball.offset, ball.x - world->ground->originX);
    EXPECT_LT(ball.x + ball.radius, p.bladeX());
}

TEST_F(PloughWorld, ASnowmanIsMovedToTheHeapFrontButDoesNotRoll)
{
    const auto id = standSnowman(700);
    const auto bottom = findSnowman(*world, id)->bottomID;
    ASSERT_TRUE(startPlough(*world));
    // When this stops, the blade is between 730 and 733, still short of the snowman's old place at
    // 700. That the snowman has moved at all is the doing of the heap ahead of the blade.
    while (world->toys.plough && world->toys.plough->x > 760)
        stepPlough(*world, dt);
    const Snowball& ball = *findBall(*world, bottom);
    EXPECT_EQ(ball.state, Snowball::State::resting);
    EXPECT_LT(ball.x, 700);
    const Plough& p = *world->toys.plough;
    EXPECT_DOUBLE_EQ(ball.x, p.bladeX() - 0.7 * p.loadSize() - 0.9 * 20);
}

TEST_F(PloughWorld, BallsBehindThePloughOrOnOtherPilesStayPut)
{
    addDock();
    Snowball& onDock = addBall(700, 800, 8, Snowball::State::resting);
    // This ball shares the plough's x, so the pile it belongs to is what keeps it from being
    // pushed.
    onDock.surfaceID = dockWindowID;
    const auto dockBall = onDock.id;
    Plough p;
    p.x = 700;
    p.y = world->height;
    world->toys.plough = p;
    const auto behind = restOnGround(710, 8);
    stepPlough(*world, dt);
    EXPECT_DOUBLE_EQ(findBall(*world, behind)->x, 710);
    EXPECT_DOUBLE_EQ(findBall(*world, dockBall)->x, 700);
    EXPECT_EQ(findBall(*world, behind)->state, Snowball::State::resting);
}

TEST_F(PloughWorld, LandingOnTheDockPushesEveryBallTheHeapHasReached)
{
    addDock();
    Snowball& b = addBall(dock->originX + 20, dock->edgeY - 8, 8, Snowball::State::resting);
    b.surfaceID = dockWindowID;
    const auto id = b.id;
    Plough p;
    p.leg = Plough::Leg::dock;
    p.direction = 1;
    p.x = dock->originX + 85;
    // One point above the edge at 100 points a second: a single step falls at least 1.67 points,
    // enough to land.
    p.y = dock->edgeY - 1;
    p.vy = 100;
    p.airborne = true;
    world->toys.plough = p;
    stepPlough(*world, dt);
    ASSERT_FALSE(world->toys.plough->airborne);
    const Plough& landed = *world->toys.plough;
    // The blade is at 112 points from the Dock's left end and the ball at 20, well behind it, yet
    // landing carries the ball to the front of the heap.
    EXPECT_DOUBLE_EQ(findBall(*world, id)->x, landed.bladeX() + 0.7 * landed.loadSize() + 0.9 * 8);
    EXPECT_DOUBLE_EQ(findBall(*world, id)->vx, 140);
}

TEST(PloughShape, DerivedValuesForTheDrawing)
{
    struct Row {
        double collected, loadSize;
    };
    // The size grows with the load up to 48 and stays there, so 1600 and 10000 look alike.
    for (const Row row : { Row { 0, 0 }, Row { 100, 12 }, Row { 1600, 48 }, Row { 10000, 48 } }) {
        Plough p;
        p.collected = row.collected;
        EXPECT_DOUBLE_EQ(p.loadSize(), row.loadSize) << row.collected;
    }

    Plough p;
    p.x = 100;
    p.direction = 1;
    EXPECT_DOUBLE_EQ(p.bladeX(), 127);
    p.age = 0.1;
    EXPECT_TRUE(p.beaconOn());
    p.age = 0.3;
    EXPECT_FALSE(p.beaconOn());
    p.age = 0.55;
    EXPECT_TRUE(p.beaconOn());

    p.age = 1;
    EXPECT_TRUE(p.isWaving(1000));
    p.age = 2;
    EXPECT_FALSE(p.isWaving(1000));
    // The age is still 2, too old for the wave at the start, so here the position brings the wave
    // on. The exit leg then rules it out at the same place.
    p.x = 560;
    EXPECT_TRUE(p.isWaving(1000));
    p.leg = Plough::Leg::exit;
    EXPECT_FALSE(p.isWaving(1000));

    p.age = 1.0 / 12;
    EXPECT_NEAR(p.bounce(), 1, 1e-12);
    // The age is the one that gave a full bounce just above, so the zero comes from being in the
    // air.
    p.airborne = true;
    EXPECT_EQ(p.bounce(), 0);
}

TEST_F(PloughWorld, StartingSendsAVisitingFoxOff)
{
    struct Row {
        bool resident;
        Visitor::Phase phase;
        bool leaves;
        bool walksOff;
    };
    using Phase = Visitor::Phase;
    // Three outcomes: a fox that is free to go walks off at once, a resident in the middle of a
    // jump or celebration is marked as leaving but finishes its phase, and a visitor that was hit
    // or petted is left alone.
    const std::vector<Row> rows {
        { true, Phase::napping, true, true },
        { true, Phase::jumping, true, false },
        { true, Phase::celebrating, true, false },
        { false, Phase::wandering, true, true },
        { false, Phase::sitting, true, true },
        { false, Phase::hitBySnow, false, false },
        { false, Phase::petted, false, false },
    };
    for (const Row& row : rows) {
        // A start is refused while a plough is on its way, so the last row's plough has to go
        // first.
        world->toys.plough.reset();
        Visitor fox;
        fox.resident = row.resident;
        fox.phase = row.phase;
        // These values all differ from what walking off should leave behind, so a field that is
        // not reset shows up below.
        fox.targetID = 7;
        fox.alert = true;
        fox.phaseTime = 3;
        fox.y = 300;
        fox.direction = 1;
        world->foxState.visitor = fox;
        ASSERT_TRUE(startPlough(*world));
        const Visitor& v = *world->foxState.visitor;
        EXPECT_EQ(v.leaving, row.leaves) << static_cast<int>(row.phase);
        if (!row.walksOff) {
            EXPECT_EQ(v.phase, row.phase);
            EXPECT_EQ(v.targetID, 7u);
            continue;
        }
        EXPECT_EQ(v.phase, Phase::walkingOut);
        EXPECT_FALSE(v.targetID);
        EXPECT_FALSE(v.alert);
        EXPECT_EQ(v.phaseTime, 0);
        EXPECT_DOUBLE_EQ(v.y, world->height);
        // Faster than the plough's 140 and in the same direction, so the fox stays ahead of it.
        EXPECT_DOUBLE_EQ(v.walkSpeed, 190);
        EXPECT_EQ(v.direction, -1);
    }
}
