/*
 * Plays whole fox visits in a simulated world and checks the phase, place and timing of each part.
 * A visit test stands a snowman on the ground, a window or the Dock, moves world time to 400 so
 * that the snowman has been left alone long enough, and steps once to bring the fox in. From there
 * it counts steps between phase changes, at 60 steps a second, and compares them with distance
 * over speed. Other tests call the target, goal and send functions directly, some on a Visitor
 * that is not in the world.
 */
#include "tests/Engine/Toys/ToyFixtures.hpp"

#include <cmath>
#include <functional>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

using Phase = Visitor::Phase;

class FoxVisits : public ToyWorld {
protected:
    // The visitor is an optional, so a fox must be present when this is called. Tests check that
    // first wherever the fox may have gone.
    Visitor& fox() { return *world->foxState.visitor; }

    // Steps until the fox's phase changes or it is gone; returns the steps taken.
    int stepsUntilPhaseChange(int limit = 3000)
    {
        // Reading the starting phase needs a fox. In the loop the empty visitor is tested before
        // the phase, because the step that ends a walk out also removes the fox.
        const Phase before = fox().phase;
        for (int n = 1; n <= limit; ++n) {
            world->step();
            if (!world->foxState.visitor || fox().phase != before)
                return n;
        }
        // No change within the limit, 3000 steps or 50 s by default. The −1 then fails a check on
        // the number of steps, so a stuck fox cannot hang the test.
        return -1;
    }

    // A snowman of balls 20, 18, 16 standing on a window whose top is at y 500, from x 300 to 700.
    std::uint32_t standOnWindow(double x)
    {
        const WindowRect rect { 7, 300, 500, 400, 300, true, true, true };
        auto pile = addVisiblePile(*world, rect);
        // The y axis points down, so the centre of the bottom ball lies one radius, 20, above the
        // edge of the pile.
        Snowball& b = addBall(x, pile->edgeY - 20, 20, Snowball::State::resting);
        b.surfaceID = 7;
        // The ball is tied to window 7 by its surfaceID and its distance from the pile's origin,
        // so x and offset have to agree.
        b.offset = x - pile->originX;
        const auto bottom = b.id;
        const auto middle = restOn(bottom, 18);
        const auto top = restOn(middle, 16);
        return addSnowman(*world, bottom, middle, top, false, true, x);
    }

    // Stands in for a moved window by moving the balls alone; the window and its pile stay where
    // they are. The id must belong to a standing snowman.
    void shiftSnowman(std::uint32_t id, double dx)
    {
        const Snowman s = *findSnowman(*world, id);
        for (Snowball& b : world->toys.balls) {
            if (s.contains(b.id)) {
                b.x += dx;
                // Only a ball with a surfaceID has its offset moved along with x.
                b.offset += b.surfaceID ? dx : 0;
            }
        }
    }
};

} // namespace

TEST_F(FoxVisits, ASnowmanVisitFromWalkInToSmashAndWalkOut)
{
    const auto id = standSnowman(400);
    world->time = 400; // left alone for more than 300 s
    world->step();
    ASSERT_TRUE(world->foxState.visitor);
    EXPECT_EQ(fox().phase, Phase::walkingIn);
    EXPECT_EQ(fox().targetID, id);
    EXPECT_EQ(fox().x, -30); // comes in from the left
    EXPECT_EQ(fox().standSide, -1);

    // From x −30 to the stand point 400 − (20 + 18) at 90 pt/s.
    EXPECT_NEAR(stepsUntilPhaseChange(), (362.0 + 30) / 90 * 60, 1.5);
    // The walk is 392 pt at 90 pt/s, about 261 steps. The sniffing after it takes 42 steps, or 0.7
    // s.
    EXPECT_EQ(fox().phase, Phase::sniffing);
    EXPECT_EQ(fox().direction, 1);
    EXPECT_NEAR(stepsUntilPhaseChange(), 42, 1);
    EXPECT_EQ(fox().phase, Phase::jumping);
    EXPECT_DOUBLE_EQ(fox().jumpTo.x, 400 - 26);
    EXPECT_DOUBLE_EQ(fox().jumpHeight, 18);
    world->step();
    EXPECT_LT(fox().y, world->height); // in the air
    // The step taken above to see the fox in the air belongs to the jump, so it is added back: 27
    // steps in all, or 0.45 s.
    EXPECT_NEAR(stepsUntilPhaseChange() + 1, 27, 1);
    EXPECT_EQ(fox().phase, Phase::celebrating);
    EXPECT_TRUE(world->toys.snowmen.empty());
    EXPECT_EQ(fox().y, world->height);
    EXPECT_GT(fox().lift(), -1);

    EXPECT_NEAR(stepsUntilPhaseChange(), 78, 1);
    EXPECT_EQ(fox().phase, Phase::walkingOut);
    EXPECT_EQ(fox().direction, 1); // snow all the way to the right: it keeps going
    EXPECT_FALSE(fox().targetID);
    // The fox landed at 374 and is gone 60 pt past the right side at 1470. That is 1156 pt at 90
    // pt/s, about 771 steps, and the count ends because the visitor is empty.
    EXPECT_NEAR(stepsUntilPhaseChange(), (1470 + 60 - 374.0) / 90 * 60, 2);
    EXPECT_FALSE(world->foxState.visitor);
}

