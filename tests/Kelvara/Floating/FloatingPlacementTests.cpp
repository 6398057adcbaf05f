// Where the note card and the tree panel stand: y-up rules, clamped 6 pt inside the visible frame, and
// the one conversion from Qt's y-down space.
#include "Kelvara/Floating/FloatingPlacement.hpp"

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

// A 1440 × 900 screen whose visible frame (y up) leaves a 25-pt band at the top and a 70-pt Dock.
const kelvara::Rect visible { 0, 70, 1440, 805 };

TEST(FloatingPlacementTest, ClampKeepsSixPointsInsideWithTheUpperBoundLast)
{
    struct Case {
        const char* name;
        Vec2 wanted;
        kelvara::Rect bounds;
        Vec2 origin;
    };
    const PanelSize size { 300, 200 };
    const Case cases[] = {
        { "inside", { 500, 300 }, visible, { 500, 300 } },
        { "beyond the right edge", { 1300, 300 }, visible, { 1440 - 306, 300 } },
        { "left of the left edge", { -50, 300 }, visible, { 6, 300 } },
        { "above the top", { 500, 800 }, visible, { 500, 875 - 206 } },
        { "below the bottom", { 500, 10 }, visible, { 500, 76 } },
        // Bounds narrower and lower than the panel: 6 pt from the right and the top.
        { "too small", { 500, 300 }, { 100, 100, 200, 150 }, { 300 - 306, 250 - 206 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatingPlacement::clampOrigin(c.wanted, size, c.bounds), c.origin) << c.name;
}

TEST(FloatingPlacementTest, NoteCardStandsCentredAboveItsPoint)
{
    struct Case {
        const char* name;
        Vec2 point;
        std::optional<kelvara::Rect> bounds;
        Vec2 origin;
    };
    const Case cases[] = {
        { "in the middle", { 720, 400 }, visible, { 550, 412 } },
        { "near the right edge", { 1430, 400 }, visible, { 1440 - 346, 412 } },
        { "near the top", { 720, 800 }, visible, { 550, 875 - 228 } },
        { "below the Dock", { 720, 20 }, visible, { 550, 76 } },
        { "no screen", { 5000, -3000 }, std::nullopt, { 4830, -2988 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatingPlacement::quoteCardOrigin(c.point, c.bounds), c.origin) << c.name;
    // A card grown for a long text keeps its bottom above the point.
    EXPECT_EQ(FloatingPlacement::quoteCardOrigin({ 720, 400 }, visible, { 340, 300 }), (Vec2 { 550, 412 }));
}

TEST(FloatingPlacementTest, TreePanelStandsBesideTheTreeLevelWithItsTop)
{
    struct Case {
        const char* name;
        kelvara::Rect tree; // y up
        std::optional<kelvara::Rect> bounds;
        Vec2 origin;
    };
    const PanelSize size { 290, 400 };
    const Case cases[] = {
        { "right of the tree", { 400, 100, 200, 260 }, visible, { 610, 76 } },
        { "left when the right has no room", { 1200, 100, 200, 600 }, visible, { 900, 300 } },
        // Exactly fits on the right: it stays there and the clamp moves it 6 pt in, 4 pt from the tree.
        { "exact fit", { 1040, 100, 100, 600 }, visible, { 1440 - 296, 300 } },
        { "near the top", { 400, 500, 200, 500 }, visible, { 610, 875 - 406 } },
        { "no screen", { 400, -900, 200, 260 }, std::nullopt, { 610, -1040 } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatingPlacement::treePanelOrigin(c.bounds, size, c.tree), c.origin) << c.name;
}

TEST(FloatingPlacementTest, FlipIsItsOwnInverseOnAScreenAwayFromTheOrigin)
{
    // The primary screen is 1440 × 900 at the origin; a second one, 1280 × 1024, stands right of it and
    // 200 px lower (y down).
    const DesktopFlip flip { 900 };
    const kelvara::Rect second { 1440, 200, 1280, 1024 };
    const kelvara::Rect up = flip.rect(second);
    EXPECT_EQ(up, (kelvara::Rect { 1440, 900 - 1224, 1280, 1024 }));
    EXPECT_EQ(flip.rect(up), second);
    EXPECT_EQ(flip.point(flip.point({ 1500, 700 })), (Vec2 { 1500, 700 }));

    // A tree near the second screen's bottom-right: the panel's window lands inside that screen.
    const kelvara::Rect treeDown { 2600, 900, 80, 260 };
    const PanelSize size { 290, 400 };
    const Vec2 origin = FloatingPlacement::treePanelOrigin(up, size, flip.rect(treeDown));
    const Vec2 corner = flip.windowCorner(origin, size);
    EXPECT_EQ(corner.x, 2600 - 10 - 290); // no room on the right: left of the tree
    // Level with the tree's top would reach below the screen: held 6 pt above its bottom.
    EXPECT_EQ(corner.y + size.height, second.maxY() - 6);
}

} // namespace
} // namespace kelvara::app
