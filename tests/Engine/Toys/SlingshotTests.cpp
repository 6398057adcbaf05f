/*
 * Checks a slingshot toy through its whole life in a simulated world: being placed, rising,
 * loading, pulling, firing, being carried, falling and sinking away. The fixture adds shortcuts to
 * ToyWorld that bring the slingshot to a wanted state, and the tests then call the engine's free
 * functions and read the results back from world->toys. Order matters: a pouch loads when the
 * slingshot is standing, a pull needs a loaded ball, and a release needs a pull. Much of the
 * behaviour, such as following a pile, falling or noticing a lost ball, shows up after a call to
 * stepSlingshot. Expected numbers assume a screen 1470 points wide and 956 high with 10 points of
 * ground snow.
 */
#include "tests/Engine/Toys/ToyFixtures.hpp"

#include <cmath>
#include <limits>
#include <numbers>
#include <vector>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

constexpr double dt = Simulation::fixedStep;
constexpr double footOnGround = 956 - 10 + 7; // 7 points down into the 10 points of ground snow

double distance(Vec2 a, Vec2 b)
{
    return std::hypot(a.x - b.x, a.y - b.y);
}

class SlingshotWorld : public ToyWorld {
protected:
    // A standing slingshot on the ground at x.
    Slingshot& standAt(double x)
    {
        EXPECT_TRUE(placeSlingshot(*world, x));
        // A fresh slingshot is still rising and would refuse to load, so the phase is set by hand
        // instead of stepping through the rise. Placing also replaces a slingshot that is already
        // there, which lets one test call this several times.
        world->toys.slingshot->phase = Slingshot::Phase::standing;
        return *world->toys.slingshot;
    }

    // A standing slingshot at x with a ball scooped into its pouch.
    Slingshot& loadedAt(double x)
    {
        standAt(x);
        EXPECT_TRUE(grabSlingshotPouch(*world));
        return *world->toys.slingshot;
    }

    // Both helpers ask the slingshot anew on each call, so a value needed after a release or a
    // step must be copied beforehand.
    Vec2 rest() const { return world->toys.slingshot->restPoint(world->reduceMotion); }
    Vec2 pouch() const { return world->toys.slingshot->pouchPosition(world->reduceMotion); }

    // Pulls the pouch to rest + (dx, dy).
    bool pullBy(double dx, double dy) { return pullSlingshot(*world, rest().x + dx, rest().y + dy); }

    void stepSling(int n)
    {
        // A sinking slingshot disappears from the world when it is done, so the loop checks for it
        // before each step instead of dereferencing nothing.
        for (int i = 0; i < n && world->toys.slingshot; ++i)
            stepSlingshot(*world, dt);
    }
};

} // namespace

TEST_F(SlingshotWorld, PlacesBesideTheDockOrAtAFifthOfTheWidthWithinTheMargins)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Row {
        std::optional<double> x;
        bool dock;
        double expected;
    };
    // Without an x the spot is 1470 / 5 = 294, or 70 points left of a Dock that starts at 500,
    // which gives 430. A given x is kept within 43 and 1470 - 43 = 1427. NaN ends at 294 even with
    // a Dock present, so it is not treated like a missing x. A valid 800 stays put although it
    // lies within the Dock's span of 500 to 900.
    const std::vector<Row> rows {
        { std::nullopt, false, 294 },
        { std::nullopt, true, 430 },
        { 5.0, false, 43 },
        { 1e9, false, 1427 },
        { nan, true, 294 },
        { 800.0, true, 800 },
    };
    for (const Row& row : rows) {
        world->dockBox.reset();
        if (row.dock)
            world->dockBox = WindowRect { dockWindowID, 500, 900, 400, 56 };
        // The effect keeps counting over all rows, so the flakes of one placement are the
        // difference to this earlier value.
        const int bursts = effect->burstFlakes;
        ASSERT_TRUE(placeSlingshot(*world, row.x));
        const Slingshot& s = *world->toys.slingshot;
        EXPECT_DOUBLE_EQ(s.x, row.expected);
        EXPECT_DOUBLE_EQ(s.y, footOnGround);
        EXPECT_EQ(s.surfaceID, groundWindowID);
        EXPECT_DOUBLE_EQ(s.offset, row.expected);
        EXPECT_EQ(s.phase, Slingshot::Phase::rising);
        // An infinite wobble time means that no shot has been fired yet, so the new pouch does not
        // swing.
        EXPECT_EQ(s.wobbleTime, std::numeric_limits<double>::infinity());
        EXPECT_EQ(effect->burstFlakes - bursts, 14);
    }

    world->toys.slingshotAllowed = false;
    // The slingshot left by the last row is cleared first; otherwise the final check could not
    // tell a refused placement from an old slingshot.
    world->toys.slingshot.reset();
    EXPECT_FALSE(placeSlingshot(*world, 300));
    EXPECT_FALSE(world->toys.slingshot);
}

