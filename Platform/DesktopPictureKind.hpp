#pragma once
// Which way this desktop keeps its picture, told by XDG_CURRENT_DESKTOP, and the command that opens its
// own wallpaper settings.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara::platform {

enum class DesktopPictureKind {
    gnome, // org.gnome.desktop.background: GNOME, Ubuntu, Budgie, Unity, Pantheon
    cinnamon, // org.cinnamon.desktop.background
    mate, // org.mate.background
    plasma, // plasmashell's scripting over D-Bus
    xfce, // xfconf's xfce4-desktop channel
    rootWindow, // any other window manager: the root window's pixmap
};

// XDG_CURRENT_DESKTOP is a colon-separated list, most specific first; the first name known wins.
DesktopPictureKind desktopPictureKind(std::string_view currentDesktop);

struct Command {
    std::string program;
    std::vector<std::string> arguments;
    bool operator==(const Command&) const = default;
};

// The desktop's own wallpaper settings; none where the desktop has none.
std::optional<Command> wallpaperSettingsCommand(DesktopPictureKind kind);

class ProcessLauncher;
// Starts that command; false where there is none or it did not start.
bool openWallpaperSettings(DesktopPictureKind kind, ProcessLauncher* launcher);

} // namespace kelvara::platform
