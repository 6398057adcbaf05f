/*
 * Checks how a fox responds to the pointer and to snowballs. Pointer tests go through foxHit and
 * petFox, and world->step then brings the hearts and ends the petting; ball tests ask ballHitsFox
 * and let foxHitByBall start the startled, shaking and fleeing sequence. Each test places its fox
 * by replacing the visitor as a whole, so no state is left from an earlier placement. Times are
 * counted in steps of 1/60 s. The last tests cover the dock's removal and the places where tips
 * can point.
 */
#include "tests/Engine/Toys/ToyFixtures.hpp"

#include <cmath>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

using Phase = Visitor::Phase;

// A fox at x 500 facing right on the ground snow, in the given phase.
class FoxAndPointer : public ToyWorld {
protected:
    Visitor& fox() { return *world->foxState.visitor; }

    // The long timers keep the fox in its phase until the test itself disturbs it.
    void placeFox(Phase phase, bool resident = false)
    {
        Visitor v;
        v.x = 500;
        v.y = world->height;
        v.direction = 1;
        v.phase = phase;
        v.walkSpeed = 45;
        v.resident = resident;
        v.timer = 30;
        v.lookTimer = 30;
        world->foxState.visitor = v;
        world->foxState.nextSnowPlayCheck = 1e9; // no checks interfere
    }

    // A ball already in flight. Only its horizontal speed is given, because that decides which way
    // the fox flees.
    Snowball ballAt(double x, double y, double vx, double radius = 8)
    {
        Snowball b;
        b.id = 99;
        b.x = x;
        b.y = y;
        b.vx = vx;
        b.radius = radius;
        b.state = Snowball::State::flying;
        return b;
    }

    // Whether the last step brought a heart (one that rose only once).
    bool newHeart() const
    {
        // A new heart is added at the back. It is 1/60 s, about 0.017 s, old after its first step
        // and 0.033 s after its second, so 0.02 tells the two apart.
        return !world->foxState.foxHearts.empty() && world->foxState.foxHearts.back().age < 0.02;
    }

    // Steps until a heart comes; returns the steps taken.
    int stepsToNextHeart(int limit = 200)
    {
        // Counts from 1, so a heart in the very next step gives 1; -1 means that none came within
        // the limit.
        for (int n = 1; n <= limit; ++n) {
            world->step();
            if (newHeart())
                return n;
        }
        return -1;
    }
};

} // namespace

TEST_F(FoxAndPointer, ThePointerBoxDependsOnThePhase)
{
    const double h = world->height;
    placeFox(Phase::sitting);
    EXPECT_TRUE(foxHit(*world, 525, h - 100)); // 25 pt in front, 100 pt up
    // The fox faces right, so its front edge is 28 points to the right: 28 still hits and 29 does
    // not. Upwards the edge lies between 112 and 113.
    EXPECT_TRUE(foxHit(*world, 500 + 28, h - 112));
    EXPECT_FALSE(foxHit(*world, 500 + 29, h - 50));
    EXPECT_FALSE(foxHit(*world, 500, h - 113));
    placeFox(Phase::wandering);
    // A fox on its feet is lower than a sitting one: its box ends about 92 points up, so 100
    // misses and 90 hits.
    EXPECT_FALSE(foxHit(*world, 525, h - 100));
    EXPECT_TRUE(foxHit(*world, 525, h - 90));
    fox().walkSpeed = 190;
    EXPECT_FALSE(foxHit(*world, 525, h - 50)); // not while dashing away
    // In these phases the fox cannot be petted at all, even in the middle of its body.
    for (const Phase phase : { Phase::jumping, Phase::hitBySnow, Phase::catching }) {
        placeFox(phase);
        EXPECT_FALSE(foxHit(*world, 500, h - 30));
    }
    placeFox(Phase::walkingOut);
    EXPECT_TRUE(foxHit(*world, 500, h - 30));
    fox().leaving = true;
    EXPECT_FALSE(foxHit(*world, 500, h - 30));
}

TEST_F(FoxAndPointer, AFoxBelowTheDockCannotBePettedThere)
{
    const double h = world->height;
    placeFox(Phase::sitting);
    // The dock covers the lowest 60 points of the fox. The same fox can be reached one point above
    // the dock's edge.
    world->dockBox = WindowRect { dockWindowID, 450, h - 60, 400, 60, true, false, false };
    EXPECT_FALSE(foxHit(*world, 500, h - 30));
    EXPECT_TRUE(foxHit(*world, 500, h - 61));
    petFox(*world, 500, h - 30);
    EXPECT_EQ(fox().phase, Phase::sitting);
}