TEST_F(SlingshotWorld, StandsOnTheHigherOfTheDockAndGroundSnowNeverOnAWindow)
{
    // Dock snow 5 points deep has its top at 895, and a foot sunk in by 7 would be at 902, so the
    // Dock's edge at 900 holds it. The ground would give 953, which is lower on the screen, so the
    // Dock wins.
    const auto dock = addVisiblePile(*world, { dockWindowID, 400, 900, 600, 56 });
    for (double& h : dock->heights())
        h = 5;
    // This window's snow is higher than the Dock's at x 700, yet placing must pass it over.
    // Dropping a carried slingshot does accept a window, as a later test shows.
    const auto window = addVisiblePile(*world, { 7, 600, 500, 300, 300 });
    for (double& h : window->heights())
        h = 5;
    ASSERT_TRUE(placeSlingshot(*world, 700));
    EXPECT_EQ(world->toys.slingshot->surfaceID, dockWindowID);
    EXPECT_DOUBLE_EQ(world->toys.slingshot->y, 900); // top + 7 lies below the Dock's edge
    EXPECT_DOUBLE_EQ(world->toys.slingshot->offset, 700 - dock->originX);

    // Left of the Dock only the ground qualifies; a bump within 8 points raises the foot.
    world->ground->heights()[static_cast<std::size_t>(*world->ground->column(100 + 6))] = 30;
    ASSERT_TRUE(placeSlingshot(*world, 100));
    EXPECT_EQ(world->toys.slingshot->surfaceID, groundWindowID);
    // The bump is 6 points right of the foot and 30 high, so the foot comes to 956 - 30 + 7 = 933
    // instead of 953.
    EXPECT_DOUBLE_EQ(world->toys.slingshot->y, world->height - 30 + 7);

    // Without any snow surface it stands at the bottom of the screen.
    world->visiblePiles.clear();
    // The ground pile is gone from the visible ones too, so there is no snow to sink into and the
    // 7 points are not added.
    ASSERT_TRUE(placeSlingshot(*world, 100));
    EXPECT_EQ(world->toys.slingshot->surfaceID, groundWindowID);
    EXPECT_DOUBLE_EQ(world->toys.slingshot->y, world->height);
}

TEST(SlingshotShape, RisesWithAnOvershootAndSinksAway)
{
    struct Row {
        Slingshot::Phase phase;
        double time;
        bool reduceMotion;
        double emergence;
    };
    using Phase = Slingshot::Phase;
    // The rise takes 0.45 s and peaks at 1.08 after 70% of it, 0.315 s. With reduced motion there
    // is no overshoot: 0.225 s is half the time and gives 0.5. Sinking takes 0.35 s, so 0.175 s
    // leaves half, and times past the end stay at 1 or 0.
    const std::vector<Row> rows {
        { Phase::rising, 0, false, 0 },
        { Phase::rising, 0.315, false, 1.08 },
        { Phase::rising, 0.45, false, 1.0 },
        { Phase::rising, 0.9, false, 1.0 },
        { Phase::rising, 0.225, true, 0.5 },
        { Phase::standing, 5, false, 1 },
        { Phase::sinking, 0.175, false, 0.5 },
        { Phase::sinking, 1, false, 0 },
    };
    for (const Row& row : rows) {
        Slingshot s;
        s.phase = row.phase;
        s.phaseTime = row.time;
        EXPECT_NEAR(s.emergence(row.reduceMotion), row.emergence, 1e-12)
            << static_cast<int>(row.phase) << " at " << row.time;
    }

    Slingshot s;
    s.x = 100;
    s.y = 500;
    s.phase = Phase::standing;
    // The pouch rests 3 points right of the foot's x and 121 above it. A pull is added to that
    // point, so (-30, 40) moves it to (73, 419).
    EXPECT_EQ(s.restPoint(false), (Vec2 { 103, 379 }));
    s.pull = Vec2 { -30, 40 };
    EXPECT_EQ(s.pouchPosition(false), (Vec2 { 73, 419 }));
    // Right after a shot the pouch swings out along the pull, and not at all with reduced motion.
    s.pull.reset();
    // At time 0 the swing is at its full amount along the direction, 379 + 10 = 389. After 0.4 s
    // the pouch must be exactly back at rest, not merely close to it.
    s.wobbleDirection = { 0, 1 };
    s.wobbleAmount = 10;
    s.wobbleTime = 0;
    EXPECT_EQ(s.pouchPosition(false), (Vec2 { 103, 389 }));
    EXPECT_EQ(s.pouchPosition(true), (Vec2 { 103, 379 }));
    s.wobbleTime = 0.4;
    EXPECT_EQ(s.pouchPosition(false), (Vec2 { 103, 379 }));
}

