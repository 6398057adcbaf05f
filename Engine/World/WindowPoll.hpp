#pragma once

#include "Engine/World/WindowRect.hpp"

#include <cstdint>
#include <vector>

namespace kelvara {

// The window sync's own bookkeeping between polls; reserved once, reused every poll.
struct WindowPoll {
    int index = 0;
    int lastSeenCount = 0;
    double lastForget = 0;
    std::vector<std::uint32_t> lastWindowIDs; // kept sorted: a set without per-poll allocation
    std::vector<std::uint32_t> windowIDs;
    std::vector<Span> cutNext;
};

} // namespace kelvara
