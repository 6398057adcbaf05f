/*
 * Packs a desktop's numbered picture setting into the fill text and reads it back, refusing
 * anything malformed.
 */
#include "Platform/DesktopPicture.hpp"

#include <charconv>

namespace kelvara::platform {

DesktopPictureOptions numberedOptions(std::string_view key, int value, int covering)
{
    DesktopPictureOptions options;
    // For other values scaling and clipping stay unset.
    if (value == covering)
        options = { DesktopScaling::proportionallyUpOrDown, true, std::nullopt };
    options.fill = std::string(key) + "=" + std::to_string(value);
    return options;
}

std::optional<int> numberedSetting(const DesktopPictureOptions& options, std::string_view key, int highest)
{
    if (!options.fill)
        return std::nullopt;
    const std::string& text = *options.fill;
    // The length check comes first, so the index stays in range and "key=" without a number is
    // refused.
    if (text.size() <= key.size() + 1 || !text.starts_with(key) || text[key.size()] != '=')
        return std::nullopt;
    int value = 0;
    const char* first = text.data() + key.size() + 1;
    const char* last = text.data() + text.size();
    const auto [end, error] = std::from_chars(first, last, value);
    // Refuses a tail as in "2x" too.
    if (error != std::errc() || end != last || value < 0 || value > highest)
        return std::nullopt;
    return value;
}

} // namespace kelvara::platform