TEST_F(SlingshotWorld, StandsUpAfterItsRiseAndSinksAwayWhenRemoved)
{
    ASSERT_TRUE(placeSlingshot(*world, 300));
    // With steps of 1/60 s the rise of 0.45 s takes 27 steps. Checking after 26 and after 28
    // leaves the exact boundary out, where rounding of the summed time could decide. The same goes
    // for sinking below: 0.35 s are 21 steps, checked after 20 and 22.
    stepSling(26);
    EXPECT_EQ(world->toys.slingshot->phase, Slingshot::Phase::rising);
    stepSling(2);
    EXPECT_EQ(world->toys.slingshot->phase, Slingshot::Phase::standing);
    EXPECT_DOUBLE_EQ(world->toys.slingshot->y, footOnGround);

    const int bursts = effect->bursts;
    removeSlingshot(*world);
    EXPECT_EQ(world->toys.slingshot->phase, Slingshot::Phase::sinking);
    EXPECT_EQ(effect->bursts, bursts + 1);
    // A second removal must neither restart the sinking nor burst again.
    removeSlingshot(*world); // already sinking: nothing more
    EXPECT_EQ(effect->bursts, bursts + 1);
    stepSling(20);
    EXPECT_TRUE(world->toys.slingshot);
    stepSling(2);
    EXPECT_FALSE(world->toys.slingshot);
}

TEST_F(SlingshotWorld, ThePouchScoopsHalfABallOfSnowAndAlwaysLoadsARadius15Ball)
{
    standAt(300);
    const double before = snowOf(*world->ground);
    ASSERT_TRUE(grabSlingshotPouch(*world));
    // Half the area of a ball of radius 15 is 225 * pi / 2 = 112.5 * pi, and that is what the
    // ground must lose.
    EXPECT_NEAR(before - snowOf(*world->ground), 112.5 * std::numbers::pi, 1e-9);
    ASSERT_EQ(world->toys.balls.size(), 1u);
    const Snowball& ball = world->toys.balls[0];
    EXPECT_EQ(world->toys.slingshot->loadedBallID, ball.id);
    EXPECT_DOUBLE_EQ(ball.radius, 15);
    EXPECT_EQ(ball.state, Snowball::State::held);
    // The pouch holds the ball, not the hand: its state is held, but byHand is false and
    // heldBallID stays empty. Code that moves the hand's ball must not pick this one up.
    EXPECT_FALSE(ball.byHand);
    EXPECT_EQ((Vec2 { ball.x, ball.y }), pouch());
    EXPECT_FALSE(world->toys.heldBallID);
    // A loaded pouch takes no second ball.
    EXPECT_FALSE(grabSlingshotPouch(*world));

    // With no snow left to scoop the ball must still come out at full size, so its radius does not
    // depend on the snow taken.
    fillGround(0);
    standAt(600);
    ASSERT_TRUE(grabSlingshotPouch(*world));
    EXPECT_DOUBLE_EQ(findBall(*world, *world->toys.slingshot->loadedBallID)->radius, 15);

    // Only a standing slingshot on a surface loads.
    ASSERT_TRUE(placeSlingshot(*world, 900));
    EXPECT_FALSE(grabSlingshotPouch(*world));
}

