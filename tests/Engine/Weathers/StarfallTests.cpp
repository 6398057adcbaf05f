/*
 * Drives the meteors and stars of a Simulation whose snow is switched off, mostly by calling step
 * on the sky itself so that a test decides exactly how much time passes. The fixture places
 * windows and hand-made meteors, and tests often overwrite the shower countdown, the queue or a
 * meteor's age to reach a situation quickly. Windows act in two ways: the world's list says what a
 * meteor can strike, and the mask says what is hidden. Random results are checked by range or by
 * rate, and the last test compares two whole worlds stepped through prewarm.
 */
#include "Engine/Weathers/Starfall.hpp"
#include "Engine/World/Simulation.hpp"

#include "tests/Engine/World/WorldFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvara;

namespace {

constexpr double dt = 1.0 / 60;

// A world of 1470 × 956 with no snow falling, its windows given to the meteors and the mask alike.
class StarfallWorld : public ::testing::Test {
protected:
    std::unique_ptr<Simulation> world = kelvara::testing::makeWorld();
    // Members are initialised in the order they are declared, so this must stay below the world it
    // refers into, and a test must not replace that world.
    Starfall& sky = world->starfall();

    void SetUp() override { world->isSnowing = false; }

    void setWindows(std::vector<WindowRect> windows, bool masked)
    {
        world->lastWindows = windows;
        std::vector<WindowMask::Rect> rects;
        for (const WindowRect& w : windows)
            rects.push_back(WindowMask::Rect::make(w.x, w.y, w.width, w.height));
        // Without masking the mask still gets an empty list, so that rectangles from an earlier
        // call do not stay in force.
        world->windowMask->update(
            masked ? rects : std::vector<WindowMask::Rect> {}, world->width, world->height);
        // This stands for a new window sync, which the stars wait for before they look again at
        // what covers them.
        world->poll.index += 1;
    }

    // A meteor flying straight at the given velocity from (x, y).
    void addMeteor(double x, double y, double vx, double vy, bool fireball = false)
    {
        sky.prepareStorage();
        Meteor m;
        m.x = x;
        m.y = y;
        m.vx = vx;
        m.vy = vy;
        m.life = 5;
        m.magnitude = 1;
        m.isFireball = fireball;
        // The flag is worked out from the current window list, so setWindows has to be called
        // before addMeteor.
        m.bornOverWindow = windowContaining(world->lastWindows, x, y) != nullptr;
        sky.meteors.push_back(m);
    }

    void steps(int count, double rateScale = 1)
    {
        // The inputs are taken once and reused for the whole run, so changes to the world should
        // be made before calling this.
        StarfallInputs in = world->starfallInputs();
        in.rateScale = rateScale;
        for (int k = 0; k < count; ++k)
            sky.step(in);
    }
};

} // namespace

TEST_F(StarfallWorld, FreshIsIdleAndSwitchingOnPreparesTheSky)
{
    EXPECT_TRUE(sky.isIdle());
    EXPECT_EQ(sky.nextShower, 25);
    sky.setIsOn(true);
    EXPECT_TRUE(sky.storageReady);
    EXPECT_EQ(sky.stars.size(), 220u);
    // Slots are taken from the back of the list, so the first fireball gets slot 0.
    EXPECT_EQ(sky.freeTrainSlots.back(), 0);
    EXPECT_GE(sky.nextShower, 18);
    EXPECT_LT(sky.nextShower, 32);
    const std::uint64_t state = sky.rng.state;
    sky.setIsOn(true);
    // Switching on a sky that is already on must draw nothing, or the random sequence would depend
    // on how often the setting is applied.
    EXPECT_EQ(sky.rng.state, state);
    EXPECT_FALSE(sky.isIdle());
}

TEST_F(StarfallWorld, FastMeteorsAreCheckedEveryEightPoints)
{
    // A 6-point band that a meteor moving 43 points a step would jump over without sub-steps.
    setWindows({ WindowRect::make(42, 0, 300, 800, 6, true, true) }, false);
    // At 43.3 points a step the third step runs from about 287 to 330, clean across the band from
    // 300 to 306, so checking only the end points would miss it.
    addMeteor(400, 200, 0, 2600);
    steps(4);
    ASSERT_TRUE(sky.meteors.empty());
    ASSERT_FALSE(sky.flashes.empty());
    EXPECT_EQ(sky.flashes[0].windowID, std::optional<std::uint32_t>(42));
    EXPECT_GE(sky.flashes[0].y, 300);
    EXPECT_LT(sky.flashes[0].y, 306);
    EXPECT_GE(sky.sparks.size(), 22u);
}

