#pragma once

#include "Engine/Core/Rect.hpp"
#include "Platform/Watchers.hpp"

#include <cstdint>

#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kelvara::platform {

// One connected screen as the application names it.
struct ScreenInfo {
    ScreenInfo() = default;
    ScreenInfo(std::string key_, std::string name_, bool isBuiltIn_ = false, std::uint32_t displayNumber_ = 0)
        : key(std::move(key_))
        , name(std::move(name_))
        , isBuiltIn(isBuiltIn_)
        , displayNumber(displayNumber_)
    {
    }

    std::string key; // stable across runs for the same display on the same connector
    std::string name; // what the user sees: the monitor's name, else "Built-in screen" or "Screen N"
    bool isBuiltIn = false;
    std::uint32_t displayNumber = 0; // stable for the X server's life; keys full-screen pauses
    std::string connector; // the RandR output's name ("DP-1"); empty when unknown
    Rect frame; // in the global space (root window, points, y down)
    Rect visibleFrame; // the frame less the panels along its edges
    double scale = 1; // device pixels per point
    int refresh = 60; // frames per second
    bool operator==(const ScreenInfo&) const = default;
};

// The connected screens, the primary one first.
class ScreenSource {
public:
    virtual ~ScreenSource() = default;
    virtual std::vector<ScreenInfo> screens() = 0;
    // Calls back on the main thread after screens came, went or changed (also their geometry).
    virtual Watchers::ID watch(std::function<void()> changed) = 0;
    virtual void unwatch(Watchers::ID watcher) = 0;
};

// A screen's key: with an EDID, an uppercase UUID string made from the EDID and the connector name (so two
// identical monitors differ); without one, "display-" and the display number.
std::string screenKey(std::string_view edid, std::string_view connector, std::uint32_t displayNumber);

// Laptop panels: connectors named eDP, LVDS or DSI.
bool isBuiltInConnector(std::string_view connector);

// The monitor's own name from its EDID (the display descriptor tagged 0xFC, "DELL U2720Q"), trimmed;
// empty when the EDID carries none or is too short.
std::string edidMonitorName(std::string_view edid);

// What the user sees a screen called: the monitor's EDID name, else "Built-in screen" for a laptop panel,
// else "Screen " and its place in the list counted from 1 (the primary first). Never the connector's name:
// X servers name outputs as they like ("screen", "default", "HDMI-A-1").
std::string screenShownName(std::string_view edid, bool builtIn, std::size_t position);

} // namespace kelvara::platform
