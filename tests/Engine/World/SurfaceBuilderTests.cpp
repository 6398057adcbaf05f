/*
 * Feeds window lists, ordered front to back, to a SurfaceBuilder and checks which parts of their
 * top edges remain. An edge starts and ends 8 points inside its window, and windows earlier in the
 * list cut pieces out of it. What is left becomes a surface, or a light edge when the window's top
 * is too near the top of the screen. The spans of a surface are looked up through the builder that
 * made it, and another build() replaces the earlier results.
 */
#include "Engine/World/SurfaceBuilder.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

using namespace kelvara;

namespace {

constexpr double screenWidth = 1470;
constexpr double screenHeight = 956;
constexpr double topInset = 25;

// With holds false a window gives no surface of its own but still cuts those behind it, which lets
// a test look at the back window alone.
WindowRect window(std::uint32_t id, double x, double y, double w, double h, bool holds = true)
{
    return WindowRect::make(id, x, y, w, h, holds, true);
}

// Copies the spans out, so the result stays valid when the same builder runs again. No surface
// gives an empty list.
std::vector<Span> spansOfFirst(const SurfaceBuilder& b)
{
    if (b.surfaces.empty())
        return {};
    const auto s = b.spansOf(b.surfaces.front());
    return { s.begin(), s.end() };
}

} // namespace

struct SingleWindowCase {
    const char* name;
    WindowRect rect;
    int surfaces;
    int lightEdges;
};

class SingleWindow : public testing::TestWithParam<SingleWindowCase> { };

TEST_P(SingleWindow, GivesASurfaceALightEdgeOrNothing)
{
    const auto& c = GetParam();
    SurfaceBuilder builder;
    const std::vector<WindowRect> list { c.rect };
    builder.build(list, screenWidth, screenHeight, topInset);
    EXPECT_EQ(static_cast<int>(builder.surfaces.size()), c.surfaces);
    EXPECT_EQ(static_cast<int>(builder.lightEdges.size()), c.lightEdges);
}

// The band ends 8 points below topInset, at 33, and a top exactly there already counts as a
// surface. A width of 27.9 leaves 27.9 - 16 = 11.9 points of edge, under the least length of 12.
// GoogleTest builds test names from the name field, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(SurfaceBuilder, SingleWindow,
    testing::Values(SingleWindowCase { "topAtBandGivesSurface", window(1, 100, 33, 400, 300), 1, 0 },
        SingleWindowCase { "justAboveBandGivesLightEdge", window(1, 100, 32.9, 400, 300), 0, 1 },
        SingleWindowCase { "shortWindowInBandGivesNothing", window(1, 100, 20, 400, 14), 0, 0 },
        SingleWindowCase { "narrowerThan28GivesNothing", window(1, 100, 200, 27.9, 100), 0, 0 },
        SingleWindowCase { "noHoldsSnowGivesNothing", window(1, 100, 200, 400, 100, false), 0, 0 },
        SingleWindowCase { "belowScreenGivesNothing", window(1, 100, 956, 400, 100), 0, 0 },
        SingleWindowCase {
            "nanTopGivesNothing", window(1, 100, std::numeric_limits<double>::quiet_NaN(), 400, 100), 0, 0 },
        SingleWindowCase { "nanLeftStartsAtZero",
            window(1, std::numeric_limits<double>::quiet_NaN(), 200, 400, 100), 0, 0 }),
    [](const testing::TestParamInfo<SingleWindowCase>& param) { return param.param.name; });

TEST(SurfaceBuilder, WindowOf28PointsGivesOneSpanOf12)
{
    SurfaceBuilder builder;
    const std::vector<WindowRect> list { window(1, 100, 200, 28, 100) };
    builder.build(list, screenWidth, screenHeight, topInset);
    const auto spans = spansOfFirst(builder);
    ASSERT_EQ(spans.size(), 1u);
    EXPECT_EQ(spans[0], (Span { 108, 120 }));
    EXPECT_EQ(builder.surfaces[0].windowIndex, 0);
    EXPECT_EQ(builder.surfaces[0].y, 200);
}

TEST(SurfaceBuilder, PartlyOffTheLeftStartsAtZeroButLightEdgeKeepsItsOrigin)
{
    SurfaceBuilder builder;
    // The first window's edge would begin at -50 + 8 = -42 and is clipped to 0. The second lies in
    // the top band, and its light edge reports the unclipped -42.
    const std::vector<WindowRect> list { window(1, -50, 300, 400, 100), window(2, -50, 25, 400, 900) };
    builder.build(list, screenWidth, screenHeight, topInset);
    ASSERT_EQ(builder.surfaces.size(), 1u);
    EXPECT_EQ(spansOfFirst(builder)[0].minX, 0);
    ASSERT_EQ(builder.lightEdges.size(), 1u);
    EXPECT_EQ(builder.lightEdges[0].originX, -42);
    EXPECT_EQ(builder.lightEdges[0].y, topInset);
}

