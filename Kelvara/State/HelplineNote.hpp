#pragma once

#include <optional>
#include <string>

namespace kelvara::app {

// Santa's care note after a wish that asked for care: a fixed line, then where to find help in the
// user's region (its two-letter code, compared exactly; none or any other: an international directory).
std::string helplineNote(const std::optional<std::string>& regionCode);

// The region of the user's locale ("US"), or none when the locale names none.
std::optional<std::string> localeRegion();

} // namespace kelvara::app
