#include "tests/Engine/Christmas/SantaFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvara {
namespace {

using testing::SantaWorld;
using Phase = JingleBells::Phase;

class JingleBellsTest : public SantaWorld {
protected:
    const Vec2 anchor { 700, 40 };

    void standSlingshot()
    {
        Slingshot sling;
        sling.x = 200;
        sling.phase = Slingshot::Phase::standing;
        sling.surfaceID = groundWindowID;
        world->slingshot = sling;
    }

    int stepsWhile(Phase phase, int limit = 600)
    {
        int n = 0;
        while (world->bells && world->bells->phase == phase && n < limit) {
            world->stepBells(dt);
            ++n;
        }
        return n;
    }
};

TEST(JingleBellsInitTest, TheSeedPicksTheSwingDirection)
{
    struct Case {
        double seed;
        double firstSpin;
    };
    for (const Case c : { Case { 4, 0.9 }, Case { 4.5, 0.9 }, Case { 5, -0.9 }, Case { 7.99, -0.9 },
             Case { -1, 0.9 }, Case { -2.5, 0.9 } }) {
        const JingleBells set = JingleBells::init(c.seed);
        EXPECT_EQ(set.bells[0].spin, c.firstSpin) << c.seed;
        EXPECT_DOUBLE_EQ(set.bells[1].spin, -c.firstSpin * 0.6 / 0.9) << c.seed;
        EXPECT_EQ(set.phase, Phase::dropping);
        EXPECT_EQ(set.extend, 0);
        EXPECT_EQ(set.lastRing, -10);
    }
    const JingleBells set = JingleBells::init(0);
    EXPECT_EQ(set.bells[1].radius, 17);
    EXPECT_EQ(set.bells[1].length, 72);
    EXPECT_EQ(set.bells[2].tieX, 24);
}

TEST_F(JingleBellsTest, BellsComeOnlyWhenWanted)
{
    world->bellsEnabled = true;
    world->bellsAnchor = anchor;
    EXPECT_FALSE(world->bellsWanted()) << "neither the slingshot nor the decoration";
    standSlingshot();
    EXPECT_TRUE(world->bellsWanted());
    world->slingshot->phase = Slingshot::Phase::sinking;
    EXPECT_FALSE(world->bellsWanted());
    world->bellsDecoration = true;
    EXPECT_TRUE(world->bellsWanted());
    world->bellsBlocked = true;
    EXPECT_FALSE(world->bellsWanted());
    world->bellsBlocked = false;
    world->slingshotAllowed = false;
    EXPECT_FALSE(world->bellsWanted());
    world->slingshotAllowed = true;
    world->victory = BellVictory {};
    EXPECT_FALSE(world->bellsWanted());
}

TEST_F(JingleBellsTest, TheSetDropsInRetractsAndDropsAgainFromWhereItWas)
{
    world->time = 10; // an even second
    world->bellsEnabled = true;
    world->bellsDecoration = true;
    world->bellsAnchor = anchor;
    world->shotsSinceBellsCame = 5;
    world->stepBells(dt);
    ASSERT_TRUE(world->bells);
    EXPECT_EQ(world->shotsSinceBellsCame, 0);
    EXPECT_EQ(world->bells->phase, Phase::dropping);

    double highest = 0;
    int dropping = 1;
    while (world->bells->phase == Phase::dropping && dropping < 600) {
        world->stepBells(dt);
        highest = std::max(highest, world->bells->extend);
        ++dropping;
    }
    EXPECT_NEAR(dropping * dt, 0.9, 1.5 * dt);
    EXPECT_GT(highest, 1.05) << "the drop overshoots";
    EXPECT_EQ(world->bells->extend, 1);

    world->bellsEnabled = false;
    world->stepBells(dt);
    EXPECT_EQ(world->bells->phase, Phase::rising);
    const int rising = 1 + stepsWhile(Phase::rising);
    EXPECT_FALSE(world->bells);
    EXPECT_NEAR(rising * dt, 0.5, 1.5 * dt);

    // Wanted again halfway up: the drop restarts from the present extension.
    world->bellsEnabled = true;
    for (int i = 0; i < 60; ++i)
        world->stepBells(dt);
    world->bellsEnabled = false;
    for (int i = 0; i < 15; ++i)
        world->stepBells(dt);
    const double extend = world->bells->extend;
    ASSERT_GT(extend, 0.3);
    world->bellsEnabled = true;
    world->stepBells(dt);
    EXPECT_EQ(world->bells->phase, Phase::dropping);
    EXPECT_NEAR(world->bells->phaseTime, dt + 0.45 * extend, 1e-12);
}

TEST_F(JingleBellsTest, ReduceMotionStartsStillAndEasesWithoutOvershoot)
{
    world->reduceMotion = true;
    world->time = 11; // an odd second
    world->bellsEnabled = true;
    world->bellsDecoration = true;
    world->bellsAnchor = anchor;
    world->stepBells(dt);
    for (const JingleBell& bell : world->bells->bells)
        EXPECT_EQ(bell.spin, 0) << "they start still";
    double highest = 0;
    for (int i = 0; i < 60; ++i) {
        world->stepBells(dt);
        highest = std::max(highest, world->bells->extend);
    }
    EXPECT_EQ(highest, 1) << "no overshoot";

    // Hanging still, they feel the wind but no sway.
    for (JingleBell& bell : world->bells->bells) {
        bell.angle = 0;
        bell.spin = 0;
    }
    world->stepBells(dt);
    EXPECT_EQ(world->bells->bells[0].spin, 0);
    world->wind = 100;
    world->stepBells(dt);
    EXPECT_GT(world->bells->bells[0].spin, 0);
}

TEST_F(JingleBellsTest, ThePointerOnTheBellsRibbonsAndBow)
{
    hangBells(anchor);
    EXPECT_TRUE(world->bellsHit(world->bellCenter(1)));
    EXPECT_TRUE(world->bellsHit({ 700, 100 })) << "on the middle ribbon";
    EXPECT_TRUE(world->bellsHit({ 730, 85 })) << "in the bow box, beside every ribbon";
    EXPECT_FALSE(world->bellsHit({ 730, 90 })) << "below the bow box";
    EXPECT_FALSE(world->bellsHit({ 736, 60 })) << "beside the bow box";
    world->slingshotAllowed = false;
    EXPECT_FALSE(world->bellsHit(world->bellCenter(1)));
}

TEST_F(JingleBellsTest, CentresAndTiePointsFollowTheAnchor)
{
    hangBells(anchor);
    EXPECT_EQ(world->bellTiePoint(0), (Vec2 { 676, 68 }));
    EXPECT_EQ(world->bellCenter(2), (Vec2 { 724, 122 }));
    EXPECT_EQ(world->bellCenter(3), (Vec2 {}));
    world->bellsAnchor.reset();
    EXPECT_EQ(world->bellCenter(0), (Vec2 {}));
}

TEST_F(JingleBellsTest, AClickSwingsTheBellsAwayWithSparkles)
{
    hangBells(anchor);
    world->time = 20;
    world->ringBells(690, 100);
    EXPECT_EQ(world->bells->bells[0].spin, 3.5);
    EXPECT_DOUBLE_EQ(world->bells->bells[1].spin, -2.1);
    EXPECT_EQ(world->goldSparkles.size(), 8u);
    EXPECT_EQ(world->lastPlayTime, 20);
    EXPECT_EQ(world->bells->lastRing, 20);
}

TEST_F(JingleBellsTest, AThrownBallRingsTheBellsWithoutAVictory)
{
    hangBells(anchor);
    Snowball ball = flyingBall(700, 150, 0, -600, false);
    EXPECT_TRUE(world->ballHitsBells(ball, { 700, 160 }));
    EXPECT_FALSE(world->victory);
    EXPECT_EQ(world->bells->hits, 1);
    EXPECT_EQ(world->bells->bells[1].spin, 2) << "a ball without sideways speed still rings them";
    EXPECT_EQ(world->bells->bells[0].spin, 0.9);
    EXPECT_EQ(world->goldSparkles.size(), 8u);

    Snowball wide = flyingBall(900, 150, 0, -600, true);
    EXPECT_FALSE(world->ballHitsBells(wide, { 900, 160 }));

    // A slingshot ball with winning off only rings them too.
    world->bellsWin = false;
    Snowball slung = flyingBall(700, 150, 400, -600, true);
    EXPECT_TRUE(world->ballHitsBells(slung, { 690, 160 }));
    EXPECT_FALSE(world->victory);
    EXPECT_EQ(world->bells->hits, 2);
}

TEST_F(JingleBellsTest, TheBowCountsAsTheMiddleBell)
{
    hangBells(anchor);
    world->shotsSinceBellsCame = 2;
    Snowball ball = flyingBall(735, 66, -300, 0, true);
    EXPECT_TRUE(world->ballHitsBells(ball, { 740, 66 }));
    ASSERT_TRUE(world->victory);
    EXPECT_EQ(world->victory->hitBell, 1);
    EXPECT_FALSE(world->victory->firstTry) << "not the first shot at this set";
    EXPECT_EQ(world->victory->hitX, world->bellCenter(1).x);
}

TEST_F(JingleBellsTest, TheFirstSlingshotHitWinsFirstTry)
{
    hangBells(anchor);
    world->shotsSinceBellsCame = 1;
    effect->randomValue = 0.5;
    Snowball ball = flyingBall(676, 118, 0, -600, true);
    EXPECT_TRUE(world->ballHitsBells(ball, { 676, 128 }));
    ASSERT_TRUE(world->victory);
    EXPECT_TRUE(world->victory->firstTry);
    EXPECT_EQ(world->victory->hitBell, 0);
    EXPECT_EQ(world->victory->wordSeed, 2500);
    EXPECT_EQ(world->victories, 1);
    EXPECT_TRUE(world->goldSparkles.empty()) << "the victory makes its own burst";

    Snowball again = flyingBall(676, 118, 0, -600, true);
    EXPECT_FALSE(world->ballHitsBells(again, { 676, 128 })) << "no hits while a victory runs";
    EXPECT_EQ(world->victories, 1);
}

TEST_F(JingleBellsTest, ANearMissSwingsOncePerBallAndIsShownEveryThirdShot)
{
    hangBells(anchor);
    world->slingshotShots = 4;
    Snowball ball = flyingBall(700 + 17 + 8 + 20, 140, 300, -300, true);
    world->ballBrushesBells(ball);
    EXPECT_TRUE(ball.nearMissChecked);
    ASSERT_TRUE(world->soClose);
    EXPECT_EQ(world->soCloseShot, 4);
    EXPECT_EQ(world->soClose->y, 140 + 17 + 16);
    EXPECT_NEAR(world->bells->bells[0].spin, 1.2, 1e-12);
    world->ballBrushesBells(ball);
    EXPECT_NEAR(world->bells->bells[0].spin, 1.2, 1e-12) << "once per ball";

    struct Shot {
        int shots;
        int shownAt;
    };
    for (const Shot s : { Shot { 6, 4 }, Shot { 7, 7 }, Shot { 8, 7 } }) {
        world->slingshotShots = s.shots;
        Snowball next = flyingBall(745, 140, 300, -300, true);
        world->ballBrushesBells(next);
        EXPECT_TRUE(next.nearMissChecked);
        EXPECT_EQ(world->soCloseShot, s.shownAt) << s.shots;
    }

    Snowball thrown = flyingBall(745, 140, 300, -300, false);
    world->ballBrushesBells(thrown);
    EXPECT_FALSE(thrown.nearMissChecked) << "only slingshot balls count";
}

TEST_F(JingleBellsTest, SantaPassingByAndTheHangingHint)
{
    hangBells(anchor);
    world->santa = SantaFlight {};
    world->santa->x = 750;
    world->santa->y = 150;
    world->santa->direction = -1;
    world->time = 30;
    world->stepBells(dt);
    EXPECT_LT(world->bells->bells[0].spin, 0);
    EXPECT_EQ(world->bells->lastRing, 30);

    world->bellsHintPending = true;
    world->stepBells(dt);
    EXPECT_TRUE(world->bellsHintPending) << "no slingshot yet";
    standSlingshot();
    world->stepBells(dt);
    EXPECT_FALSE(world->bellsHintPending);
    EXPECT_EQ(world->bellsHintAt, world->time);
}

} // namespace
} // namespace kelvara