TEST_F(SlingshotWorld, APullIsCutTo120AndAShortOneShowsNoArcAndOnlyCancels)
{
    loadedAt(500);
    // The length is cut while the direction is kept: 120 / 200 = 0.6, so (-160, 120) becomes (-96,
    // 72).
    ASSERT_TRUE(pullBy(-160, 120)); // 200 points
    EXPECT_NEAR(std::hypot(world->toys.slingshot->pull->x, world->toys.slingshot->pull->y), 120, 1e-9);
    EXPECT_NEAR(world->toys.slingshot->pull->x, -96, 1e-9);
    EXPECT_FALSE(world->toys.slingshotArc.empty());

    ASSERT_TRUE(pullBy(-6, 8)); // 10 points
    EXPECT_TRUE(world->toys.slingshotArc.empty());
    // A release after a pull that is too short returns false and clears the pull, but the ball
    // stays loaded and no shot is counted, so the user can pull again.
    EXPECT_FALSE(releaseSlingshot(*world));
    EXPECT_FALSE(world->toys.slingshot->pull);
    EXPECT_TRUE(world->toys.slingshot->loadedBallID);
    EXPECT_EQ(world->toys.slingshotShots, 0);

    // Without a pull a release does nothing; without a ball no pull starts.
    EXPECT_FALSE(releaseSlingshot(*world));
    // Placing a new slingshot gives an empty pouch, which is the state needed to see a pull
    // refused.
    standAt(800);
    EXPECT_FALSE(pullBy(-50, 0));
}

TEST_F(SlingshotWorld, ReleaseFiresAgainstThePullAtASpeedByItsLength)
{
    struct Row {
        double dx, dy, speed;
    };
    // Speed is 20 times the pull's length after the cut: 60 points give 1200, while 120 and 200
    // both give 2400. The ball flies opposite to the pull, so (-36, 48) yields a velocity of (720,
    // -960).
    for (const Row row : { Row { -120, 0, 2400 }, Row { -36, 48, 1200 }, Row { 0, 200, 2400 } }) {
        loadedAt(500);
        const auto id = *world->toys.slingshot->loadedBallID;
        ASSERT_TRUE(pullBy(row.dx, row.dy));
        // The pouch position has to be taken before the release, because the release clears the
        // pull that it depends on.
        const Vec2 from = pouch();
        const int shots = world->toys.slingshotShots;
        ASSERT_TRUE(releaseSlingshot(*world));
        const Snowball& ball = *findBall(*world, id);
        EXPECT_EQ(ball.state, Snowball::State::flying);
        EXPECT_TRUE(ball.thrown);
        EXPECT_TRUE(ball.fromSlingshot);
        EXPECT_EQ((Vec2 { ball.x, ball.y }), from);
        EXPECT_NEAR(std::hypot(ball.vx, ball.vy), row.speed, 1e-9);
        const double pulled = std::hypot(row.dx, row.dy);
        EXPECT_NEAR(ball.vx, -row.dx / pulled * row.speed, 1e-9);
        EXPECT_NEAR(ball.vy, -row.dy / pulled * row.speed, 1e-9);
        EXPECT_EQ(world->toys.slingshotShots, shots + 1);

        const Slingshot& s = *world->toys.slingshot;
        EXPECT_FALSE(s.loadedBallID);
        EXPECT_FALSE(s.pull);
        EXPECT_TRUE(world->toys.slingshotArc.empty());
        EXPECT_EQ(s.wobbleTime, 0);
        // A pull of 60 swings the pouch by 0.12 * 60 = 7.2 points; one of 120 would give 14.4 and
        // is capped at 14.
        EXPECT_NEAR(s.wobbleAmount, std::min(0.12 * std::min(pulled, 120.0), 14.0), 1e-9);
        EXPECT_EQ(world->foxState.lastPlayTime, world->time);
    }
    // The three shots above do not count for the bells because no bells were there. Once they
    // exist, the next shot counts as 1, while slingshotShots goes on to 4.
    EXPECT_EQ(world->bellState.shotsSinceBellsCame, 0);
    world->bellState.bells = JingleBells {};
    loadedAt(500);
    pullBy(-100, 0);
    ASSERT_TRUE(releaseSlingshot(*world));
    EXPECT_EQ(world->bellState.shotsSinceBellsCame, 1);
    EXPECT_EQ(world->toys.slingshotShots, 4);
}

