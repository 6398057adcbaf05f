#include "Platform/ScreenSource.hpp"

#include <QRegularExpression>
#include <QString>

#include <gtest/gtest.h>

#include <string>
#include <vector>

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

namespace {

// A 128-byte EDID base block with `text` in a display descriptor tagged `tag` at descriptor `slot` (0…3),
// written as monitors write it: ended by a line feed, padded with spaces.
std::string edidWith(unsigned char tag, const std::string& text, int slot = 1)
{
    std::string edid(128, '\0');
    edid.replace(0, 8, std::string("\x00\xff\xff\xff\xff\xff\xff\x00", 8));
    const std::size_t at = 54 + static_cast<std::size_t>(slot) * 18;
    edid[at + 3] = static_cast<char>(tag);
    std::string field = text.substr(0, 13);
    if (field.size() < 13)
        field += '\n';
    field.resize(13, ' ');
    edid.replace(at + 5, 13, field);
    return edid;
}

struct NameCase {
    const char* what;
    std::string edid;
    bool builtIn;
    std::size_t position;
    std::string expected;
};

} // namespace

TEST(ScreenName, TheMonitorsOwnNameElseWhatItIsNeverTheConnector)
{
    const std::vector<NameCase> cases {
        { "the EDID's name", edidWith(0xFC, "DELL U2720Q"), false, 0, "DELL U2720Q" },
        { "a name in the last descriptor", edidWith(0xFC, "LG HDR 4K", 3), false, 1, "LG HDR 4K" },
        { "a full 13-letter name, no line feed", edidWith(0xFC, "ABCDEFGHIJKLM"), false, 0, "ABCDEFGHIJKLM" },
        { "padding trimmed", edidWith(0xFC, "  Acer  "), false, 0, "Acer" },
        { "a laptop panel's name wins over its kind", edidWith(0xFC, "AUO 0x123"), true, 0, "AUO 0x123" },
        { "only a serial descriptor", edidWith(0xFF, "123456"), false, 0, "Screen 1" },
        { "a blank name", edidWith(0xFC, "   "), true, 0, "Built-in screen" },
        { "no EDID, built in", "", true, 0, "Built-in screen" },
        { "no EDID, second in the list", "", false, 1, "Screen 2" },
        { "a cut EDID", edidWith(0xFC, "DELL").substr(0, 80), false, 2, "Screen 3" },
    };
    for (const NameCase& c : cases)
        EXPECT_EQ(screenShownName(c.edid, c.builtIn, c.position), c.expected) << c.what;
}

} // namespace kelvara::platform
