#include "Platform/ScreenSource.hpp"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

namespace kelvara::platform {

TEST(ScreenKey, TheSchemeIsPinned)
{
    // Saved snowmen are keyed by these strings: a change here orphans them.
    const std::string edid("\x00\xff\xff\xff\xff\xff\xff\x00\x10\xac", 10);
    const std::string key = screenKey(edid, "DP-1", 71);
    EXPECT_EQ(key, "D85C4DEB-9AB8-5A01-85EB-FEDD2738E45D");
    EXPECT_TRUE(
        QRegularExpression(QStringLiteral("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}$"))
            .match(QString::fromStdString(key))
            .hasMatch());
    EXPECT_EQ(screenKey(edid, "DP-1", 5), key); // the display number plays no part
    EXPECT_NE(screenKey(edid, "DP-2", 71), key); // two identical monitors differ
    EXPECT_NE(screenKey(edid + "x", "DP-1", 71), key); // another monitor differs
    EXPECT_EQ(screenKey("", "DP-1", 71), "display-71"); // no EDID
    EXPECT_EQ(screenKey("", "", 0), "display-0");
}

TEST(ScreenKey, BuiltInConnectors)
{
    for (const char* builtIn : { "eDP-1", "eDP1", "LVDS-1", "DSI-1" })
        EXPECT_TRUE(isBuiltInConnector(builtIn)) << builtIn;
    for (const char* external : { "HDMI-1", "DP-1", "VGA-1", "screen", "edp-1", "" })
        EXPECT_FALSE(isBuiltInConnector(external)) << external;
}

} // namespace kelvara::platform
