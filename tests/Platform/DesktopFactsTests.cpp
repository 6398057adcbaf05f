#include "Platform/DesktopFacts.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace kelvara::platform {
namespace {

// A 1440×900 monitor at the origin and a 1920×1080 one to its right, hanging 120 px lower: the desktop
// is 3360×1200 and only the right monitor reaches the root window's bottom edge.
const std::vector<Monitor> monitors
    = { { 1, "left", { 0, 0, 1440, 900 } }, { 2, "right", { 1440, 120, 1920, 1080 } } };
const DesktopRect root { 0, 0, 3360, 1200 };

std::vector<std::uint32_t> partialStrut(std::uint32_t bottom, std::uint32_t startX, std::uint32_t endX)
{
    return { 0, 0, 0, bottom, 0, 0, 0, 0, 0, 0, startX, endX };
}

TEST(DesktopFacts, StrutsCountFromTheRootsBottomEdge)
{
    // A 48-px strut under the right monitor reaches it; under the left it would not (its edge is 300 px up).
    EXPECT_EQ(DesktopFacts::reservedAtBottom(partialStrut(48, 1440, 3359), root, monitors[1].bounds), 48);
    EXPECT_EQ(DesktopFacts::reservedAtBottom(partialStrut(48, 0, 1439), root, monitors[0].bounds), 0);
    EXPECT_EQ(DesktopFacts::reservedAtBottom(partialStrut(340, 0, 1439), root, monitors[0].bounds), 40);
    // The band lies beside the monitor.
    EXPECT_EQ(DesktopFacts::reservedAtBottom(partialStrut(48, 1440, 3359), root, monitors[0].bounds), 0);
    // The plain form spans the whole width.
    EXPECT_EQ(DesktopFacts::reservedAtBottom({ 0, 0, 0, 30 }, root, monitors[1].bounds), 30);
    EXPECT_EQ(DesktopFacts::reservedAtBottom({}, root, monitors[1].bounds), 0);
    // Never more than the monitor is tall.
    EXPECT_EQ(DesktopFacts::reservedAtBottom(partialStrut(5000, 0, 3359), root, monitors[0].bounds), 900);
}

TEST(DesktopFacts, BottomDocksPerMonitor)
{
    const std::vector<DesktopFacts::DockWindow> docks = {
        { { 2000, 1152, 600, 48 }, partialStrut(48, 2000, 2599) },
        { { 2700, 1160, 300, 40 }, {} }, // a second panel on the same edge joins the union
        { { 100, 860, 500, 40 }, {} }, // the left monitor's own bottom edge
        { { 0, 0, 1440, 24 }, {} }, // a top panel counts for neither
    };
    const auto facts = DesktopFacts::docks(docks, monitors, root);
    ASSERT_EQ(facts.bottomDocks.size(), 2u);
    EXPECT_EQ(facts.bottomDocks.at(2), (DesktopRect { 2000, 1152, 1000, 48 }));
    EXPECT_EQ(facts.bottomDocks.at(1), (DesktopRect { 100, 860, 500, 40 }));
    EXPECT_EQ(facts.bottomReserved.at(2), 48);
    EXPECT_EQ(facts.bottomReserved.count(1), 0u);
    EXPECT_EQ(facts.orientation, "bottom");
}

// Docks along the bottom of the right monitor (1920 wide, bottom edge at 1200): a panel across at least
// nine tenths of the width is the floor; anything narrower stays the dock.
TEST(DesktopFacts, PanelAcrossTheBottomIsTheFloor)
{
    struct Case {
        const char* layout;
        std::vector<DesktopFacts::DockWindow> docks;
        std::optional<double> floor; // root y of the floor, none: a dock
    };
    const std::vector<Case> cases = {
        { "full-width panel", { { { 1440, 1170, 1920, 30 }, partialStrut(30, 1440, 3359) } }, 1170.0 },
        { "panel over exactly nine tenths", { { { 1440, 1170, 1728, 30 }, {} } }, 1170.0 },
        { "narrow dock", { { { 2000, 1136, 800, 64 }, partialStrut(64, 2000, 2799) } }, std::nullopt },
        { "just under nine tenths", { { { 1440, 1170, 1727, 30 }, {} } }, std::nullopt },
        { "two halves, the taller top is the floor",
            { { { 1440, 1160, 960, 40 }, {} }, { { 2400, 1170, 960, 30 }, {} } }, 1160.0 },
        { "overlapping docks count once",
            { { { 1440, 1170, 1000, 30 }, {} }, { { 1500, 1170, 900, 30 }, {} } }, std::nullopt },
        { "wider than the monitor counts its own part", { { { 0, 1170, 3360, 30 }, {} } }, 1170.0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        const auto facts = DesktopFacts::docks(c.docks, monitors, root);
        if (c.floor) {
            EXPECT_EQ(facts.bottomFloors.at(2), *c.floor);
            EXPECT_EQ(facts.bottomDocks.count(2), 0u);
            EXPECT_EQ(facts.bottomReserved.count(2), 0u);
        } else {
            EXPECT_EQ(facts.bottomFloors.count(2), 0u);
            EXPECT_EQ(facts.bottomDocks.count(2), 1u);
        }
    }
}

TEST(DesktopFacts, DockAtAnotherEdgeGivesItsOrientation)
{
    const auto left = DesktopFacts::docks({ { { 1440, 200, 60, 800 }, {} } }, monitors, root);
    EXPECT_TRUE(left.bottomDocks.empty());
    EXPECT_EQ(left.orientation, "left");
    EXPECT_EQ(DesktopFacts::docks({ { { 0, 0, 1440, 24 }, {} } }, monitors, root).orientation, "top");
    EXPECT_EQ(DesktopFacts::docks({ { { 3300, 300, 60, 800 }, {} } }, monitors, root).orientation, "right");
    EXPECT_EQ(DesktopFacts::docks({}, monitors, root).orientation, "bottom");
}

TEST(DesktopFacts, FullScreenWindowMarksTheMonitorItCoversMost)
{
    DesktopWindow full;
    full.id = 5;
    full.frame = { 1440, 120, 1920, 1080 };
    full.fullScreen = true;
    full.ownerPid = 9;
    DesktopWindow plain = full;
    plain.id = 6;
    plain.fullScreen = false;
    plain.frame = { 0, 0, 1440, 900 };

    auto marks = DesktopFacts::fullScreenMonitors({ full, plain }, monitors, 1);
    EXPECT_EQ(marks, (std::map<std::uint32_t, bool> { { 1, false }, { 2, true } }));
    // Our own windows never mark a monitor.
    marks = DesktopFacts::fullScreenMonitors({ full }, monitors, 9);
    EXPECT_EQ(marks, (std::map<std::uint32_t, bool> { { 1, false }, { 2, false } }));
    // Spilling over: the larger share decides.
    full.frame = { 200, 0, 1440, 900 };
    marks = DesktopFacts::fullScreenMonitors({ full }, monitors, 1);
    EXPECT_EQ(marks, (std::map<std::uint32_t, bool> { { 1, true }, { 2, false } }));
}

TEST(DesktopTypes, ClampKeepsEveryValueFiniteAndBounded)
{
    const double inf = std::numeric_limits<double>::infinity();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const DesktopRect wild = clampRect({ nan, -inf, inf, -5 });
    EXPECT_EQ(wild, (DesktopRect { 0, -32768, 32768, 0 }));
    EXPECT_EQ(clampRect({ 10, 20, 30, 40 }), (DesktopRect { 10, 20, 30, 40 }));
}

} // namespace
} // namespace kelvara::platform