TEST_F(StarfallWorld, AMeteorBornOverAWindowFliesOverItThenStrikesTheNext)
{
    setWindows({ WindowRect::make(1, 100, 100, 300, 200, true, true),
                   WindowRect::make(2, 100, 500, 300, 100, true, true) },
        false);
    // At 10 points a step the meteor leaves the first window after 15 steps and reaches the second
    // after 35. Being born over a window must therefore spare it only until it has left that
    // window.
    addMeteor(200, 150, 0, 600);
    steps(40); // 400 points: out of the first window, into the second
    ASSERT_EQ(sky.flashes.size(), 1u);
    EXPECT_EQ(sky.flashes[0].windowID, std::optional<std::uint32_t>(2));
    EXPECT_NEAR(sky.flashes[0].y, 500, 10);
}

TEST_F(StarfallWorld, WithTheMaskHidingMeteorsTheyPassBehindWindows)
{
    setWindows({ WindowRect::make(2, 100, 500, 300, 100, true, true) }, true);
    addMeteor(200, 300, 0, 600);
    // These steps carry the meteor to y 700, right through the window between 500 and 600, so a
    // strike would have had time to happen.
    steps(40);
    for (const MeteorFlash& f : sky.flashes)
        EXPECT_FALSE(f.windowID.has_value());
}

TEST_F(StarfallWorld, GroundStrikesBurstOnlyWhereThePointShows)
{
    // At 15 points a step it passes the bottom edge in the fourth step. The flash is then set 2
    // points above that edge and carries no window ID, which marks a ground strike.
    addMeteor(300, 900, 0, 900);
    steps(10);
    ASSERT_EQ(sky.flashes.size(), 1u);
    EXPECT_EQ(sky.flashes[0].y, 956 - 2);
    EXPECT_FALSE(sky.flashes[0].windowID.has_value());

    sky.clear();
    // A masked window over the bottom edge hides the strike: the meteor just ends.
    world->windowMask->mode = SnowOverWindows::none;
    // Only the mask is told of this rectangle. The window list stays empty, so the meteor cannot
    // strike it as a window and does get down to the ground.
    const WindowMask::Rect bottom[] = { WindowMask::Rect::make(600, 900, 200, 56) };
    world->windowMask->update(bottom, world->width, world->height);
    addMeteor(700, 900, 0, 900);
    steps(10);
    EXPECT_TRUE(sky.meteors.empty());
    EXPECT_TRUE(sky.flashes.empty());
    EXPECT_TRUE(sky.sparks.empty());
}

TEST_F(StarfallWorld, AimedMeteorComesFromTheRadiantAndPassesThePoint)
{
    const double x = 600;
    const double y = 400;
    sky.launchMeteor(world->starfallInputs(), Starfall::FireballChoice::no, x, y);
    ASSERT_EQ(sky.meteors.size(), 1u);
    const Meteor& m = sky.meteors[0];
    // The radiant lies outside the screen, at 1.18 widths across and 0.4 heights above the top,
    // here (1734.6, -382.4). It is about 1378 points from the target, so the path is cut to 520.
    const double dx = x - 1.18 * 1470;
    const double dy = y + 0.4 * 956;
    const double length = std::hypot(dx, dy);
    const double path = std::min(0.8 * length, 520.0);
    EXPECT_NEAR(std::hypot(x - m.x, y - m.y), path, 1e-9);
    EXPECT_NEAR((x - m.x) * dy - (y - m.y) * dx, 0, 1e-6); // on the line from the radiant
    const double speed = std::hypot(m.vx, m.vy);
    // The meteor must live long enough to fly at least 60 points beyond the point it was aimed at.
    EXPECT_GE(speed * m.life, path + 60 - 1e-9);
    EXPECT_FALSE(m.isFireball);
    EXPECT_EQ(sky.launched, 1);

    // A coordinate that is not a number launches nothing, so the count stays at one.
    sky.launchMeteor(world->starfallInputs(), Starfall::FireballChoice::yes, NAN, 10);
    EXPECT_EQ(sky.meteors.size(), 1u);
}

TEST_F(StarfallWorld, ShowersQueueThreeToFiveAndRespectTheQueueLimit)
{
    sky.startShower();
    EXPECT_GE(sky.queue.size(), 3u);
    EXPECT_LE(sky.queue.size(), 5u);
    // The first meteor of a shower is due at once; only the later ones are spaced out.
    EXPECT_EQ(sky.queue[0], sky.time);
    for (std::size_t i = 1; i < sky.queue.size(); ++i) {
        EXPECT_GE(sky.queue[i] - sky.queue[i - 1], 0.25);
        EXPECT_LT(sky.queue[i] - sky.queue[i - 1], 0.7);
    }

    // A shower brings at least three, which would make 17, so the queue has to cut it off at 16.
    sky.queue.assign(14, 100.0);
    sky.startShower();
    EXPECT_EQ(sky.queue.size(), 16u);

    // Off: queued meteors are dropped at their times.
    sky.queue.assign(3, 0.0);
    steps(1);
    EXPECT_TRUE(sky.queue.empty());
    EXPECT_TRUE(sky.meteors.empty());
    EXPECT_EQ(sky.launched, 0);

    sky.setIsOn(true);
    // With the next shower far away only the queue and stray meteors can launch, and the stray
    // ones are why the check below asks for at least three.
    sky.nextShower = 1e9;
    sky.queue.assign(3, 0.0);
    const int before = sky.launched;
    steps(1);
    EXPECT_GE(sky.launched - before, 3);
}