TEST_F(SlingshotWorld, TheArcMarksTheFlightEvery28PointsOfPath)
{
    loadedAt(300);
    const auto id = *world->toys.slingshot->loadedBallID;
    ASSERT_TRUE(pullBy(-90, 60));
    // A copy is needed, since the release empties the world's arc.
    const std::vector<Vec2> arc = world->toys.slingshotArc;
    ASSERT_GT(arc.size(), 5u);
    EXPECT_LE(arc.size(), 72u);
    EXPECT_NEAR(distance(arc[0], pouch()), 28, 12);
    for (std::size_t i = 1; i < arc.size(); ++i) {
        // Marks lie on positions the ball has after whole steps, so one comes at the first step
        // past 28 points of path. A step at top speed covers 2400 / 60 = 40 points, which bounds
        // the gap at 68.
        EXPECT_LE(distance(arc[i], arc[i - 1]), 28 + 2400.0 / 60) << i;
        EXPECT_GT(distance(arc[i], arc[i - 1]), 20) << i;
    }

    // The fired ball flies through the marks while in the air.
    ASSERT_TRUE(releaseSlingshot(*world));
    std::size_t next = 0;
    for (int i = 0; i < 72 && next < arc.size(); ++i) {
        stepSnowballs(*world, dt);
        const Snowball* ball = findBall(*world, id);
        if (!ball || ball->state != Snowball::State::flying)
            break;
        // A step that meets no mark is simply passed over, so next counts the marks hit in order.
        // The tiny tolerance demands that the preview and the real flight compute the same
        // positions.
        if (distance({ ball->x, ball->y }, arc[next]) < 1e-6)
            ++next;
    }
    EXPECT_GE(next, 5u);
}

TEST_F(SlingshotWorld, AnArcStopsAtTheScreenAndHoldsAtMost72Points)
{
    loadedAt(1400);
    // The pouch is pulled to x 1403 + 120 = 1523, right of the screen's edge at 1470. The arc may
    // therefore start outside on that side, and the loop checks the left edge and the bottom.
    ASSERT_TRUE(pullBy(120, 0)); // fired left across the screen at full speed
    EXPECT_LE(world->toys.slingshotArc.size(), 72u);
    for (const Vec2 p : world->toys.slingshotArc) {
        EXPECT_GE(p.x, 0);
        EXPECT_LE(p.y, world->height);
    }
    loadedAt(1400);
    ASSERT_TRUE(pullBy(0, 120)); // straight up: every step but the slowest marks a point
    EXPECT_GT(world->toys.slingshotArc.size(), 30u);
    EXPECT_LE(world->toys.slingshotArc.size(), 72u);
}

TEST_F(SlingshotWorld, ABallLetGoOverThePouchLoadsIt)
{
    standAt(500);
    ASSERT_TRUE(scoopSnowball(*world, 900, groundTop() + 2));
    const auto id = *world->toys.heldBallID;
    Snowball& ball = *findBall(*world, id);
    // The ball is moved by hand to about 20.6 points from the pouch, close enough to load. After
    // the release it must sit at the pouch's centre, not where it was let go.
    ball.x = pouch().x + 20;
    ball.y = pouch().y + 5;
    releaseSnowball(*world);
    EXPECT_EQ(world->toys.slingshot->loadedBallID, id);
    EXPECT_EQ(findBall(*world, id)->state, Snowball::State::held);
    EXPECT_EQ((Vec2 { findBall(*world, id)->x, findBall(*world, id)->y }), pouch());

    // Far from the pouch a released ball just drops.
    world->toys.slingshot->loadedBallID.reset();
    ASSERT_TRUE(scoopSnowball(*world, 1200, groundTop() + 2));
    const auto far = *world->toys.heldBallID;
    releaseSnowball(*world);
    EXPECT_EQ(findBall(*world, far)->state, Snowball::State::flying);
    EXPECT_FALSE(world->toys.slingshot->loadedBallID);
}

