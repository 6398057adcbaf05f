#pragma once
// Counts buffer swaps for the frame-cost benchmark. When KELVARA_SWAP_TALLY names a file, the count
// lives in that file, mapped into memory, so another process can read it at any moment; otherwise
// counting is a single test of a pointer.

namespace kelvara::app {

// Accounts one buffer swap.
void tallySwap();

} // namespace kelvara::app