TEST(SurfaceBuilder, WindowInFrontSplitsTheEdgeAndDropsThinPieces)
{
    SurfaceBuilder builder;
    // Front window covers [200, 300) of the back window's edge [108, 492); then one leaves a 10-point piece.
    std::vector<WindowRect> list { window(1, 200, 150, 100, 300, false), window(2, 100, 200, 400, 300) };
    builder.build(list, screenWidth, screenHeight, topInset);
    ASSERT_EQ(builder.surfaces.size(), 1u);
    EXPECT_EQ(builder.surfaces[0].windowIndex, 1);
    EXPECT_EQ(spansOfFirst(builder), (std::vector<Span> { { 108, 200 }, { 300, 492 } }));

    // The front window now spans 118 to 418. The piece from 108 to 118 is 10 points long, less
    // than 12, and is dropped.
    list[0] = window(1, 118, 150, 300, 300, false);
    builder.build(list, screenWidth, screenHeight, topInset);
    EXPECT_EQ(spansOfFirst(builder), (std::vector<Span> { { 418, 492 } }));
}

TEST(SurfaceBuilder, ClearanceBandDecidesWhetherAWindowInFrontCuts)
{
    SurfaceBuilder builder;
    // Bottom of the front window ends 18.01 above the edge: no cut; exactly 18 above: cut.
    std::vector<WindowRect> list { window(1, 200, 100, 100, 81.99, false), window(2, 100, 200, 400, 300) };
    builder.build(list, screenWidth, screenHeight, topInset);
    EXPECT_EQ(spansOfFirst(builder).size(), 1u);
    // The front window overlaps the edge sideways in all three builds, so its vertical position
    // alone decides. Here its bottom is at 182, and the limit of 18 itself counts as too close.
    list[0].height = 82;
    builder.build(list, screenWidth, screenHeight, topInset);
    EXPECT_EQ(spansOfFirst(builder).size(), 2u);
    // A window in front whose top lies below the edge does not cut it.
    list[0] = window(1, 200, 201, 100, 100, false);
    builder.build(list, screenWidth, screenHeight, topInset);
    EXPECT_EQ(spansOfFirst(builder).size(), 1u);
}

TEST(SurfaceBuilder, TouchingCutLeavesTheSpanWhole)
{
    std::vector<Span> work { { 100, 200 } }, next;
    // The result comes back in work, with next as the second buffer. Sharing just an end point
    // removes nothing and must not leave a span of zero length.
    SurfaceBuilder::cut(work, next, 50, 100);
    EXPECT_EQ(work, (std::vector<Span> { { 100, 200 } }));
    SurfaceBuilder::cut(work, next, 200, 250);
    EXPECT_EQ(work, (std::vector<Span> { { 100, 200 } }));
    SurfaceBuilder::cut(work, next, 120, 130);
    EXPECT_EQ(work, (std::vector<Span> { { 100, 120 }, { 130, 200 } }));
}

TEST(SurfaceBuilder, MaximisedWindowKeepsAtMostFourLightSpans)
{
    SurfaceBuilder builder;
    std::vector<WindowRect> list;
    // The five front windows leave six gaps in the edge from 8 to 1462, and the first four are
    // kept. Their tops at 30 lie below the edge at 25 and still cut it, unlike for a surface,
    // where a front top 1 point below the edge does not.
    for (std::uint32_t i = 0; i < 5; ++i)
        list.push_back(window(10 + i, 100 + 200 * i, 30, 50, 200, false));
    list.push_back(window(1, 0, 25, 1470, 931));
    builder.build(list, screenWidth, screenHeight, topInset);
    ASSERT_EQ(builder.lightEdges.size(), 1u);
    const auto& spans = builder.lightEdges[0].spans;
    EXPECT_EQ(spans.count, 4);
    EXPECT_EQ(spans[0], (Span { 8, 100 }));
    EXPECT_EQ(spans[3], (Span { 550, 700 }));
    EXPECT_TRUE(builder.surfaces.empty());
}

TEST(SurfaceBuilder, DockCutsWindowsBehindItAndMayHoldSnow)
{
    SurfaceBuilder builder;
    // The dock is an ordinary entry at the front of the list. It covers x 400 to 1000 of the edge
    // at y 900, which leaves a piece on either side.
    const std::vector<WindowRect> list { window(dockWindowID, 400, 880, 600, 70),
        window(1, 300, 900, 800, 56) };
    builder.build(list, screenWidth, screenHeight, topInset);
    ASSERT_EQ(builder.surfaces.size(), 2u);
    EXPECT_EQ(builder.surfaces[0].windowID, dockWindowID);
    EXPECT_EQ(builder.spansOf(builder.surfaces[1]).size(), 2u);
}

TEST(SurfaceBuilder, ManyWindowsGrowPastTheReserveInsteadOfDropping)
{
    SurfaceBuilder builder(128);
    std::vector<WindowRect> list;
    // Each window sits 2 points higher than the one in front of it, so no edge is cut, and each
    // keeps 30 - 16 = 14 points, enough for a surface. That makes 300 surfaces against a reserve
    // of 128.
    for (std::uint32_t i = 0; i < 300; ++i)
        list.push_back(window(i + 1, 4.0 * i, 900 - 2.0 * i, 30, 20));
    builder.build(list, 3000, 2000, topInset);
    EXPECT_EQ(builder.surfaces.size(), 300u);
    EXPECT_EQ(builder.surfaces.back().windowID, 300u);
}
