/*
 * Flies Santa's sleigh across a 1470 pt wide toy world and checks its height, speed, wave, gift
 * drop, trail and wish catch. sendSanta and startWishCatch put a flight into
 * world->santaState.santa; stepSantaFlight moves that flight alone, while stepSanta also keeps the
 * timetable in nextSantaAt and moves the gift. A flight ends by emptying the optional, so loops
 * run until it is empty, with a step limit that stops a flight that does not end. Tests that need
 * an exact spot write the flight's x and take a single step.
 */
#include "tests/Engine/Christmas/SantaFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvara {
namespace {

using testing::SantaWorld;

class SantaFlightTest : public SantaWorld { };

TEST_F(SantaFlightTest, CruiseHeightKeepsAboveTheSnowAndBelowTheMenuBar)
{
    // No Dock: 54 pt above the ground's highest snow, counting at least 12 pt of it.
    fillGround(10);
    // y grows downward, so height is a subtraction: 10 pt of snow counts as 12 and gives 890,
    // while 30 pt counts in full and gives 872.
    EXPECT_DOUBLE_EQ(santaCruiseY(*world), 956 - 12 - 54);
    fillGround(30);
    EXPECT_DOUBLE_EQ(santaCruiseY(*world), 956 - 30 - 54);

    // With a Dock: 54 pt above the Dock pile's highest column.
    auto dock = addDock(400, 880, 600, 76);
    dock->heights()[5] = 20;
    EXPECT_DOUBLE_EQ(santaCruiseY(*world), 880 - 20 - 54);

    // Never nearer the top than the team's height below the menu bar band.
    world->dockBox->y = 200;
    // By the Dock rule a top at 200 would give 200 - 20 - 54 = 126, too high on the screen, so the
    // limit under the menu bar wins: 224.8.
    EXPECT_DOUBLE_EQ(santaCruiseY(*world), 25 + SantaLayout::teamHeight + 20);
    EXPECT_NEAR(santaCruiseY(*world), 224.8, 1e-9);
}

TEST_F(SantaFlightTest, AFlightEntersFromEitherSideAndReschedules)
{
    world->time = 100;
    // The side is drawn inside sendSanta, so the random value must be set before the call. A draw
    // of 0.5 gives the left side and 0.25 the right.
    effect->randomValue = 1; // draws of [0, 1) give 0.5: from the left
    ASSERT_TRUE(sendSanta(*world));
    ASSERT_TRUE(world->santaState.santa);
    EXPECT_NEAR(world->santaState.santa->x, -149.2, 1e-9);
    EXPECT_EQ(world->santaState.santa->direction, 1);
    EXPECT_TRUE(world->santaState.santa->sent);
    EXPECT_EQ(world->santaState.santa->y, santaCruiseY(*world));
    // A send by hand also moves the next timed visit, here to 12600 s (3.5 hours) after the
    // world's time of 100.
    EXPECT_DOUBLE_EQ(*world->santaState.nextSantaAt, 100 + 12600);

    world->santaState.santa.reset();
    effect->randomValue = 0.5; // 0.25: from the right
    ASSERT_TRUE(sendSanta(*world));
    EXPECT_NEAR(world->santaState.santa->x, 1470 + 149.2, 1e-9);
    EXPECT_EQ(world->santaState.santa->direction, -1);
}

TEST_F(SantaFlightTest, ASecondSendIsRefusedAndChangesNothing)
{
    ASSERT_TRUE(sendSanta(*world));
    const SantaFlight flight = *world->santaState.santa;
    const auto next = world->santaState.nextSantaAt;
    EXPECT_FALSE(sendSanta(*world));
    EXPECT_EQ(world->santaState.santa->x, flight.x);
    EXPECT_EQ(world->santaState.nextSantaAt, next);

    // The flight is taken away first, so the refusal below comes from snowPlayMelts and not from a
    // sleigh in the air.
    world->santaState.santa.reset();
    world->snowPlayMelts = true;
    EXPECT_FALSE(sendSanta(*world));
    EXPECT_FALSE(world->santaState.santa);
}

TEST_F(SantaFlightTest, SpeedIsHalvedInTheMiddleAndTheFlightEndsBeyondTheFarSide)
{
    struct Case {
        double x;
        double step;
    };
    // One step of 1/60 s makes 2 pt at 120 pt/s and 1 pt at 60 pt/s. The last case lies 35% of the
    // width from the middle, where the speed is back to full.
    for (const Case c : { Case { -149.2, 2.0 }, Case { 735, 1.0 }, Case { 735 + 514.5, 2.0 } }) {
        world->santaState.santa = SantaFlight {};
        world->santaState.santa->x = c.x;
        stepSantaFlight(*world, dt);
        ASSERT_TRUE(world->santaState.santa);
        EXPECT_NEAR(world->santaState.santa->x - c.x, c.step, 1e-9) << c.x;
    }

    // The step starts at 1986.5 and moves 2 pt, so it passes the end at 1987.5 and the flight is
    // removed.
    world->santaState.santa->x = 1470 + 517.5 - 1;
    stepSantaFlight(*world, dt);
    EXPECT_FALSE(world->santaState.santa) << "past width + 517.5 the flight is over";

    // A whole timed flight from the left.
    world->santaState.santaVisits = true;
    world->santaState.nextSantaAt = world->time;
    stepSanta(*world, dt);
    ASSERT_TRUE(world->santaState.santa);
    int stepsFlown = 0;
    while (world->santaState.santa && stepsFlown < 60 * 60) {
        stepSanta(*world, dt);
        ++stepsFlown;
    }
    EXPECT_FALSE(world->santaState.santa);
    // From -149.2 to 1987.5 is 2136.7 pt, about 17.8 s at a steady 120 pt/s, so more than 18 s
    // shows that the slow middle was flown.
    EXPECT_GT(stepsFlown, 60 * 18);
}

TEST_F(SantaFlightTest, WithVisitsOffAFlightFinishesAndNoneIsScheduled)
{
    world->santaState.santaVisits = true;
    stepSanta(*world, dt);
    ASSERT_TRUE(world->santaState.nextSantaAt);
    ASSERT_TRUE(sendSanta(*world));
    world->santaState.santaVisits = false;
    stepSanta(*world, dt);
    EXPECT_FALSE(world->santaState.nextSantaAt);
    for (int i = 0; i < 60 * 60 && world->santaState.santa; ++i)
        stepSanta(*world, dt);
    EXPECT_FALSE(world->santaState.santa);
    EXPECT_FALSE(world->santaState.nextSantaAt);
}

TEST_F(SantaFlightTest, ExactlyOneGiftFallsNearItsTarget)
{
    world->santaState.santaBringsGift = true;
    ASSERT_TRUE(sendSanta(*world));
    ASSERT_TRUE(world->santaState.santa->giftTarget);
    const GiftSpot target = *world->santaState.santa->giftTarget;
    EXPECT_DOUBLE_EQ(target.x, 735);
    EXPECT_DOUBLE_EQ(target.top, groundTop());

    for (int i = 0; i < 60 * 60 && world->santaState.santa; ++i)
        stepSanta(*world, dt);
    EXPECT_FALSE(world->santaState.santa);
    EXPECT_EQ(world->santaState.giftsDropped, 1);
    // The flight may end while the gift is still coming down, so five more seconds let it land and
    // settle.
    for (int i = 0; i < 5 * 60; ++i)
        stepSanta(*world, dt);
    ASSERT_TRUE(world->santaState.gift);
    EXPECT_EQ(world->santaState.gift->state, SantaGift::State::resting);
    EXPECT_NEAR(world->santaState.gift->x, target.x, 40) << "the sleigh aims the gift at its spot";
}

TEST_F(SantaFlightTest, NoSecondGiftWhileOneIsOut)
{
    restGiftOnGround(300);
    const SantaGift lying = *world->santaState.gift;
    world->santaState.santaBringsGift = true;
    ASSERT_TRUE(sendSanta(*world));
    EXPECT_FALSE(world->santaState.santa->giftTarget) << "a gift out means no target";

    // Even when a target was chosen before the gift came, the moment passes without a second gift.
    world->santaState.santa->giftTarget = GiftSpot { 735, groundTop() };
    for (int i = 0; i < 60 * 60 && world->santaState.santa; ++i) {
        // dropped also turns true when the drop is skipped because a gift is out, so its change
        // within one step marks the moment. The count and the lying gift's x show that nothing
        // fell.
        const bool before = world->santaState.santa->dropped;
        stepSantaFlight(*world, dt);
        if (world->santaState.santa && !before && world->santaState.santa->dropped) {
            EXPECT_NEAR(world->santaState.santa->x, 735, 200);
        }
    }
    EXPECT_EQ(world->santaState.giftsDropped, 0);
    ASSERT_TRUE(world->santaState.gift);
    EXPECT_EQ(world->santaState.gift->x, lying.x);
}

TEST_F(SantaFlightTest, SantaWavesOnlyInTheMiddleFrames1232)
{
    struct Frame {
        double seconds;
        int wave;
    };
    // The frames run 1, 2, 3, 2 and start over. The times fit a change every 0.16 s: 0.49 s is in
    // the fourth slot, so frame 2, and 0.65 s in the fifth, so frame 1 again.
    for (const Frame f : { Frame { 0, 1 }, Frame { 0.17, 2 }, Frame { 0.33, 3 }, Frame { 0.49, 2 },
             Frame { 0.65, 1 }, Frame { 0.81, 2 } })
        EXPECT_EQ(SantaLayout::waveFrame(f.seconds), f.wave) << f.seconds;

    world->santaState.santa = SantaFlight {};
    // The middle starts at 441, 30% of the width. From 439 the first step leaves the reins in hand
    // and the second begins the wave.
    world->santaState.santa->x = 0.3 * 1470 - 2;
    stepSantaFlight(*world, dt);
    EXPECT_EQ(world->santaState.santa->wave, 0) << "outside the middle the reins";
    stepSantaFlight(*world, dt);
    EXPECT_EQ(world->santaState.santa->wave, 1);
    for (int i = 0; i < 10; ++i)
        stepSantaFlight(*world, dt);
    EXPECT_EQ(world->santaState.santa->wave, 2);

    world->santaState.santa->x = 0.7 * 1470 + 1;
    stepSantaFlight(*world, dt);
    EXPECT_EQ(world->santaState.santa->wave, 0);
    EXPECT_EQ(world->santaState.santa->waveTime, 0) << "the next pass starts again at frame 1";
}

TEST_F(SantaFlightTest, TheSleighLeavesATrailUnlessThePoolIsNearlyFull)
{
    world->santaState.santa = SantaFlight {};
    world->santaState.santa->x = 500;
    world->santaState.santa->trailTime = 0.05;
    stepSantaFlight(*world, dt);
    EXPECT_EQ(world->bellState.goldSparkles.size(), 1u);
    EXPECT_EQ(effect->burstFlakes, 2) << "a puff of 2 flakes of the snow trail";

    world->bellState.goldSparkles.clear();
    for (int i = 0; i < 150; ++i)
        addGoldSparkle(*world, GoldSparkle { 0, 0, 0, 0, 0, 100, 1, 0 });
    stepSantaFlight(*world, dt);
    EXPECT_EQ(world->bellState.goldSparkles.size(), 150u);
}

TEST_F(SantaFlightTest, AWishCatchDipsTowardTheStarOrTheMiddleWhenItIsGone)
{
    const WishStar star { 1000, 300, 300, 2, true };
    startWishCatch(*world, star);
    ASSERT_TRUE(world->santaState.santa);
    EXPECT_EQ(world->santaState.santa->direction, -1);
    EXPECT_NEAR(world->santaState.santa->y, 391, 1e-9);
    EXPECT_NEAR(world->santaState.santa->cruiseY, 391, 1e-9);
    EXPECT_TRUE(world->santaState.santa->catchingWish);
    EXPECT_FALSE(world->santaState.santa->giftTarget);

    // A wish catch flies left at 520 pt/s, so starting one step to the right brings the sleigh
    // exactly over the star, where the dip is deepest. y grows downward, so the dip of 18 pt is
    // added to 391.
    world->santaState.santa->x = 1000 + 520 * dt;
    world->santaState.wishStar = star;
    stepSantaFlight(*world, dt);
    EXPECT_NEAR(world->santaState.santa->y, 391 + 18, 1e-9) << "the full dip over the star";

    world->santaState.wishStar.reset();
    world->santaState.santa->x = 735 + 520 * dt;
    stepSantaFlight(*world, dt);
    EXPECT_NEAR(world->santaState.santa->y, 391 + 18, 1e-9) << "without a star the dip is at the middle";
    for (int i = 0; i < 60 * 10 && world->santaState.santa; ++i)
        stepSantaFlight(*world, dt);
    EXPECT_FALSE(world->santaState.santa);
}

} // namespace
} // namespace kelvara
