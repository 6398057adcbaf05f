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
    EXPECT_DOUBLE_EQ(world->santaCruiseY(), 956 - 12 - 54);
    fillGround(30);
    EXPECT_DOUBLE_EQ(world->santaCruiseY(), 956 - 30 - 54);

    // With a Dock: 54 pt above the Dock pile's highest column.
    auto dock = addDock(400, 880, 600, 76);
    dock->heights()[5] = 20;
    EXPECT_DOUBLE_EQ(world->santaCruiseY(), 880 - 20 - 54);

    // Never nearer the top than the team's height below the menu bar band.
    world->dockBox->y = 200;
    EXPECT_DOUBLE_EQ(world->santaCruiseY(), 25 + SantaLayout::teamHeight + 20);
    EXPECT_NEAR(world->santaCruiseY(), 224.8, 1e-9);
}

TEST_F(SantaFlightTest, AFlightEntersFromEitherSideAndReschedules)
{
    world->time = 100;
    effect->randomValue = 1; // draws of [0, 1) give 0.5: from the left
    ASSERT_TRUE(world->sendSanta());
    ASSERT_TRUE(world->santa);
    EXPECT_NEAR(world->santa->x, -149.2, 1e-9);
    EXPECT_EQ(world->santa->direction, 1);
    EXPECT_TRUE(world->santa->sent);
    EXPECT_EQ(world->santa->y, world->santaCruiseY());
    EXPECT_DOUBLE_EQ(*world->nextSantaAt, 100 + 12600);

    world->santa.reset();
    effect->randomValue = 0.5; // 0.25: from the right
    ASSERT_TRUE(world->sendSanta());
    EXPECT_NEAR(world->santa->x, 1470 + 149.2, 1e-9);
    EXPECT_EQ(world->santa->direction, -1);
}

TEST_F(SantaFlightTest, ASecondSendIsRefusedAndChangesNothing)
{
    ASSERT_TRUE(world->sendSanta());
    const SantaFlight flight = *world->santa;
    const auto next = world->nextSantaAt;
    EXPECT_FALSE(world->sendSanta());
    EXPECT_EQ(world->santa->x, flight.x);
    EXPECT_EQ(world->nextSantaAt, next);

    world->santa.reset();
    world->snowPlayMelts = true;
    EXPECT_FALSE(world->sendSanta());
    EXPECT_FALSE(world->santa);
}

TEST_F(SantaFlightTest, SpeedIsHalvedInTheMiddleAndTheFlightEndsBeyondTheFarSide)
{
    struct Case {
        double x;
        double step;
    };
    for (const Case c : { Case { -149.2, 2.0 }, Case { 735, 1.0 }, Case { 735 + 514.5, 2.0 } }) {
        world->santa = SantaFlight {};
        world->santa->x = c.x;
        world->stepSantaFlight(dt);
        ASSERT_TRUE(world->santa);
        EXPECT_NEAR(world->santa->x - c.x, c.step, 1e-9) << c.x;
    }

    world->santa->x = 1470 + 517.5 - 1;
    world->stepSantaFlight(dt);
    EXPECT_FALSE(world->santa) << "past width + 517.5 the flight is over";

    // A whole timed flight from the left.
    world->santaVisits = true;
    world->nextSantaAt = world->time;
    world->stepSanta(dt);
    ASSERT_TRUE(world->santa);
    int stepsFlown = 0;
    while (world->santa && stepsFlown < 60 * 60) {
        world->stepSanta(dt);
        ++stepsFlown;
    }
    EXPECT_FALSE(world->santa);
    EXPECT_GT(stepsFlown, 60 * 18);
}

TEST_F(SantaFlightTest, WithVisitsOffAFlightFinishesAndNoneIsScheduled)
{
    world->santaVisits = true;
    world->stepSanta(dt);
    ASSERT_TRUE(world->nextSantaAt);
    ASSERT_TRUE(world->sendSanta());
    world->santaVisits = false;
    world->stepSanta(dt);
    EXPECT_FALSE(world->nextSantaAt);
    for (int i = 0; i < 60 * 60 && world->santa; ++i)
        world->stepSanta(dt);
    EXPECT_FALSE(world->santa);
    EXPECT_FALSE(world->nextSantaAt);
}

