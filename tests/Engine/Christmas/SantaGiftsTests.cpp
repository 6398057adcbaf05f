/*
 * Follows a gift from its drop to its removal: falling, resting on a pile, opening, open, fading,
 * gone. stepGift moves the one gift in world->santaState.gift along, while openGift and
 * fadeOpenGift are requests that push it on. placeWaitingGift and placeWishScroll set down a box
 * or a scroll, and leave the world alone when no spot is free or an unopened gift is out. A step
 * can change the state or empty the optional, so tests look at the gift again after stepping.
 */
#include "tests/Engine/Christmas/SantaFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvara {
namespace {

using testing::addVisiblePile;
using testing::SantaWorld;
using State = SantaGift::State;

class SantaGiftTest : public SantaWorld {
protected:
    // The new gift starts out falling. Passing bounced as true makes its first touch a landing.
    // The reference is to the world's own gift, so a caller can still set its speed.
    SantaGift& dropGift(double x, double y, bool bounced)
    {
        SantaGift g;
        g.x = x;
        g.y = y;
        g.bounced = bounced;
        world->santaState.gift = g;
        return *world->santaState.gift;
    }

    // Steps the gift until it rests (or the time runs out); the steps taken.
    int stepUntilResting(int limit = 60 * 20)
    {
        int n = 0;
        // The loop also ends when the gift is gone or after 20 s, so callers must check the state
        // or the surface afterwards.
        while (world->santaState.gift && world->santaState.gift->state != State::resting && n < limit) {
            stepGift(*world, dt);
            ++n;
        }
        return n;
    }
};

TEST_F(SantaGiftTest, AHardFirstLandingBouncesOnceThenTheBoxSettles)
{
    dropGift(700, 400, false).vx = 60;
    double landingSpeed = 0;
    while (world->santaState.gift->state == State::falling && !world->santaState.gift->bounced) {
        // Read before the step, so after the loop it holds the speed going into the landing step.
        // That step first adds 900 * dt = 15 pt/s, up to 1400, and then turns a quarter of it
        // upward: 600 would become 615 and then -153.75.
        landingSpeed = world->santaState.gift->vy;
        stepGift(*world, dt);
    }
    ASSERT_EQ(world->santaState.gift->state, State::falling);
    EXPECT_GT(landingSpeed, 200);
    EXPECT_NEAR(world->santaState.gift->vy, -0.25 * std::min(landingSpeed + 900 * dt, 1400.0), 1e-9);
    EXPECT_DOUBLE_EQ(world->santaState.gift->y, groundTop());
    EXPECT_EQ(effect->bursts, 0) << "a bounce throws no snow";

    stepUntilResting();
    ASSERT_EQ(world->santaState.gift->state, State::resting);
    EXPECT_EQ(world->santaState.gift->surfaceID, groundWindowID);
    EXPECT_DOUBLE_EQ(world->santaState.gift->y, groundTop());
    EXPECT_EQ(world->santaState.gift->vx, 0);
    EXPECT_EQ(world->santaState.gift->offset, world->santaState.gift->x - world->ground->originX);
    EXPECT_EQ(effect->burstFlakes, 8);
    EXPECT_FALSE(world->santaState.gift->hidden);
}

TEST_F(SantaGiftTest, TheBoxRestsInTheMiddleOfANarrowWindowAndInsideAWideOne)
{
    addVisiblePile(*world, { 7, 300, 500, 60, 300, true, true, true }); // 44 pt of columns
    // The box is 70 pt wide, more than the 44 pt of columns, so it is centred at 330. The wide
    // window has room for it, and there it moves from 812 just far enough for its left edge to
    // meet the first column: 843.
    dropGift(320, 400, true);
    stepUntilResting();
    ASSERT_EQ(world->santaState.gift->surfaceID, 7u);
    stepGift(*world, dt);
    EXPECT_DOUBLE_EQ(world->santaState.gift->x, 308 + 22);
    EXPECT_DOUBLE_EQ(world->santaState.gift->y, 500);

    addVisiblePile(*world, { 8, 800, 600, 400, 300, true, true, true }); // 384 pt of columns from 808
    dropGift(812, 500, true);
    stepUntilResting();
    ASSERT_EQ(world->santaState.gift->surfaceID, 8u);
    stepGift(*world, dt);
    EXPECT_DOUBLE_EQ(world->santaState.gift->x, 808 + 35);
}

TEST_F(SantaGiftTest, OpeningOpenAndFadingFollowTheirTimes)
{
    restGiftOnGround(700);
    EXPECT_TRUE(giftHit(*world, 700, groundTop() - 40));
    world->time = 50;
    ASSERT_TRUE(openGift(*world));
    EXPECT_EQ(world->santaState.gift->state, State::opening);
    EXPECT_EQ(world->foxState.lastPlayTime, 50);
    EXPECT_EQ(effect->burstFlakes, 12);
    EXPECT_FALSE(openGift(*world)) << "only a resting gift opens";

    // Seconds the gift stays in its present state.
    auto secondsIn = [&](State state) {
        // Steps are counted and turned into seconds; 1.5 * dt allows for a change that falls
        // within a step. A call leaves the gift in its next state, so the calls must follow the
        // order opening, open, fading.
        int n = 0;
        while (world->santaState.gift && world->santaState.gift->state == state && n < 3 * 60 * 60) {
            stepGift(*world, dt);
            ++n;
        }
        return n * dt;
    };
    EXPECT_NEAR(secondsIn(State::opening), 2.6, 1.5 * dt);
    EXPECT_EQ(world->santaState.gift->state, State::open);
    EXPECT_EQ(world->santaState.giftsOpened, 1) << "a box counts once its opening finishes";
    EXPECT_NEAR(secondsIn(State::open), 60, 1.5 * dt);
    EXPECT_EQ(world->santaState.gift->state, State::fading);
    EXPECT_NEAR(secondsIn(State::fading), 0.6, 1.5 * dt);
    EXPECT_FALSE(world->santaState.gift);
    EXPECT_EQ(world->santaState.giftsOpened, 1);
}

TEST_F(SantaGiftTest, AScrollOpensAtOnceAndFadesOnRequest)
{
    ASSERT_TRUE(placeWishScroll(*world));
    ASSERT_TRUE(world->santaState.gift);
    EXPECT_TRUE(world->santaState.gift->scroll);
    EXPECT_DOUBLE_EQ(world->santaState.gift->y, groundTop() - 30);
    stepUntilResting();
    EXPECT_TRUE(giftHit(*world, world->santaState.gift->x + 100, world->santaState.gift->y - 10))
        << "the scroll's hit box is wide";
    ASSERT_TRUE(openGift(*world));
    // A scroll skips the opening state and counts as opened within the call itself, while a box
    // counts after its 2.6 s of opening.
    EXPECT_EQ(world->santaState.gift->state, State::open);
    EXPECT_EQ(world->santaState.giftsOpened, 1);
    fadeOpenGift(*world);
    EXPECT_EQ(world->santaState.gift->state, State::fading);
}

TEST_F(SantaGiftTest, AGiftSlidesOutFromUnderTheDockOrClimbsOntoIt)
{
    addDock(600, 900, 300, 56);
    restGiftOnGround(700);
    stepGift(*world, dt);
    // The left side of the Dock is nearer, and the box slides there at 500 pt/s. The way is 137
    // pt, about 0.27 s, so the 60 steps below are ample. It stops at 563, which leaves room for
    // half its width, 35, and a gap of 2.
    EXPECT_NEAR(world->santaState.gift->x, 700 - 500 * dt, 1e-9);
    for (int i = 0; i < 60; ++i)
        stepGift(*world, dt);
    EXPECT_DOUBLE_EQ(world->santaState.gift->x, 600 - 37) << "its edge 2 pt clear of the Dock";
    EXPECT_EQ(world->santaState.gift->surfaceID, groundWindowID);
    EXPECT_EQ(world->santaState.gift->offset, 563 - world->ground->originX);

    // A Dock at the screen's left side leaves no room there: the box goes onto the Dock's snow.
    world->piles.erase(dockWindowID);
    // The old Dock's pile must leave both the map and the visible list before a new one is added.
    // Left of the new Dock the box would stand at -37, off the screen.
    world->visiblePiles.pop_back();
    auto dock = addDock(0, 900, 300, 56);
    restGiftOnGround(100);
    stepGift(*world, dt);
    EXPECT_EQ(world->santaState.gift->surfaceID, dockWindowID);
    EXPECT_DOUBLE_EQ(world->santaState.gift->x, 100);
    EXPECT_EQ(world->santaState.gift->offset, 100 - dock->originX);
    EXPECT_DOUBLE_EQ(world->santaState.gift->y, 900);
}

TEST_F(SantaGiftTest, AGiftWhosePileIsGoneFallsAgain)
{
    addVisiblePile(*world, { 7, 300, 500, 400, 300, true, true, true });
    dropGift(500, 450, true);
    stepUntilResting();
    ASSERT_EQ(world->santaState.gift->surfaceID, 7u);
    // Taking the pile out of world->piles is enough: the next step clears surfaceID and lets the
    // box fall.
    world->piles.erase(7);
    stepGift(*world, dt);
    EXPECT_EQ(world->santaState.gift->state, State::falling);
    EXPECT_FALSE(world->santaState.gift->surfaceID);
}

TEST_F(SantaGiftTest, OnlyARestingVisibleGiftIsHit)
{
    dropGift(700, 400, true);
    EXPECT_FALSE(giftHit(*world, 700, 380)) << "falling";
    restGiftOnGround(700);
    EXPECT_TRUE(giftHit(*world, 700 + 37, groundTop() - 78));
    EXPECT_FALSE(giftHit(*world, 700 + 38, groundTop() - 40));
    world->santaState.gift->hidden = true;
    EXPECT_FALSE(giftHit(*world, 700, groundTop() - 40));
    EXPECT_FALSE(openGift(*world));
    world->santaState.gift->hidden = false;
    world->snowPlayMelts = true;
    EXPECT_FALSE(giftHit(*world, 700, groundTop() - 40));
    EXPECT_FALSE(openGift(*world));
}

TEST_F(SantaGiftTest, TheSpotSearchAvoidsTreesAndBallsAndMayFindNothing)
{
    addDock(400, 880, 600, 76);
    auto spot = giftSpot(*world);
    ASSERT_TRUE(spot);
    EXPECT_DOUBLE_EQ(spot->x, 700) << "the Dock first";
    EXPECT_DOUBLE_EQ(spot->top, 880);

    ChristmasTree tree;
    tree.height = 500;
    tree.x = 700;
    tree.surfaceID = dockWindowID;
    // push_back stores a copy, so changing tree later and adding it again makes a second tree on
    // the ground and leaves the one on the Dock in place.
    world->treeState.trees.push_back(tree);
    spot = giftSpot(*world);
    ASSERT_TRUE(spot);
    EXPECT_DOUBLE_EQ(spot->x, 735) << "a tree on the Dock's middle sends the gift to the ground";
    EXPECT_DOUBLE_EQ(spot->top, groundTop());

    tree.surfaceID = groundWindowID;
    world->treeState.trees.push_back(tree);
    restOnGround(760, 20);
    EXPECT_FALSE(giftSpot(*world)) << "every try meets the tree or the ball";
    EXPECT_FALSE(placeWaitingGift(*world));
    EXPECT_FALSE(placeWishScroll(*world));
    EXPECT_FALSE(world->santaState.gift);
}

TEST_F(SantaGiftTest, AWaitingBoxIsSetDownAboveASpotUnlessAGiftIsOut)
{
    ASSERT_TRUE(placeWaitingGift(*world));
    ASSERT_TRUE(world->santaState.gift);
    EXPECT_DOUBLE_EQ(world->santaState.gift->x, 735);
    EXPECT_DOUBLE_EQ(world->santaState.gift->y, groundTop() - 40);
    // Marked as bounced, so the box settles at its first touch after the short drop of 40 pt.
    EXPECT_TRUE(world->santaState.gift->bounced);
    EXPECT_FALSE(world->santaState.gift->scroll);

    world->santaState.gift->x = 300;
    EXPECT_FALSE(placeWaitingGift(*world)) << "nothing placed: the app keeps its gift waiting";
    EXPECT_EQ(world->santaState.gift->x, 300);
}

TEST_F(SantaGiftTest, AScrollNeverReplacesAnUnopenedGift)
{
    for (const State state : { State::falling, State::resting, State::opening }) {
        SantaGift& box = restGiftOnGround(300);
        box.state = state;
        EXPECT_FALSE(placeWishScroll(*world)) << static_cast<int>(state);
        EXPECT_FALSE(world->santaState.gift->scroll);
        EXPECT_EQ(world->santaState.gift->state, state);
    }
    // A box the user has already opened makes way; the scroll comes down where it stood.
    SantaGift& open = restGiftOnGround(300);
    open.state = State::open;
    ASSERT_TRUE(placeWishScroll(*world));
    EXPECT_TRUE(world->santaState.gift->scroll);
    EXPECT_EQ(world->santaState.gift->state, State::falling);
    EXPECT_DOUBLE_EQ(world->santaState.gift->x, 300);
    EXPECT_DOUBLE_EQ(world->santaState.gift->y, groundTop() - 30);
}

TEST_F(SantaGiftTest, AGiftLeavingTheScreenComesBackAndIsNeverLost)
{
    // One step at 600 pt/s moves the box 10 pt, from 1509 to 1519, where it is wholly off the
    // screen.
    dropGift(1470 + 39, 500, true).vx = 600;
    stepGift(*world, dt);
    ASSERT_TRUE(world->santaState.gift);
    EXPECT_DOUBLE_EQ(world->santaState.gift->x, 735) << "set down afresh at a free spot";
    EXPECT_DOUBLE_EQ(world->santaState.gift->y, groundTop() - 40);

    world->ground->spans.clear(); // no spot anywhere
    // With no free spot the fallback is the near edge: the box at -49 is put at 35, half its
    // width, and its sideways speed is cleared so it does not leave again.
    dropGift(-39, 500, true).vx = -600;
    stepGift(*world, dt);
    ASSERT_TRUE(world->santaState.gift);
    EXPECT_DOUBLE_EQ(world->santaState.gift->x, 35) << "brought back in at the nearer side";
    EXPECT_EQ(world->santaState.gift->vx, 0);
    EXPECT_EQ(world->santaState.gift->state, State::falling);
}

} // namespace
} // namespace kelvara
