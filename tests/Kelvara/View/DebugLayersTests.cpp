// The debugging views: the statistics box's text, the surface outlines and labels, the grab zones, and how
// they are drawn over the world (recorded GPU calls).
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"
#include "Kelvara/View/DebugLayerDrawing.hpp"
#include "Kelvara/View/GrabZoneLayer.hpp"
#include "Kelvara/View/StatsLayer.hpp"
#include "Kelvara/View/SurfaceDebugLayer.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Gpu/RecordingGpuCommands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kelvara::app::testing {
namespace {

// ---- The statistics box

StatsFigures figures(long long flakes, double wind, double share, double target, bool smoothing)
{
    StatsFigures f;
    f.flakes = flakes;
    f.wind = wind;
    // A fraction from 0 to 1, which the box shows as a percentage: 0.75 becomes 75%.
    f.share = share;
    f.targetFPS = target;
    f.smoothing = smoothing;
    return f;
}

TEST(StatsLayer, HalfASecondOfTicksWritesTheTextInItsExactFormat)
{
    StatsLayer stats;
    stats.setShown(true);
    stats.poll(0.002, 12, 7);
    stats.poll(0.004, 12, 7);
    stats.poll(0.003, 14, 9);
    const StatsFigures now = figures(1234, -3.4, 0.75, 60, true);
    // Four ticks of 0.125 s make exactly 0.5 s, with no rounding in binary. 4 frames in that time
    // give 8 fps and 3 polls give 6/s; the polls of 2, 4 and 3 ms average 3.00 with a maximum of
    // 4.00. The wind of -3.4 is shown as -3.
    for (int i = 0; i < 4; ++i)
        stats.tick(0.125, 0.001, 0.0025, now);
    EXPECT_EQ(stats.text(),
        "  8/60 fps smooth \u00b7 1234 flakes \u00b7 snow 75% \u00b7 sim 1.00 ms \u00b7 draw 2.50 ms \u00b7 "
        "wind -3  \n"
        "  poll 3.00 ms (max 4.00, 6/s) \u00b7 14 windows \u00b7 9 surfaces  ");
    // The counters start again once the text is written, so each text covers its own half second
    // alone.
    EXPECT_EQ(stats.frames, 0);
    EXPECT_EQ(stats.polls, 0);
    EXPECT_EQ(stats.pollMax, 0);
    EXPECT_EQ(stats.windowCount, 14) << "the latest poll's figures stay";
}

// With no polls there is no average to divide out, and the figures must read 0.00. Two frames in
// 0.5 s give 4 fps, wind to the other side carries a plus sign, and the word for smoothing is left
// out.
TEST(StatsLayer, AHalfSecondWithoutPollsShowsZeroPollFiguresAndTheGrabNoteOnAThirdLine)
{
    StatsLayer stats;
    stats.setShown(true);
    stats.note = "last grab: a ball from the Dock";
    for (int i = 0; i < 2; ++i)
        stats.tick(0.25, 0.002, 0.001, figures(0, 5.2, 1, 30, false));
    EXPECT_EQ(stats.text(),
        "  4/30 fps \u00b7 0 flakes \u00b7 snow 100% \u00b7 sim 2.00 ms \u00b7 draw 1.00 ms \u00b7 wind +5  "
        "\n"
        "  poll 0.00 ms (max 0.00, 0/s) \u00b7 0 windows \u00b7 0 surfaces  \n"
        "  last grab: a ball from the Dock  ");
}

TEST(StatsLayer, SwitchedOnItKeepsThePreviousTextUntilHalfASecondHasPassed)
{
    StatsLayer stats;
    EXPECT_EQ(stats.text(), "  measuring\u2026  ");
    stats.setShown(true);
    stats.tick(0.3, 0, 0, figures(1, 0, 1, 60, false));
    EXPECT_EQ(stats.text(), "  measuring\u2026  ");
    // 0.3 s was too short; together with this tick it is 0.6 s, past the half second, so the text
    // is written.
    stats.tick(0.3, 0, 0, figures(1, 0, 1, 60, false));
    const std::string first = stats.text();
    EXPECT_NE(first, "  measuring\u2026  ");
    const int version = stats.textVersion();

    // Off and on again mid-window: the measuring restarts, the text stays.
    stats.tick(0.3, 0, 0, figures(2, 0, 1, 60, false));
    stats.setShown(false);
    stats.setShown(true);
    EXPECT_EQ(stats.frames, 0);
    EXPECT_EQ(stats.elapsed, 0);
    // The 0.3 s from before the switch no longer counts. Had it been kept, this tick would reach
    // 0.6 s and replace the text.
    stats.tick(0.3, 0, 0, figures(2, 0, 1, 60, false));
    EXPECT_EQ(stats.text(), first);
    EXPECT_EQ(stats.textVersion(), version);
}

TEST(StatsLayer, TheBoxSitsFourteenPointsInAndBelowTheTopPanel)
{
    EXPECT_EQ(StatsLayer::origin(25).x, 14);
    // The top panel's 25 points plus the margin of 14.
    EXPECT_EQ(StatsLayer::origin(25).y, 39);
}

// ---- Surface outlines

class SurfaceLayerTest : public ::testing::Test {
protected:
    // Polls once here, so the surfaces and their spans are already built when a test body starts.
    SurfaceLayerTest()
    {
        scenario::ScenarioDef def;
        def.windows = scenario::sampleWindows();
        def.dock = scenario::sampleDock();
        def.particleLimit = 100;
        def.particleStorage = 100;
        world = std::make_unique<scenario::Scenario>(def);
        world->poll();
    }

