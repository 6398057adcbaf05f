/*
 * Replaces the global allocation operators so that, while a flag is raised, the replaced forms of
 * new add one to a shared counter. The tests bring a simulated world into a busy state with the
 * flag down, raise it for a stretch of running, and expect the count to stay at zero. Whatever may
 * allocate, such as setting up the scene, therefore has to happen before the counted stretch.
 * Checks around that stretch make sure the scene was really busy, and one test allocates on
 * purpose to prove the counter works.
 */
#include "Engine/Weathers/WorldWeathers.hpp"
#include "support/Scenario.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <new>

// GCC cannot see that the replaced operators pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts allocations while a warm world runs: stepping and polling must reuse reserved storage.
namespace {

// The operators serve the whole process, so allocations on other threads may touch these two as
// well. Both are initialized at compile time, which keeps them valid for allocations made before
// main.
std::atomic<long> allocationCount { 0 };
std::atomic<bool> counting { false };
// Writing a volatile pointer is an observable effect, so the compiler may not drop the new and
// delete pair that the counter's own test relies on.
int* volatile sink = nullptr;

} // namespace

// The library's default array form forwards here, so arrays are counted too.
void* operator new(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocationCount.fetch_add(1, std::memory_order_relaxed);
    // malloc may return null for zero bytes, which would look like a failure, while new must give
    // a real pointer even for size 0; hence at least one byte is requested.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}

// The no-throw form too (std::stable_sort takes its buffer with it), so every block that reaches the
// replaced delete came from malloc.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (counting.load(std::memory_order_relaxed))
        allocationCount.fetch_add(1, std::memory_order_relaxed);
    // On failure the caller gets null instead of an exception, as this form promises.
    return std::malloc(size == 0 ? 1 : size);
}

void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// Measures one call of run alone. The world must be set up and warm already, because first-time
// growth of its storage would be counted.
long allocationsDuring(kelvara::scenario::Scenario& run, double seconds)
{
    allocationCount = 0;
    counting = true;
    run.run(seconds);
    // The flag comes down before the caller's expectation runs, since the test framework may
    // allocate for its own messages.
    counting = false;
    return allocationCount.load();
}

} // namespace

TEST(Allocation, WarmWorldStepsAndPollsWithoutAllocating)
{
    using namespace kelvara;
    scenario::ScenarioDef def;
    def.windows = scenario::cascadedWindows(30, def.width, def.height);
    def.dock = scenario::sampleDock();
    scenario::Scenario run(def);
    run.start(2);
    run.run(2);
    EXPECT_EQ(allocationsDuring(run, 5), 0);
}

TEST(Allocation, WarmFoliageAndFirefliesStepWithoutAllocating)
{
    using namespace kelvara;
    scenario::ScenarioDef def;
    def.windows = scenario::sampleWindows();
    def.dock = scenario::sampleDock();
    scenario::Scenario run(def);
    run.world().isSnowing = false;
    run.world().leaves().setFalling(true);
    run.world().sakura().setFalling(true);
    run.world().fireflies().setOn(true);
    run.start(2);
    run.run(30);
    // Thirty seconds give leaves and blossoms time to settle. Without any at rest, a count of zero
    // would say nothing about stepping the resting ones.
    ASSERT_TRUE(run.world().leaves().hasResting());
    ASSERT_TRUE(run.world().sakura().hasResting());
    EXPECT_EQ(allocationsDuring(run, 5), 0);
}

TEST(Allocation, WarmToysStepWithoutAllocating)
{
    using namespace kelvara;
    scenario::ScenarioDef def;
    def.windows = scenario::cascadedWindows(10, def.width, def.height);
    scenario::Scenario run(def);
    run.start(0);
    Simulation& world = run.world();
    // A level layer 15 deep gives the balls placed below a known surface.
    std::fill(world.ground->heights().begin(), world.ground->heights().end(), 15.0);
    // Balls rolling and resting on the ground, a snowman, and splats.
    for (int i = 0; i < 12; ++i) {
        Snowball b;
        b.id = world.toys.nextBallID++;
        b.x = 100 + 60 * i;
        // y grows downwards: 15 is the snow depth and 8 the smallest radius. The twelve balls
        // stand at x = 100, 160 and so on up to 760, with radii cycling through 8, 9 and 10 and
        // directions alternating.
        b.y = world.height - 15 - 8;
        b.radius = 8 + i % 3;
        b.state = Snowball::State::rolling;
        b.vx = i % 2 ? 80 : -80;
        b.surfaceID = groundWindowID;
        b.offset = b.x;
        world.toys.balls.push_back(b);
    }
    // Stacks ball 1 on ball 0 and ball 2 on ball 1. A stacked ball names the ball beneath it in
    // place of a surface, so the ground's id is cleared; offset 0 centres it.
    for (int i = 1; i < 3; ++i) {
        Snowball& upper = world.toys.balls[static_cast<std::size_t>(i)];
        upper.state = Snowball::State::resting;
        upper.surfaceID.reset();
        upper.onBallID = world.toys.balls[static_cast<std::size_t>(i - 1)].id;
        upper.offset = 0;
    }
    world.toys.balls[0].state = Snowball::State::resting;
    addSnowman(
        world, world.toys.balls[0].id, world.toys.balls[1].id, world.toys.balls[2].id, false, true, 100);
    for (int i = 0; i < 3; ++i) {
        // A copy, so turning it into a thrown ball leaves the snowman's base as it is. The three
        // splats land at y = 300, 340 and 380.
        Snowball b = world.toys.balls[0];
        b.state = Snowball::State::flying;
        b.thrown = true;
        b.vx = 300;
        b.x = 1000;
        b.y = 300 + 40 * i;
        splatSnowball(world, b, def.windows[0]);
    }
    run.run(1);
    // The snowman has to survive the warm-up, or the counted run would not include one.
    ASSERT_EQ(world.toys.snowmen.size(), 1u);
    EXPECT_EQ(allocationsDuring(run, 2), 0);
}