TEST_F(SantaFlightTest, ExactlyOneGiftFallsNearItsTarget)
{
    world->santaBringsGift = true;
    ASSERT_TRUE(world->sendSanta());
    ASSERT_TRUE(world->santa->giftTarget);
    const GiftSpot target = *world->santa->giftTarget;
    EXPECT_DOUBLE_EQ(target.x, 735);
    EXPECT_DOUBLE_EQ(target.top, groundTop());

    for (int i = 0; i < 60 * 60 && world->santa; ++i)
        world->stepSanta(dt);
    EXPECT_FALSE(world->santa);
    EXPECT_EQ(world->giftsDropped, 1);
    for (int i = 0; i < 5 * 60; ++i)
        world->stepSanta(dt);
    ASSERT_TRUE(world->gift);
    EXPECT_EQ(world->gift->state, SantaGift::State::resting);
    EXPECT_NEAR(world->gift->x, target.x, 40) << "the sleigh aims the gift at its spot";
}

TEST_F(SantaFlightTest, NoSecondGiftWhileOneIsOut)
{
    restGiftOnGround(300);
    const SantaGift lying = *world->gift;
    world->santaBringsGift = true;
    ASSERT_TRUE(world->sendSanta());
    EXPECT_FALSE(world->santa->giftTarget) << "a gift out means no target";

    // Even when a target was chosen before the gift came, the moment passes without a second gift.
    world->santa->giftTarget = GiftSpot { 735, groundTop() };
    for (int i = 0; i < 60 * 60 && world->santa; ++i) {
        const bool before = world->santa->dropped;
        world->stepSantaFlight(dt);
        if (world->santa && !before && world->santa->dropped) {
            EXPECT_NEAR(world->santa->x, 735, 200);
        }
    }
    EXPECT_EQ(world->giftsDropped, 0);
    ASSERT_TRUE(world->gift);
    EXPECT_EQ(world->gift->x, lying.x);
}

TEST_F(SantaFlightTest, SantaWavesOnlyInTheMiddleFrames1232)
{
    struct Frame {
        double seconds;
        int wave;
    };
    for (const Frame f : { Frame { 0, 1 }, Frame { 0.17, 2 }, Frame { 0.33, 3 }, Frame { 0.49, 2 },
             Frame { 0.65, 1 }, Frame { 0.81, 2 } })
        EXPECT_EQ(SantaLayout::waveFrame(f.seconds), f.wave) << f.seconds;

    world->santa = SantaFlight {};
    world->santa->x = 0.3 * 1470 - 2;
    world->stepSantaFlight(dt);
    EXPECT_EQ(world->santa->wave, 0) << "outside the middle the reins";
    world->stepSantaFlight(dt);
    EXPECT_EQ(world->santa->wave, 1);
    for (int i = 0; i < 10; ++i)
        world->stepSantaFlight(dt);
    EXPECT_EQ(world->santa->wave, 2);

    world->santa->x = 0.7 * 1470 + 1;
    world->stepSantaFlight(dt);
    EXPECT_EQ(world->santa->wave, 0);
    EXPECT_EQ(world->santa->waveTime, 0) << "the next pass starts again at frame 1";
}

TEST_F(SantaFlightTest, TheSleighLeavesATrailUnlessThePoolIsNearlyFull)
{
    world->santa = SantaFlight {};
    world->santa->x = 500;
    world->santa->trailTime = 0.05;
    world->stepSantaFlight(dt);
    EXPECT_EQ(world->goldSparkles.size(), 1u);
    EXPECT_EQ(effect->burstFlakes, 2) << "a puff of 2 flakes of the snow trail";

    world->goldSparkles.clear();
    for (int i = 0; i < 150; ++i)
        world->addGoldSparkle(GoldSparkle { 0, 0, 0, 0, 0, 100, 1, 0 });
    world->stepSantaFlight(dt);
    EXPECT_EQ(world->goldSparkles.size(), 150u);
}

TEST_F(SantaFlightTest, AWishCatchDipsTowardTheStarOrTheMiddleWhenItIsGone)
{
    const WishStar star { 1000, 300, 300, 2, true };
    world->startWishCatch(star);
    ASSERT_TRUE(world->santa);
    EXPECT_EQ(world->santa->direction, -1);
    EXPECT_NEAR(world->santa->y, 391, 1e-9);
    EXPECT_NEAR(world->santa->cruiseY, 391, 1e-9);
    EXPECT_TRUE(world->santa->catchingWish);
    EXPECT_FALSE(world->santa->giftTarget);

    world->santa->x = 1000 + 520 * dt;
    world->wishStar = star;
    world->stepSantaFlight(dt);
    EXPECT_NEAR(world->santa->y, 391 + 18, 1e-9) << "the full dip over the star";

    world->wishStar.reset();
    world->santa->x = 735 + 520 * dt;
    world->stepSantaFlight(dt);
    EXPECT_NEAR(world->santa->y, 391 + 18, 1e-9) << "without a star the dip is at the middle";
    for (int i = 0; i < 60 * 10 && world->santa; ++i)
        world->stepSantaFlight(dt);
    EXPECT_FALSE(world->santa);
}

} // namespace
} // namespace kelvara
