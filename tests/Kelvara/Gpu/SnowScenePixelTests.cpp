// A world stepped by the scenario harness, drawn offscreen: flakes in the air, snow on the window
// tops and the ground, and the snow toys where the model has them. KELVARA_SAVE_RENDERS saves the pictures.

#include "Kelvara/Gpu/GlCommands.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Gpu/GpuTestEnvironment.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace kelvara::app {
namespace {

using testing::pixelAt;

int opaqueRun(const QImage& image, int x, int fromY, int toY)
{
    int most = 0;
    int run = 0;
    for (int y = fromY; y < toY; ++y) {
        run = pixelAt(image, x, y).a > 200 ? run + 1 : 0;
        most = std::max(most, run);
    }
    return most;
}

// Snow of a known shape on every visible pile.
void dressPiles(Simulation& world)
{
    for (const auto& pile : world.visiblePiles) {
        auto& heights = pile->heights();
        for (std::size_t c = 0; c < heights.size(); ++c)
            heights[c] = 10 + 4 * std::sin(0.3 * static_cast<double>(c));
    }
}

// The screen of these scenes: one window, the ground visible.
scenario::ScenarioDef sceneDef()
{
    scenario::ScenarioDef def;
    def.width = 735;
    def.height = 478;
    def.topInset = 12;
    def.windows = { WindowRect { 1, 120, 150, 300, 200, true, true, true } };
    return def;
}

TEST(SnowScene, FlakesAndPilesShowWhereTheWorldHasThem)
{
    KELVARA_REQUIRE_GPU(context);
    const scenario::ScenarioDef def = sceneDef();
    scenario::Scenario scene(def);
    scene.start(2);
    scene.run(1);
    dressPiles(scene.world());

    GlOffscreenTarget target({ 735, 478 });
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
                if (p.y < 20 || p.y > 430 || p.x < 1 || p.x > 733
                    || window.adjusted(-8, -30, 8, 8).contains(at))
                    continue;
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
                    for (const Particle& p : particles)
                        nearFlake = nearFlake || std::hypot(p.x - x, p.y - y) < 12;
                });
            }
            if (nearFlake)
                continue;
            ++clearChecked;
            ASSERT_EQ(pixelAt(image, x, y).a, 0) << x << "," << y;
        }
    }
    EXPECT_GT(clearChecked, 50);
    // Nothing above the menu-bar band.
    for (int x = 0; x < 735; x += 7)
        ASSERT_EQ(pixelAt(image, x, 5).a, 0);
}

QImage drawWorld(GpuContext& context, const Simulation& world)
{
    GlOffscreenTarget target({ 735, 478 });
    GlCommands gpu(context, target);
    SnowRenderer renderer(world.layers.capacity(), gpu);
    EXPECT_TRUE(renderer.render(world, 735, 478));
    gpu.finish();
    return target.read();
}

// A ball of radius r as the world leaves it, resting at (x, y).
std::uint32_t addRestingBall(Simulation& world, double x, double y, double r)
{
    Snowball ball;
    ball.id = world.toys.nextBallID++;
    ball.x = x;
    ball.y = y;
    ball.radius = r;
    ball.state = Snowball::State::resting;
    world.toys.balls.push_back(ball);
    return ball.id;
}

TEST(SnowScene, SnowballSnowmanAndSplatShowWhereTheWorldHasThem)
{
    KELVARA_REQUIRE_GPU(context);
    const scenario::ScenarioDef def = sceneDef();
    scenario::Scenario scene(def);
    scene.start(2);
    scene.run(1);
    Simulation& world = scene.world();
    ASSERT_NE(world.ground, nullptr);
    std::fill(world.ground->heights().begin(), world.ground->heights().end(), 12.0);
    const double groundTop = world.height - 12;
    const QImage before = drawWorld(*context, world);

    // A lone ball resting on the ground snow.
    const double loneR = 14;
    const double loneX = 660;
    const double loneY = groundTop - loneR + SnowballRules::sinkDepth(loneR);
    const std::uint32_t lone = addRestingBall(world, loneX, loneY, loneR);
    world.toys.balls.back().surfaceID = groundWindowID;
    world.toys.balls.back().offset = loneX - world.ground->originX;
    // A snowman of balls 20, 18 and 16, standing whole for a second.
    const double manX = 520;
    const std::array<double, 3> manR { 20, 18, 16 };
    std::array<double, 3> manY { groundTop - 20 + SnowballRules::sinkDepth(20), 0, 0 };
    manY[1] = manY[0] - manR[0] - manR[1];
    manY[2] = manY[1] - manR[1] - manR[2];
    std::array<std::uint32_t, 3> manIDs {};
    for (std::size_t i = 0; i < 3; ++i) {
        manIDs[i] = addRestingBall(world, manX, manY[i], manR[i]);
        if (i == 0) {
            world.toys.balls.back().surfaceID = groundWindowID;
            world.toys.balls.back().offset = manX - world.ground->originX;
        } else {
            world.toys.balls.back().onBallID = manIDs[i - 1];
        }
    }
    addSnowman(world, manIDs[0], manIDs[1], manIDs[2], false, true, manX);
    ASSERT_EQ(world.toys.snowmen.size(), 1u);
    world.toys.snowmen.back().age = 1;
    // A thrown ball of radius 20 splatted on the window, freshly.
    Snowball thrown;
    thrown.id = world.toys.nextBallID++;
    thrown.x = 270;
    thrown.y = 260;
    thrown.radius = 20;
    thrown.state = Snowball::State::flying;
    thrown.thrown = true;
    splatSnowball(world, thrown, def.windows[0]);
    ASSERT_EQ(world.toys.splats.size(), 1u);
    const Splat splat = world.toys.splats.back();
    ASSERT_GE(splat.partCount, 5u);

    const QImage image = drawWorld(*context, world);
    testing::saveOnRequest(image, "snow-scene-toys");

    // Each ball shows solid at its centre.
    EXPECT_GT(pixelAt(image, static_cast<int>(loneX), static_cast<int>(loneY)).a, 200) << lone;
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_GT(pixelAt(image, static_cast<int>(manX), static_cast<int>(manY[i])).a, 200)
            << "snowman ball " << i;
    // The splat's core shows on the glass, faint as splats are.
    EXPECT_GT(pixelAt(image, static_cast<int>(splat.x()), static_cast<int>(splat.y())).a, 40);

    // The picture changes only where a toy is: around the lone ball and its shadow, within the snowman
    // with its arms, hat and nose, and within the splat's reach.
    const QRect loneReach(static_cast<int>(loneX - loneR - 6), static_cast<int>(loneY - loneR - 6),
        static_cast<int>(2 * loneR + 12), static_cast<int>(2 * loneR + 14));
    const QRect manReach(static_cast<int>(manX - 70), static_cast<int>(manY[2] - manR[2] - 40), 140,
        static_cast<int>(groundTop + 12 - (manY[2] - manR[2] - 40)));
    const double splatReach = 3 * splat.radius + splat.slide + 8;
    int changed = 0;
    for (int y = 0; y < 478; ++y) {
        for (int x = 0; x < 735; ++x) {
            if (image.pixel(x, y) == before.pixel(x, y))
                continue;
            ++changed;
            const QPoint at(x, y);
            if (loneReach.contains(at) || manReach.contains(at))
                continue;
            ASSERT_LT(std::hypot(x - splat.x(), y - splat.y()), splatReach) << "drawn at " << x << "," << y;
        }
    }
    EXPECT_GT(changed, 500);
}

} // namespace
} // namespace kelvara::app
