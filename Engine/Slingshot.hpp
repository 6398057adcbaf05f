#pragma once

#include <cstdint>
#include <optional>

namespace kelvara {

// The slingshot standing on a pile. Declared for the world's optional field only.
struct Slingshot {
    std::optional<std::uint32_t> surfaceID;
    double offset = 0;
};

} // namespace kelvara
