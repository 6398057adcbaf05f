/*
 * Checks summonSnowmen, which sends up to three finished snowmen walking in from one screen edge
 * to free spots on the bottom snow. A summons adds the snowmen and their balls at once, outside
 * the edge, together with one arrival each; stepping the world moves the arrivals and drops each
 * one when its snowman rests or is grabbed. The tests read toys.arrivals for the plan and the
 * balls for the result. Arrivals vanish from the list on the way, so tests copy the ones they need
 * later.
 */
#include "tests/Engine/Toys/ToyFixtures.hpp"

#include <algorithm>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

// Every radius drawn is 19 (the middle of 16 ..< 22): from the left the spots are 30, 114 and 198.
class Summoned : public ToyWorld {
protected:
    const Snowball& ball(std::uint32_t id) { return *findBall(*world, id); }
    const SnowmanArrival& arrival(std::size_t i) { return world->toys.arrivals[i]; }
    std::vector<double> targets()
    {
        std::vector<double> xs;
        for (const SnowmanArrival& a : world->toys.arrivals)
            xs.push_back(a.toX);
        return xs;
    }
    void groundSpans(std::vector<Span> spans) { world->ground->spans = std::move(spans); }
};

} // namespace

TEST_F(Summoned, SendsAsManyAsFitBesideTheSnowmenStanding)
{
    struct Case {
        int standing;
        int sent;
    };
    // At most three come at once and at most five may stand in all: with 3 standing, 5 - 3 = 2 are
    // sent.
    for (const Case c : { Case { 0, 3 }, Case { 2, 3 }, Case { 3, 2 }, Case { 4, 1 }, Case { 5, 0 } }) {
        SCOPED_TRACE(c.standing);
        world->toys.balls.clear();
        world->toys.snowmen.clear();
        // Arrivals left from the previous case would count as a walk under way and make the next
        // summons send nobody.
        world->toys.arrivals.clear();
        for (int i = 0; i < c.standing; ++i)
            standSnowman(700 + 120 * i);
        EXPECT_EQ(summonSnowmen(*world), c.sent);
        EXPECT_EQ(world->toys.arrivals.size(), static_cast<std::size_t>(c.sent));
        EXPECT_EQ(world->toys.snowmen.size(), static_cast<std::size_t>(c.standing + c.sent));
    }
}

TEST_F(Summoned, SendsNobodyWhileAWalkIsUnderWayOrWithoutBottomSnow)
{
    ASSERT_EQ(summonSnowmen(*world), 3);
    EXPECT_EQ(summonSnowmen(*world), 0);
    // The three summoned snowmen stay, but the limit of five would still admit two, so the zeros
    // below come from the missing snow.
    world->toys.arrivals.clear();
    world->bottomDrift = false;
    EXPECT_EQ(summonSnowmen(*world), 0);
    // Snow is switched back on so that the empty spans alone are tested.
    world->bottomDrift = true;
    groundSpans({});
    EXPECT_EQ(summonSnowmen(*world), 0);
}

TEST_F(Summoned, TheFirstWalksFarthestAndTheOthersFollowLater)
{
    world->time = 12;
    ASSERT_EQ(summonSnowmen(*world), 3);
    // A tie in count and walk goes to the left; the farthest spot comes first.
    EXPECT_EQ(targets(), (std::vector<double> { 198, 114, 30 }));
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_DOUBLE_EQ(arrival(i).delay, 0.45 * static_cast<double>(i));
        EXPECT_EQ(arrival(i).direction, 1);
        // All start at the same point, 12 pt plus the radius outside the edge: -31.
        EXPECT_DOUBLE_EQ(arrival(i).x, -12 - 19);
        const Snowman* s = findSnowman(*world, arrival(i).snowmanID);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->facing, 1);
        const Snowball& bottom = ball(arrival(i).bottomID);
        EXPECT_EQ(bottom.state, Snowball::State::held);
        // Outside the screen the ball stands on the bottom line itself, sunk in by 2.5 pt; at its
        // spot it is measured from the top of the snow instead.
        EXPECT_DOUBLE_EQ(bottom.y, world->height - 19 + 2.5);
        EXPECT_DOUBLE_EQ(ball(s->middleID).radius, 0.72 * 19);
        EXPECT_EQ(ball(s->middleID).onBallID, bottom.id);
        EXPECT_DOUBLE_EQ(ball(s->topID).radius, 0.5 * 19);
    }
    EXPECT_EQ(world->foxState.lastPlayTime, 12);

    const double startX = arrival(1).x;
    // The second delay of 0.45 s is 27 steps, so after 26 only the first has moved, by 26 * 2.5 =
    // 65 pt. After 29 the second is on its way, while the third waits for 0.9 s, or 54 steps.
    steps(26);
    EXPECT_EQ(arrival(1).x, startX); // still waiting
    EXPECT_NEAR(arrival(0).x, startX + 26 * 2.5, 1e-9);
    steps(3);
    EXPECT_GT(arrival(1).x, startX);
    EXPECT_EQ(arrival(2).x, startX);
}

