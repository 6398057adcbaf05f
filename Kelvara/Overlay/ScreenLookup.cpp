/*
 * Finds a screen in the caller's list by display number or by point, and reads the pointer through
 * one path that treats a missing pointer and an unknown state alike, as no position. Found screens
 * are pointers into that list, so they last only while it stays unchanged.
 */
#include "Kelvara/Overlay/ScreenLookup.hpp"

#include "Platform/Pointer.hpp"

#include <algorithm>

namespace kelvara::app {

const platform::ScreenInfo* screenOf(
    const std::vector<platform::ScreenInfo>& screens, std::uint32_t displayID)
{
    const auto found = std::find_if(screens.begin(), screens.end(),
        [displayID](const platform::ScreenInfo& screen) { return screen.displayNumber == displayID; });
    return found == screens.end() ? nullptr : &*found;
}

const platform::ScreenInfo* screenAt(const std::vector<platform::ScreenInfo>& screens, std::optional<Vec2> p)
{
    if (!p)
        return nullptr;
    const auto found = std::find_if(screens.begin(), screens.end(),
        [&p](const platform::ScreenInfo& screen) { return screen.frame.contains(p->x, p->y); });
    return found == screens.end() ? nullptr : &*found;
}

std::optional<Vec2> pointerIn(platform::Pointer* pointer, unsigned* buttons)
{
    if (pointer == nullptr)
        return std::nullopt;
    const platform::PointerState state = platform::askPointer(*pointer);
    if (!state.known)
        return std::nullopt;
    // The buttons are written only with a known position; otherwise the caller's value stays as it
    // was.
    if (buttons != nullptr)
        *buttons = state.buttons;
    return Vec2 { state.x, state.y };
}

bool anyButtonDown(platform::Pointer* pointer)
{
    unsigned buttons = 0;
    return pointerIn(pointer, &buttons) && buttons != 0;
}

} // namespace kelvara::app
