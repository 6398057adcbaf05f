// The plough, the slingshot, a snowman and the fox drawn from the real pictures on a real OpenGL context:
// opaque where the model puts them, clear elsewhere. KELVARA_SAVE_RENDERS saves the pictures.

#include "Engine/Fox/Visitor.hpp"
#include "Engine/Toys/Plough.hpp"
#include "Engine/Toys/Slingshot.hpp"
#include "Engine/Toys/SnowToys.hpp"
#include "Kelvara/Drawers/CastDrawers.hpp"
#include "Kelvara/Gpu/GlCommands.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Drawers/ArtFixtures.hpp"
#include "tests/Kelvara/Gpu/GpuTestEnvironment.hpp"

#include <gtest/gtest.h>

#include <algorithm>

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
    for (const DrawerKind kind :
        { DrawerKind::plough, DrawerKind::slingshot, DrawerKind::snowman, DrawerKind::fox })
        EXPECT_TRUE(renderer.drawer(kind)->hasArt())
            << "the pictures of drawer " << static_cast<int>(kind) << " did not load";
    gpu.finish();
    return target.read();
}

// The share of pixels in the box that pass the test.
template <class Test> double shareWhere(const QImage& image, int x0, int y0, int x1, int y1, Test test)
{
    int passed = 0;
    int all = 0;
    for (int y = y0; y < y1; ++y) {
        for (int x = x0; x < x1; ++x) {
            ++all;
            passed += test(pixelAt(image, x, y)) ? 1 : 0;
        }
    }
    return all > 0 ? static_cast<double>(passed) / all : 0;
}

// The share of pixels in the box whose alpha is above 200.
double opaqueShare(const QImage& image, int x0, int y0, int x1, int y1)
{
    return shareWhere(image, x0, y0, x1, y1, [](const auto& p) { return p.a > 200; });
}

// Carrot orange: opaque, much redder than green, little blue.
double orangeShare(const QImage& image, int x0, int y0, int x1, int y1)
{
    return shareWhere(
        image, x0, y0, x1, y1, [](const auto& p) { return p.a > 200 && p.r > p.g + 50 && p.b < p.g; });
}

scenario::Scenario emptyScene()
{
    return scenario::Scenario(testing::quietWorld(viewWidth, viewHeight));
}

TEST(ToyPixels, PloughAndPulledSlingshotStandWhereTheModelHasThem)
{
    KELVARA_REQUIRE_GPU(context);
    scenario::Scenario scene = emptyScene();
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

TEST(ToyPixels, DressedSnowmanStandsWhereTheModelHasIt)
{
    KELVARA_REQUIRE_GPU(context);
    scenario::Scenario scene = emptyScene();
    scene.start(0);
    Simulation& world = scene.world();
    world.toys.balls = { testing::restingBall(1, 300, 430, 36), testing::restingBall(2, 300, 372, 27),
        testing::restingBall(3, 300, 330, 19) };
    Snowman snowman;
    snowman.id = 1;
    snowman.bottomID = 1;
    snowman.middleID = 2;
    snowman.topID = 3;
    snowman.age = 5;
    snowman.facing = 1;
    snowman.hat = Snowman::Hat::topHat;
    snowman.surprisedFor = 2;
    world.toys.snowmen = { snowman };
    world.reduceMotion = true;

    const QImage image = drawToys(*context, world);
    testing::saveOnRequest(image, "toys-snowman");

    // The three balls, the hat above the head and the carrot pointing right from its middle.
    for (const Snowball& b : world.toys.balls) {
        const int r = static_cast<int>(0.6 * b.radius);
        EXPECT_GT(
            opaqueShare(image, 300 - r, static_cast<int>(b.y) - r, 300 + r, static_cast<int>(b.y) + r), 0.9)
            << b.id;
    }
    EXPECT_GT(opaqueShare(image, 293, 330 - 40, 307, 330 - 20), 0.8);
    EXPECT_GT(orangeShare(image, 307, 327, 318, 329), 0.8);
    EXPECT_EQ(orangeShare(image, 282, 312, 300, 345), 0); // nothing of it on the left
    // Nothing away from it.
    EXPECT_EQ(opaqueShare(image, 0, 0, viewWidth, 250), 0);
    EXPECT_EQ(opaqueShare(image, 400, 0, viewWidth, viewHeight), 0);
    EXPECT_EQ(opaqueShare(image, 0, 0, 220, viewHeight), 0);
}

TEST(ToyPixels, TheFoxFillsItsBodyBoxTrottingAndSitting)
{
    KELVARA_REQUIRE_GPU(context);
    struct Case {
        const char* name;
        Visitor::Phase phase;
        double direction;
    };
    for (const Case& c : { Case { "toys-fox-trotting", Visitor::Phase::walkingIn, -1 },
             Case { "toys-fox-sitting", Visitor::Phase::sitting, 1 } }) {
        scenario::Scenario scene = emptyScene();
        scene.start(0);
        Visitor fox;
        fox.x = 360;
        fox.y = 440;
        fox.direction = c.direction;
        fox.phase = c.phase;
        fox.walked = 12;
        scene.world().foxState.visitor = fox;
        const QImage image = drawToys(*context, scene.world());
        testing::saveOnRequest(image, c.name);

        // The body box in screen points: "along" runs backwards from the way it looks.
        const Visitor::BodyBox box = fox.bodyBox();
        const double behind = -c.direction;
        const int left = static_cast<int>(std::min(fox.x + behind * box.front, fox.x + behind * box.back));
        const int right = static_cast<int>(std::max(fox.x + behind * box.front, fox.x + behind * box.back));
        const int top = static_cast<int>(fox.y + box.top);
        const int bottom = static_cast<int>(fox.y);
        const int w = right - left;
        const int h = bottom - top;
        // Its middle is fur; nothing beyond the box and a margin.
        EXPECT_GT(opaqueShare(image, left + w / 3, top + h / 3, right - w / 3, bottom - h / 3), 0.6)
            << c.name;
        EXPECT_GT(opaqueShare(image, left, top, right, bottom), 0.3) << c.name;
        EXPECT_EQ(opaqueShare(image, 0, 0, viewWidth, top - 8), 0) << c.name;
        EXPECT_EQ(opaqueShare(image, 0, 0, left - 8, viewHeight), 0) << c.name;
        EXPECT_EQ(opaqueShare(image, right + 8, 0, viewWidth, viewHeight), 0) << c.name;
    }
}

} // namespace
} // namespace kelvara::app
