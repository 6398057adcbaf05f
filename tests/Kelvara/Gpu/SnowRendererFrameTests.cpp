/*
 * These tests drive SnowRenderer against a recording GPU that turns each command into a short
 * string, so frames can be checked without a graphics context. In most of the frame tests a
 * hand-made RenderCounts goes into renderFrame through the update callback, and the strings that
 * come out in gpu.calls show uploads, bindings and draws in order. The renderer keeps its slot
 * index and its empty-frame flag between calls, so the order of frames within a test matters. The
 * remaining tests cover picture loading over a stepped scenario, the scissor arithmetic, the rule
 * for an empty frame, and the surface format of the overlay.
 */
#include "Kelvara/Drawers/FoliageDrawing.hpp"
#include "Kelvara/Drawers/SnowmanDrawing.hpp"
#include "Kelvara/Gpu/GlCommands.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Gpu/RecordingGpuCommands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace kelvara::app {
namespace {

using testing::RecordingDrawer;
using testing::RecordingGpuCommands;

// Sets the four range ends to the same value and leaves splatEnd at its default. Each range starts
// where the one before it ends, so the flakes fall in the far layer and the later ranges have no
// length: flakes(1) gives a single "quads 1" draw.
RenderCounts flakes(int count)
{
    RenderCounts counts;
    counts.layer0End = counts.pileFlakesEnd = counts.glintsEnd = counts.layer2End = count;
    return counts;
}

// Holds one renderer across several frames so that tests can watch the slot index and the empty
// flag carry over. The recorder is declared before the renderer because the renderer is
// constructed with a reference to it.
class FrameCycle : public ::testing::Test {
protected:
    RecordingGpuCommands gpu;
    SnowRenderer renderer { 100, gpu };
    int updates = 0;

    // Clears the recording first, so gpu.calls holds just the latest frame when this returns. The
    // callback stands in for the world update and counts its runs in updates, which shows whether
    // the renderer got as far as asking for data.
    bool frame(const RenderCounts& counts)
    {
        gpu.calls.clear();
        return renderer.renderFrame(
            [&](int) {
                ++updates;
                return counts;
            },
            1000, 600);
    }
    bool acquired() const { return std::count(gpu.calls.begin(), gpu.calls.end(), "acquire") > 0; }
};

TEST(SnowRendererCapacity, MakesTwelveBuffersOfFixedSizesInOrder)
{
    RecordingGpuCommands gpu;
    SnowRenderer renderer(0, gpu);
    EXPECT_EQ(renderer.capacity(), 1792);
    // Four groups of three buffers, one buffer per slot in each group. The first group follows the
    // capacity, at 24 bytes a flake record, while the other sizes stay the same whatever the
    // capacity.
    const std::vector<std::size_t> expected { 1792 * 24, 1792 * 24, 1792 * 24, 1536000, 1536000, 1536000,
        256000, 256000, 256000, 9184, 9184, 9184 };
    EXPECT_EQ(gpu.bufferSizes, expected);
    // The capacity is the requested count plus 1792, so 5000 gives 6792. This renderer creates its
    // buffers through the same recorder, so it must come after bufferSizes has been compared.
    EXPECT_EQ(SnowRenderer(5000, gpu).capacity(), 6792);
}

TEST_F(FrameCycle, FirstFrameDrawsAndSlotsRotate)
{
    // The fourth frame returns to slot 0, and afterwards bufferIndex() already names the next slot
    // to use, 1.
    for (int expectedSlot : { 0, 1, 2, 0 }) {
        ASSERT_TRUE(frame(flakes(3)));
        EXPECT_EQ(gpu.calls.back(), "commit " + std::to_string(expectedSlot));
    }
    EXPECT_EQ(renderer.bufferIndex(), 1);
}

TEST_F(FrameCycle, BusySlotSkipsWithoutWritingOrAdvancing)
{
    ASSERT_TRUE(frame(flakes(3)));
    // The first frame used slot 0, so slot 1 is next and is the one marked busy.
    gpu.busySlots = { 1 };
    // Empty counts are passed on purpose: had the callback run, updates would be 2 and the frame
    // could have been taken for an empty one. A busy slot is noticed before the target is
    // acquired, so nothing is recorded.
    EXPECT_FALSE(frame(RenderCounts {}));
    EXPECT_TRUE(gpu.calls.empty());
    EXPECT_EQ(updates, 1);
    EXPECT_EQ(renderer.bufferIndex(), 1);
    EXPECT_FALSE(renderer.lastFrameWasEmpty());
    gpu.busySlots.clear();
    EXPECT_TRUE(frame(flakes(3)));
    // The skipped frame did not use up its slot, so the retry commits slot 1 and not slot 2.
    EXPECT_EQ(gpu.calls.back(), "commit 1");
}

TEST_F(FrameCycle, FirstEmptyFrameClearsThenRepeatsCostNothing)
{
    ASSERT_TRUE(frame(flakes(3)));
    ASSERT_TRUE(frame(RenderCounts {}));
    // The first empty frame after a drawn one still has to be presented, or the old flakes would
    // stay on screen. It begins and ends a pass with no uploads and no draws between.
    EXPECT_EQ(gpu.calls,
        (std::vector<std::string> { "acquire", "begin", "view 1000x600", "buffer 2 @0", "end", "commit 1" }));
    EXPECT_TRUE(renderer.lastFrameWasEmpty());
    // Once the cleared frame is out, further empty frames return true without acquiring a target,
    // and the index stays at 2.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(frame(RenderCounts {}));
        EXPECT_TRUE(gpu.calls.empty());
        EXPECT_EQ(renderer.bufferIndex(), 2);
    }
    EXPECT_TRUE(frame(flakes(2)));
    EXPECT_TRUE(acquired());
    EXPECT_FALSE(renderer.lastFrameWasEmpty());
    // The frame with flakes used slot 2, so the index wraps round to 0.
    EXPECT_EQ(renderer.bufferIndex(), 0);
}

