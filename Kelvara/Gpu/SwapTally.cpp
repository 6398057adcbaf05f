/*
 * Adds each swap to counters in a shared file mapping that the first call sets up; with no usable
 * file the pointer stays null and nothing is counted.
 */
#include "Kelvara/Gpu/SwapTally.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>

namespace kelvara::app {

namespace {

using Counter = std::atomic<std::uint64_t>;
// A lock held inside one process would mean nothing to another.
static_assert(Counter::is_always_lock_free);

// Mapped once, kept for the life of the process.
Counter* mappedCounters()
{
    const char* path = std::getenv("KELVARA_SWAP_TALLY");
    if (path == nullptr || *path == '\0')
        return nullptr;
    const int fd = ::open(path, O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        return nullptr;
    void* memory = nullptr;
    // The file must be grown first: touching mapped memory past its end raises SIGBUS. New bytes
    // read as zero.
    if (::ftruncate(fd, sizeof(Counter) * swapTallyCount) == 0)
        memory = ::mmap(nullptr, sizeof(Counter) * swapTallyCount, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    ::close(fd);
    return memory == MAP_FAILED || memory == nullptr ? nullptr : static_cast<Counter*>(memory);
}

} // namespace

void tallySwap(SwapSource source)
{
    static Counter* const counters = mappedCounters();
    if (counters == nullptr)
        return;
    counters[swapTallyAll].fetch_add(1, std::memory_order_relaxed);
    if (source == SwapSource::aurora)
        counters[swapTallyAurora].fetch_add(1, std::memory_order_relaxed);
}

} // namespace kelvara::app