    // A view into the world's own data, not a copy, so it is asked for again at each update
    // instead of being kept across polls.
    std::span<const Span> groundSpans() const { return world->world().ground->spans; }

    // Held by pointer because the scenario can be made only after its definition has been filled
    // in.
    std::unique_ptr<scenario::Scenario> world;
    SurfaceDebugLayer layer;
};

TEST_F(SurfaceLayerTest, EverySpanGetsALineAndEverySurfaceALabelAboveItsLeftEnd)
{
    const SurfaceBuilder& builder = world->builder();
    // Keeps the loops below from passing with nothing to compare.
    ASSERT_GE(builder.surfaces.size(), 3u);
    layer.update(builder, groundSpans(), 956, 2);

    // One line is expected per span, counted over the ground pile and all surfaces together.
    std::size_t spans = groundSpans().size();
    for (const Surface& surface : builder.surfaces)
        spans += builder.spansOf(surface).size();
    EXPECT_EQ(layer.lines.size(), spans);
    // The ground pile's lines come first, 1 point above the bottom.
    for (std::size_t i = 0; i < groundSpans().size(); ++i) {
        // The height passed in is 956, and y grows downwards, so 1 point above the bottom is 955.
        EXPECT_EQ(layer.lines[i].y0, 955);
        EXPECT_EQ(layer.lines[i].y1, 955);
    }

    ASSERT_EQ(layer.labels.size(), builder.surfaces.size());
    for (std::size_t i = 0; i < builder.surfaces.size(); ++i) {
        const Surface& surface = builder.surfaces[i];
        const SurfaceLabel& label = layer.labels[i];
        const std::string expected
            = surface.windowID == dockWindowID ? " Dock " : " " + std::to_string(surface.windowID) + " ";
        EXPECT_EQ(label.text, expected);
        EXPECT_FALSE(label.hidden);
        EXPECT_EQ(label.x, builder.spansOf(surface).front().minX);
        // Smaller y is higher up, so the label ends 3 points above its surface.
        EXPECT_EQ(label.bottom, surface.y - 3);
        EXPECT_EQ(label.scale, 2);
    }
    EXPECT_TRUE(std::any_of(layer.labels.begin(), layer.labels.end(),
        [](const SurfaceLabel& label) { return label.text == " Dock "; }));
    EXPECT_TRUE(std::any_of(layer.labels.begin(), layer.labels.end(),
        [](const SurfaceLabel& label) { return label.text == " 101 "; }));
}

// The list of labels does not shrink. Labels in use come first and the rest are hidden, so
// anything that draws them has to respect the hidden flag and not the length of the list.
TEST_F(SurfaceLayerTest, APollWithFewerSurfacesHidesTheLabelsBeyondTheNewCount)
{
    layer.update(world->builder(), groundSpans(), 956, 2);
    const std::size_t before = layer.labels.size();
    world->setWindows({ WindowRect::make(7, 100, 300, 400, 200, true, true) });
    world->poll();
    layer.update(world->builder(), groundSpans(), 956, 1);
    ASSERT_EQ(layer.labels.size(), before) << "labels are kept for later polls";
    const std::size_t shown = static_cast<std::size_t>(std::count_if(
        layer.labels.begin(), layer.labels.end(), [](const SurfaceLabel& l) { return !l.hidden; }));
    EXPECT_EQ(shown, world->builder().surfaces.size());
    for (std::size_t i = shown; i < layer.labels.size(); ++i)
        EXPECT_TRUE(layer.labels[i].hidden);
}

// ---- Grab zones

TEST_F(SurfaceLayerTest, GrabZonesCoverTheFilledPilesTopAboveBottom)
{
    GrabZoneLayer zones;
    zones.rebuild(world->world());
    EXPECT_TRUE(zones.zones.empty()) << "empty piles offer nothing to grab";

    world->world().fillPiles();
    // Zones are worked out when rebuild is called and do not follow the world by themselves, so
    // filling the piles needs a second call.
    zones.rebuild(world->world());
    ASSERT_FALSE(zones.zones.empty());
    for (const platform::DesktopRect& zone : zones.zones) {
        EXPECT_GT(zone.width, 0);
        EXPECT_GT(zone.height, 0);
        // One point of tolerance is allowed here at the top and again at the bottom of the world.
        EXPECT_GE(zone.y, world->world().topInset - 1);
        EXPECT_LE(zone.maxY(), 956 + 1);
    }
}

// ---- Drawing

// Renders every text as a box of 6 × 10 pixels per character at the asked scale.
TextPicture fakeText(const std::string& text, DebugTextKind, double scale)
{
    TextPicture picture;
    picture.scale = scale;
    picture.width = static_cast<int>(text.size()) * 6;
    picture.height = 10;
    // Four bytes per pixel, all 255: the tests compare sizes and draw calls, not what the text
    // looks like.
    picture.rgba.assign(static_cast<std::size_t>(picture.width * picture.height * 4), 255);
    return picture;
}

class DebugDrawingTest : public SurfaceLayerTest {
protected:
    DebugDrawingTest()
        : drawing(stats, layer, zones, fakeText)
    {
    }