TEST_F(StarfallWorld, SporadicMeteorsComeAtTheirRate)
{
    sky.setIsOn(true);
    // About 630 meteors are expected in this time, enough to keep the random spread of the rate
    // near 0.013.
    const double seconds = 2000;
    for (int k = 0; k < seconds * 60; ++k) {
        // Put off again before each step, so that showers cannot add to the count.
        sky.nextShower = 1e9;
        sky.step(world->starfallInputs());
    }
    // 0.45 × 0.7 per second.
    EXPECT_NEAR(sky.launched / seconds, 0.315, 0.04);
}

TEST_F(StarfallWorld, ShowerCountdownFollowsAmountAndRate)
{
    struct Case {
        double amount, rateScale, perSecond;
    };
    // The countdown runs at amount / 0.7 times the rate scale. An amount of 0.1 would give 0.14
    // and is raised to 0.2, so showers still come when the amount is low.
    const Case cases[] = { { 0.7, 1, 1 }, { 0.1, 1, 0.2 }, { 1.0, 2, 2 / 0.7 } };
    for (const Case& c : cases) {
        sky.setIsOn(true);
        sky.amount = c.amount;
        sky.nextShower = 500;
        steps(60, c.rateScale);
        EXPECT_NEAR(500 - sky.nextShower, c.perSecond, 1e-9) << c.amount;
    }
}

TEST_F(StarfallWorld, FireballRecordsATrainAboutEveryOtherStep)
{
    sky.prepareStorage();
    addMeteor(700, 300, -200, 0, true);
    Meteor& m = sky.meteors[0];
    // A meteor added by hand has no train, so the test takes a free slot and stores the first
    // point itself. Slots share one flat array, each starting at its number times trainLength.
    m.trainSlot = sky.freeTrainSlots.back();
    sky.freeTrainSlots.pop_back();
    m.trainCount = 1;
    sky.trainPoints[static_cast<std::size_t>(m.trainSlot) * Starfall::trainLength] = { 700, 300 };
    m.life = 10;
    steps(60);
    ASSERT_EQ(sky.meteors.size(), 1u);
    EXPECT_NEAR(sky.meteors[0].trainCount, 31, 1);
    steps(120);
    // Another 120 steps would bring the count to about 91, but it stops at 64.
    EXPECT_EQ(sky.meteors[0].trainCount, 64);

    // Retired with a long trail, it leaves a train that holds the slot until it fades.
    sky.meteors[0].age = sky.meteors[0].life;
    steps(1);
    ASSERT_EQ(sky.trains.size(), 1u);
    EXPECT_EQ(sky.trains[0].count, 64);
    EXPECT_EQ(sky.trainsInUse(), 1);
    const PointF p = sky.trainPoint(sky.trains[0], 0);
    // The meteor has flown some 600 points to the left by now, yet point 0 is still where it
    // began: a full trail does not lose its start.
    EXPECT_NEAR(p.x, 700, 1);
    steps(6 * 60 + 1);
    EXPECT_TRUE(sky.trains.empty());
    EXPECT_EQ(sky.trainsInUse(), 0);
}

TEST_F(StarfallWorld, AShortTrailLeavesNoTrainAndBusySlotsLeaveNone)
{
    sky.launchMeteor(world->starfallInputs(), Starfall::FireballChoice::yes, 700, 300);
    ASSERT_EQ(sky.meteors.size(), 1u);
    EXPECT_GE(sky.meteors[0].trainSlot, 0);
    // Four steps leave time for only a few points, too short a trail to keep, so the slot must go
    // straight back to the free list.
    sky.meteors[0].life = 4 * dt;
    steps(5);
    EXPECT_TRUE(sky.trains.empty());
    EXPECT_EQ(sky.trainsInUse(), 0);

    // With no slot left a fireball still launches, but with slot -1 and no points.
    sky.freeTrainSlots.clear();
    sky.launchMeteor(world->starfallInputs(), Starfall::FireballChoice::yes, 700, 300);
    EXPECT_EQ(sky.meteors.back().trainSlot, -1);
    EXPECT_EQ(sky.meteors.back().trainCount, 0);
}

