/*
 * Converts hats to and from their stored names, with the enumeration value as the index into one
 * shared table.
 */
#include "Engine/Toys/SavedSnowman.hpp"

#include <array>

namespace kelvara {
namespace {

// In the order of the enumeration.
constexpr std::array<std::string_view, 3> hatNames { "none", "beanie", "topHat" };

} // namespace

std::string_view hatName(Snowman::Hat hat)
{
    const auto index = static_cast<std::size_t>(hat);
    return index < hatNames.size() ? hatNames[index] : std::string_view {};
}

// Needs an exact match; an unknown or differently cased name gives none.
std::optional<Snowman::Hat> hatNamed(std::string_view name)
{
    for (std::size_t i = 0; i < hatNames.size(); ++i)
        if (hatNames[i] == name)
            return static_cast<Snowman::Hat>(i);
    return std::nullopt;
}

} // namespace kelvara
