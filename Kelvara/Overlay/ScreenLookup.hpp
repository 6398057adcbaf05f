#pragma once
// Lookups the overlay controller's parts share: a screen by display or by point, and the pointer.

#include "Engine/Core/Vec2.hpp"
#include "Platform/ScreenSource.hpp"

#include <cstdint>
#include <optional>
#include <vector>

namespace kelvara::platform {
class Pointer;
}

namespace kelvara::app {

const platform::ScreenInfo* screenOf(
    const std::vector<platform::ScreenInfo>& screens, std::uint32_t displayID);
// The screen whose frame holds the point; none without a point.
const platform::ScreenInfo* screenAt(const std::vector<platform::ScreenInfo>& screens, std::optional<Vec2> p);

// The pointer in global points, none without a pointer to ask or when the desktop could not say.
std::optional<Vec2> pointerIn(platform::Pointer* pointer, unsigned* buttons = nullptr);
bool anyButtonDown(platform::Pointer* pointer);

} // namespace kelvara::app
