#include "Platform/DesktopPictureKind.hpp"

#include <gtest/gtest.h>

namespace {

using kelvara::platform::Command;
using kelvara::platform::DesktopPictureKind;

TEST(DesktopPictureKind, TheFirstKnownNameOfTheListWins)
{
    const struct {
        const char* currentDesktop;
        DesktopPictureKind kind;
    } cases[] = {
        { "GNOME", DesktopPictureKind::gnome },
        { "ubuntu:GNOME", DesktopPictureKind::gnome },
        { "Budgie:GNOME", DesktopPictureKind::gnome },
        { "X-Cinnamon", DesktopPictureKind::cinnamon },
        { "MATE", DesktopPictureKind::mate },
        { "KDE", DesktopPictureKind::plasma },
        { "XFCE", DesktopPictureKind::xfce },
        { "Unknown:XFCE", DesktopPictureKind::xfce },
        { "XFCE:GNOME", DesktopPictureKind::xfce },
        { "i3", DesktopPictureKind::rootWindow },
        { "", DesktopPictureKind::rootWindow },
        { ":::", DesktopPictureKind::rootWindow },
    };
    for (const auto& c : cases)
        EXPECT_EQ(kelvara::platform::desktopPictureKind(c.currentDesktop), c.kind) << c.currentDesktop;
}

TEST(DesktopPictureKind, SettingsCommandsTakeFixedArguments)
{
    EXPECT_EQ(kelvara::platform::wallpaperSettingsCommand(DesktopPictureKind::gnome),
        (Command { "gnome-control-center", { "background" } }));
    EXPECT_EQ(kelvara::platform::wallpaperSettingsCommand(DesktopPictureKind::xfce),
        (Command { "xfdesktop-settings", {} }));
    EXPECT_FALSE(kelvara::platform::wallpaperSettingsCommand(DesktopPictureKind::rootWindow).has_value());
}

} // namespace