TEST_F(FoxVisits, TheFoxLeavesPrintsInTheGroundSnowAsItWalks)
{
    standSnowman(400);
    world->time = 400;
    world->step();
    // Two seconds at 90 pt/s bring the fox from −30 to about 150, well short of its stand point at
    // 362, so it is still walking.
    for (int i = 0; i < 120; ++i)
        world->step();
    const auto& h = world->ground->heights();
    int pressed = 0;
    for (std::size_t c = 0; c < 40; ++c)
        pressed += h[c] < 10 ? 1 : 0;
    EXPECT_GT(pressed, 10);
    // The lowest column is exactly 1.2 below the 10 of untouched snow, so passing over a column in
    // several steps must not press it deeper.
    EXPECT_DOUBLE_EQ(*std::min_element(h.begin(), h.begin() + 40), 10 - 1.2);
}

TEST_F(FoxVisits, AFoxFlicksAtAWindowSnowmanAndTheThirdHitSmashesIt)
{
    const auto id = standOnWindow(500);
    world->time = 400;
    world->step();
    ASSERT_TRUE(world->foxState.visitor);
    // The snowman at 500 is left of the centre, so the fox stands 40 pt to its right and has to
    // turn back to face it. The walk from −30 is 570 pt, or 380 steps.
    EXPECT_DOUBLE_EQ(fox().goalX, 540); // the first good spot toward the screen centre
    EXPECT_NEAR(stepsUntilPhaseChange(), 570.0 / 90 * 60, 1.5);
    ASSERT_EQ(fox().phase, Phase::flicking);
    EXPECT_EQ(fox().direction, -1);

    int steps = 0;
    // The cap of 100 steps lets a fox that never flicks fail the check below instead of looping
    // forever.
    while (world->toys.fightBalls.empty() && steps < 100) {
        world->step();
        ++steps;
    }
    EXPECT_NEAR(steps, 30, 1); // the first flick at 0.5 s
    const FightBall flick = world->toys.fightBalls[0];
    EXPECT_TRUE(flick.fromFox);
    EXPECT_EQ(flick.targetID, id);
    EXPECT_GE(flick.flight, 0.5);
    EXPECT_LE(flick.flight, 1);
    // The throw falls under 900 pt/s² onto the middle ball after its flight time.
    const Snowball& middle = *findBall(*world, findSnowman(*world, id)->middleID);
    // Nothing slows the ball sideways, so x grows evenly. The 450 in the line for y is half of the
    // 900 pt/s² fall.
    EXPECT_NEAR(flick.x + flick.vx * flick.flight, middle.x, 1e-9);
    EXPECT_NEAR(flick.y + flick.vy * flick.flight + 450 * flick.flight * flick.flight, middle.y, 1e-9);

    // The landing is handed over directly, with the ball on the centre of the middle ball, so the
    // hits do not depend on stepping the flight.
    FightBall landed = flick;
    landed.x = middle.x;
    landed.y = middle.y;
    visitorFlickLanded(*world, landed);
    EXPECT_EQ(fox().hits, 1);
    EXPECT_GE(findSnowman(*world, id)->hopTime, 0); // it hops
    FightBall wide = landed;
    // The middle ball's radius is 18, so this ball lands 32 pt off its centre and does not count.
    // The offset is worked out before the last hits because middle refers to a ball in the world.
    wide.x += middle.radius + 14;
    visitorFlickLanded(*world, wide);
    EXPECT_EQ(fox().hits, 1);
    // These are the second and third hits, and the third one removes the snowman.
    visitorFlickLanded(*world, landed);
    visitorFlickLanded(*world, landed);
    EXPECT_TRUE(world->toys.snowmen.empty());
    EXPECT_EQ(fox().phase, Phase::celebrating);
}

