#pragma once
// Counts buffer swaps for the frame-cost benchmark. When KELVARA_SWAP_TALLY names a file, the counts
// live in that file, mapped into memory, so another process can read them at any moment: every swap
// first, then the aurora windows' alone. Otherwise counting is a single test of a pointer.

#include <cstddef>

namespace kelvara::app {

enum class SwapSource { snow, aurora };

// The counts in the file, in this order.
inline constexpr std::size_t swapTallyAll = 0;
inline constexpr std::size_t swapTallyAurora = 1;
inline constexpr std::size_t swapTallyCount = 2;

// Accounts one buffer swap.
void tallySwap(SwapSource source = SwapSource::snow);

} // namespace kelvara::app
