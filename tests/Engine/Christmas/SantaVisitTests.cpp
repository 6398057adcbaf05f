/*
 * Checks the visit flight, which keeps to a clock: the middle and the first wave at 3 s, the gift
 * at 5.6 s. sendSantaVisit starts it and stepSantaFlight flies it. dropVisitGift picks a target
 * and a sinking speed and hangs the gift on a parachute, and stepGift then brings it down and
 * lands it. Several tests call dropVisitGift directly with a hand-made flight and empty the gift
 * in between, because an unopened one makes it refuse.
 */
#include "tests/Engine/Christmas/SantaFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvara {
namespace {

using testing::addVisiblePile;
using testing::SantaWorld;

class SantaVisitTest : public SantaWorld {
protected:
    // A visit flight at the moment it lets its gift go, its hold point at (x, y).
    SantaFlight flightHolding(double x, double y)
    {
        // Works back from the hold point: for a flight in its default direction the gift leaves
        // giftHoldX to the left of the flight's x and giftHoldY below its y. Undoing both here
        // makes the gift start at exactly (x, y).
        SantaFlight flight;
        flight.x = x + SantaLayout::giftHoldX;
        flight.y = y - SantaLayout::giftHoldY;
        flight.visit = true;
        return flight;
    }

    void standSlingshot(double x)
    {
        Slingshot sling;
        sling.x = x;
        sling.y = groundTop() + 7;
        sling.phase = Slingshot::Phase::standing;
        sling.surfaceID = groundWindowID;
        world->toys.slingshot = sling;
    }
};

TEST_F(SantaVisitTest, TheSleighReachesTheMiddleAtThreeSecondsFromEitherSide)
{
    for (const double draw : { 1.0, 0.5 }) {
        effect->randomValue = draw;
        sendSantaVisit(*world);
        ASSERT_TRUE(world->santaState.santa);
        const SantaFlight start = *world->santaState.santa;
        EXPECT_TRUE(start.visit);
        EXPECT_TRUE(start.sent);
        EXPECT_EQ(start.startX, start.x);
        EXPECT_NEAR(start.x, draw == 1.0 ? -149.2 : 1470 + 149.2, 1e-9);
        EXPECT_DOUBLE_EQ(start.cruiseY, 0.3 * 956);

        // 179 steps are 2.98 s, just short of the middle, so the wave is still 0. Three more steps
        // pass 3 s and start it.
        for (int i = 0; i < 179; ++i)
            stepSantaFlight(*world, dt);
        EXPECT_NEAR(world->santaState.santa->x, 735, 0.5);
        EXPECT_NEAR(world->santaState.santa->y, start.cruiseY, 0.01) << "climbed the last 28 pt";
        EXPECT_EQ(world->santaState.santa->wave, 0);
        for (int i = 0; i < 3; ++i)
            stepSantaFlight(*world, dt);
        EXPECT_EQ(world->santaState.santa->wave, 1) << "waving from 3 s";
        world->santaState.santa.reset();
    }
}

TEST_F(SantaVisitTest, TheGiftGoesAtFivePointSixSecondsAndTheFlightEndsBeyondTheSide)
{
    effect->randomValue = 1;
    sendSantaVisit(*world);
    int steps = 0;
    while (!world->santaState.gift && steps < 60 * 10) {
        stepSantaFlight(*world, dt);
        ++steps;
    }
    // 5.6 s is 336 steps; the tolerance lets the drop come one step early or late.
    EXPECT_NEAR(steps * dt, 5.6, 1.5 * dt);
    ASSERT_TRUE(world->santaState.gift);
    EXPECT_TRUE(world->santaState.gift->parachute);
    EXPECT_TRUE(world->santaState.gift->fromVisit);
    EXPECT_TRUE(world->santaState.gift->bounced);
    EXPECT_EQ(world->santaState.visitGiftsDropped, 1);
    EXPECT_TRUE(world->santaState.santa->dropped);
    while (world->santaState.santa && steps < 60 * 20) {
        stepSantaFlight(*world, dt);
        ++steps;
    }
    EXPECT_FALSE(world->santaState.santa);
    EXPECT_EQ(world->santaState.visitGiftsDropped, 1) << "one gift per visit";
}

TEST_F(SantaVisitTest, TheGiftAimsBesideTheSlingshotAndKeepsOffTheEdges)
{
    struct Case {
        double slingshotX;
        double targetX;
    };
    // The target is 94 pt from the slingshot on the side toward the middle: 100 gives 194 and 1400
    // gives 1306. It is then held 43 pt inside the screen, so -60 gives 34 and is raised to 43,
    // and 1530 gives 1436 and is lowered to 1427.
    for (const Case c : { Case { 100, 194 }, Case { 1400, 1306 }, Case { -60, 43 }, Case { 1530, 1427 } }) {
        world->santaState.gift.reset();
        standSlingshot(c.slingshotX);
        ASSERT_TRUE(dropVisitGift(*world, flightHolding(700, 200)));
        EXPECT_DOUBLE_EQ(world->santaState.gift->targetX, c.targetX) << c.slingshotX;
    }
    // A sinking slingshot is ignored: the gift takes a free spot.
    world->santaState.gift.reset();
    world->toys.slingshot->phase = Slingshot::Phase::sinking;
    ASSERT_TRUE(dropVisitGift(*world, flightHolding(700, 200)));
    EXPECT_DOUBLE_EQ(world->santaState.gift->targetX, 735);
}

TEST_F(SantaVisitTest, TheDescentSpeedIsClampedAndNearSurfacesArePassedBy)
{
    // The sinking speed depends on how far the gift has to fall, within 160 to 320 pt/s. From y
    // 100 it meets the upper bound, from 850 the lower.
    ASSERT_TRUE(dropVisitGift(*world, flightHolding(700, 100)));
    EXPECT_DOUBLE_EQ(world->santaState.gift->x, 700);
    EXPECT_DOUBLE_EQ(world->santaState.gift->y, 100);
    EXPECT_DOUBLE_EQ(world->santaState.gift->targetTop, groundTop());
    EXPECT_EQ(world->santaState.gift->descent, 320) << "a long drop sinks at most 320 pt/s";

    world->santaState.gift.reset();
    ASSERT_TRUE(dropVisitGift(*world, flightHolding(700, 850)));
    EXPECT_EQ(world->santaState.gift->descent, 160) << "a short drop sinks at least 160 pt/s";

    // A window top 50 pt below the release is passed by; one 100 pt below is the target.
    addVisiblePile(*world, { 7, 500, 250, 500, 300, true, true, true });
    world->santaState.gift.reset();
    ASSERT_TRUE(dropVisitGift(*world, flightHolding(735, 200)));
    EXPECT_DOUBLE_EQ(world->santaState.gift->targetTop, groundTop());
    world->santaState.gift.reset();
    ASSERT_TRUE(dropVisitGift(*world, flightHolding(735, 150)));
    EXPECT_DOUBLE_EQ(world->santaState.gift->targetTop, 250);
}

TEST_F(SantaVisitTest, TheParachuteDriftsOntoItsTargetAndLandsThere)
{
    ASSERT_TRUE(dropVisitGift(*world, flightHolding(500, 300)));
    // Replaces the chosen target with one 100 pt to the side, so the drift is known. The gift
    // closes in on it while it sinks and need not reach it, so 5 pt are allowed.
    world->santaState.gift->targetX = 600;
    int steps = 0;
    while (world->santaState.gift->state == SantaGift::State::falling && steps < 60 * 10) {
        stepGift(*world, dt);
        ++steps;
    }
    ASSERT_EQ(world->santaState.gift->state, SantaGift::State::resting);
    EXPECT_NEAR(world->santaState.gift->x, 600, 5) << "most of the 100 pt drift is done by landing";
    EXPECT_DOUBLE_EQ(world->santaState.gift->y, groundTop());
    // Landing trades parachute for landedByChute and sets spin to 0.
    EXPECT_TRUE(world->santaState.gift->landedByChute);
    EXPECT_FALSE(world->santaState.gift->parachute);
    EXPECT_EQ(world->santaState.gift->spin, 0);
    EXPECT_EQ(effect->burstFlakes, 10);
}

TEST_F(SantaVisitTest, WithNoPileBelowTheGiftLandsJustAboveTheBottom)
{
    // The list of visible piles is emptied but the ground itself stays, and it is still named as
    // the landing place, at 956 - 2 = 954.
    world->visiblePiles.clear();
    ASSERT_TRUE(dropVisitGift(*world, flightHolding(500, 300)));
    std::optional<PileSurface> landed;
    // stepParachuteGift is called directly to see its result, which stays empty while the gift is
    // in the air.
    for (int i = 0; i < 60 * 10 && !landed; ++i)
        landed = stepParachuteGift(*world, *world->santaState.gift, dt);
    ASSERT_TRUE(landed);
    EXPECT_EQ(landed->pile, world->ground.get());
    EXPECT_DOUBLE_EQ(landed->surfaceY, 956 - 2);
}

TEST_F(SantaVisitTest, AVisitNeverReplacesAnUnopenedGift)
{
    restGiftOnGround(300);
    EXPECT_FALSE(dropVisitGift(*world, flightHolding(700, 200)));
    EXPECT_FALSE(world->santaState.gift->parachute);
    EXPECT_EQ(world->santaState.gift->x, 300);
    EXPECT_EQ(world->santaState.visitGiftsDropped, 0);

    // A fading gift has already been opened, so it gives way, while the resting one above did not.
    world->santaState.gift->state = SantaGift::State::fading;
    EXPECT_TRUE(dropVisitGift(*world, flightHolding(700, 200)));
    EXPECT_TRUE(world->santaState.gift->parachute);
    EXPECT_EQ(world->santaState.visitGiftsDropped, 1);
}

TEST(GiftKindTest, KindsRotateAndStoredValuesReadTolerantly)
{
    EXPECT_EQ(GiftKinds::next(GiftKind::letter), GiftKind::wish);
    EXPECT_EQ(GiftKinds::next(GiftKind::wish), GiftKind::card);
    EXPECT_EQ(GiftKinds::next(GiftKind::card), GiftKind::letter);
    struct Case {
        std::optional<std::int64_t> stored;
        GiftKind kind;
    };
    // A missing value and the numbers on either side of 0 to 2 read as letter, so an unknown
    // stored value still gives a kind.
    for (const Case c :
        { Case { std::nullopt, GiftKind::letter }, Case { 0, GiftKind::letter }, Case { 1, GiftKind::wish },
            Case { 2, GiftKind::card }, Case { 3, GiftKind::letter }, Case { -1, GiftKind::letter } })
        EXPECT_EQ(GiftKinds::fromStored(c.stored), c.kind);
}

} // namespace
} // namespace kelvara
