/*
 * Converts tree sizes and toppers to names and back through one table each, where a name's index
 * is its enumeration value; reordering a table or an enumeration alone would change what names
 * mean.
 */
#include "Engine/Christmas/SavedTree.hpp"

#include <array>

namespace kelvara {
namespace {

// In the order of the enumerations.
constexpr std::array<std::string_view, 4> sizeNames { "bonsai", "small", "medium", "large" };
constexpr std::array<std::string_view, 6> topperNames { "star", "snowflake", "bow", "bell", "heart",
    "spire" };

// Matches the exact spelling, case included; an unknown name gives none instead of a default.
template <typename Enum, std::size_t count>
std::optional<Enum> named(const std::array<std::string_view, count>& names, std::string_view name)
{
    for (std::size_t i = 0; i < count; ++i)
        if (names[i] == name)
            return static_cast<Enum>(i);
    return std::nullopt;
}

// Empty for a value outside the enumeration.
template <typename Enum, std::size_t count>
std::string_view name(const std::array<std::string_view, count>& names, Enum value)
{
    // A negative value becomes a very large index here, so the single upper-bound test rejects it
    // too.
    const auto index = static_cast<std::size_t>(value);
    return index < count ? names[index] : std::string_view {};
}

} // namespace

std::string_view treeSizeName(TreeSize size)
{
    return name(sizeNames, size);
}

std::optional<TreeSize> treeSizeNamed(std::string_view name)
{
    return named<TreeSize>(sizeNames, name);
}

std::string_view treeTopperName(TreeTopper topper)
{
    return name(topperNames, topper);
}

std::optional<TreeTopper> treeTopperNamed(std::string_view name)
{
    return named<TreeTopper>(topperNames, name);
}

} // namespace kelvara
