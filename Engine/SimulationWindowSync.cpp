#include "Engine/Simulation.hpp"

// Applying a window poll to the world's piles. Not built yet.

namespace kelvara {

void Simulation::syncWindows(const SurfaceBuilder&, std::span<const WindowRect>, std::optional<double>, bool,
                             std::span<const std::uint32_t>)
{
}

void Simulation::layoutGround(std::span<const WindowRect>) { }

} // namespace kelvara
