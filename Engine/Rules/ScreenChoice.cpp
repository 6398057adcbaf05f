/*
 * Chooses the screens that show weather by holding their keys against the off list. The first
 * position is taken from the full list, so both follow the same fallback when everything is off.
 */
#include "Engine/Rules/ScreenChoice.hpp"

#include <algorithm>

namespace kelvara::ScreenChoice {

std::vector<int> indicesNotIn(std::span<const std::string> keys, const std::set<std::string>& off)
{
    std::vector<int> shown;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        if (off.count(keys[i]) == 0)
            shown.push_back(static_cast<int>(i));
    }
    if (!shown.empty())
        return shown;
    // With keys a and b both off, the result is 0 and 1.
    for (std::size_t i = 0; i < keys.size(); ++i)
        shown.push_back(static_cast<int>(i));
    return shown;
}

std::optional<int> firstIndexNotIn(std::span<const std::string> keys, const std::set<std::string>& off)
{
    const std::vector<int> shown = indicesNotIn(keys, off);
    if (shown.empty())
        return std::nullopt;
    return shown.front();
}

bool canTurnOff(
    const std::string& key, std::span<const std::string> connected, const std::set<std::string>& off)
{
    // A key that is not connected does not affect the count below.
    if (std::find(connected.begin(), connected.end(), key) == connected.end())
        return true;
    if (off.count(key) != 0)
        return true;
    const auto stillOn = std::count_if(
        connected.begin(), connected.end(), [&off](const std::string& each) { return off.count(each) == 0; });
    // With a and b connected and b off, one is still on, so a must stay on.
    return stillOn > 1;
}

} // namespace kelvara::ScreenChoice
