// The debugging views drawn by OpenGL into a small offscreen target: the tint, a surface line with its label
// and the statistics box with real text.
#include "Kelvara/Gpu/GlCommands.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"
#include "Kelvara/View/DebugLayerDrawing.hpp"
#include "Kelvara/View/GrabZoneLayer.hpp"
#include "Kelvara/View/StatsLayer.hpp"
#include "Kelvara/View/SurfaceDebugLayer.hpp"
#include "tests/Kelvara/Gpu/GpuTestEnvironment.hpp"

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

using testing::pixelAt;

TEST(DebugLayerPixels, TintLineLabelAndStatisticsBox)
{
    KELVARA_REQUIRE_GPU(context);
    GlOffscreenTarget target(QSize(320, 200));
    GlCommands gpu(*context, target);
    SnowRenderer renderer(0, gpu);
    StatsLayer stats;
    SurfaceDebugLayer surfaces;
    GrabZoneLayer zones;
    DebugLayerDrawing drawing(stats, surfaces, zones);
    renderer.overlayLayers = &drawing;

    drawing.tint = true;
    drawing.textScale = 1;
    drawing.topInset = 20;
    stats.setShown(true);
    surfaces.hidden = false;
    surfaces.lines.push_back({ 40, 150, 280, 150 });
    surfaces.labels.push_back({ " 42 ", 40, 147, 1, false });

    ASSERT_TRUE(renderer.renderFrame(
        [](int) {
            RenderCounts counts;
            counts.topInset = 20;
            return counts;
        },
        320, 200));
    gpu.finish();
    const QImage image = target.read();
    testing::saveOnRequest(image, "debug-layers");

    // The red border along the edges, the band at the top included; a faint red wash inside.
    const auto border = pixelAt(image, 0, 100);
    EXPECT_GT(border.r, 200);
    EXPECT_LT(border.g, 100);
    EXPECT_GT(pixelAt(image, 160, 0).a, 150);
    const auto wash = pixelAt(image, 160, 110);
    EXPECT_GT(wash.a, 10);
    EXPECT_LT(wash.a, 50);
    // The surface's green line, 2 points thick.
    const auto line = pixelAt(image, 200, 150);
    EXPECT_GT(line.g, 150);
    EXPECT_LT(line.r, 120);
    EXPECT_EQ(line.a, 255);
    // The label's green box stands just above the line's left end.
    EXPECT_GT(pixelAt(image, 43, 144).g, 150);
    // The box: translucent black under the panel band, 14 points in, with white text somewhere in its first
    // line.
    const auto box = pixelAt(image, 16, 36);
    EXPECT_GT(box.a, 120);
    EXPECT_LT(box.r + box.g + box.b, 150);
    int brightest = 0;
    for (int x = 14; x < 160; ++x) {
        for (int y = 34; y < 48; ++y)
            brightest = std::max(brightest, pixelAt(image, x, y).g);
    }
    EXPECT_GT(brightest, 200) << "the text";
    EXPECT_LT(pixelAt(image, 10, 36).a, 60) << "left of the box only the wash";
}

} // namespace
} // namespace kelvara::app
