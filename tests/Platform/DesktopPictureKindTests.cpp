/*
 * Pins down the choice of a desktop kind from a colon-separated name list, the command that opens
 * that desktop's wallpaper settings, and the text form of a numbered setting. The two tables run
 * row by row and print the failing input. A last round trip writes a number as text and reads it
 * back.
 */
#include "Platform/DesktopPicture.hpp"
#include "Platform/DesktopPictureKind.hpp"

#include <gtest/gtest.h>

namespace {

using kelvara::platform::Command;
using kelvara::platform::DesktopPictureKind;

// Names are tried from left to right and unknown ones are skipped, so Unknown:XFCE gives xfce, and
// XFCE:GNOME gives xfce rather than gnome. When no name is known, as in ":::", the answer is
// rootWindow.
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
    // rootWindow has no settings program, so the optional is empty and a caller must check it
    // before use.
    EXPECT_FALSE(kelvara::platform::wallpaperSettingsCommand(DesktopPictureKind::rootWindow).has_value());
}

} // namespace

namespace {

// A saved setting comes back only as the same desktop wrote it; anything else falls back to covering.
TEST(DesktopPictureText, ANumberedSettingIsReadOnlyFromItsOwnWellFormedText)
{
    using kelvara::platform::DesktopPictureOptions;
    const struct {
        std::optional<std::string> fill;
        std::optional<int> value;
    } cases[] = {
        { "FillMode=1", 1 },
        { "FillMode=6", 6 },
        { "FillMode=7", std::nullopt },
        { "FillMode=-1", std::nullopt },
        { "FillMode=1x", std::nullopt },
        { "FillMode=", std::nullopt },
        { "image-style=1", std::nullopt },
        { "FillModes=1", std::nullopt },
        { std::nullopt, std::nullopt },
    };
    for (const auto& c : cases) {
        const DesktopPictureOptions options { std::nullopt, std::nullopt, c.fill };
        // The last argument is the highest number accepted: 6 passes, 7 does not. The whole text
        // must fit, so 1x and FillModes=1 give nothing.
        EXPECT_EQ(kelvara::platform::numberedSetting(options, "FillMode", 6), c.value)
            << c.fill.value_or("none");
    }
    const DesktopPictureOptions covering = kelvara::platform::numberedOptions("FillMode", 2, 2);
    EXPECT_EQ(covering, (DesktopPictureOptions { 3, true, "FillMode=2" }));
    EXPECT_EQ(kelvara::platform::numberedSetting(covering, "FillMode", 6), 2);
}

} // namespace
