/*
 * Plays the bell victory step by step in a SantaWorld: the burst, the falling bells, the confetti
 * and Santa's visit. Most tests start with win(), which makes a real hit, then advance the world
 * by fixed steps and read bellState and santaState. The confetti and falling-bell tests fill those
 * lists by hand and step them alone. stepBellVictory does not move Santa's flight, so a test that
 * needs the visit to finish must step Santa as well.
 */
#include "tests/Engine/Christmas/SantaFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvara {
namespace {

using testing::SantaWorld;

class BellVictoryTest : public SantaWorld {
protected:
    const Vec2 anchor { 700, 40 };

    // Bells hanging and a slingshot ball that has just hit the middle one.
    void win()
    {
        hangBells(anchor);
        world->bellState.shotsSinceBellsCame = 1;
        Snowball ball = flyingBall(700, 150, 0, -600, true);
        // A failed ASSERT leaves win() but not the test that called it.
        ASSERT_TRUE(ballHitsBells(*world, ball, { 700, 160 }));
        ASSERT_TRUE(world->bellState.victory);
    }

    void stepVictory(double seconds)
    {
        // Sixty steps make a second; rounding keeps a product such as 1.9 * 60 at 114 steps even
        // if it falls a hair short.
        for (int i = 0; i < static_cast<int>(std::round(seconds * 60)); ++i)
            stepBellVictory(*world, dt);
    }
};

TEST_F(BellVictoryTest, TheOpeningBurstTheFallingBellsAndTheConfetti)
{
    win();
    const int flakesBefore = effect->burstFlakes; // the hit itself bursts the ball's snow
    // Counts the steps until the given flag of the victory is set. The limit of 60 lets a flag
    // that never comes fail the test instead of hanging it. The victory must still exist, since
    // the flag is read through it.
    const auto stepUntil = [&](bool BellVictory::*flag) {
        int n = 0;
        while (!(*world->bellState.victory.*flag) && n < 60) {
            stepBellVictory(*world, dt);
            ++n;
        }
        return n;
    };
    // One and a half steps of slack let the flag come a step early or late, as sums of dt are not
    // exact.
    EXPECT_NEAR(stepUntil(&BellVictory::burstDone) * dt, 0.05, 1.5 * dt);
    EXPECT_EQ(world->bellState.goldSparkles.size(), 24u);
    EXPECT_EQ(effect->burstFlakes - flakesBefore, 14);
    EXPECT_TRUE(world->bellState.bells) << "the bells hang on until 0.08 s";

    // The count starts anew, so the 3 steps up to the burst are added back. At sixty steps a
    // second, 2 more make 5 / 60 = 0.083 s, the first step past 0.08.
    EXPECT_NEAR((3 + stepUntil(&BellVictory::fell)) * dt, 0.08, 1.5 * dt);
    EXPECT_FALSE(world->bellState.bells);
    ASSERT_EQ(world->bellState.fallingBells.size(), 4u);
    EXPECT_EQ(world->bellState.fallingBells[3].kind, FallingBell::bowKind);
    EXPECT_EQ(world->bellState.fallingBells[3].radius, 29.4);
    EXPECT_EQ(world->bellState.fallingBells[1].radius, 17);
    EXPECT_TRUE(world->bellState.confetti.empty());

    stepUntil(&BellVictory::confettiDone);
    EXPECT_TRUE(world->bellState.victory->confettiDone);
    ASSERT_EQ(world->bellState.confetti.size(), 110u);
    int stars = 0;
    for (std::size_t k = 0; k < world->bellState.confetti.size(); ++k) {
        const Confetti& piece = world->bellState.confetti[k];
        stars += piece.star ? 1 : 0;
        // Colours run in fives: piece 7 gets 7 % 5 - 1 = 1. A remainder of 0 would give -1, so
        // those pieces pass only as stars, which take colour 0. One star in five of 110 pieces
        // makes the 22 below.
        EXPECT_EQ(piece.colour, piece.star ? 0 : static_cast<int>(k % 5) - 1);
        EXPECT_LT(piece.y, 25) << "above the visible top";
    }
    EXPECT_EQ(stars, 22);
}

TEST_F(BellVictoryTest, ReduceMotionMakesFewerStillerPieces)
{
    // Set before the hit, so that the whole victory runs with it.
    world->reduceMotion = true;
    win();
    stepVictory(0.2);
    EXPECT_EQ(world->bellState.confetti.size(), 35u);
    for (const Confetti& piece : world->bellState.confetti) {
        EXPECT_EQ(piece.spin, 0);
        EXPECT_EQ(piece.flipSpeed, 0);
    }
    // The opening burst is thinned too, but not below half of the usual 24 sparkles.
    EXPECT_GE(world->bellState.goldSparkles.size(), 12u);
    EXPECT_LT(world->bellState.goldSparkles.size(), 24u);
}

TEST_F(BellVictoryTest, ConfettiOverItsCapLosesItsFirstPieces)
{
    // The x values number the old pieces, so the checks below can tell which of them survived.
    for (int i = 0; i < 100; ++i) {
        Confetti piece;
        piece.x = 1000 + i;
        piece.life = 10;
        world->bellState.confetti.push_back(piece);
    }
    const std::size_t capacity = world->bellState.confetti.capacity();
    burstConfetti(*world);
    // 100 old and 110 new pieces make 210, and the cap of 130 drops the first 80. Old piece 80 (x
    // 1080) is now first, old piece 99 sits at index 19 and the new ones start at 20.
    ASSERT_EQ(world->bellState.confetti.size(), 130u);
    EXPECT_EQ(world->bellState.confetti[0].x, 1080);
    EXPECT_EQ(world->bellState.confetti[19].x, 1099);
    EXPECT_LT(world->bellState.confetti[20].x, 1000);
    // An unchanged capacity shows that the burst did not have to grow the list's storage.
    EXPECT_EQ(world->bellState.confetti.capacity(), capacity);
}

TEST_F(BellVictoryTest, ConfettiSettlesFadesAndLeavesBelowTheScreen)
{
    Confetti piece;
    piece.vy = 260;
    piece.life = 3;
    world->bellState.confetti.push_back(piece);
    Confetti low = piece;
    // Far enough below the screen to be removed in the first step, while the other piece stays.
    low.y = 956 + 31;
    world->bellState.confetti.push_back(low);
    stepConfetti(*world, dt);
    ASSERT_EQ(world->bellState.confetti.size(), 1u);
    // The fall speed is drawn towards 110 at a rate of 1.6 a second: with dt at 1/60, 260 becomes
    // 260 - 150 * 1.6 / 60 = 256.
    EXPECT_NEAR(world->bellState.confetti[0].vy, 260 + (110 - 260) * 1.6 * dt, 1e-9);
    const auto opacityAt = [](double age) {
        Confetti aged;
        aged.age = age;
        aged.life = 3;
        return aged.opacity();
    };
    // A piece fades in from nothing, is fully opaque at one second and is back to half with 0.3 s
    // of its 3 s life left.
    EXPECT_EQ(opacityAt(0), 0);
    EXPECT_EQ(opacityAt(1), 1);
    EXPECT_NEAR(opacityAt(2.7), 0.5, 1e-9);
}

TEST_F(BellVictoryTest, SantaVisitsAtTwoSecondsAndTheVictoryEndsWhenAllIsOver)
{
    win();
    stepVictory(1.9);
    EXPECT_FALSE(world->santaState.santa);
    // Steps from 1.9 s to 2.1 s, across the moment of the visit.
    stepVictory(0.2);
    ASSERT_TRUE(world->santaState.santa);
    EXPECT_TRUE(world->santaState.santa->visit);
    EXPECT_TRUE(world->bellState.victory->santaSent);
    EXPECT_TRUE(victoryUnderway(*world));

    // Both are stepped because the victory outlasts the visit. The limit of 30 seconds' worth of
    // steps keeps a victory that never ends from hanging the test.
    for (int i = 0; i < 60 * 30 && world->bellState.victory; ++i) {
        stepSanta(*world, dt);
        stepBellVictory(*world, dt);
    }
    EXPECT_FALSE(world->bellState.victory);
    EXPECT_FALSE(world->santaState.santa);
    EXPECT_TRUE(world->bellState.fallingBells.empty());
    EXPECT_FALSE(victoryUnderway(*world));
    EXPECT_EQ(world->santaState.visitGiftsDropped, 1);
    EXPECT_EQ(world->bellState.victories, 1);
}

TEST_F(BellVictoryTest, AVisitWaitsForAFlightInTheAirUntilThirtySeconds)
{
    win();
    world->santaState.santa = SantaFlight {}; // a flight that never moves on here
    stepVictory(29.9);
    ASSERT_TRUE(world->bellState.victory);
    EXPECT_FALSE(world->bellState.victory->santaSent);
    // At 30.1 s the victory gives up waiting. The flight in the air stays the ordinary one and is
    // not turned into a visit.
    stepVictory(0.2);
    EXPECT_FALSE(world->bellState.victory);
    EXPECT_FALSE(world->santaState.santa->visit);
}

TEST_F(BellVictoryTest, WhileSnowPlayMeltsTheClockStopsButThePiecesMove)
{
    win();
    stepVictory(0.5);
    const double t = world->bellState.victory->t;
    const double confettiY = world->bellState.confetti[0].y;
    world->snowPlayMelts = true;
    stepVictory(1);
    // Compared exactly: not even one step may be added to the clock.
    EXPECT_EQ(world->bellState.victory->t, t);
    EXPECT_FALSE(world->santaState.santa);
    EXPECT_GT(world->bellState.confetti[0].y, confettiY);
}

TEST_F(BellVictoryTest, FallingBellsBounceOnceTheBowFluttersAndStraysVanish)
{
    FallingBell bell;
    bell.x = 400;
    bell.y = 800;
    bell.radius = 11;
    bell.burstAfter = 5;
    FallingBell bow = bell;
    bow.x = 600;
    bow.kind = FallingBell::bowKind;
    bow.radius = 29.4;
    FallingBell stray = bell;
    // Already 59 past 1470 and moving outwards at 120 a second, so one step of 1/60 s carries it 2
    // further and out of the list.
    stray.x = 1470 + 59;
    stray.vx = 120;
    world->bellState.fallingBells = { bell, bow, stray };

    stepFallingBells(*world, dt);
    ASSERT_EQ(world->bellState.fallingBells.size(), 2u) << "the stray left the screen";
    double bowFastest = 0;
    bool bounced = false;
    for (int i = 0; i < 120; ++i) {
        stepFallingBells(*world, dt);
        const FallingBell& b = world->bellState.fallingBells[0];
        if (!bounced && b.bounced) {
            bounced = true;
            EXPECT_LT(b.vy, 0);
            // The bell is set back to its resting height in the step in which it bounces, 8.8
            // above the ground for a radius of 11.
            EXPECT_DOUBLE_EQ(b.y, groundTop() - 0.8 * 11);
        }
        if (world->bellState.fallingBells.size() > 1)
            bowFastest = std::max(bowFastest, world->bellState.fallingBells[1].vy);
    }
    EXPECT_TRUE(bounced);
    EXPECT_LE(bowFastest, 300);
    for (const FallingBell& b : world->bellState.fallingBells) {
        ASSERT_TRUE(b.landedFor);
        EXPECT_EQ(b.vx, 0);
    }
    EXPECT_FALSE(world->bellState.fallingBells[1].bounced) << "the bow never bounces";

    // Both have landed by now, so five more seconds cover their burstAfter of 5. The stray left
    // without bursting, hence 2 * 8 sparkles.
    for (int i = 0; i < 5 * 60; ++i)
        stepFallingBells(*world, dt);
    EXPECT_TRUE(world->bellState.fallingBells.empty());
    EXPECT_EQ(world->bellState.goldSparkles.size(), 16u) << "each burst into 8 sparkles";
}

TEST_F(BellVictoryTest, WakingPlacesTheOwedGiftOrDropsItsParachute)
{
    win();
    // Called before the two-second mark, so no visit has been sent. The gift it would have brought
    // is put straight on the ground, marked as bounced and counted as dropped.
    EXPECT_TRUE(finishVictoryNow(*world));
    EXPECT_FALSE(world->bellState.victory);
    EXPECT_TRUE(world->bellState.fallingBells.empty());
    ASSERT_TRUE(world->santaState.gift);
    EXPECT_TRUE(world->santaState.gift->fromVisit);
    EXPECT_TRUE(world->santaState.gift->bounced);
    EXPECT_FALSE(world->santaState.gift->parachute);
    EXPECT_DOUBLE_EQ(world->santaState.gift->y, groundTop() - 40);
    EXPECT_EQ(world->santaState.visitGiftsDropped, 1);
    EXPECT_FALSE(finishVictoryNow(*world)) << "nothing more is owed";

    // During the parachute descent: the gift falls on without it.
    world->santaState.gift.reset();
    sendSantaVisit(*world);
    // Steps the flight until it lets go of the gift, which is then still on its parachute.
    while (!world->santaState.gift)
        stepSantaFlight(*world, dt);
    EXPECT_TRUE(finishVictoryNow(*world));
    EXPECT_FALSE(world->santaState.santa);
    EXPECT_FALSE(world->santaState.gift->parachute);
    EXPECT_EQ(world->santaState.visitGiftsDropped, 2);

    // An unopened gift already out stays; the owed one is not placed.
    world->santaState.gift = SantaGift {};
    world->santaState.gift->x = 300;
    sendSantaVisit(*world);
    EXPECT_FALSE(finishVictoryNow(*world));
    EXPECT_EQ(world->santaState.gift->x, 300);
    EXPECT_EQ(world->santaState.visitGiftsDropped, 2);
}

} // namespace
} // namespace kelvara