TEST_F(FoxAndPointer, HeartsComeEvery045SecondsWhileStroked)
{
    placeFox(Phase::wandering);
    fox().targetID = 4;
    petFox(*world, 520, world->height - 40);
    EXPECT_EQ(fox().phase, Phase::petted);
    // Petting breaks off whatever the fox was after, so it does not go back to the old target
    // later.
    EXPECT_FALSE(fox().targetID);
    EXPECT_EQ(fox().petSide, 1);
    EXPECT_DOUBLE_EQ(world->foxState.lastPlayTime, world->time);
    // The first heart comes 0.12 s into the stroking, at about step 7. Later ones are 0.45 s, or
    // 27 steps, apart.
    EXPECT_NEAR(stepsToNextHeart(), 0.12 * 60, 1);
    const FoxHeart heart = world->foxState.foxHearts.back();
    // The heart starts at nine tenths of the box's height, about 95.7 points up, and has already
    // risen for one step at 42 points per second.
    EXPECT_NEAR(heart.y, world->height + 0.9 * (-744.0 / 7) - 42.0 / 60, 1e-9); // from a petted fox's box
    EXPECT_GE(heart.size, 11.25);
    EXPECT_LE(heart.size, 17.5);
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(stepsToNextHeart(), 27, 1);
    // Held for 10 s it stays petted.
    for (int i = 0; i < 600; ++i)
        world->step();
    EXPECT_EQ(fox().phase, Phase::petted);
}

TEST_F(FoxAndPointer, AShortPressKeepsTheFoxPettedAMinimumWithHeartsAtFirst)
{
    placeFox(Phase::sitting, true);
    world->setResidentFox(true);
    petFox(*world, 520, world->height - 40);
    for (int i = 0; i < 18; ++i)
        world->step(); // 0.3 s
    endFoxPet(*world);
    // After 0.3 s of pressing, 1.2 s remain in which hearts still come, followed by 2.5 s without
    // them. Together they are 3.7 s, or 222 steps.
    EXPECT_NEAR(fox().timer, 1.2 + 2.5, 1e-9);
    EXPECT_FALSE(fox().petHeld);
    int lastHeart = 0;
    int n = 0;
    while (fox().phase == Phase::petted && n < 600) {
        world->step();
        ++n;
        if (newHeart())
            lastHeart = n;
    }
    EXPECT_NEAR(n, 3.7 * 60, 1);
    EXPECT_LE(lastHeart, 72);
    // Hearts are 27 steps apart, so one has to fall within the last 28 of the 72 steps. An earlier
    // last heart would mean that they stopped too soon.
    EXPECT_GT(lastHeart, 72 - 28);
    EXPECT_EQ(fox().phase, Phase::sitting); // a resident fox sits down afterwards
    // The fox stays with the user for a while: a tree visit is put off by about 20 s.
    EXPECT_GE(world->foxState.nextFoxTreeVisit, world->time + 19.9);
}

TEST_F(FoxAndPointer, RubbingBringsAHeartAtOnceAndHeartsAreCappedAt14)
{
    placeFox(Phase::sitting);
    petFox(*world, 520, world->height - 40);
    world->step();
    world->step();
    petFox(*world, 565, world->height - 40); // 45 pt of rubbing
    // Only two steps have passed, so the ordinary first heart is not due yet and this one comes
    // from the rubbing.
    EXPECT_EQ(stepsToNextHeart(), 1);
    // The 40 steps last 0.67 s, less than the 1.4 s a heart lives. No heart fades away meanwhile,
    // so it is the cap that holds the number at 14.
    for (int i = 0; i < 40; ++i) {
        petFox(*world, i % 2 ? 520 : 570, world->height - 40);
        world->step();
        EXPECT_LE(world->foxState.foxHearts.size(), 14u);
    }
    EXPECT_EQ(world->foxState.foxHearts.size(), 14u);
    for (std::size_t i = 1; i < world->foxState.foxHearts.size(); ++i)
        EXPECT_GE(world->foxState.foxHearts[i - 1].age, world->foxState.foxHearts[i].age); // oldest first
}