TEST_F(SlingshotWorld, FindsThePouchAndTheFrameUnderThePointer)
{
    using Part = SlingshotPart;
    Slingshot& s = standAt(500);
    const Vec2 p = pouch();
    // A point 23 to the right still counts as the pouch when it is empty, and one 32 to the right
    // does once a ball is loaded.
    EXPECT_EQ(slingshotPart(*world, p.x + 23, p.y), Part::pouch);
    EXPECT_EQ(slingshotPart(*world, s.x + 1, s.y - 50), Part::frame); // on the stem
    EXPECT_EQ(slingshotPart(*world, s.x + 15, s.y - 50), Part::frame);
    EXPECT_EQ(slingshotPart(*world, s.x - 27, s.y - 126), Part::frame); // the left arm's tip
    EXPECT_EQ(slingshotPart(*world, s.x + 30, s.y - 50), std::nullopt);
    EXPECT_EQ(slingshotPart(*world, s.x, s.y + 3), std::nullopt); // below the foot
    EXPECT_EQ(slingshotPart(*world, s.x + 200, s.y - 50), std::nullopt);

    // A loaded ball widens the pouch.
    ASSERT_TRUE(grabSlingshotPouch(*world));
    EXPECT_EQ(slingshotPart(*world, p.x + 32, p.y), Part::pouch);

    // Hidden, not standing and switched off are tried one at a time, with the earlier ones
    // restored, so each must be enough on its own to stop a hit.
    s.hidden = true;
    EXPECT_EQ(slingshotPart(*world, p.x, p.y), std::nullopt);
    s.hidden = false;
    s.phase = Slingshot::Phase::rising;
    EXPECT_EQ(slingshotPart(*world, p.x, p.y), std::nullopt);
    s.phase = Slingshot::Phase::standing;
    world->toys.slingshotAllowed = false;
    EXPECT_EQ(slingshotPart(*world, p.x, p.y), std::nullopt);
}

TEST_F(SlingshotWorld, CarriedAndDroppedInTheAirItFallsAtUpTo1400AndLandsWithAPuff)
{
    Slingshot& s = standAt(500);
    grabSlingshot(*world, 505, s.y - 60);
    EXPECT_TRUE(s.carried);
    EXPECT_FALSE(s.surfaceID);
    // The grab stores the foot's position relative to the pointer, 500 - 505 = -5 and 60 down, so
    // the slingshot does not jump when picked up. Carrying adds it back: (805, 240) becomes (800,
    // 300).
    EXPECT_EQ(s.grab, (Vec2 { -5, 60 }));
    carrySlingshot(*world, 1460, -500); // clamped to the margins and under the menu-bar band
    EXPECT_DOUBLE_EQ(s.x, 1427);
    EXPECT_DOUBLE_EQ(s.y, 25 + 40);
    carrySlingshot(*world, 805, 240);
    EXPECT_DOUBLE_EQ(s.x, 800);
    EXPECT_DOUBLE_EQ(s.y, 300);

    const int bursts = effect->burstFlakes;
    dropSlingshot(*world);
    EXPECT_FALSE(world->toys.slingshot->carried);
    EXPECT_FALSE(world->toys.slingshot->surfaceID);
    EXPECT_EQ(effect->burstFlakes, bursts);
    double fastest = 0;
    // The limit of 120 steps ends the loop if it never lands; the surface check below then fails
    // instead of the test hanging.
    for (int i = 0; i < 120 && !world->toys.slingshot->surfaceID; ++i) {
        stepSlingshot(*world, dt);
        fastest = std::max(fastest, world->toys.slingshot->vy);
    }
    EXPECT_EQ(world->toys.slingshot->surfaceID, groundWindowID);
    EXPECT_DOUBLE_EQ(world->toys.slingshot->y, footOnGround);
    EXPECT_DOUBLE_EQ(world->toys.slingshot->offset, 800);
    EXPECT_EQ(world->toys.slingshot->vy, 0);
    EXPECT_LE(fastest, 1400);
    // The puff of 10 flakes comes with the landing; letting go in mid-air made none.
    EXPECT_EQ(effect->burstFlakes, bursts + 10);
}

