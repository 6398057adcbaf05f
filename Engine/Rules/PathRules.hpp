#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kelvara::PathRules {

// Lexical path standardisation, never touching the file system: a leading "~" becomes the home
// folder, repeated "/" and "." pieces collapse, ".." pieces are resolved, a trailing "/" goes.
// An empty home leaves "~" as it stands.
std::string standardise(std::string_view path, std::string_view home);

// The same with the home folder of this process ($HOME).
std::string standardise(std::string_view path);

// Whether the standardised path begins with the standardised folder followed by "/". The folder
// itself is not inside itself; an absent path, or an empty folder, has nothing inside.
bool isInside(const std::optional<std::string>& path, std::string_view folder);

// Whether two paths are the same after standardisation.
bool samePath(std::string_view first, std::string_view second);

} // namespace kelvara::PathRules
