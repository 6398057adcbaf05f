// A world stepped by the scenario harness, drawn offscreen: flakes in the air and snow on the
// window tops and the ground where the model has them. KELVARA_SAVE_RENDERS saves the picture.

#include "Kelvara/GlCommands.hpp"
#include "Kelvara/SnowRenderer.hpp"
#include "support/Scenario.hpp"
#include "tests/gpu/GpuTestEnvironment.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace kelvara::app {
namespace {

using testing::pixelAt;

int opaqueRun(const QImage& image, int x, int fromY, int toY) {
    int most = 0;
    int run = 0;
    for (int y = fromY; y < toY; ++y) {
        run = pixelAt(image, x, y).a > 200 ? run + 1 : 0;
        most = std::max(most, run);
    }
    return most;
}

int coveredPixels(const QImage& image, QRect box) {
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) count += pixelAt(image, x, y).a > 20 ? 1 : 0;
    return count;
}

// Snow of a known shape on every visible pile, and a column of flakes in each depth layer.
void dressWorld(Simulation& world) {
    for (const auto& pile : world.visiblePiles) {
        auto& heights = pile->heights();
        for (std::size_t c = 0; c < heights.size(); ++c) heights[c] = 10 + 4 * std::sin(0.3 * static_cast<double>(c));
    }
    for (Depth depth : allDepths) {
        for (int i = 0; i < 12; ++i) {
            const double x = 560 + 40 * depthIndex(depth);
            world.layers.add(Particle::make(x, 60 + 30 * i, 1.6, 0.9, 40, 0, 0.3 + 0.01 * i, 0), depth, true);
        }
    }
}

TEST(SnowScene, FlakesAndPilesShowWhereTheWorldHasThem) {
    KELVARA_REQUIRE_GPU(context);
    scenario::ScenarioDef def;
    def.width = 735;
    def.height = 478;
    def.topInset = 12;
    def.windows = {WindowRect{1, 120, 150, 300, 200, true, true, true}};
    scenario::Scenario scene(def);
    scene.start(2);
    scene.run(1);
    dressWorld(scene.world());

    GlOffscreenTarget target({735, 478});
    GlCommands gpu(*context, target);
    SnowRenderer renderer(scene.world().layers.capacity(), gpu);
    ASSERT_TRUE(renderer.render(scene.world(), 735, 478));
    gpu.finish();
    const QImage image = target.read();
    testing::saveOnRequest(image, "snow-scene");

    // Snow lies on the window's top edge (y 150) and along the bottom of the screen.
    EXPECT_GT(opaqueRun(image, 270, 120, 160), 5);
    EXPECT_EQ(pixelAt(image, 270, 100).a, 0);
    EXPECT_GT(opaqueRun(image, 650, 440, 478), 5);
    // The flakes of each layer, and clear air beside them.
    for (int layer = 0; layer < 3; ++layer) {
        const int x = 560 + 40 * layer;
        EXPECT_GT(coveredPixels(image, QRect(x - 6, 50, 13, 340)), 24) << layer;
    }
    EXPECT_EQ(coveredPixels(image, QRect(450, 50, 60, 80)), 0);
    // Nothing above the menu-bar band.
    for (int x = 0; x < 735; x += 7) ASSERT_EQ(pixelAt(image, x, 5).a, 0);
}

} // namespace
} // namespace kelvara::app
