/*
 * Recognises the running desktop from its name list and opens the matching wallpaper settings
 * program. desktopPictureKind picks the kind, wallpaperSettingsCommand maps it to a program with
 * arguments, and openWallpaperSettings starts that through the launcher. The plain root window is
 * the fallback and has no settings program.
 */
#include "Platform/DesktopPictureKind.hpp"

#include "Platform/ProcessLauncher.hpp"

#include <algorithm>
#include <cctype>

namespace kelvara::platform {

namespace {

std::string lower(std::string_view text)
{
    std::string out(text);
    // The unsigned char matters: std::tolower is undefined for negative values other than EOF.
    std::transform(out.begin(), out.end(), out.begin(),
        [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

// Compares whole names in lower case, so callers must lower them first.
std::optional<DesktopPictureKind> known(const std::string& name)
{
    if (name == "gnome" || name == "ubuntu" || name == "budgie" || name == "budgie-desktop" || name == "unity"
        || name == "pantheon" || name == "gnome-classic" || name == "gnome-flashback")
        return DesktopPictureKind::gnome;
    if (name == "x-cinnamon" || name == "cinnamon")
        return DesktopPictureKind::cinnamon;
    if (name == "mate")
        return DesktopPictureKind::mate;
    if (name == "kde" || name == "plasma")
        return DesktopPictureKind::plasma;
    if (name == "xfce")
        return DesktopPictureKind::xfce;
    return std::nullopt;
}

} // namespace

// Takes names separated by colons, and the first known one wins: "Foo:KDE" skips Foo and gives
// plasma. Empty text gives rootWindow.
DesktopPictureKind desktopPictureKind(std::string_view currentDesktop)
{
    while (!currentDesktop.empty()) {
        const std::size_t colon = currentDesktop.find(':');
        // Without a colon, substr takes all that remains.
        const std::string name = lower(currentDesktop.substr(0, colon));
        if (const std::optional<DesktopPictureKind> kind = known(name))
            return *kind;
        if (colon == std::string_view::npos)
            break;
        currentDesktop.remove_prefix(colon + 1);
    }
    return DesktopPictureKind::rootWindow;
}

std::optional<Command> wallpaperSettingsCommand(DesktopPictureKind kind)
{
    switch (kind) {
    case DesktopPictureKind::gnome:
        return Command { "gnome-control-center", { "background" } };
    case DesktopPictureKind::cinnamon:
        return Command { "cinnamon-settings", { "backgrounds" } };
    case DesktopPictureKind::mate:
        return Command { "mate-appearance-properties", { "--show-page=background" } };
    case DesktopPictureKind::plasma:
        return Command { "systemsettings", { "kcm_wallpaper" } };
    case DesktopPictureKind::xfce:
        return Command { "xfdesktop-settings", {} };
    case DesktopPictureKind::rootWindow:
        break;
    }
    return std::nullopt;
}

bool openWallpaperSettings(DesktopPictureKind kind, ProcessLauncher* launcher)
{
    const std::optional<Command> command = wallpaperSettingsCommand(kind);
    // False without a command or a launcher, before anything is started; otherwise the launcher's
    // own answer.
    return command && launcher && launcher->startDetached(command->program, command->arguments);
}

} // namespace kelvara::platform