TEST_F(SlingshotWorld, DroppedJustBelowASnowTopItStandsThereAtOnce)
{
    const auto window = addVisiblePile(*world, { 7, 600, 500, 300, 300 });
    for (double& h : window->heights())
        h = 5;
    Slingshot& s = standAt(500);
    // Grabbing exactly at the foot makes the grab offset zero, so the foot goes where the pointer
    // goes.
    grabSlingshot(*world, s.x, s.y);
    carrySlingshot(*world, 700, 530); // 35 below the window's snow top (495)
    dropSlingshot(*world);
    EXPECT_EQ(world->toys.slingshot->surfaceID, 7u);
    EXPECT_DOUBLE_EQ(world->toys.slingshot->y, 500); // 7 down into the snow, held by the window's edge
    EXPECT_DOUBLE_EQ(world->toys.slingshot->offset, 700 - window->originX);
    EXPECT_FALSE(world->toys.slingshot->carried);
}

TEST_F(SlingshotWorld, FallsWhenItsPileGoesAndLandsOnTheSnowBelow)
{
    const auto window = addVisiblePile(*world, { 7, 600, 500, 300, 300 });
    Slingshot& s = standAt(700);
    // Placing never chooses a window, so the fields that tie the slingshot to pile 7 are written
    // directly. The offset is measured from the pile's originX.
    s.surfaceID = 7;
    s.offset = 700 - window->originX;
    s.y = 500;
    ASSERT_TRUE(grabSlingshotPouch(*world));
    ASSERT_TRUE(pullBy(-50, 0));

    world->piles.erase(7);
    // Both lists must lose the pile. pop_back takes the right one because the window's pile was
    // added last.
    world->visiblePiles.pop_back();
    stepSlingshot(*world, dt);
    EXPECT_FALSE(world->toys.slingshot->surfaceID);
    EXPECT_FALSE(world->toys.slingshot->pull);
    EXPECT_TRUE(world->toys.slingshotArc.empty());
    stepSling(120);
    EXPECT_EQ(world->toys.slingshot->surfaceID, groundWindowID);
    EXPECT_DOUBLE_EQ(world->toys.slingshot->y, footOnGround);
    EXPECT_TRUE(world->toys.slingshot->loadedBallID); // the ball rode down in the pouch
}

TEST_F(SlingshotWorld, RidesAlongWithItsPileAndHidesBehindAWindowInFront)
{
    const WindowRect back { 7, 600, 500, 300, 300 };
    const auto window = addVisiblePile(*world, back);
    for (double& h : window->heights())
        h = 5;
    Slingshot& s = standAt(500);
    grabSlingshot(*world, s.x, s.y);
    carrySlingshot(*world, 700, 530);
    dropSlingshot(*world);
    ASSERT_EQ(world->toys.slingshot->surfaceID, 7u);

    // The offset along the pile stays the same, so shifting the pile by 30 carries the slingshot
    // from 700 to 730.
    window->originX += 30;
    stepSlingshot(*world, dt);
    EXPECT_DOUBLE_EQ(world->toys.slingshot->x, 730);
    EXPECT_FALSE(world->toys.slingshot->hidden);

    // A window in front covering the frame hides it; one behind its own window does not.
    const WindowRect front { 9, 650, 300, 200, 150 };
    // Windows are listed from front to back. In this order window 9 comes after the slingshot's
    // own window 7, so it lies behind it and hides nothing; swapped, it covers the upper part of
    // the frame.
    world->lastWindows = { back, front };
    stepSlingshot(*world, dt);
    EXPECT_FALSE(world->toys.slingshot->hidden);
    world->lastWindows = { front, back };
    stepSlingshot(*world, dt);
    EXPECT_TRUE(world->toys.slingshot->hidden);
    EXPECT_FALSE(slingshotPart(*world, world->toys.slingshot->x, world->toys.slingshot->y - 50));
}

