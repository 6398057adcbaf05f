// The plough and the slingshot drawn from the real pictures on a real OpenGL context: opaque where
// the model puts them, clear elsewhere. KELVARA_SAVE_RENDERS saves the pictures.

#include "Engine/Toys/Plough.hpp"
#include "Engine/Toys/Slingshot.hpp"
#include "Kelvara/Drawers/CastDrawers.hpp"
#include "Kelvara/Gpu/GlCommands.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Gpu/GpuTestEnvironment.hpp"

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

using testing::pixelAt;

constexpr int viewWidth = 735;
constexpr int viewHeight = 478;

QImage drawToys(GpuContext& context, const Simulation& world)
{
    GlOffscreenTarget target({ viewWidth, viewHeight });
    GlCommands gpu(context, target);
    SnowRenderer renderer(world.layers.capacity(), gpu);
    installAllDrawers(renderer);
    EXPECT_TRUE(renderer.render(world, viewWidth, viewHeight));
    EXPECT_TRUE(renderer.drawer(DrawerKind::plough)->hasArt()) << "the plough's pictures did not load";
    EXPECT_TRUE(renderer.drawer(DrawerKind::slingshot)->hasArt()) << "the slingshot's pictures did not load";
    gpu.finish();
    return target.read();
}

// The share of pixels in the box whose alpha is above 200.
double opaqueShare(const QImage& image, int x0, int y0, int x1, int y1)
{
    int opaque = 0;
    int all = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            ++all;
            opaque += pixelAt(image, x, y).a > 200 ? 1 : 0;
        }
    }
    return all > 0 ? static_cast<double>(opaque) / all : 0;
}

TEST(ToyPixels, PloughAndPulledSlingshotStandWhereTheModelHasThem)
{
    KELVARA_REQUIRE_GPU(context);
    scenario::ScenarioDef def;
    def.width = viewWidth;
    def.height = viewHeight;
    def.topInset = 0;
    def.particleLimit = 0;
    scenario::Scenario scene(def);
    scene.start(0);
    Simulation& world = scene.world();

    Plough plough;
    plough.x = 200;
    plough.y = 460;
    plough.direction = -1;
    plough.age = 0.3; // beacon dark, driver waving, no bob on the quarter beat
    world.toys.plough = plough;
    Slingshot slingshot;
    slingshot.x = 560;
    slingshot.y = 460;
    slingshot.phase = Slingshot::Phase::standing;
    slingshot.pull = Vec2 { -40, 70 }; // pulled down and to the left: aiming up and right
    world.toys.slingshot = slingshot;
    world.toys.slingshotAllowed = true;
    world.toys.slingshotArc = { { 610, 300 }, { 640, 260 }, { 670, 240 }, { 700, 236 } };

    const QImage image = drawToys(*context, world);
    testing::saveOnRequest(image, "toys-plough-slingshot");

    // The body fills most of its 82 × 56 point box above the ground, behind the blade's point.
    const int bodyLeft = static_cast<int>(plough.x - 27 + 14);
    EXPECT_GT(opaqueShare(image, bodyLeft + 10, 460 - 50, bodyLeft + 70, 460 - 15), 0.5);
    // The slingshot's post above its foot, and the aim dots.
    EXPECT_GT(opaqueShare(image, 555, 430, 566, 455), 0.5);
    for (const Vec2& point : world.toys.slingshotArc)
        EXPECT_GT(pixelAt(image, static_cast<int>(point.x), static_cast<int>(point.y)).a, 80)
            << point.x; // the last dot fades to 0.41
    // Nothing in the sky away from the path.
    EXPECT_EQ(opaqueShare(image, 0, 0, viewWidth, 200), 0);
    EXPECT_EQ(opaqueShare(image, 0, 0, 100, viewHeight - 20), 0);
}

} // namespace
} // namespace kelvara::app
