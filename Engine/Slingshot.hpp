#pragma once

#include <cstdint>
#include <optional>

namespace kelvara {

// The slingshot standing on a pile: its foot, phase, surface and whether it is covered. Only what the bells
// and Santa's visit read of it so far.
struct Slingshot {
    enum class Phase : int { rising, standing, sinking };

    double x = 0; // the foot, where the stem meets the snow
    double y = 0;
    Phase phase = Phase::rising;
    std::optional<std::uint32_t> surfaceID;
    double offset = 0;
    bool hidden = false;
};

} // namespace kelvara