TEST_F(SlingshotWorld, OnTheGroundItStepsAsideOfTheDockOrClimbsOntoIt)
{
    world->dockBox = WindowRect { dockWindowID, 400, 900, 600, 56 };
    standAt(650); // left of the Dock's middle
    stepSlingshot(*world, dt);
    // It moves to 45 points beyond the nearer end of the Dock, which spans 400 to 1000: 400 - 45 =
    // 355 from the left half and 1000 + 45 = 1045 from the right.
    EXPECT_DOUBLE_EQ(world->toys.slingshot->x, 355);
    EXPECT_EQ(world->toys.slingshot->surfaceID, groundWindowID);
    standAt(800);
    stepSlingshot(*world, dt);
    EXPECT_DOUBLE_EQ(world->toys.slingshot->x, 1045);

    // A Dock across the whole screen leaves no room beside it: onto its pile.
    standAt(800);
    // The Dock is widened after standing up, so the slingshot starts on the ground and the step
    // has to move it. The spots beside the Dock would be -45 and 1515, both outside the margins of
    // 43 and 1427.
    world->dockBox = WindowRect { dockWindowID, 0, 900, 1470, 56 };
    const auto dock = addVisiblePile(*world, *world->dockBox);
    for (double& h : dock->heights())
        h = 5;
    stepSlingshot(*world, dt);
    EXPECT_EQ(world->toys.slingshot->surfaceID, dockWindowID);
    EXPECT_DOUBLE_EQ(world->toys.slingshot->y, 900);
    EXPECT_DOUBLE_EQ(world->toys.slingshot->x, 800);
    EXPECT_FALSE(world->toys.slingshot->hidden);
}

TEST_F(SlingshotWorld, TheLoadedBallSitsInThePouchAndAGoneBallUnloads)
{
    loadedAt(500);
    const auto id = *world->toys.slingshot->loadedBallID;
    ASSERT_TRUE(pullBy(-40, 30));
    stepSlingshot(*world, dt);
    const Snowball& ball = *findBall(*world, id);
    EXPECT_DOUBLE_EQ(ball.x, pouch().x);
    // A step seats the ball 0.35 of its radius, 5.25 points, above the pouch's centre. Right after
    // loading it is at the centre itself.
    EXPECT_DOUBLE_EQ(ball.y, pouch().y - 0.35 * 15);

    // Picked out of the pouch by hand, it is no longer loaded.
    world->toys.heldBallID = id;
    stepSlingshot(*world, dt);
    EXPECT_FALSE(world->toys.slingshot->loadedBallID);
    EXPECT_FALSE(world->toys.slingshot->pull);

    loadedAt(500);
    // The slingshot keeps an id, not the ball, so it learns that the ball is gone when the next
    // step fails to find it.
    world->toys.balls.clear();
    stepSlingshot(*world, dt);
    EXPECT_FALSE(world->toys.slingshot->loadedBallID);
}

TEST_F(SlingshotWorld, SwitchedOffItLetsGoOfPullAndCarryAndStandsStill)
{
    loadedAt(500);
    ASSERT_TRUE(pullBy(-40, 30));
    world->toys.slingshotAllowed = false;
    stepSlingshot(*world, dt);
    EXPECT_FALSE(world->toys.slingshot->pull);
    EXPECT_TRUE(world->toys.slingshotArc.empty());

    grabSlingshot(*world, 500, 500);
    stepSlingshot(*world, dt);
    EXPECT_FALSE(world->toys.slingshot->carried);
    const double y = world->toys.slingshot->y;
    stepSlingshot(*world, dt);
    // The grab and the step leave it without a hold on the pointer, and two steps in a row must
    // give the same height.
    EXPECT_EQ(world->toys.slingshot->y, y); // not falling while switched off
}

TEST_F(SlingshotWorld, RemovingOrReplacingALoadedSlingshotDropsItsBall)
{
    loadedAt(500);
    const auto first = *world->toys.slingshot->loadedBallID;
    removeSlingshot(*world);
    EXPECT_EQ(findBall(*world, first)->state, Snowball::State::flying);
    // The ball drops straight down rather than being shot. It leaves the pouch at once, while the
    // slingshot itself is still sinking.
    EXPECT_EQ(findBall(*world, first)->vx, 0);
    EXPECT_FALSE(world->toys.slingshot->loadedBallID);

    loadedAt(800);
    const auto second = *world->toys.slingshot->loadedBallID;
    ASSERT_TRUE(placeSlingshot(*world, 300));
    EXPECT_EQ(findBall(*world, second)->state, Snowball::State::flying);
}