TEST(Allocation, ThePloughAndAPulledSlingshotStepWithoutAllocating)
{
    using namespace kelvara;
    scenario::ScenarioDef def;
    def.dock = scenario::sampleDock();
    scenario::Scenario run(def);
    run.start(0);
    Simulation& world = run.world();
    std::fill(world.ground->heights().begin(), world.ground->heights().end(), 15.0);
    ASSERT_TRUE(startPlough(world));
    ASSERT_TRUE(placeSlingshot(world, std::nullopt));
    run.run(1);
    ASSERT_TRUE(grabSlingshotPouch(world));
    const Vec2 rest = world.toys.slingshot->restPoint(world.reduceMotion);
    // The pull happens outside run, so it is counted by hand. Its result is kept in a variable and
    // checked only once the flag is down.
    allocationCount = 0;
    counting = true;
    const bool pulled = pullSlingshot(world, rest.x - 100, rest.y + 40);
    counting = false;
    // A refused pull could also allocate nothing, so the zero below counts only if this one
    // succeeded.
    EXPECT_TRUE(pulled);
    EXPECT_EQ(allocationCount.load(), 0);
    // Long enough for the plough to cross the ground and drive over the Dock.
    EXPECT_EQ(allocationsDuring(run, 14), 0);
    EXPECT_TRUE(world.toys.slingshot);
}

TEST(Allocation, ArrivalsFightsChunksAndPropsStepWithoutAllocating)
{
    using namespace kelvara;
    scenario::ScenarioDef def;
    scenario::Scenario run(def);
    run.start(0);
    Simulation& world = run.world();
    world.isSnowing = false;
    std::fill(world.ground->heights().begin(), world.ground->heights().end(), 15.0);
    ASSERT_EQ(summonSnowmen(world), 3);
    run.run(3);
    // The first three must have finished arriving before two of them are picked for the fight.
    ASSERT_TRUE(world.toys.arrivals.empty());
    // Two more walking in while the first two fight, chunks flying and a hat and a carrot falling.
    world.toys.fight = SnowballFight { world.toys.snowmen[0].id, world.toys.snowmen[1].id, 5, 0.1, true };
    ASSERT_EQ(summonSnowmen(world), 2);
    Snowball ball;
    ball.radius = 15;
    for (int i = 0; i < 10; ++i)
        burstSnowChunks(world, ball, 300 + 50 * i, 600, 0.5, -0.7);
    world.toys.snowmanProps.push_back({ .x = 600, .y = 300, .vx = 80, .vy = -200, .spin = 300 });
    world.toys.snowmanProps.push_back({ .kind = SnowmanProp::Kind::theCarrot(), .x = 700, .y = 300 });
    EXPECT_EQ(allocationsDuring(run, 2), 0);
    // The fight is still on at the end, so it spanned both counted seconds.
    EXPECT_TRUE(world.toys.fight.has_value());
}

TEST(Allocation, ABlizzardAtTheCapStepsWithoutAllocating)
{
    // Full layers trimmed to the cap, ends shedding and powder blowing off the peaks.
    using namespace kelvara;
    scenario::ScenarioDef def;
    def.windows = scenario::cascadedWindows(30, def.width, def.height);
    def.dock = scenario::sampleDock();
    scenario::Scenario run(def);
    // Set before start, so the world already warms up under the blizzard and reaches the cap
    // before counting begins.
    run.world().blizzard = true;
    run.world().amount = 1;
    run.world().setParticleLimit(2000);
    run.start(15);
    run.run(2);
    ASSERT_GE(run.world().layers.count(), 1800); // held near the cap
    EXPECT_EQ(allocationsDuring(run, 5), 0);
}