TEST_F(FoxVisits, AtMostSixFlicksEveryEightTenthsThenTheFoxGivesUp)
{
    standOnWindow(500);
    world->time = 400;
    world->step();
    stepsUntilPhaseChange();
    ASSERT_EQ(fox().phase, Phase::flicking);
    std::vector<int> flickSteps;
    int n = 0;
    // Six flicks and the last wait take about 30 + 6 × 48 = 318 steps, well inside the cap of 600.
    while (world->foxState.visitor && fox().phase == Phase::flicking && n < 600) {
        const std::size_t before = world->toys.fightBalls.size();
        world->step();
        ++n;
        if (world->toys.fightBalls.size() > before)
            flickSteps.push_back(n);
        // Three landed flicks would smash the snowman and end the flicking early, so the ball is
        // taken away before it can arrive.
        world->toys.fightBalls.clear(); // every flick misses
    }
    ASSERT_EQ(flickSteps.size(), 6u);
    for (std::size_t i = 1; i < flickSteps.size(); ++i)
        EXPECT_NEAR(flickSteps[i] - flickSteps[i - 1], 48, 1);
    EXPECT_NEAR(n - flickSteps.back(), 49, 2); // one more 0.8 s, then it gives up
    EXPECT_EQ(fox().phase, Phase::walkingOut);
}

TEST_F(FoxVisits, AMovedWindowSendsAFlickingFoxAway)
{
    const auto id = standOnWindow(500);
    world->time = 400;
    world->step();
    stepsUntilPhaseChange();
    ASSERT_EQ(fox().phase, Phase::flicking);
    // While flicking, the fox does not look for a new spot: one step after the shift it drops its
    // target and leaves. During the walk in it follows the snowman instead.
    shiftSnowman(id, 41);
    world->step();
    EXPECT_EQ(fox().phase, Phase::walkingOut);
    EXPECT_FALSE(fox().targetID);
}

TEST_F(FoxVisits, AWindowMovedDuringTheWalkInGivesANewSpot)
{
    const auto id = standOnWindow(500);
    world->time = 400;
    world->step();
    shiftSnowman(id, 100);
    world->step();
    EXPECT_EQ(fox().phase, Phase::walkingIn);
    // The snowman now stands at 600, and the new goal is again 40 pt from it toward the centre.
    EXPECT_DOUBLE_EQ(fox().goalX, 640);
    EXPECT_DOUBLE_EQ(fox().flickFromX, 600);
}

TEST_F(FoxVisits, TheUserTouchingTheSnowmanOrTimedVisitsOffEndTheWalkIn)
{
    const auto id = standSnowman(400);
    world->time = 400;
    world->step();
    // One more step moves time past the moment of the choice, so the touch below is surely later.
    world->step();
    findSnowman(*world, id)->lastTouched = world->time; // later than when the fox chose it
    world->step();
    EXPECT_EQ(fox().phase, Phase::walkingOut);

    // Removing the fox, clearing the touch and making the next check due at once starts a second
    // visit in the same world.
    world->foxState.visitor.reset();
    findSnowman(*world, id)->lastTouched = 0;
    world->foxState.nextSnowPlayCheck = 0;
    world->step();
    ASSERT_EQ(fox().phase, Phase::walkingIn);
    // An empty delay means timed visits are off. It stays empty below, where the sent fox still
    // walks in.
    world->foxState.visitorDelaySeconds.reset();
    world->step();
    EXPECT_EQ(fox().phase, Phase::walkingOut);

    // A sent fox goes on.
    world->foxState.visitor.reset();
    ASSERT_TRUE(sendFox(*world));
    world->step();
    EXPECT_EQ(fox().phase, Phase::walkingIn);
    EXPECT_TRUE(fox().sent);
}

TEST_F(FoxVisits, TheSnowmanLeftAloneLongestIsVisitedTheFirstAmongEquals)
{
    const auto first = standSnowman(300);
    const auto second = standSnowman(900);
    world->time = 400;
    auto target = pickVisitorTarget(*world, false);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->snowman.id, first);
    findSnowman(*world, first)->lastTouched = 1;
    // The first snowman now has a later touch than the second, so the second has been alone
    // longer.
    target = pickVisitorTarget(*world, false);
    EXPECT_EQ(target->snowman.id, second);
    findSnowman(*world, second)->lastTouched = 200; // touched too recently
    target = pickVisitorTarget(*world, false);
    EXPECT_EQ(target->snowman.id, first);
    EXPECT_TRUE(pickVisitorTarget(*world, true));
    // At 250 the first has been alone for 249 s and the second for 50 s. Both fall short of 300 s,
    // so there is no target.
    world->time = 250;
    EXPECT_FALSE(pickVisitorTarget(*world, false));
}