    // Clears the recorder first, so the result holds the calls of this one frame. The target of
    // 2940 × 1912 pixels is twice the 1470 × 956 points.
    std::vector<std::string> drawOnce(int slot = 0)
    {
        gpu.calls.clear();
        drawing.drawOver(gpu, slot, { 2940, 1912 }, 1470, 956);
        return gpu.calls;
    }

    static std::vector<std::string> only(const std::vector<std::string>& calls, const std::string& prefix)
    {
        std::vector<std::string> out;
        for (const std::string& call : calls) {
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test. The calls keep their order, so the results can be compared as
            // sequences.
            if (call.rfind(prefix, 0) == 0)
                out.push_back(call);
        }
        return out;
    }

    RecordingGpuCommands gpu;
    StatsLayer stats;
    GrabZoneLayer zones;
    // Built from stats, layer and zones, and it sees what tests change in them later, so it has to
    // stay declared after them.
    DebugLayerDrawing drawing;
};

// The tint alone or the statistics box alone is enough to count as shown.
TEST_F(DebugDrawingTest, NothingIsShownUntilAViewIsSwitchedOn)
{
    EXPECT_FALSE(drawing.isShown());
    drawing.tint = true;
    EXPECT_TRUE(drawing.isShown());
    drawing.tint = false;
    stats.setShown(true);
    EXPECT_TRUE(drawing.isShown());
}

TEST_F(DebugDrawingTest, OutlinesLabelsZonesAndTheBoxAreDrawnInTheirOrder)
{
    drawing.tint = true;
    drawing.topInset = 25;
    drawing.textScale = 2;
    layer.hidden = false;
    layer.update(world->builder(), groundSpans(), 956, 2);
    world->world().fillPiles();
    zones.hidden = false;
    zones.rebuild(world->world());
    stats.setShown(true);

    const std::vector<std::string> calls = drawOnce();
    const std::size_t labels = layer.labels.size();
    // One texture per label and one for the box, written on the first frame.
    EXPECT_EQ(only(calls, "write texture").size(), labels + 1);
    // The five entries are the wash with the outlines, the labels, the grab zones, the statistics
    // box and the tint's border. Later calls cover earlier ones, so this sequence is also what
    // lies on top of what.
    const std::vector<std::string> pipelines = only(calls, "pipeline");
    EXPECT_EQ(pipelines,
        (std::vector<std::string> {
            "pipeline pile", "pipeline sprite", "pipeline pile", "pipeline sprite", "pipeline pile" }));
    // The tint's wash (2 triangles) and 2 per line, then the labels; the box is the last sprite.
    const std::vector<std::string> triangles = only(calls, "triangles");
    ASSERT_EQ(triangles.size(), 3u);
    // Counted in vertices, 6 for a rectangle: the wash and three lines would give 6 + 18 = 24.
    EXPECT_EQ(triangles[0], "triangles " + std::to_string(6 + 6 * layer.lines.size()));
    // A zone takes 30 vertices, 6 for one rectangle and 24 for four more.
    EXPECT_EQ(triangles[1], "triangles " + std::to_string(zones.zones.size() * (6 + 4 * 6)));
    EXPECT_EQ(triangles[2], "triangles 24") << "the tint's border: four lines";
    EXPECT_EQ(only(calls, "quads 1").size(), labels + 1);

    ASSERT_EQ(drawing.sprites().size(), labels + 1);
    const SpriteInstance& box = drawing.sprites().back();
    EXPECT_EQ(box.origin.x, 14);
    EXPECT_EQ(box.origin.y, 39);
    EXPECT_EQ(box.size.x, static_cast<float>(stats.text().size() * 6));
    // A text scale of 2 means two pixels to a point, so the box's pixel size is halved when it is
    // placed.
    EXPECT_EQ(box.col0.x, 0.5f);
    const SpriteInstance& first = drawing.sprites().front();
    EXPECT_EQ(first.origin.x, static_cast<float>(layer.labels[0].x));
    EXPECT_EQ(first.origin.y, static_cast<float>(layer.labels[0].bottom - 5))
        << "10 pixels at scale 2 above the line";
}

// The frames use different slots, which shows that a text's texture serves all of them and is not
// written again for each slot.
TEST_F(DebugDrawingTest, TextsAreRenderedAgainOnlyWhenTheyChange)
{
    stats.setShown(true);
    drawOnce(0);
    EXPECT_EQ(only(drawOnce(1), "write texture").size(), 0u);
    // Two ticks of 0.25 s complete the half second, so the box gets a new text and needs one new
    // write.
    for (int i = 0; i < 2; ++i)
        stats.tick(0.25, 0, 0, figures(10, 0, 1, 60, false));
    const std::vector<std::string> writes = only(drawOnce(2), "write texture");
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes.front().rfind("write texture 501 ", 0), 0u) << "the box's texture is reused";
}