TEST(Allocation, RainAtItsCapsStepsWithoutAllocating)
{
    using namespace kelvara;
    scenario::ScenarioDef def;
    def.windows = scenario::cascadedWindows(30, def.width, def.height);
    def.dock = scenario::sampleDock();
    scenario::Scenario run(def);
    Simulation& world = run.world();
    world.spawnScale = 5;
    world.rain().amount = 1;
    world.rain().setRaining(true);
    run.start(2);
    run.run(2);
    // Held at the cap: each step fills it, then the drops that fell out or splashed are gone.
    ASSERT_GT(world.rain().drops.size(), Rain::maxDrops - 100);
    ASSERT_FALSE(world.rain().droplets.empty());
    world.rain().nextBolt = 1; // a strike inside the counted run
    EXPECT_EQ(allocationsDuring(run, 5), 0);
    EXPECT_LT(world.rain().nextBolt, 18);
    // The value was set to 1 above, so finding it at 3 or more shows that the strike came and a
    // new wait was set.
    EXPECT_GE(world.rain().nextBolt, 3);
}

// The zeros expected elsewhere mean something only if the replaced operators are the ones in use,
// which this test proves.
TEST(Allocation, TheCounterSeesAnAllocation)
{
    allocationCount = 0;
    counting = true;
    sink = new int(3);
    counting = false;
    delete sink;
    EXPECT_EQ(allocationCount.load(), 1);
}

TEST(Allocation, WarmWeathersStepWithoutAllocating)
{
    using namespace kelvara;
    scenario::ScenarioDef def;
    def.windows = scenario::cascadedWindows(10, def.width, def.height);
    scenario::Scenario run(def);
    run.start(1);
    Simulation& world = run.world();
    world.isSnowing = false;
    world.fireworks().setAutoShow(true);
    // The show is started for 60, and 50 + 8 = 58, so the counted stretch ends before it does.
    world.fireworks().startShow(60);
    world.starfall().setIsOn(true);
    world.starfall().startShower();
    world.aurora().isOn = true;
    run.run(50); // past the first salvos, with the finale still to come
    // Started before counting, so what launching itself allocates stays out of the result; only
    // the stepping afterwards is measured.
    world.starfall().startShower();
    world.starfall().launchMeteor(world.starfallInputs(), Starfall::FireballChoice::yes, 700, 400);
    world.fireworks().launchRandom(world.width, world.height, world.topInset, world.windowMask.get());
    EXPECT_EQ(allocationsDuring(run, 8), 0);
    EXPECT_GT(world.fireworks().sparks.size(), 0u);
}

TEST(Allocation, ABellVictoryWithSantasVisitStepsWithoutAllocating)
{
    using namespace kelvara;
    scenario::ScenarioDef def;
    def.windows = scenario::cascadedWindows(10, def.width, def.height);
    def.dock = scenario::sampleDock();
    scenario::Scenario run(def);
    Simulation& world = run.world();
    world.bellState.bellsEnabled = true;
    world.bellState.bellsDecoration = true;
    world.bellState.bellsAnchor = Vec2 { 700, 60 };
    run.start(1);
    run.run(2);
    ASSERT_TRUE(world.bellState.bells);
    world.bellState.shotsSinceBellsCame = 1;
    Snowball ball;
    ball.x = bellCenter(world, 1).x;
    ball.y = bellCenter(world, 1).y;
    ball.radius = 8;
    ball.vy = -600;
    ball.state = Snowball::State::flying;
    ball.fromSlingshot = true;
    // The ball sits on the bell's centre and came from 10 below it, which is a sixtieth of a
    // second of travel at 600 per second upwards.
    ASSERT_TRUE(ballHitsBells(world, ball, { ball.x, ball.y + 10 }));
    launchWishStar(world, 300, 700);
    // The burst, the falling bells, confetti and glitter, the wish-catching flight, then the visit flight
    // and its parachute gift.
    EXPECT_EQ(allocationsDuring(run, 14), 0);
    // These counts show that both flights did their work within the 14 counted seconds.
    EXPECT_EQ(world.santaState.wishesCaught, 1);
    EXPECT_EQ(world.santaState.visitGiftsDropped, 1);
    EXPECT_GT(world.bellState.goldSparkles.size(), 0u);
}

TEST(Allocation, WarmTreesStepWithoutAllocating)
{
    using namespace kelvara;
    scenario::ScenarioDef def;
    def.windows = scenario::sampleWindows();
    def.dock = scenario::sampleDock();
    scenario::Scenario run(def);
    run.start(2);
    Simulation& world = run.world();
    // A fixed seed makes the trees come out the same on each run.
    world.treeState.treeRandom = TreeRandom::seeded(3);
    for (int i = 0; i < 3; ++i)
        ASSERT_EQ(addTree(world).kind, TreeAddResult::Kind::added);
    // One carried and dropped to fall, one splashed, one swaying: splash clocks, falls and refits run.
    ASSERT_TRUE(pickUpTree(
        world, world.treeState.trees[0].id, world.treeState.trees[0].x, world.treeState.trees[0].y - 50));
    dragHeldTree(world, world.treeState.trees[0].x, 300);
    dropHeldTree(world);
    Snowball ball;
    ball.radius = 9;
    ball.vx = 800;
    splashTree(world, 1, ball, world.treeState.trees[1].x, world.treeState.trees[1].y - 100);
    EXPECT_EQ(allocationsDuring(run, 3), 0);
    // The dropped tree stands again, so its whole fall and landing lay inside the counted run.
    EXPECT_EQ(world.treeState.trees[0].state, ChristmasTree::State::standing);
}