TEST_F(FrameCycle, MissingTargetSkipsAndKeepsTheSlot)
{
    // The target is asked for before anything is uploaded: a failed acquire is the only call
    // recorded, and slot 0 stays current for the next try.
    gpu.targetMissing = true;
    EXPECT_FALSE(frame(flakes(3)));
    EXPECT_EQ(renderer.bufferIndex(), 0);
    EXPECT_EQ(gpu.calls, std::vector<std::string> { "acquire" });
}

TEST_F(FrameCycle, UploadsOnlyTheUsedBytes)
{
    RenderCounts counts = flakes(10);
    counts.pileVertices = 4;
    counts.splatShadows = 2;
    counts.balls = 3;
    ASSERT_TRUE(frame(counts));
    // Buffers 1..3 snow, 4..6 pile, 7..9 decor, 10..12 balls; slot 0 uses the first of each.
    EXPECT_EQ(std::count(gpu.calls.begin(), gpu.calls.end(), "upload 1 240"), 1);
    // Sizes are count times record size: 10 flakes × 24 = 240 bytes, and 4 pile vertices × 32 =
    // 128.
    EXPECT_EQ(std::count(gpu.calls.begin(), gpu.calls.end(), "upload 4 128"), 1);
    // Shadows and balls share a buffer, so the upload covers both: (2 + 3) × 32 = 160 bytes.
    EXPECT_EQ(std::count(gpu.calls.begin(), gpu.calls.end(), "upload 10 160"), 1);
    // No decor vertices were counted, so the decor buffer gets no upload at all, not even one of
    // zero bytes.
    EXPECT_EQ(std::count_if(gpu.calls.begin(), gpu.calls.end(),
                  [](const std::string& c) { return c.rfind("upload 7", 0) == 0; }),
        0);
}

// These are globals because the picture loaders below capture nothing. The test sets them back to
// zero first, so a repeated run in the same process starts afresh.
int snowmanPicturesAsked = 0;
int leafPicturesAsked = 0;