// An empty picture must give no sprite at all, and then the sprite pipeline is not set either. One
// pile pipeline remains, for the outlines.
TEST_F(DebugDrawingTest, WithoutRenderedTextOnlyTheShapesAreDrawn)
{
    DebugLayerDrawing headless(
        stats, layer, zones, [](const std::string&, DebugTextKind, double) { return TextPicture {}; });
    stats.setShown(true);
    layer.hidden = false;
    layer.update(world->builder(), groundSpans(), 956, 2);
    gpu.calls.clear();
    headless.drawOver(gpu, 0, { 2940, 1912 }, 1470, 956);
    EXPECT_TRUE(headless.sprites().empty());
    EXPECT_EQ(only(gpu.calls, "pipeline"), (std::vector<std::string> { "pipeline pile" }));
}

TEST_F(DebugDrawingTest, TheRendererDrawsTheViewsLastOverTheTopBandAlsoForAnEmptyWorld)
{
    SnowRenderer renderer(10, gpu);
    renderer.overlayLayers = &drawing;
    // Renders a frame with nothing but a top inset of 25, after clearing the recorder, so that the
    // calls examined belong to the latest frame.
    const auto emptyFrame = [&renderer, this] {
        gpu.calls.clear();
        return renderer.renderFrame(
            [](int) {
                RenderCounts counts;
                counts.topInset = 25;
                return counts;
            },
            1470, 956);
    };
    ASSERT_TRUE(emptyFrame());
    // The first empty frame still has to be drawn; the second matches it, so the renderer reports
    // success without making a single GPU call.
    ASSERT_TRUE(emptyFrame());
    EXPECT_TRUE(gpu.calls.empty()) << "an empty world repeats its empty frame";

    drawing.tint = true;
    // Nothing in the world has changed, so the view being shown is what has to stop the renderer
    // from repeating its empty frame.
    ASSERT_TRUE(emptyFrame());
    const std::vector<std::string> scissors = only(gpu.calls, "scissor");
    ASSERT_EQ(scissors.size(), 2u);
    EXPECT_EQ(scissors.back(), "scissor 0 0 2000 1200") << "the views reach over the top band";
    ASSERT_GE(gpu.calls.size(), 2u);
    EXPECT_EQ(gpu.calls[gpu.calls.size() - 3], "triangles 24") << "the tint's border comes last";
    EXPECT_EQ(gpu.calls[gpu.calls.size() - 2], "end");
    // It stays drawn while shown.
    ASSERT_TRUE(emptyFrame());
    // While a view is shown the shortcut for repeated empty frames stays off, so a second
    // identical frame is drawn in full.
    EXPECT_FALSE(only(gpu.calls, "begin").empty());
}

} // namespace
} // namespace kelvara::app::testing