TEST_F(StarfallWorld, TrainPointOutOfRangeIsCaught)
{
    sky.prepareStorage();
    const MeteorTrain train { 3, 10, 0, 5, 1 };
    // In a debug build the call must die with this message. With NDEBUG the block simply runs, and
    // the call must then return a default point.
    EXPECT_DEBUG_DEATH(
        {
            const PointF p = sky.trainPoint(train, 10);
            EXPECT_EQ(p, PointF {});
        },
        "out of range");
    // Index 0 is within the count of 10 here, so it is the first field, 99, that has to be caught.
    const MeteorTrain corrupt { 99, 10, 0, 5, 1 };
    EXPECT_DEBUG_DEATH(
        {
            const PointF p = sky.trainPoint(corrupt, 0);
            EXPECT_EQ(p, PointF {});
        },
        "out of range");
}

TEST_F(StarfallWorld, StarFieldSizeFollowsTheScreen)
{
    struct Case {
        double width, height;
        int active;
    };
    // The small screen gets the minimum of 60 stars and the large one is held to the 220 that
    // exist.
    const Case cases[] = { { 1470, 956, 109 }, { 400, 300, 60 }, { 6000, 3000, 220 } };
    for (const Case& c : cases) {
        world->resize(c.width, c.height, 25);
        sky.setIsOn(true);
        steps(120);
        int lit = 0;
        for (const Star& s : sky.stars)
            lit += s.brightness > 0;
        EXPECT_EQ(lit, c.active) << c.width;
        // Switching on twice in a row does nothing, so the sky is switched off to let the next
        // size start afresh.
        sky.setIsOn(false);
    }
}

TEST_F(StarfallWorld, StarsFadeUnderWindowsAfterTheNextSync)
{
    sky.setIsOn(true);
    steps(120);
    ASSERT_EQ(sky.starLevel, 1);
    setWindows({ WindowRect::make(5, 0, 0, 1470, 500, true, true) }, true);
    steps(1);
    int hidden = 0;
    // Only the first 109 stars are in use on a screen of this size.
    for (std::size_t j = 0; j < 109; ++j) {
        const Star& s = sky.stars[j];
        ASSERT_EQ(s.hidden, s.y < 500);
        if (s.hidden) {
            ++hidden;
            EXPECT_NEAR(s.shown, 0.9, 1e-4); // a tenth of what was left, per step
        }
    }
    EXPECT_GT(hidden, 0);
    // Losing a tenth per step leaves 0.9 to the power of 121, about 0.000003, well under the limit
    // below.
    steps(120);
    for (std::size_t j = 0; j < 109; ++j) {
        if (sky.stars[j].hidden) {
            EXPECT_LT(sky.stars[j].brightness, 0.001);
        }
    }
}

TEST_F(StarfallWorld, StarsFadeInAndOutAndHoldStillUnderReduceMotion)
{
    sky.setIsOn(true);
    steps(45);
    // Fading in takes a second and a half, so 45 steps are exactly half of it.
    EXPECT_NEAR(sky.starLevel, 0.5, 1e-9);
    steps(60);
    EXPECT_EQ(sky.starLevel, 1);
    sky.reduceMotion = true;
    steps(300); // every star is fully shown by now
    const Star& s = sky.stars[0];
    // With reduced motion the twinkling stops and a star holds a fixed 0.85 of its base
    // brightness.
    EXPECT_NEAR(s.brightness, 0.85 * s.base, 1e-9);
    sky.showStars = false;
    // Fading out takes one second, quicker than fading in. The checks stand one step either side
    // of the 60th, so rounding cannot decide them.
    steps(59);
    EXPECT_GT(sky.starLevel, 0);
    steps(2);
    EXPECT_EQ(sky.starLevel, 0);
    EXPECT_FALSE(sky.starsLit);
    EXPECT_EQ(sky.stars[0].brightness, 0);
}

TEST_F(StarfallWorld, TheWorldStepsTheSkyTheSameWayTwice)
{
    auto runWorld = [] {
        auto w = kelvara::testing::makeWorld();
        w->isSnowing = false;
        w->lastWindows = { WindowRect::make(9, 300, 400, 600, 300, true, true) };
        w->starfall().setIsOn(true);
        w->starfall().startShower();
        w->prewarm(60);
        return w;
    };
    const auto a = runWorld();
    const auto b = runWorld();
    EXPECT_GT(a->starfall().launched, 10);
    EXPECT_EQ(a->starfall().launched, b->starfall().launched);
    // Equal generator states also reveal an extra draw that has not yet changed anything visible.
    EXPECT_EQ(a->starfall().rng.state, b->starfall().rng.state);
    EXPECT_EQ(a->starfall().sparks.size(), b->starfall().sparks.size());

    // Switched off, everything finishes and the world stops stepping it.
    a->starfall().setIsOn(false);
    // Ten seconds outlast the longest remains, the trains, which are gone after six.
    a->prewarm(10);
    EXPECT_TRUE(a->starfall().isIdle());
}
