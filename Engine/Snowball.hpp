#pragma once

#include <cstdint>

namespace kelvara {

// A snowball in the world's balls list. Only the id is declared so far; flight, holding and landing come
// with the snowball work.
struct Snowball {
    std::uint32_t id = 0;
};

} // namespace kelvara