// Falling snow on a window, and no toys, leaves or petals: their drawers never ask for their pictures,
// so none is loaded, uploaded or copied for the CPU.
TEST(SnowRendererPictures, AreNotLoadedForAFrameWithoutWhatTheyShow)
{
    snowmanPicturesAsked = 0;
    leafPicturesAsked = 0;
    scenario::ScenarioDef def;
    def.width = 400;
    def.height = 300;
    def.windows = { { 40, 120, 200, 100 } };
    def.frameTime = 1.0 / 30;
    scenario::Scenario scene(def);
    scene.start();
    RecordingGpuCommands gpu;
    SnowRenderer renderer(scene.world().layers.capacity(), gpu);
    renderer.setDrawer(DrawerKind::snowman,
        std::make_unique<SnowmanDrawing>(gpu, ArtSlot<SnowmanArt>([]() -> const SnowmanArt* {
            ++snowmanPicturesAsked;
            return nullptr;
        })));
    renderer.setDrawer(
        DrawerKind::leaves, std::make_unique<LeafDrawing>(gpu, ArtSlot<FoliageArt>([]() -> const FoliageArt* {
            ++leafPicturesAsked;
            return nullptr;
        })));
    for (int frame = 0; frame < 20; ++frame) {
        scene.run(1.0 / 30);
        ASSERT_TRUE(renderer.render(scene.world(), def.width, def.height));
    }
    // Proves that there was snow to draw, so the zero counts below do not come from an idle scene.
    EXPECT_GT(scene.world().layers.count(), 0);
    EXPECT_EQ(snowmanPicturesAsked, 0);
    EXPECT_EQ(leafPicturesAsked, 0);
}

TEST(WorldBandScissor, CutsTheMenuBarBandAndBelowTheFloorInPixels)
{
    struct Case {
        double topInset;
        std::optional<double> floor;
        double viewWidth;
        std::optional<ScissorBox> expected;
    };
    // The drawable is 2000 pixels wide for a view of 1000 points, so the scale is 2, and a view
    // width of 0 yields no box. Rows count from the bottom. An inset of 24 takes 48 rows off the
    // top, 1200 − 48 = 1152. A floor at 568 points is 1136 pixels down, so the box starts at 1200
    // − 1136 = 64, and with both the height is 1136 − 48 = 1088.
    const Case cases[] {
        { 0, std::nullopt, 1000, std::nullopt }, { 24, std::nullopt, 0, std::nullopt },
        { 24, std::nullopt, 1000, ScissorBox { 0, 0, 2000, 1152 } },
        { 0.25, std::nullopt, 1000, ScissorBox { 0, 0, 2000, 1199 } }, // 0.5 rounds up
        { 5000, std::nullopt, 1000, ScissorBox { 0, 0, 2000, 0 } },
        { 0, 568, 1000, ScissorBox { 0, 64, 2000, 1136 } }, // a panel of 32 points along the bottom
        { 24, 568, 1000, ScissorBox { 0, 64, 2000, 1088 } },
        { 0, 900, 1000, ScissorBox { 0, 0, 2000, 1200 } }, // a floor below the view cuts nothing
        { 700, 568, 1000, ScissorBox { 0, 64, 2000, 0 } }, // an inset past the floor leaves nothing
    };
    for (const Case& c : cases)
        EXPECT_EQ(worldBandScissor(c.topInset, c.floor, c.viewWidth, { 2000, 1200 }), c.expected)
            << c.topInset << " " << c.floor.value_or(-1);
}

TEST_F(FrameCycle, ScissorIsSetOnlyWithATopInsetOrAFloor)
{
    RenderCounts counts = flakes(1);
    ASSERT_TRUE(frame(counts));
    EXPECT_EQ(std::count_if(gpu.calls.begin(), gpu.calls.end(),
                  [](const std::string& c) { return c.rfind("scissor", 0) == 0; }),
        0);
    counts.topInset = 24;
    ASSERT_TRUE(frame(counts));
    const auto begin = std::find(gpu.calls.begin(), gpu.calls.end(), "begin");
    ASSERT_NE(begin, gpu.calls.end());
    // The scissor comes straight after begin, so it is in force before the first draw of the pass.
    EXPECT_EQ(*(begin + 1), "scissor 0 0 2000 1152");

    // A floor above the view's bottom cuts the rows below it too.
    counts.floor = 568;
    gpu.calls.clear();
    ASSERT_TRUE(frame(counts));
    const auto next = std::find(gpu.calls.begin(), gpu.calls.end(), "begin");
    ASSERT_NE(next, gpu.calls.end());
    EXPECT_EQ(*(next + 1), "scissor 0 64 2000 1088");
}