TEST_F(FoxVisits, ASpotBesideAWindowSnowmanAlternatesSidesFromTheCentre)
{
    Snowball ball;
    ball.x = 200;
    world->ground->spans.assign(1, Span { 0, 190 });
    // 240 lies beyond the end of the snow at 190 and 160 is only 30 pt from it, so neither serves.
    // The next distance, 48, gives 152 on the left.
    EXPECT_DOUBLE_EQ(*groundSpotBeside(*world, ball), 200 - 48);
    world->ground->spans.assign(1, Span { 0, 1470 });
    EXPECT_DOUBLE_EQ(*groundSpotBeside(*world, ball), 240);
    // 1000 is right of the screen centre, so the left side comes first.
    ball.x = 1000;
    EXPECT_DOUBLE_EQ(*groundSpotBeside(*world, ball), 960);
    world->ground->spans.assign(1, Span { 0, 100 });
    EXPECT_FALSE(groundSpotBeside(*world, ball));
}

TEST_F(FoxVisits, SendFoxWithNothingToVisitBringsAFoxThatWandersAndLeaves)
{
    ASSERT_TRUE(sendFox(*world));
    ASSERT_TRUE(world->foxState.visitor);
    EXPECT_EQ(fox().phase, Phase::wandering);
    EXPECT_TRUE(fox().sent);
    EXPECT_FALSE(fox().resident);
    EXPECT_DOUBLE_EQ(*fox().stayUntil, 20); // 15 to 25 s
    EXPECT_FALSE(sendFox(*world)); // a visiting fox does not take the command

    // Each refusal is tried alone: the plough is taken away again before the snow is cleared.
    world->foxState.visitor.reset();
    world->toys.plough = Plough {};
    EXPECT_FALSE(sendFox(*world));
    world->toys.plough.reset();
    world->ground->spans.clear();
    EXPECT_FALSE(sendFox(*world));
    EXPECT_FALSE(world->foxState.visitor);
}

TEST_F(FoxVisits, ASentFoxWithNothingToDoWalksOutWhenItsStayEnds)
{
    ASSERT_TRUE(sendFox(*world));
    int n = 0;
    while (world->foxState.visitor && fox().phase != Phase::walkingOut && n < 3000) {
        world->step();
        ++n;
    }
    ASSERT_TRUE(world->foxState.visitor);
    // The stay of 20 s is 1200 steps, and the tolerance of 0.05 s allows three steps either way.
    EXPECT_NEAR(n / 60.0, 20, 0.05);
    EXPECT_TRUE(fox().leaving);
}

TEST_F(FoxVisits, AWanderingGoalWithASingleNarrowSpanIsItsCentre)
{
    // A goal keeps 31.25 from both ends of a span. A width of 62.5 leaves one possible point
    // whatever the draw, and 62 leaves none.
    world->ground->spans.assign(1, Span { 100, 162.5 });
    effect->randomValue = 1.99;
    EXPECT_DOUBLE_EQ(*visitorNextGoal(*world), 131.25);
    world->ground->spans.assign(1, Span { 100, 162 });
    EXPECT_FALSE(visitorNextGoal(*world));
    // Spans weigh by their own width: a draw past the first lands in the second.
    world->ground->spans = { Span { 0, 100 }, Span { 500, 1000 } };
    effect->randomValue = 0.5; // a quarter of the total weight 477
    // The weights are the room between the margins plus 1: 38.5 and 438.5, together 477. The draw
    // of 119.25 passes the first span by 80.75, so the goal is 531.25 + 80.75 = 612.
    EXPECT_DOUBLE_EQ(*visitorNextGoal(*world), 500 + 31.25 + (477 * 0.25 - 38.5));
}

TEST_F(FoxVisits, SendingAwayKeepsTheDirectionOnlyWhileSnowGoesOnAhead)
{
    Visitor v;
    v.x = 300;
    v.direction = 1;
    v.walkSpeed = 190;
    sendVisitorAway(*world, v, true);
    EXPECT_EQ(v.direction, 1);
    EXPECT_EQ(v.walkSpeed, 90);
    // The snow now ends at 800, short of the right side, so the fox turns although it was asked to
    // keep its direction.
    world->ground->spans.assign(1, Span { 0, 800 });
    v.direction = 1;
    sendVisitorAway(*world, v, true);
    EXPECT_EQ(v.direction, -1); // nearer the left side
    v.x = -5;
    v.direction = 1;
    sendVisitorAway(*world, v, false);
    EXPECT_EQ(v.direction, 1);

    // A fox already leaving keeps its speed of 190, where the first call above brought it down to
    // 90.
    v.x = 300;
    v.leaving = true;
    v.walkSpeed = 190;
    sendVisitorAway(*world, v, false);
    EXPECT_EQ(v.walkSpeed, 190);
}

