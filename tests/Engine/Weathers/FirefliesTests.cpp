/*
 * Checks a swarm of fireflies: how many there are, how each one flashes, and how they gather in
 * step around a pointer that keeps still. Most tests step the swarm directly with inputs taken
 * from a simulation, so changing world->pointer is how they steer it; the last one lets the world
 * do the stepping. The swarm must be switched on first, since its target count is zero while off.
 * Count changes take effect during steps, and flies leave only while dark.
 */
#include "Engine/Weathers/Fireflies.hpp"

#include "tests/Engine/World/WorldFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

constexpr double dt = 1.0 / 60;

class FirefliesTest : public ::testing::Test {
protected:
    std::unique_ptr<Simulation> world = makeWorld();
    Fireflies fireflies;

    // Writes the pointer straight into the world, without any motion events. With vy at zero the
    // speed is simply the size of vx.
    void holdPointer(double x, double y, double vx)
    {
        world->pointer.present = true;
        world->pointer.x = x;
        world->pointer.y = y;
        world->pointer.vx = vx;
        world->pointer.vy = 0;
    }
};

} // namespace

TEST_F(FirefliesTest, CountFollowsTheStrength)
{
    EXPECT_EQ(fireflies.targetCount(1), 0);
    fireflies.setOn(true);
    struct Case {
        double amount, scale;
        int count;
    };
    // The counts fit (12 + 48 × amount) × scale, rounded, with the scale held between 0.5 and 1.
    // For example 0.7 and 0.75 give 45.6 × 0.75 = 34.2, so 34, while a scale of 0.2 counts as 0.5
    // and gives 30.
    const Case cases[]
        = { { 0.7, 1, 46 }, { 1, 1, 60 }, { 0.1, 1, 17 }, { 1, 0.2, 30 }, { 1, 3, 60 }, { 0.7, 0.75, 34 } };
    for (const Case& c : cases) {
        fireflies.amount = c.amount;
        EXPECT_EQ(fireflies.targetCount(c.scale), c.count) << c.amount << " " << c.scale;
    }
}

