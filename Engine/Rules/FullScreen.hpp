#pragma once

#include "Engine/Core/Rect.hpp"

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace kelvara {

// Whether a display is covered by a full-screen app, from window geometry alone: full-height
// columns of at most two processes spanning the display's width, and nothing else on it.
// Coordinates: points of the global space, origin top-left, y down.
namespace FullScreenLayout {

struct Window {
    Rect frame;
    std::int32_t pid = 0;
};

// windows in window-list order; topSlack: how far below the display's top a column may start.
bool coverage(std::span<const Window> windows, const Rect& display, double topSlack);

} // namespace FullScreenLayout

// What the system says about each display's current workspace, combined with the geometric answer.
struct FullScreenSpaces {
    struct Space {
        std::string displayIdentifier;
        int type = 0;
    };
    struct Display {
        std::uint32_t number = 0;
        std::string screenKey;
    };

    // The workspace type that stands for a full-screen workspace.
    static constexpr int fullScreenType = 4;
    // The identifier of the one workspace shared by all displays.
    static constexpr const char* sharedIdentifier = "Main";

    // display number → whether its current workspace is a full-screen one.
    std::map<std::uint32_t, bool> byDisplay;
    // The same for the shared workspace; absent when there is none.
    std::optional<bool> shared;

    // Nothing when spaces is empty. Identifiers match screen keys ignoring ASCII letter case; a
    // later entry for the same display overwrites an earlier one.
    static std::optional<FullScreenSpaces> make(
        std::span<const Space> spaces, std::span<const Display> displays);

    // measured: the geometric answer for the display; forced: a direct sign of a full-screen
    // presentation the caller has seen there.
    bool isFullScreen(std::uint32_t display, bool measured, bool forced) const;

    bool operator==(const FullScreenSpaces&) const = default;
};

} // namespace kelvara
