// What a frame drawn on the CPU draws again and sends to the window: only the tiles where a part
// changed, as boxes, and the window then shows what a whole frame would.

#include "Kelvara/Gpu/SnowRenderer.hpp"
#include "Kelvara/Gpu/SoftwareCommands.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Gpu/MemorySoftwareTarget.hpp"
#include "tests/Kelvara/Gpu/SoftwareVersusGl.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kelvara::app {
namespace {

using testing::MemorySoftwareTarget;

constexpr int tile = 1 << SoftwareCommands::tileShift;

// A 157 × 94 window (tiles cut at the right and bottom) whose rows are longer than its width, as
// shared-memory images may be.
struct Window {
    MemorySoftwareTarget target { { 157, 94 }, 173 };
    SoftwareCommands gpu { target };
    GpuBufferId flakes = gpu.makeBuffer(8 * sizeof(SnowInstance));
    GpuBufferId pile = gpu.makeBuffer(8 * sizeof(PileVertex));

    void frame(const std::vector<SnowInstance>& snow, const std::vector<PileVertex>& strip = {})
    {
        testing::drawPass(gpu, [&](GpuCommands& commands) {
            if (!strip.empty()) {
                commands.upload(pile, strip.data(), strip.size() * sizeof(PileVertex));
                commands.usePipeline(Pipeline::pile);
                commands.bindBuffer(pile, 0);
                commands.drawStrip(static_cast<int>(strip.size()));
            }
            if (!snow.empty()) {
                commands.upload(flakes, snow.data(), snow.size() * sizeof(SnowInstance));
                commands.usePipeline(Pipeline::alpha);
                commands.bindSharedTexture(0, SharedTexture::flakeMiddle);
                commands.bindBuffer(flakes, 0);
                commands.drawQuads(static_cast<int>(snow.size()));
            }
        });
    }
};

SnowInstance flakeAt(float x, float y)
{
    return { { x, y }, 9, 1, { 0, 0 } };
}

// The frame a fresh window shows after drawing only these flakes and this pile.
QImage drawnAlone(const std::vector<SnowInstance>& snow, const std::vector<PileVertex>& strip = {})
{
    Window fresh;
    fresh.frame(snow, strip);
    return fresh.target.image();
}

// A band of snow along the window's foot as a strip, its top at the heights given from left to right.
std::vector<PileVertex> pileOf(const std::vector<float>& tops)
{
    std::vector<PileVertex> strip;
    for (std::size_t i = 0; i < tops.size(); ++i) {
        const float x = 157.0f * static_cast<float>(i) / static_cast<float>(tops.size() - 1);
        strip.push_back({ { 0.9f, 0.95f, 1, 1 }, { x, tops[i] } });
        strip.push_back({ { 0.6f, 0.7f, 0.9f, 1 }, { x, 94 } });
    }
    return strip;
}

bool within(const PixelBox& box, int left, int right)
{
    return box.x >= left && box.x + box.width <= right;
}

// Whether the pixel lies in the tiles around a 9-point flake at (x, y).
bool nearFlake(int px, int py, float x, float y)
{
    const auto down = [](float v) { return static_cast<int>(v) / tile * tile; };
    return px >= down(x - 5) && px < down(x + 5) + tile && py >= down(y - 5) && py < down(y + 5) + tile;
}

TEST(SoftwareDamage, AFreshFramePresentsEverything)
{
    Window window;
    window.frame({ flakeAt(40, 30) });
    ASSERT_EQ(window.target.presented.size(), 1u);
    EXPECT_EQ(window.target.presented[0], (PixelBox { 0, 0, 157, 94 }));
    // The memory's old bytes are gone everywhere, not only where the flake is.
    EXPECT_EQ(window.target.pixelAt(156, 93), 0u);
    EXPECT_GT(window.target.pixelAt(40, 30) >> 24, 100u);
}

TEST(SoftwareDamage, AnUnchangedFramePresentsNothing)
{
    Window window;
    const std::vector<PileVertex> strip { { { 1, 1, 1, 1 }, { 0, 70 } }, { { 1, 1, 1, 1 }, { 0, 94 } },
        { { 1, 1, 1, 1 }, { 157, 74 } }, { { 1, 1, 1, 1 }, { 157, 94 } } };
    window.frame({ flakeAt(40, 30) }, strip);
    window.frame({ flakeAt(40, 30) }, strip);
    EXPECT_EQ(window.target.presents, 2);
    EXPECT_TRUE(window.target.presented.empty());
    EXPECT_EQ(window.gpu.lastPresentedPixels(), 0);
}

TEST(SoftwareDamage, AMovedFlakePresentsOnlyItsOldAndNewPlace)
{
    Window window;
    window.frame({ flakeAt(40.3f, 30.6f), flakeAt(120, 60) });
    window.frame({ flakeAt(40.3f, 30.6f), flakeAt(130.4f, 70.2f) });
    ASSERT_FALSE(window.target.presented.empty());
    // Only the tiles of its old and new place are sent; the still flake is not sent again.
    for (const PixelBox& box : window.target.presented)
        for (int y = box.y; y < box.y + box.height; ++y)
            for (int x = box.x; x < box.x + box.width; ++x)
                ASSERT_TRUE(nearFlake(x, y, 120, 60) || nearFlake(x, y, 130.4f, 70.2f)) << x << ", " << y;
    // And the window shows exactly the new frame.
    EXPECT_EQ(window.target.image(), drawnAlone({ flakeAt(40.3f, 30.6f), flakeAt(130.4f, 70.2f) }));
}

TEST(SoftwareDamage, AFlakeFallingIntoAStillPileLeavesNoTrail)
{
    Window window;
    const std::vector<PileVertex> pile = pileOf({ 70, 66, 72, 68, 71 });
    for (int step = 0; step < 8; ++step) {
        const auto flake
            = flakeAt(60.0f + 3.7f * static_cast<float>(step), 48.0f + 4.3f * static_cast<float>(step));
        window.frame({ flake }, pile);
        ASSERT_EQ(window.target.image(), drawnAlone({ flake }, pile)) << "step " << step;
        if (step == 0)
            continue;
        // The pile is put again only where the flake was or is.
        for (const PixelBox& box : window.target.presented)
            EXPECT_TRUE(within(box, 40, 104)) << box.x << "+" << box.width;
    }
}

TEST(SoftwareDamage, AChangedPileIsDrawnAgainOnlyWhereItChanged)
{
    Window window;
    window.frame({ flakeAt(20, 20) }, pileOf({ 70, 70, 70, 70, 70 }));
    // The middle top rises: the three triangles that share it change, from x 39.25 to 117.75.
    const std::vector<PileVertex> risen = pileOf({ 70, 70, 58, 70, 70 });
    window.frame({ flakeAt(20, 20) }, risen);
    ASSERT_FALSE(window.target.presented.empty());
    for (const PixelBox& box : window.target.presented)
        EXPECT_TRUE(within(box, 32, 120)) << box.x << "+" << box.width;
    EXPECT_EQ(window.target.image(), drawnAlone({ flakeAt(20, 20) }, risen));
    // Unchanged again: nothing is drawn or put.
    window.frame({ flakeAt(20, 20) }, risen);
    EXPECT_TRUE(window.target.presented.empty());
}

// Falling snow over a window with grown piles, drawn by the renderer frame after frame where it changed,
// shows exactly what the same frames drawn whole show.
TEST(SoftwareDamage, FramesDrawnWhereTheyChangedMatchFramesDrawnWhole)
{
    constexpr int width = 320;
    constexpr int height = 200;
    scenario::ScenarioDef def;
    def.width = width;
    def.height = height;
    def.topInset = 0;
    def.windows = { { 40, 90, 200, 90 } };
    def.frameTime = 1.0 / 30;
    scenario::Scenario scene(def);
    scene.start();
    for (const auto& pile : scene.world().visiblePiles) {
        auto& heights = pile->heights();
        for (std::size_t c = 0; c < heights.size(); ++c)
            heights[c] = 8 + 4 * std::sin(0.3 * static_cast<double>(c));
    }
    testing::MemorySoftwareTarget changedTarget({ width, height });
    SoftwareCommands changed(changedTarget);
    SnowRenderer changedRenderer(scene.world().layers.capacity(), changed);
    testing::MemorySoftwareTarget wholeTarget({ width, height });
    SoftwareCommands whole(wholeTarget);
    SnowRenderer wholeRenderer(scene.world().layers.capacity(), whole);
    long long changedPixels = 0;
    for (int frame = 0; frame < 45; ++frame) {
        scene.run(1.0 / 30);
        whole.drawWholeNext();
        ASSERT_TRUE(changedRenderer.render(scene.world(), width, height));
        ASSERT_TRUE(wholeRenderer.render(scene.world(), width, height));
        ASSERT_EQ(changedTarget.image(), wholeTarget.image()) << "frame " << frame;
        if (frame > 0)
            changedPixels += changed.lastPresentedPixels();
    }
    EXPECT_GT(scene.world().layers.count(), 20);
    EXPECT_LT(changedPixels, 44LL * width * height) << "frames are not put whole";
}

TEST(SoftwareDamage, AnEmptiedFrameIsCleared)
{
    Window window;
    window.frame({ flakeAt(40, 30), flakeAt(100.5f, 80.5f) });
    window.frame({});
    EXPECT_FALSE(window.target.presented.empty());
    for (int y = 0; y < 94; ++y)
        for (int x = 0; x < 157; ++x)
            ASSERT_EQ(window.target.pixelAt(x, y), 0u) << x << ", " << y;
    window.frame({});
    EXPECT_TRUE(window.target.presented.empty());
}

TEST(SoftwareDamage, ChangedTilesMergeIntoBoxes)
{
    Window window;
    window.frame({});
    // A white band over whole tiles: rows 16 to 40, columns 8 to 56, one box.
    const Float4 white { 1, 1, 1, 1 };
    window.frame(
        {}, { { white, { 8, 16 } }, { white, { 8, 40 } }, { white, { 56, 16 } }, { white, { 56, 40 } } });
    ASSERT_EQ(window.target.presented.size(), 1u);
    EXPECT_EQ(window.target.presented[0], (PixelBox { 8, 16, 48, 24 }));
    // The band goes, and a box at the window's corner stops at its edges.
    window.frame({},
        { { white, { 150, 90 } }, { white, { 150, 94 } }, { white, { 157, 90 } }, { white, { 157, 94 } } });
    long long area = 0;
    for (const PixelBox& box : window.target.presented) {
        EXPECT_LE(box.x + box.width, 157);
        EXPECT_LE(box.y + box.height, 94);
        area += static_cast<long long>(box.width) * box.height;
    }
    EXPECT_EQ(area, 48 * 24 + 13 * 6);
    EXPECT_EQ(window.gpu.lastPresentedPixels(), area);
}

TEST(SoftwareDamage, ANewFrameAfterAResizePresentsEverything)
{
    Window window;
    window.frame({ flakeAt(40, 30) });
    window.frame({ flakeAt(40, 30) });
    window.target.fresh = true; // the window's memory was made anew
    window.frame({ flakeAt(40, 30) });
    ASSERT_EQ(window.target.presented.size(), 1u);
    EXPECT_EQ(window.target.presented[0], (PixelBox { 0, 0, 157, 94 }));
}

} // namespace
} // namespace kelvara::app