namespace kelvara {
namespace {

using testing::SantaWorld;

class BellsInTheWorldTest : public SantaWorld { };

TEST_F(BellsInTheWorldTest, ASlingshotBallFlyingIntoTheBellsWinsThroughTheWorldStep)
{
    hangBells({ 700, 40 });
    world->shotsSinceBellsCame = 1;
    Snowball& ball = addBall(700, 220, 8, Snowball::State::flying);
    ball.vy = -700;
    ball.fromSlingshot = true;
    const std::uint32_t id = ball.id;
    for (int i = 0; i < 20 && !world->victory; ++i)
        world->step();
    ASSERT_TRUE(world->victory);
    EXPECT_TRUE(world->victory->firstTry);
    EXPECT_FALSE(world->findBall(id)) << "the ball that hit is gone";
    EXPECT_EQ(world->victories, 1);

    // The world runs the whole celebration: the visit comes and goes and the bells come back.
    for (int i = 0; i < 60 * 20 && world->victoryUnderway(); ++i)
        world->step();
    EXPECT_FALSE(world->victoryUnderway());
    EXPECT_EQ(world->visitGiftsDropped, 1);
    ASSERT_TRUE(world->gift);
    EXPECT_TRUE(world->gift->fromVisit);
    world->step();
    EXPECT_TRUE(world->bells) << "still wanted, they drop in again";
}

} // namespace
} // namespace kelvara