TEST_F(Summoned, ASideWithMoreSpotsWinsAndOnATieTheShorterWalk)
{
    // Bottom snow only up to 200 on the left: two spots from the left, three from the right.
    groundSpans({ { 0, 200 }, { 1000, world->width } });
    ASSERT_EQ(summonSnowmen(*world), 3);
    EXPECT_EQ(targets(), (std::vector<double> { 1272, 1356, 1440 }));
    EXPECT_EQ(arrival(0).direction, -1);
    EXPECT_DOUBLE_EQ(arrival(0).x, world->width + 19 + 12);

    // A ball lying near the left edge pushes the left spots inwards: the right is the shorter walk.
    world->toys.arrivals.clear();
    world->toys.snowmen.clear();
    world->toys.balls.clear();
    groundSpans({ { 0, world->width } });
    // With radii 10 and 19 and a gap of 24, this ball bars centres between 7 and 113. The edge
    // bars those below 27.5, so the nearest left spot is no longer 30 and the left walk grows.
    restOnGround(60, 10);
    ASSERT_EQ(summonSnowmen(*world), 3);
    EXPECT_EQ(targets(), (std::vector<double> { 1272, 1356, 1440 }));
}

TEST_F(Summoned, SpotsAreKeptClearOfBallsNearTheBottomAndOfTheFox)
{
    restOnGround(300, 10);
    // The gap between the two rims must be at least 24 pt, so 353 is the first free centre to the
    // right of the ball.
    EXPECT_FALSE(groundSpotFree(*world, 300 + 10 + 19 + 23.9, 19));
    EXPECT_TRUE(groundSpotFree(*world, 300 + 10 + 19 + 24, 19));
    world->toys.balls.back().y = world->height - 140; // high enough up not to count
    EXPECT_TRUE(groundSpotFree(*world, 300, 19));

    world->foxState.visitor = Visitor {};
    world->foxState.visitor->x = 600;
    EXPECT_FALSE(groundSpotFree(*world, 600 + 19 + 39, 19));
    // The fox is kept clear by 40 pt plus the radius, measured from its x.
    EXPECT_TRUE(groundSpotFree(*world, 600 + 19 + 40, 19));

    EXPECT_FALSE(groundSpotFree(*world, 19 + 8, 19)); // too near the edge
    EXPECT_TRUE(groundSpotFree(*world, 19 + 8.5, 19));
    groundSpans({ { 0, 500 }, { 520, world->width } });
    // A radius of 19 around 500 covers 481 to 519, which lies partly over the bare stretch from
    // 500 to 520.
    EXPECT_FALSE(groundSpotFree(*world, 500, 19)); // over a gap
}

TEST_F(Summoned, AnArrivalStopsExactlyAtItsSpotAndRestsThere)
{
    ASSERT_EQ(summonSnowmen(*world), 3);
    const SnowmanArrival first = arrival(0);
    const SnowmanArrival last = arrival(2);
    // Set after the summons, so that a lastTouched above 5 can only have been written during the
    // walk.
    world->time = 5;
    bool hopped = false;
    // The time limit keeps the test from hanging if an arrival never ends; the assertion after the
    // loop then reports it.
    while (!world->toys.arrivals.empty() && world->time < 20) {
        world->step();
        const Snowball& b = ball(first.bottomID);
        const double standY = groundTop() - 19 + 2.5;
        // y grows downwards, so a held ball more than 1 pt above its standing height is in the
        // middle of a hop.
        if (b.state == Snowball::State::held && b.y < standY - 1)
            hopped = true;
    }
    ASSERT_TRUE(world->toys.arrivals.empty());
    EXPECT_TRUE(hopped);
    for (const SnowmanArrival& a : { first, last }) {
        const Snowball& b = ball(a.bottomID);
        EXPECT_EQ(b.state, Snowball::State::resting);
        // Compared exactly: from -31 to 198 are 229 pt, or 91.6 steps of 2.5 pt, so the last step
        // has to be cut to end on the spot.
        EXPECT_EQ(b.x, a.toX);
        EXPECT_DOUBLE_EQ(b.y, groundTop() - 19 + 2.5);
        EXPECT_EQ(b.surfaceID, groundWindowID);
        EXPECT_DOUBLE_EQ(b.offset, a.toX - world->ground->originX);
    }
    EXPECT_GT(findSnowman(*world, last.snowmanID)->lastTouched, 5);
    // The stacked balls come along.
    world->step();
    const Snowman& s = *findSnowman(*world, first.snowmanID);
    EXPECT_EQ(ball(s.middleID).x, first.toX);
    EXPECT_EQ(ball(s.topID).x, first.toX);
}

TEST_F(Summoned, ArrivingOnTheRightHalfFacesTheMiddle)
{
    groundSpans({ { 0, 200 }, { 1000, world->width } });
    ASSERT_EQ(summonSnowmen(*world), 3);
    // 300 steps are 5 s, far more than the last delay of 0.9 s plus a walk of about 1.5 s.
    steps(300);
    ASSERT_TRUE(world->toys.arrivals.empty());
    for (const Snowman& s : world->toys.snowmen)
        EXPECT_EQ(s.facing, -1);
}

TEST_F(Summoned, AGrabbedSnowmanEndsItsWalkForGood)
{
    ASSERT_EQ(summonSnowmen(*world), 3);
    const SnowmanArrival first = arrival(0);
    steps(10);
    const double x = ball(first.bottomID).x;
    // Stands in for the hand taking hold. The next step must drop the arrival without moving the
    // ball, and letting go afterwards must not bring the walk back.
    world->toys.heldSnowmanID = first.snowmanID;
    world->step();
    ASSERT_EQ(world->toys.arrivals.size(), 2u);
    EXPECT_NE(arrival(0).snowmanID, first.snowmanID);
    EXPECT_EQ(ball(first.bottomID).x, x);
    world->toys.heldSnowmanID.reset();
    world->step();
    EXPECT_EQ(ball(first.bottomID).x, x);
}
