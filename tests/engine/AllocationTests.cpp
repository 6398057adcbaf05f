#include "support/Scenario.hpp"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

// GCC cannot see that the replaced operators pair malloc with free.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

// Counts allocations while a warm world runs: stepping and polling must reuse reserved storage.
namespace {

std::atomic<long> allocationCount { 0 };
std::atomic<bool> counting { false };
int* volatile sink = nullptr;

} // namespace

void* operator new(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        allocationCount.fetch_add(1, std::memory_order_relaxed);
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

long allocationsDuring(kelvara::scenario::Scenario& run, double seconds)
{
    allocationCount = 0;
    counting = true;
    run.run(seconds);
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

TEST(Allocation, ABlizzardAtTheCapStepsWithoutAllocating)
{
    // Full layers trimmed to the cap, ends shedding and powder blowing off the peaks.
    using namespace kelvara;
    scenario::ScenarioDef def;
    def.windows = scenario::cascadedWindows(30, def.width, def.height);
    def.dock = scenario::sampleDock();
    scenario::Scenario run(def);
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
    world.rain.amount = 1;
    world.rain.setRaining(true);
    run.start(2);
    run.run(2);
    // Held at the cap: each step fills it, then the drops that fell out or splashed are gone.
    ASSERT_GT(world.rain.drops.size(), Rain::maxDrops - 100);
    ASSERT_FALSE(world.rain.droplets.empty());
    world.rain.nextBolt = 1; // a strike inside the counted run
    EXPECT_EQ(allocationsDuring(run, 5), 0);
    EXPECT_LT(world.rain.nextBolt, 18);
    EXPECT_GE(world.rain.nextBolt, 3);
}

TEST(Allocation, TheCounterSeesAnAllocation)
{
    allocationCount = 0;
    counting = true;
    sink = new int(3);
    counting = false;
    delete sink;
    EXPECT_EQ(allocationCount.load(), 1);
}
