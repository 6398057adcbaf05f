// Where the tray panel opens: beside the icon, above it at the bottom of a screen, in the top-right
// corner when the tray reports no place, and never past a work area's edge.

#include "Kelvara/Panel/PanelPlacement.hpp"

#include <gtest/gtest.h>

namespace kelvara::app {

namespace {

const QSize panel(320, 400);
// A 1920×1080 primary screen with a 30 px panel on top, and a second one to its right with its panel at
// the bottom.
const std::vector<PanelScreen> twoScreens {
    { QRect(0, 0, 1920, 1080), QRect(0, 30, 1920, 1050) },
    { QRect(1920, 0, 1280, 1024), QRect(1920, 0, 1280, 994) },
};

struct PlaceCase {
    const char* what;
    QRect icon;
    QPoint expected;
};

class PanelPlacementTest : public ::testing::TestWithParam<PlaceCase> { };

} // namespace

TEST_P(PanelPlacementTest, OpensWhereTheCaseSays)
{
    const PlaceCase& c = GetParam();
    EXPECT_EQ(panelPosition(panel, c.icon, twoScreens), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Places, PanelPlacementTest,
    ::testing::Values(
        // centred under the icon: 1000 + (24 - 320) / 2 = 852; 4 px under its bottom edge
        PlaceCase { "under a tray icon", QRect(1000, 40, 24, 24), QPoint(852, 68) },
        // the work area starts at 30: the 6 px margin wins over the icon's own place
        PlaceCase { "under an icon in the top panel, kept inside", QRect(1000, 0, 24, 20), QPoint(852, 36) },
        // near the right edge: clamped to 1920 - 6 - 320
        PlaceCase { "at the right edge", QRect(1900, 3, 20, 24), QPoint(1594, 36) },
        // bottom tray of the second screen: above the icon, then kept 6 px above the work area's bottom
        PlaceCase { "above a bottom tray icon", QRect(2500, 1000, 24, 24), QPoint(2352, 588) },
        PlaceCase { "above an icon higher up", QRect(2500, 900, 24, 24), QPoint(2352, 496) },
        PlaceCase { "no geometry: top-right of the primary work area", QRect(), QPoint(1592, 38) },
        PlaceCase { "an icon on no screen uses the primary", QRect(-500, -500, 24, 24), QPoint(6, 36) }),
    [](const auto& param) { return std::to_string(param.index); });

// A tray that reserves no strut (trayer) lies inside the work area: a panel as tall as the work area
// allows, kept inside, would cover the icon; it opens beside the icon instead, never over it.
class PanelBesideIconTest : public ::testing::TestWithParam<PlaceCase> { };

// 1366 × 768 with no strut anywhere: the work area is the whole screen; the panel 320 × 756 fills its
// height less the two 6 px margins.
const std::vector<PanelScreen> noStrut { { QRect(0, 0, 1366, 768), QRect(0, 0, 1366, 768) } };
const QSize tallPanel(320, 756);

TEST_P(PanelBesideIconTest, OpensBesideTheIconAndNeverOverIt)
{
    const PlaceCase& c = GetParam();
    const QPoint place = panelPosition(tallPanel, c.icon, noStrut);
    EXPECT_EQ(place, c.expected) << c.what;
    EXPECT_FALSE(QRect(place, tallPanel).intersects(c.icon)) << c.what;
    EXPECT_TRUE(QRect(6, 6, 1354, 756).contains(QRect(place, tallPanel))) << c.what;
}

INSTANTIATE_TEST_SUITE_P(NoStrut, PanelBesideIconTest,
    ::testing::Values(
        // trayer at the bottom right: 1190 - 4 - 320 = 866, as high as the margin allows
        PlaceCase { "bottom tray at the right", QRect(1190, 744, 24, 24), QPoint(866, 6) },
        // trayer at the top right: left of the icon, the top kept at the margin
        PlaceCase { "top tray at the right", QRect(1190, 0, 24, 24), QPoint(866, 6) },
        // at the left of the screen: right of the icon, 20 + 24 + 4 = 48
        PlaceCase { "bottom tray at the left", QRect(20, 744, 24, 24), QPoint(48, 6) },
        // at the right edge with no room to its right: left, 1342 - 4 - 320 = 1018
        PlaceCase { "icon in the screen's corner", QRect(1342, 744, 24, 24), QPoint(1018, 6) },
        // left of the middle with room on both sides: right, towards the middle (300 + 24 + 4)
        PlaceCase { "bottom tray left of the middle", QRect(300, 744, 24, 24), QPoint(328, 6) }),
    [](const auto& param) { return std::to_string(param.index); });

TEST(PanelPlacement, APanelTallerThanTheRoomKeepsItsBottomInside)
{
    const std::vector<PanelScreen> small { { QRect(0, 0, 800, 600), QRect(0, 0, 800, 600) } };
    const QPoint place = panelPosition(QSize(320, 900), QRect(400, 10, 20, 20), small);
    EXPECT_EQ(place.y(), 600 - 6 - 900) << "the far edge is applied last";
    EXPECT_EQ(panelPosition(panel, QRect(10, 10, 20, 20), {}), QPoint()) << "no screens: no crash";
}

} // namespace kelvara::app
