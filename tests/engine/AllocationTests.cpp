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

void operator delete(void* p) noexcept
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

TEST(Allocation, TheCounterSeesAnAllocation)
{
    allocationCount = 0;
    counting = true;
    sink = new int(3);
    counting = false;
    delete sink;
    EXPECT_EQ(allocationCount.load(), 1);
}