TEST(RenderCountsEmpty, IgnoresRangeStartsShadowsHalosAndInset)
{
    RenderCounts counts;
    counts.splatEnd = counts.layer0End = 0;
    counts.splatShadows = 4;
    // Slot 2 of the lights is not among the counts that make a frame busy, whereas slot 1, tried
    // below, is.
    counts[DrawerKind::lights][2] = 9;
    counts.topInset = 30;
    EXPECT_TRUE(counts.isEmpty());
    const std::vector<std::pair<DrawerKind, int>> drawing { { DrawerKind::fireworks, 2 },
        { DrawerKind::lights, 1 }, { DrawerKind::rain, 5 }, { DrawerKind::petals, 1 },
        { DrawerKind::leaves, 2 }, { DrawerKind::fireflies, 0 }, { DrawerKind::starfall, 2 },
        { DrawerKind::fox, 0 }, { DrawerKind::visit, 0 } };
    // Each round starts from the same empty counts and raises one number, so a failure points to
    // the kind whose count was ignored.
    for (auto [kind, index] : drawing) {
        RenderCounts busy = counts;
        busy[kind][static_cast<std::size_t>(index)] = 1;
        EXPECT_FALSE(busy.isEmpty()) << static_cast<int>(kind);
    }
    for (int RenderCounts::*field : { &RenderCounts::layer2End, &RenderCounts::pileVertices,
             &RenderCounts::balls, &RenderCounts::decorVertices }) {
        RenderCounts busy = counts;
        busy.*field = 1;
        EXPECT_FALSE(busy.isEmpty());
    }
}

TEST_F(FrameCycle, DrawsTheTwentyEightStepsInDepthOrder)
{
    // The position in this list is the numeric value of DrawerKind, because the loop casts the
    // index to the enum. A new or moved kind must change the list in the same way.
    static constexpr const char* names[] = { "fireworks", "lights", "rain", "petals", "leaves", "fireflies",
        "fox", "tree", "santa", "snowman", "bells", "visit", "plough", "slingshot", "starfall" };
    RenderCounts counts;
    for (int kind = 0; kind < drawerKindCount; ++kind) {
        renderer.setDrawer(static_cast<DrawerKind>(kind),
            std::make_unique<RecordingDrawer>(names[kind], gpu, DrawerCounts { 1, 1, 1, 1, 1, 1 }));
        counts.drawers[static_cast<std::size_t>(kind)] = { 1, 1, 1, 1, 1, 1 };
    }
    // The ends are cumulative positions in the snow buffer, so the draws have sizes 2, 5 − 2 = 3,
    // 9 − 5 = 4, 10 − 9 = 1 and 14 − 10 = 4.
    counts.splatEnd = 2;
    counts.layer0End = 5;
    counts.pileFlakesEnd = 9;
    counts.glintsEnd = 10;
    counts.layer2End = 14;
    counts.pileVertices = 30;
    counts.splatShadows = 2;
    counts.balls = 3;
    counts.decorVertices = 6;
    ASSERT_TRUE(frame(counts));
    const std::vector<std::string> expected { "drawer tree main slot0", "drawer starfall main slot0",
        "drawer fireworks main slot0", "drawer rain back slot0", "drawer petals back slot0",
        "drawer leaves back slot0", "strip 30", "drawer lights main slot0", "drawer petals middle slot0",
        "drawer leaves middle slot0", "quads 2", "quads 2", "quads 3", "quads 3",
        "drawer slingshot back slot0", "drawer snowman main slot0", "drawer slingshot front slot0",
        "triangles 6", "drawer plough main slot0", "drawer fox main slot0", "drawer santa main slot0",
        "drawer bells main slot0", "drawer visit main slot0", "quads 4", "quads 1", "quads 4",
        "drawer rain front slot0", "drawer petals front slot0", "drawer leaves front slot0",
        "drawer fireflies main slot0" };
    EXPECT_EQ(gpu.draws(), expected);

    // Ranges are drawn from their byte offsets with their own pipelines and textures.
    auto at = [&](const std::string& call) {
        return std::find(gpu.calls.begin(), gpu.calls.end(), call) - gpu.calls.begin();
    };
    EXPECT_EQ(
        gpu.calls[static_cast<std::size_t>(at("buffer 10 @64") + 1)], "quads 3"); // balls after two shadows
    const auto glints = at("buffer 1 @216"); // record 9 of the snow buffer
    EXPECT_EQ(gpu.calls[static_cast<std::size_t>(glints - 2)], "pipeline add");
    EXPECT_EQ(gpu.calls[static_cast<std::size_t>(glints - 1)], "texture 0 shared3");
    // The snow buffer is bound again right after a drawer, even though another drawer comes next,
    // so later steps do not depend on what a drawer left bound.
    EXPECT_EQ(gpu.calls[static_cast<std::size_t>(at("drawer fox main slot0") + 1)], "buffer 1 @0");
}

