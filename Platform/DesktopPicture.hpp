#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kelvara::platform {

// How a desktop shows its picture. `scaling` uses the values below; `fill` is the desktop's own text
// for the rest of its picture settings (the colour around a picture that does not cover the screen
// among them), handed back to the same desktop as it came.
struct DesktopPictureOptions {
    std::optional<std::int64_t> scaling;
    std::optional<bool> clipping;
    std::optional<std::string> fill;

    bool operator==(const DesktopPictureOptions&) const = default;
};

namespace DesktopScaling {
inline constexpr std::int64_t proportionallyUpOrDown = 3;
} // namespace DesktopScaling

// The desktop picture of each screen, named by the screen's stable key (ScreenInfo::key).
class DesktopPicture {
public:
    virtual ~DesktopPicture() = default;

    // The picture file the screen shows; none when it shows none or the desktop cannot say.
    virtual std::optional<std::string> picture(const std::string& screenKey) = 0;
    virtual std::optional<DesktopPictureOptions> options(const std::string& screenKey) = 0;
    // False when the desktop did not take the picture.
    virtual bool setPicture(
        const std::string& screenKey, const std::string& path, const DesktopPictureOptions& options)
        = 0;
    // Opens the desktop's own wallpaper settings; false when there is nothing to open.
    virtual bool openSettings() = 0;
    // False where the desktop cannot say which picture the user had (a bare root window): the
    // program's own pictures are still reported, the user's never.
    virtual bool readsOwnPicture() const { return true; }
    // Takes the program's pictures off a desktop that cannot be given the user's back.
    virtual bool removePictures() { return false; }
};

// Desktops that keep one numbered setting for how a picture fills the screen: their own text is
// "<key>=<value>", and the value that covers the screen is scaling proportionally with clipping.
DesktopPictureOptions numberedOptions(std::string_view key, int value, int covering);
// The value given back in that text; none for other text or a value outside 0 to `highest`.
std::optional<int> numberedSetting(const DesktopPictureOptions& options, std::string_view key, int highest);

} // namespace kelvara::platform
