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

// Snow of a known shape on every visible pile.
void dressPiles(Simulation& world) {
    for (const auto& pile : world.visiblePiles) {
        auto& heights = pile->heights();
        for (std::size_t c = 0; c < heights.size(); ++c) heights[c] = 10 + 4 * std::sin(0.3 * static_cast<double>(c));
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
    dressPiles(scene.world());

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
    // Every falling flake in the open air shows at its place; far from every flake the air is clear.
    const Simulation& world = scene.world();
    const QRect window(120, 150, 300, 200);
    int flakes = 0;
    int shown = 0;
    for (Depth depth : allDepths) {
        world.withParticles(depth, [&](std::span<const Particle> particles) {
            for (const Particle& p : particles) {
                const QPoint at(static_cast<int>(p.x), static_cast<int>(p.y));
                if (p.y < 20 || p.y > 430 || p.x < 1 || p.x > 733 || window.adjusted(-8, -30, 8, 8).contains(at)) continue;
                ++flakes;
                shown += pixelAt(image, at.x(), at.y()).a > 0 ? 1 : 0;
            }
        });
    }
    ASSERT_GT(flakes, 20);
    EXPECT_GE(shown, flakes * 9 / 10);
    int clearChecked = 0;
    for (int y = 180; y < 430; y += 9) {
        for (int x = 440; x < 730; x += 9) {
            bool nearFlake = false;
            for (Depth depth : allDepths) {
                world.withParticles(depth, [&](std::span<const Particle> particles) {
                    for (const Particle& p : particles) nearFlake = nearFlake || std::hypot(p.x - x, p.y - y) < 12;
                });
            }
            if (nearFlake) continue;
            ++clearChecked;
            ASSERT_EQ(pixelAt(image, x, y).a, 0) << x << "," << y;
        }
    }
    EXPECT_GT(clearChecked, 50);
    // Nothing above the menu-bar band.
    for (int x = 0; x < 735; x += 7) ASSERT_EQ(pixelAt(image, x, 5).a, 0);
}

} // namespace
} // namespace kelvara::app
