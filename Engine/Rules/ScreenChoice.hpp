#pragma once

#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace kelvara::ScreenChoice {

// Which screens show weather, from the per-screen off list. Keys come in the platform's screen order;
// duplicate keys count as separate screens. When every screen is off, every screen shows weather.

// The positions of the screens that show weather, ascending; empty only when there are no keys.
std::vector<int> indicesNotIn(std::span<const std::string> keys, const std::set<std::string>& off);

// The first of those positions; absent only when there are no keys.
std::optional<int> firstIndexNotIn(std::span<const std::string> keys, const std::set<std::string>& off);

// Whether one screen's switch may be turned off: never for the last connected screen still on.
bool canTurnOff(
    const std::string& key, std::span<const std::string> connected, const std::set<std::string>& off);

} // namespace kelvara::ScreenChoice
