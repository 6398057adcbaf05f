/*
 * Brings path strings to one lexical form so that they can be compared as text. Both comparisons
 * send each side through the one-argument form, which takes the home folder from the environment.
 */
#include "Engine/Rules/PathRules.hpp"

#include <cstdlib>
#include <filesystem>

namespace kelvara::PathRules {

std::string standardise(std::string_view path, std::string_view home)
{
    std::string expanded(path);
    const bool homeForm = path == "~" || path.starts_with("~/");
    // Dropping only the "~" keeps the slash: "~/a" with home "/h" gives "/h/a".
    if (homeForm && !home.empty())
        expanded = std::string(home) + std::string(path.substr(1));

    std::string normal = std::filesystem::path(expanded).lexically_normal().string();
    // Normalising keeps a trailing slash, so it is stripped here; the size test spares the root
    // "/".
    while (normal.size() > 1 && normal.back() == '/')
        normal.pop_back();
    return normal;
}

std::string standardise(std::string_view path)
{
    const char* home = std::getenv("HOME");
    return standardise(path, home ? std::string_view(home) : std::string_view());
}

bool isInside(const std::optional<std::string>& path, std::string_view folder)
{
    if (!path)
        return false;
    const std::string base = standardise(folder);
    // An empty folder would make every absolute path look inside it.
    if (base.empty())
        return false;
    return standardise(*path).starts_with(base + "/");
}

bool samePath(std::string_view first, std::string_view second)
{
    return standardise(first) == standardise(second);
}

} // namespace kelvara::PathRules
