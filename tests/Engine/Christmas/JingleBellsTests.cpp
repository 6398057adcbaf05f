/*
 * Checks the hanging bells through their whole course: when they are wanted, how they drop and
 * retract, what rings them and what wins. bellsWanted decides whether stepBells brings a set in or
 * sends it away, while clicks and balls go through ringBells, ballHitsBells and ballBrushesBells.
 * These share world->bellState, where a running victory blocks both the bells' coming and further
 * hits. Most tests hang a set with hangBells and call one function directly; the last one lets
 * world->step() do the work.
 */
#include "tests/Engine/Christmas/SantaFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvara {
namespace {

using testing::SantaWorld;
using Phase = JingleBells::Phase;

class JingleBellsTest : public SantaWorld {
protected:
    // The geometry below hangs from this point: ribbons are tied 28 pt under it, and the middle
    // bell's centre is at (700, 140).
    const Vec2 anchor { 700, 40 };

    // Stands far from the bells at x = 200, since its phase is what the tests need and not its
    // place.
    void standSlingshot()
    {
        Slingshot sling;
        sling.x = 200;
        sling.phase = Slingshot::Phase::standing;
        sling.surfaceID = groundWindowID;
        world->toys.slingshot = sling;
    }

    // Returns how many steps the phase lasted. The set may vanish during a step, so its presence
    // is tested before its phase, and the limit ends the loop if the phase never does.
    int stepsWhile(Phase phase, int limit = 600)
    {
        int n = 0;
        while (world->bellState.bells && world->bellState.bells->phase == phase && n < limit) {
            stepBells(*world, dt);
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
    // The fraction is dropped and odd seeds swing the other way: 7.99 counts as 7. A seed of -1
    // swings like an even one, which is what testing -1 % 2 == 1 would give, as that remainder is
    // -1 in C++.
    for (const Case c : { Case { 4, 0.9 }, Case { 4.5, 0.9 }, Case { 5, -0.9 }, Case { 7.99, -0.9 },
             Case { -1, 0.9 }, Case { -2.5, 0.9 } }) {
        const JingleBells set = JingleBells::init(c.seed);
        EXPECT_EQ(set.bells[0].spin, c.firstSpin) << c.seed;
        // The middle bell starts against the first at two thirds of its spin: 0.9 gives -0.6.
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
    world->bellState.bellsEnabled = true;
    world->bellState.bellsAnchor = anchor;
    EXPECT_FALSE(bellsWanted(*world)) << "neither the slingshot nor the decoration";
    standSlingshot();
    EXPECT_TRUE(bellsWanted(*world));
    // A slingshot that is sinking away no longer calls for the bells, though it still exists.
    world->toys.slingshot->phase = Slingshot::Phase::sinking;
    EXPECT_FALSE(bellsWanted(*world));
    world->bellState.bellsDecoration = true;
    EXPECT_TRUE(bellsWanted(*world));
    // Each veto is lifted before the next is set, so each check below depends on one condition
    // alone.
    world->bellState.bellsBlocked = true;
    EXPECT_FALSE(bellsWanted(*world));
    world->bellState.bellsBlocked = false;
    world->toys.slingshotAllowed = false;
    EXPECT_FALSE(bellsWanted(*world));
    world->toys.slingshotAllowed = true;
    world->bellState.victory = BellVictory {};
    EXPECT_FALSE(bellsWanted(*world));
}

TEST_F(JingleBellsTest, TheSetDropsInRetractsAndDropsAgainFromWhereItWas)
{
    world->time = 10; // an even second
    world->bellState.bellsEnabled = true;
    world->bellState.bellsDecoration = true;
    world->bellState.bellsAnchor = anchor;
    // A leftover count must be cleared when a new set arrives, because a first-try win is judged
    // by the shots at this set.
    world->bellState.shotsSinceBellsCame = 5;
    stepBells(*world, dt);
    ASSERT_TRUE(world->bellState.bells);
    EXPECT_EQ(world->bellState.shotsSinceBellsCame, 0);
    EXPECT_EQ(world->bellState.bells->phase, Phase::dropping);

    double highest = 0;
    // Starts at 1 for the step that brought the set in.
    int dropping = 1;
    while (world->bellState.bells->phase == Phase::dropping && dropping < 600) {
        stepBells(*world, dt);
        highest = std::max(highest, world->bellState.bells->extend);
        ++dropping;
    }
    EXPECT_NEAR(dropping * dt, 0.9, 1.5 * dt);
    EXPECT_GT(highest, 1.05) << "the drop overshoots";
    // The overshoot has to end at exactly 1, not merely near it.
    EXPECT_EQ(world->bellState.bells->extend, 1);

    world->bellState.bellsEnabled = false;
    stepBells(*world, dt);
    EXPECT_EQ(world->bellState.bells->phase, Phase::rising);
    // The extra 1 is the step above that switched to rising. The set is removed once the rise
    // ends.
    const int rising = 1 + stepsWhile(Phase::rising);
    EXPECT_FALSE(world->bellState.bells);
    EXPECT_NEAR(rising * dt, 0.5, 1.5 * dt);

    // Wanted again halfway up: the drop restarts from the present extension.
    world->bellState.bellsEnabled = true;
    for (int i = 0; i < 60; ++i)
        stepBells(*world, dt);
    world->bellState.bellsEnabled = false;
    for (int i = 0; i < 15; ++i)
        stepBells(*world, dt);
    const double extend = world->bellState.bells->extend;
    ASSERT_GT(extend, 0.3);
    world->bellState.bellsEnabled = true;
    stepBells(*world, dt);
    EXPECT_EQ(world->bellState.bells->phase, Phase::dropping);
    // The drop resumes part way along its 0.9 s: an extension of 0.5 starts at 0.225 s, plus the
    // dt of this step. Starting at 0 would snap the bells back to the top.
    EXPECT_NEAR(world->bellState.bells->phaseTime, dt + 0.45 * extend, 1e-12);
}

TEST_F(JingleBellsTest, ReduceMotionStartsStillAndEasesWithoutOvershoot)
{
    world->reduceMotion = true;
    world->time = 11; // an odd second
    world->bellState.bellsEnabled = true;
    world->bellState.bellsDecoration = true;
    world->bellState.bellsAnchor = anchor;
    stepBells(*world, dt);
    for (const JingleBell& bell : world->bellState.bells->bells)
        EXPECT_EQ(bell.spin, 0) << "they start still";
    double highest = 0;
    for (int i = 0; i < 60; ++i) {
        stepBells(*world, dt);
        highest = std::max(highest, world->bellState.bells->extend);
    }
    // Exactly 1 shows both that the set came fully down and that it went no further.
    EXPECT_EQ(highest, 1) << "no overshoot";

    // Hanging still, they feel the wind but no sway.
    for (JingleBell& bell : world->bellState.bells->bells) {
        // Clearing angle and spin removes what the drop left behind, so any spin after the step
        // must come from a force.
        bell.angle = 0;
        bell.spin = 0;
    }
    stepBells(*world, dt);
    EXPECT_EQ(world->bellState.bells->bells[0].spin, 0);
    // A positive wind gives a positive spin, the same sign as a push to the right elsewhere in
    // these tests.
    world->wind = 100;
    stepBells(*world, dt);
    EXPECT_GT(world->bellState.bells->bells[0].spin, 0);
}

TEST_F(JingleBellsTest, ThePointerOnTheBellsRibbonsAndBow)
{
    hangBells(anchor);
    EXPECT_TRUE(bellsHit(*world, bellCenter(*world, 1)));
    EXPECT_TRUE(bellsHit(*world, { 700, 100 })) << "on the middle ribbon";
    // The four points around the bow put the box's side between 30 and 36 pt from the anchor and
    // its lower edge between 45 and 50 pt below it.
    EXPECT_TRUE(bellsHit(*world, { 730, 85 })) << "in the bow box, beside every ribbon";
    EXPECT_FALSE(bellsHit(*world, { 730, 90 })) << "below the bow box";
    EXPECT_FALSE(bellsHit(*world, { 736, 60 })) << "beside the bow box";
    // With the slingshot not allowed the bells ignore the pointer, even while they still hang
    // there.
    world->toys.slingshotAllowed = false;
    EXPECT_FALSE(bellsHit(*world, bellCenter(*world, 1)));
}

TEST_F(JingleBellsTest, CentresAndTiePointsFollowTheAnchor)
{
    hangBells(anchor);
    EXPECT_EQ(bellTiePoint(*world, 0), (Vec2 { 676, 68 }));
    // Tied at (724, 68) and hanging straight down, so the ribbon length of 54 adds to y alone.
    EXPECT_EQ(bellCenter(*world, 2), (Vec2 { 724, 122 }));
    // An index past the last bell and a missing anchor both give a default point, so callers get
    // no separate sign of failure.
    EXPECT_EQ(bellCenter(*world, 3), (Vec2 {}));
    world->bellState.bellsAnchor.reset();
    EXPECT_EQ(bellCenter(*world, 0), (Vec2 {}));
}

TEST_F(JingleBellsTest, AClickSwingsTheBellsAwayWithSparkles)
{
    hangBells(anchor);
    world->time = 20;
    // The click lies left of the anchor, so the first bell gets a positive spin and the middle one
    // -0.6 of it: -0.6 × 3.5 = -2.1.
    ringBells(*world, 690, 100);
    EXPECT_EQ(world->bellState.bells->bells[0].spin, 3.5);
    EXPECT_DOUBLE_EQ(world->bellState.bells->bells[1].spin, -2.1);
    EXPECT_EQ(world->bellState.goldSparkles.size(), 8u);
    // A click on the bells also counts as play for the fox.
    EXPECT_EQ(world->foxState.lastPlayTime, 20);
    EXPECT_EQ(world->bellState.bells->lastRing, 20);
}

TEST_F(JingleBellsTest, AThrownBallRingsTheBellsWithoutAVictory)
{
    hangBells(anchor);
    Snowball ball = flyingBall(700, 150, 0, -600, false);
    // The last argument is where the ball was before this step: it rose from 160 to 150, into the
    // middle bell.
    EXPECT_TRUE(ballHitsBells(*world, ball, { 700, 160 }));
    EXPECT_FALSE(world->bellState.victory);
    EXPECT_EQ(world->bellState.bells->hits, 1);
    EXPECT_EQ(world->bellState.bells->bells[1].spin, 2) << "a ball without sideways speed still rings them";
    EXPECT_EQ(world->bellState.bells->bells[0].spin, 0.9);
    EXPECT_EQ(world->bellState.goldSparkles.size(), 8u);

    Snowball wide = flyingBall(900, 150, 0, -600, true);
    EXPECT_FALSE(ballHitsBells(*world, wide, { 900, 160 }));

    // A slingshot ball with winning off only rings them too.
    world->bellState.bellsWin = false;
    Snowball slung = flyingBall(700, 150, 400, -600, true);
    EXPECT_TRUE(ballHitsBells(*world, slung, { 690, 160 }));
    EXPECT_FALSE(world->bellState.victory);
    EXPECT_EQ(world->bellState.bells->hits, 2);
}

TEST_F(JingleBellsTest, TheBowCountsAsTheMiddleBell)
{
    hangBells(anchor);
    world->bellState.shotsSinceBellsCame = 2;
    // Flies in from the right at the height of the bow, well above the bells themselves.
    Snowball ball = flyingBall(735, 66, -300, 0, true);
    EXPECT_TRUE(ballHitsBells(*world, ball, { 740, 66 }));
    ASSERT_TRUE(world->bellState.victory);
    EXPECT_EQ(world->bellState.victory->hitBell, 1);
    EXPECT_FALSE(world->bellState.victory->firstTry) << "not the first shot at this set";
    // The victory is placed at the middle bell's centre, not where the ball met the bow.
    EXPECT_EQ(world->bellState.victory->hitX, bellCenter(*world, 1).x);
}

TEST_F(JingleBellsTest, TheFirstSlingshotHitWinsFirstTry)
{
    hangBells(anchor);
    // The count already includes the ball in flight, so 1 means the first shot at this set.
    world->bellState.shotsSinceBellsCame = 1;
    // Fixes the random draw, which makes wordSeed a known 2500.
    effect->randomValue = 0.5;
    Snowball ball = flyingBall(676, 118, 0, -600, true);
    EXPECT_TRUE(ballHitsBells(*world, ball, { 676, 128 }));
    ASSERT_TRUE(world->bellState.victory);
    EXPECT_TRUE(world->bellState.victory->firstTry);
    EXPECT_EQ(world->bellState.victory->hitBell, 0);
    EXPECT_EQ(world->bellState.victory->wordSeed, 2500);
    EXPECT_EQ(world->bellState.victories, 1);
    EXPECT_TRUE(world->bellState.goldSparkles.empty()) << "the victory makes its own burst";

    // The same flight as before, so only the running victory can turn it away; the win must not be
    // counted twice.
    Snowball again = flyingBall(676, 118, 0, -600, true);
    EXPECT_FALSE(ballHitsBells(*world, again, { 676, 128 })) << "no hits while a victory runs";
    EXPECT_EQ(world->bellState.victories, 1);
}

TEST_F(JingleBellsTest, ANearMissSwingsOncePerBallAndIsShownEveryThirdShot)
{
    hangBells(anchor);
    world->toys.slingshotShots = 4;
    // Starts from the middle bell's centre, adds its radius of 17, and ends at x = 745, close
    // enough to count as a near miss.
    Snowball ball = flyingBall(700 + 17 + 8 + 20, 140, 300, -300, true);
    ballBrushesBells(*world, ball);
    EXPECT_TRUE(ball.nearMissChecked);
    ASSERT_TRUE(world->bellState.soClose);
    EXPECT_EQ(world->bellState.soCloseShot, 4);
    // The note sits 16 pt under the lower rim of the middle bell.
    EXPECT_EQ(world->bellState.soClose->y, 140 + 17 + 16);
    EXPECT_NEAR(world->bellState.bells->bells[0].spin, 1.2, 1e-12);
    // The flag set on the ball by the first call stops the second from adding more swing.
    ballBrushesBells(*world, ball);
    EXPECT_NEAR(world->bellState.bells->bells[0].spin, 1.2, 1e-12) << "once per ball";

    struct Shot {
        int shots;
        int shownAt;
    };
    // The note returns once three shots have passed since it was last shown: 6 - 4 = 2 keeps shot
    // 4, 7 - 4 = 3 shows it anew, and 8 - 7 = 1 keeps shot 7.
    for (const Shot s : { Shot { 6, 4 }, Shot { 7, 7 }, Shot { 8, 7 } }) {
        world->toys.slingshotShots = s.shots;
        Snowball next = flyingBall(745, 140, 300, -300, true);
        ballBrushesBells(*world, next);
        // The ball is marked even when no note is shown, so it is not examined again on later
        // steps.
        EXPECT_TRUE(next.nearMissChecked);
        EXPECT_EQ(world->bellState.soCloseShot, s.shownAt) << s.shots;
    }

    Snowball thrown = flyingBall(745, 140, 300, -300, false);
    ballBrushesBells(*world, thrown);
    EXPECT_FALSE(thrown.nearMissChecked) << "only slingshot balls count";
}

TEST_F(JingleBellsTest, SantaPassingByAndTheHangingHint)
{
    hangBells(anchor);
    world->santaState.santa = SantaFlight {};
    // Close to the bells and flying left, which is why the spin below must be negative.
    world->santaState.santa->x = 750;
    world->santaState.santa->y = 150;
    world->santaState.santa->direction = -1;
    world->time = 30;
    stepBells(*world, dt);
    EXPECT_LT(world->bellState.bells->bells[0].spin, 0);
    EXPECT_EQ(world->bellState.bells->lastRing, 30);

    // A pending hint is kept, not dropped, until a slingshot stands; then the step clears it and
    // stamps the time.
    world->bellState.bellsHintPending = true;
    stepBells(*world, dt);
    EXPECT_TRUE(world->bellState.bellsHintPending) << "no slingshot yet";
    standSlingshot();
    stepBells(*world, dt);
    EXPECT_FALSE(world->bellState.bellsHintPending);
    EXPECT_EQ(world->bellState.bellsHintAt, world->time);
}

} // namespace
} // namespace kelvara

namespace kelvara {
namespace {

using testing::SantaWorld;

// Goes through world->step(), so it also covers the order in which the world moves balls, tests
// hits and runs the victory.
class BellsInTheWorldTest : public SantaWorld { };

TEST_F(BellsInTheWorldTest, ASlingshotBallFlyingIntoTheBellsWinsThroughTheWorldStep)
{
    hangBells({ 700, 40 });
    world->bellState.shotsSinceBellsCame = 1;
    // Starts 80 pt straight below the middle bell's centre and flies up at it.
    Snowball& ball = addBall(700, 220, 8, Snowball::State::flying);
    ball.vy = -700;
    // Without this the ball would ring the bells but could not win.
    ball.fromSlingshot = true;
    // Copied now because the reference must not be used once the world has removed the ball.
    const std::uint32_t id = ball.id;
    // Ends at the win; the step limit keeps a miss from looping on and leaves the assertion below
    // to report it.
    for (int i = 0; i < 20 && !world->bellState.victory; ++i)
        world->step();
    ASSERT_TRUE(world->bellState.victory);
    EXPECT_TRUE(world->bellState.victory->firstTry);
    EXPECT_FALSE(findBall(*world, id)) << "the ball that hit is gone";
    EXPECT_EQ(world->bellState.victories, 1);

    // The world runs the whole celebration: the visit comes and goes and the bells come back.
    for (int i = 0; i < 60 * 20 && victoryUnderway(*world); ++i)
        world->step();
    // Tells a finished celebration from one that merely ran into the step limit.
    EXPECT_FALSE(victoryUnderway(*world));
    EXPECT_EQ(world->santaState.visitGiftsDropped, 1);
    ASSERT_TRUE(world->santaState.gift);
    EXPECT_TRUE(world->santaState.gift->fromVisit);
    // The victory had kept the bells unwanted, so one step after its end is enough to bring a new
    // set.
    world->step();
    EXPECT_TRUE(world->bellState.bells) << "still wanted, they drop in again";
}

} // namespace
} // namespace kelvara