TEST_F(FirefliesTest, FlashEnvelopes)
{
    struct Case {
        bool doubleFlash;
        double t, glow;
    };
    // A single flash is over by 0.93 s. A double one peaks near 0.1 s and again near 1.8 s, with
    // darkness between them at 0.5 s. A negative time is dark as well.
    const Case cases[] = {
        { false, 0.3, 1 },
        { false, 0.745, 0.25 },
        { false, 0.06, 0.25 },
        { false, -0.1, 0 },
        { false, 0.93, 0 },
        { true, 1.8, 1 },
        { true, 0.5, 0 },
        { true, 0.1, 1 },
        { true, 0.29, 0.25 },
        { true, 1.7 + 0.035, 0.25 },
        { true, 2.2, 0 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(Firefly::flash(c.doubleFlash, c.t), c.glow, 1e-12) << c.doubleFlash << " " << c.t;
}

TEST_F(FirefliesTest, FirstStepMakesEveryFlyAtOnceDarkAndPastTheStartOfItsPeriod)
{
    EXPECT_TRUE(fireflies.isIdle());
    fireflies.setOn(true);
    // Room for the largest swarm, 60, is reserved on switching on, before any fly exists.
    EXPECT_GE(fireflies.flies.capacity(), 60u);
    for (int i = 0; i < 200; ++i) {
        // makeFly only returns a fly and does not add it, so these 200 leave the swarm empty for
        // the step below.
        const Firefly fly = fireflies.makeFly(1470, 956);
        EXPECT_EQ(fly.glow, 0);
        EXPECT_GE(fly.clock, 0.8);
        EXPECT_LT(fly.clock, fly.basePeriod);
        EXPECT_GE(fly.depth, 0.5);
        EXPECT_LE(fly.depth, 1.5);
        EXPECT_GE(fly.y, 0.38 * 956);
        EXPECT_LE(fly.y, 0.88 * 956);
    }
    fireflies.step(world->firefliesInputs());
    // The whole target count arrives in a single step; 46 is what the table above gives for an
    // amount of 0.7.
    EXPECT_EQ(static_cast<int>(fireflies.flies.size()), 46);
}

TEST_F(FirefliesTest, PointerBelowThirtyPointsASecondCountsAsStill)
{
    fireflies.setOn(true);
    holdPointer(700, 600, 29);
    // 30 steps of 1/60 s add up to half a second of stillness; one step at speed 31 then puts it
    // back to zero, not merely on hold.
    for (int i = 0; i < 30; ++i)
        fireflies.step(world->firefliesInputs());
    EXPECT_NEAR(fireflies.stillTime, 0.5, 1e-9);
    world->pointer.vx = 31;
    fireflies.step(world->firefliesInputs());
    EXPECT_EQ(fireflies.stillTime, 0);
}

TEST_F(FirefliesTest, GatheringLastsFromThreeQuartersOfASecondToFortyFiveAndThreeQuarters)
{
    fireflies.setOn(true);
    holdPointer(700, 600, 0);
    int gatherStart = -1;
    int gatherEnd = -1;
    for (int i = 1; i <= 60 * 50; ++i) {
        fireflies.step(world->firefliesInputs());
        // Only the first change in each direction is recorded, so gatherStart and gatherEnd
        // describe the first gathering.
        if (fireflies.gathering && gatherStart < 0)
            gatherStart = i;
        if (!fireflies.gathering && gatherStart >= 0 && gatherEnd < 0)
            gatherEnd = i;
        // The gather point exists exactly while gathering; code that reads it may rely on that.
        if (fireflies.gathering)
            ASSERT_TRUE(fireflies.gatherPoint.has_value());
        else
            ASSERT_FALSE(fireflies.gatherPoint.has_value());
        if (i == 60 * 40) {
            // Drawn in around the pointer and nearly in step.
            for (const Firefly& fly : fireflies.flies) {
                EXPECT_LT(std::hypot(fly.x - 700, fly.y - 600), 150);
                EXPECT_NEAR(fly.period, Fireflies::sharedPeriod, 0.01);
                // Clocks wrap at the period, so a plain difference could be almost a full period
                // for two flies in step. The remainder gives the distance to the nearest multiple
                // instead.
                const double d = std::remainder(fly.clock - fireflies.sharedClock, fly.period);
                EXPECT_LT(std::fabs(d), 0.1);
            }
        }
    }
    // 0.75 s is step 45, and 45 s more is step 2745.
    EXPECT_NEAR(gatherStart, 45, 1);
    EXPECT_NEAR(gatherEnd, 45 * 60 + 45, 1);

    // Losing the pointer ends it at once.
    world->pointer.vx = 50;
    fireflies.step(world->firefliesInputs());
    world->pointer.vx = 0;
    for (int i = 0; i < 60; ++i)
        fireflies.step(world->firefliesInputs());
    ASSERT_TRUE(fireflies.gathering);
    world->pointer.present = false;
    fireflies.step(world->firefliesInputs());
    EXPECT_FALSE(fireflies.gathering);
}

TEST_F(FirefliesTest, FliesStayInTheirBand)
{
    fireflies.setOn(true);
    fireflies.amount = 1;
    for (int i = 0; i < 60 * 120; ++i) {
        if (i == 600)
            holdPointer(-500, -500, 0); // far off the band: the orbit pulls the flies against the bounds
        if (i == 3600)
            holdPointer(2500, 2500, 0);
        fireflies.step(world->firefliesInputs());
        for (const Firefly& fly : fireflies.flies) {
            // The bounds are checked after each step, with 20 points allowed beyond either side
            // but none beyond the top and bottom limits.
            ASSERT_GE(fly.x, -20);
            ASSERT_LE(fly.x, world->width + 20);
            ASSERT_GE(fly.y, world->topInset + 10);
            ASSERT_LE(fly.y, world->height - 4);
        }
    }
}

TEST_F(FirefliesTest, FewerFliesLeaveOnlyAsTheyDarken)
{
    fireflies.setOn(true);
    fireflies.amount = 1;
    for (int i = 0; i < 600; ++i)
        fireflies.step(world->firefliesInputs());
    ASSERT_EQ(fireflies.flies.size(), 60u);
    fireflies.amount = 0.1;
    std::size_t previous = 60;
    for (int i = 0; i < 60 * 10; ++i) {
        // Copied before the step, because the step is what removes flies and their glow beforehand
        // decides whether they may go.
        std::vector<Firefly> before = fireflies.flies;
        fireflies.step(world->firefliesInputs());
        if (fireflies.flies.size() < previous) {
            // Every fly that was bright before the step is still there.
            for (const Firefly& fly : before) {
                if (fly.glow < 0.01)
                    continue;
                // Flies are matched by seed, since a removal may change their places in the list.
                const bool kept = std::any_of(fireflies.flies.begin(), fireflies.flies.end(),
                    [&](const Firefly& f) { return f.seed == fly.seed; });
                EXPECT_TRUE(kept);
            }
        }
        previous = fireflies.flies.size();
    }
    EXPECT_EQ(fireflies.flies.size(), 17u);

    fireflies.setOn(false);
    // Switching off lowers the target to zero but each fly waits for its dark phase, so the swarm
    // needs up to some seconds; the limit keeps a failure from looping forever.
    for (int i = 0; i < 60 * 10 && !fireflies.isIdle(); ++i)
        fireflies.step(world->firefliesInputs());
    EXPECT_TRUE(fireflies.isIdle());
}

TEST_F(FirefliesTest, WorldStepsFirefliesWhileOn)
{
    // Steps come from world->advance here, which shows that the simulation drives its own swarm.
    world->fireflies().setOn(true);
    for (int i = 0; i < 10; ++i)
        world->advance(dt);
    EXPECT_EQ(world->fireflies().flies.size(), 46u);
    world->fireflies().clear();
    EXPECT_TRUE(world->fireflies().flies.empty());
    EXPECT_FALSE(world->fireflies().gathering);
}