TEST_F(FoxVisits, AResidentFoxSentAwaySitsUnlessLeavingOrTheModeIsOff)
{
    Visitor v;
    v.resident = true;
    v.x = 500;
    world->setResidentFox(true);
    sendVisitorAway(*world, v, false);
    EXPECT_EQ(v.phase, Phase::sitting);
    EXPECT_DOUBLE_EQ(v.timer, 4.5);
    // Leaving outranks living here: the same call that made the fox sit now makes it walk out.
    v.leaving = true;
    sendVisitorAway(*world, v, false);
    EXPECT_EQ(v.phase, Phase::walkingOut);
}

TEST_F(FoxVisits, TheResidentModeBringsAFoxAndSendsItHome)
{
    world->time = 3;
    world->foxState.nextSnowPlayCheck = 10;
    world->setResidentFox(true);
    // Turning the mode on pulls the next check forward from 10 to one second from now, so the fox
    // need not wait for the old time.
    EXPECT_DOUBLE_EQ(world->foxState.nextSnowPlayCheck, 4);
    while (!world->foxState.visitor && world->time < 5)
        world->step();
    ASSERT_TRUE(world->foxState.visitor);
    EXPECT_TRUE(fox().resident);
    EXPECT_EQ(fox().phase, Phase::wandering);
    EXPECT_DOUBLE_EQ(fox().walkSpeed, 67.5);

    world->setResidentFox(false);
    EXPECT_EQ(fox().phase, Phase::walkingOut);
    EXPECT_TRUE(fox().leaving);
    // The fox on its way out is called back, not replaced: its leaving mark is cleared and it
    // wanders on at 45 instead of the 67.5 it came in with.
    world->setResidentFox(true);
    EXPECT_EQ(fox().phase, Phase::wandering);
    EXPECT_FALSE(fox().leaving);
    EXPECT_DOUBLE_EQ(fox().walkSpeed, 45);
}

TEST_F(FoxVisits, AJumpingOrHitResidentFoxTakesATargetFromTheCheckButNotTheCommand)
{
    standSnowman(400);
    world->setResidentFox(true);
    for (const Phase phase : { Phase::jumping, Phase::hitBySnow }) {
        Visitor v;
        v.resident = true;
        v.phase = phase;
        v.x = 800;
        v.y = world->height;
        world->foxState.visitor = v;
        EXPECT_FALSE(sendFox(*world));
        // The snowman must have been alone for more than 300 s before the check will pick it. The
        // check is called directly, so no step can end the jump or the hit first.
        world->time = 400;
        checkVisitor(*world);
        EXPECT_EQ(fox().phase, Phase::walkingIn);
    }
}

TEST_F(FoxVisits, TheFoxPouncesFromTheDockOntoASnowmanThereAndJumpsBackDown)
{
    const WindowRect dockRect { dockWindowID, 400, 880, 600, 76, true, false, false };
    world->dockBox = dockRect;
    auto dock = addVisiblePile(*world, dockRect);
    Snowball& b = addBall(600, dock->edgeY - 20, 20, Snowball::State::resting);
    b.surfaceID = dockWindowID;
    b.offset = 600 - dock->originX;
    const auto bottom = b.id;
    const auto middle = restOn(bottom, 18);
    addSnowman(*world, bottom, middle, restOn(middle, 16), false, true, 600);
    world->time = 400;
    world->step();
    stepsUntilPhaseChange();
    ASSERT_EQ(fox().phase, Phase::sniffing);
    EXPECT_NEAR(fox().x, 600 - 46, 1.5);
    stepsUntilPhaseChange();
    ASSERT_EQ(fox().phase, Phase::jumping);
    EXPECT_DOUBLE_EQ(fox().jumpTo.y, dock->edgeY);
    EXPECT_DOUBLE_EQ(fox().jumpHeight, 45);
    int n = 0;
    // The pounce and the jump down share the jumping phase, so a phase change would not show the
    // landing. The new jump target at ground level does.
    while (fox().jumpTo.y != world->height && n < 60) {
        world->step();
        ++n;
    }
    EXPECT_NEAR(n, 27, 1);
    EXPECT_TRUE(world->toys.snowmen.empty());
    EXPECT_EQ(fox().phase, Phase::jumping); // down again, 40 pt on
    EXPECT_DOUBLE_EQ(fox().jumpTo.y, world->height);
    EXPECT_NEAR(fox().jumpTo.x, fox().jumpFrom.x + 40, 1e-9);
    stepsUntilPhaseChange();
    EXPECT_EQ(fox().phase, Phase::celebrating);
}