TEST_F(FoxAndPointer, HeartsRiseStraightUpWithReducedMotion)
{
    placeFox(Phase::sitting);
    world->reduceMotion = true;
    petFox(*world, 520, world->height - 40);
    stepsToNextHeart();
    const FoxHeart first = world->foxState.foxHearts[0];
    world->step();
    EXPECT_DOUBLE_EQ(world->foxState.foxHearts[0].x, first.x);
    EXPECT_NEAR(world->foxState.foxHearts[0].y, first.y - 42.0 / 60, 1e-9);
    // Calling stepFoxHearts directly ages the hearts without stepping the fox. These 84 steps take
    // the first heart past 1.4 s, so it must be gone.
    for (int i = 0; i < 84; ++i)
        stepFoxHearts(*world, 1.0 / 60);
    EXPECT_TRUE(world->foxState.foxHearts.empty() || world->foxState.foxHearts[0].age < 1.4);
}

TEST_F(FoxAndPointer, ASnowballCrossingTheBodyBetweenStepsHits)
{
    placeFox(Phase::wandering);
    const double y = world->height - 40;
    // The ball moves from 380 to 620 in one step. Both ends are clear of the fox, while the
    // middle, 500, is right on it.
    const Snowball after = ballAt(620, y, 2000);
    EXPECT_TRUE(ballHitsFox(*world, after, Vec2 { 380, y })); // the middle sample is on the fox
    EXPECT_FALSE(ballHitsFox(*world, after, Vec2 { 600, y }));
    // The ball's centre is 7.9 points outside the body's edge, and its radius is 8. The next check
    // leaves 8.1 points above the body and so misses by 0.1.
    EXPECT_TRUE(ballHitsFox(*world, ballAt(500 - 44.57 - 7.9, y, 0), Vec2 { 400, y })); // within the radius
    EXPECT_FALSE(ballHitsFox(*world, ballAt(500, world->height - 85.72 - 8.1, 0), Vec2 { 500, 0 }));
    fox().phase = Phase::jumping;
    EXPECT_FALSE(ballHitsFox(*world, after, Vec2 { 380, y }));
}

TEST_F(FoxAndPointer, AHitFoxIsCoveredInSnowShakesAndRunsWithTheBall)
{
    placeFox(Phase::wandering);
    fox().targetID = 3;
    const double before = snowOf(*world->ground);
    foxHitByBall(*world, ballAt(490, world->height - 50, 300, 10));
    EXPECT_EQ(fox().phase, Phase::hitBySnow);
    EXPECT_FALSE(fox().targetID);
    EXPECT_TRUE(fox().alert);
    EXPECT_DOUBLE_EQ(fox().snowAmount, 0.95);
    EXPECT_EQ(fox().fleeDirection, 1);
    EXPECT_EQ(fox().direction, -1); // it turns toward the thrower
    EXPECT_NEAR(fox().snowSpot.x, 10, 1e-9); // behind its feet
    EXPECT_NEAR(fox().snowSpot.y, -50, 1e-9);
    // The ball's snow is not lost: its area, pi × 10 × 10, is added to the ground.
    EXPECT_NEAR(snowOf(*world->ground) - before, std::numbers::pi * 100, 1e-6);
    EXPECT_EQ(effect->burstFlakes, 28);

    int n = 0;
    while (fox().phase == Phase::hitBySnow && n < 200) {
        world->step();
        ++n;
    }
    EXPECT_NEAR(n, 66, 1); // 1.1 s
    EXPECT_EQ(fox().phase, Phase::walkingOut);
    EXPECT_EQ(fox().direction, 1);
    EXPECT_DOUBLE_EQ(fox().walkSpeed, 190);
    EXPECT_TRUE(fox().leaving);
    EXPECT_GE(effect->bursts, 6); // the hit, then puffs of flakes while it shook
}

TEST_F(FoxAndPointer, FleeingFromSlowBallsAndResidentsWithAndWithoutRoom)
{
    placeFox(Phase::sitting, true);
    world->setResidentFox(true);
    foxHitByBall(*world, ballAt(490, world->height - 50, 30));
    // A ball at 30 is too slow to give the direction, so the fox's place on the screen decides.
    EXPECT_EQ(fox().fleeDirection, -1); // toward the nearer side
    // Puts the fox at the end of its 1.1 s of shaking, so that the next step chooses how it flees.
    fox().phaseTime = 1.1;
    stepHitBySnow(*world, fox(), 1.0 / 60);
    EXPECT_EQ(fox().phase, Phase::wandering); // room to run: it stays
    EXPECT_DOUBLE_EQ(fox().goalX, 500 - 340);
    EXPECT_DOUBLE_EQ(fox().walkSpeed, 190);

    placeFox(Phase::sitting, true);
    // From here the goal would be 300 - 340 = -40. Being a resident does not keep the fox on the
    // screen then.
    fox().x = 300;
    foxHitByBall(*world, ballAt(290, world->height - 50, 0));
    fox().phaseTime = 1.1;
    stepHitBySnow(*world, fox(), 1.0 / 60);
    EXPECT_EQ(fox().phase, Phase::walkingOut); // its goal would be off the screen
    EXPECT_TRUE(fox().leaving);
}