TEST_F(FrameCycle, SkipsConditionalStepsAndShortPileStrips)
{
    for (int kind = 0; kind < drawerKindCount; ++kind)
        renderer.setDrawer(static_cast<DrawerKind>(kind),
            std::make_unique<RecordingDrawer>("d" + std::to_string(kind), gpu, DrawerCounts {}));
    // The drawers' own counts stay at zero here. The sky, weather and lights drawers are called
    // even so, while the fox, the toys and similar steps are left out.
    RenderCounts counts = flakes(1);
    counts.pileVertices = 2;
    ASSERT_TRUE(frame(counts));
    // Only the drawers whose step is unconditional are called; a 2-vertex strip is not drawn.
    const std::vector<std::string> expected { "drawer d14 main slot0", "drawer d0 main slot0",
        "drawer d2 back slot0", "drawer d3 back slot0", "drawer d4 back slot0", "drawer d1 main slot0",
        "drawer d3 middle slot0", "drawer d4 middle slot0", "quads 1", "drawer d2 front slot0",
        "drawer d3 front slot0", "drawer d4 front slot0", "drawer d5 main slot0" };
    EXPECT_EQ(gpu.draws(), expected);
}

} // namespace
} // namespace kelvara::app

namespace kelvara::app {
namespace {

TEST(OverlaySurface, DebugDrawablesChoosesTwoOrThree)
{
    EXPECT_EQ(drawableCount(2), 2);
    EXPECT_EQ(drawableCount(3), 3);
    // No value, or a value other than 2 or 3, falls back to three drawables.
    for (std::optional<long long> other :
        { std::optional<long long> {}, std::optional<long long> { 1 }, std::optional<long long> { 4 } })
        EXPECT_EQ(drawableCount(other), 3);
    const QSurfaceFormat twice = overlaySurfaceFormat(2);
    EXPECT_EQ(twice.swapBehavior(), QSurfaceFormat::DoubleBuffer);
    const QSurfaceFormat format = overlaySurfaceFormat(std::nullopt);
    EXPECT_EQ(format.swapBehavior(), QSurfaceFormat::TripleBuffer);
    EXPECT_EQ(format.alphaBufferSize(), 8);
    EXPECT_EQ(format.swapInterval(), 0);
    // Packs the version into one number: 3 × 10 + 3 = 33 stands for OpenGL 3.3.
    EXPECT_EQ(format.majorVersion() * 10 + format.minorVersion(), 33);
    EXPECT_EQ(format.profile(), QSurfaceFormat::CoreProfile);
}

} // namespace
} // namespace kelvara::app