TEST_F(FoxAndPointer, APointerDartingAtTheHeadStartlesTheFoxAway)
{
    placeFox(Phase::sitting, true);
    world->setResidentFox(true);
    world->hasPointer = true;
    world->pointerX = 560;
    world->pointerY = world->height - 42;
    // The pointer is 60 points to the right and moves left at 800 points per second, straight at
    // the fox, which therefore runs left to 295.
    world->pointerVX = -800;
    world->pointerVY = 0;
    world->step();
    EXPECT_EQ(fox().phase, Phase::wandering);
    EXPECT_DOUBLE_EQ(fox().walkSpeed, 190);
    EXPECT_DOUBLE_EQ(fox().goalX, 500 - 205);
    EXPECT_EQ(fox().art().name, FoxArt::PoseName::run);
}

TEST_F(FoxAndPointer, ASittingFoxWatchesASlowPointerAndANappingOneWakesNearIt)
{
    placeFox(Phase::napping, true);
    world->setResidentFox(true);
    world->hasPointer = true;
    world->pointerX = 600;
    world->pointerY = world->height - 42;
    world->step();
    EXPECT_EQ(fox().phase, Phase::napping); // 100 pt away
    // Now 70 points away on the other side, near enough to wake the fox, which has to turn round
    // to look.
    world->pointerX = 430;
    world->step();
    EXPECT_EQ(fox().phase, Phase::sitting);
    EXPECT_TRUE(fox().alert);
    EXPECT_EQ(fox().direction, -1); // it looks at the pointer
    EXPECT_GE(fox().timer, 1.5);
    EXPECT_EQ(fox().art().name, FoxArt::PoseName::startled);
    world->pointerX = 700;
    world->step();
    EXPECT_FALSE(fox().alert);
}

TEST_F(FoxAndPointer, TheDockLeavingDropsItsSnowAndItsTrees)
{
    const WindowRect dockRect { dockWindowID, 400, 880, 600, 76, true, false, false };
    world->dockBox = dockRect;
    addVisiblePile(*world, dockRect);
    ChristmasTree tree;
    tree.id = 1;
    tree.x = 600;
    tree.behindDock = true;
    // The tree counts as standing on the dock, so it would refer to a surface that no longer
    // exists if it were not moved to the ground.
    tree.surfaceID = dockWindowID;
    world->treeState.trees.push_back(tree);
    ASSERT_TRUE(hasDockPile(*world));
    releaseDockPile(*world);
    EXPECT_FALSE(hasDockPile(*world));
    EXPECT_FALSE(world->dockBox);
    ASSERT_EQ(effect->releasedShares.size(), 1u);
    // A share of 1 means that all the dock's snow is let go.
    EXPECT_EQ(effect->releasedShares[0], 1);
    EXPECT_FALSE(world->treeState.trees[0].behindDock);
    EXPECT_EQ(world->treeState.trees[0].surfaceID, groundWindowID);
    // The offset is measured from the start of the surface, so it has to be worked out anew for
    // the ground.
    EXPECT_DOUBLE_EQ(world->treeState.trees[0].offset, 600 - world->ground->originX);
}

TEST_F(FoxAndPointer, TipSpots)
{
    EXPECT_FALSE(foxSpot(*world));
    placeFox(Phase::sitting);
    const auto spot = foxSpot(*world);
    ASSERT_TRUE(spot);
    EXPECT_NEAR(spot->y, world->height - 744.0 / 7, 1e-9);
    // One column is raised to 30, so a search for at least 20 finds it and one for 31 finds
    // nothing.
    world->ground->heights()[100] = 30;
    const auto deep = deepSnowSpot(*world, 20);
    ASSERT_TRUE(deep);
    EXPECT_DOUBLE_EQ(deep->x, world->ground->columnX(100));
    EXPECT_FALSE(deepSnowSpot(*world, 31));
}
