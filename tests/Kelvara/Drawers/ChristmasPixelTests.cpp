// The Christmas scene drawn from the real pictures on a real OpenGL context: a decorated tree cut
// away where a window stands in front of it, the bells on their ribbons, Santa's sleigh and his
// visit's celebration with a gift opening. KELVARA_SAVE_RENDERS
// saves the pictures.

#include "Engine/Christmas/ChristmasTree.hpp"
#include "Engine/Christmas/JingleBells.hpp"
#include "Engine/World/Simulation.hpp"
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

QImage drawWorld(GpuContext& context, const Simulation& world, DrawerKind kind)
{
    GlOffscreenTarget target({ viewWidth, viewHeight });
    GlCommands gpu(context, target);
    SnowRenderer renderer(world.layers.capacity(), gpu);
    installAllDrawers(renderer);
    EXPECT_TRUE(renderer.render(world, viewWidth, viewHeight));
    EXPECT_TRUE(renderer.drawer(kind)->hasArt()) << "the pictures did not load";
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

scenario::Scenario quietScene(std::vector<WindowRect> windows)
{
    scenario::ScenarioDef def;
    def.width = viewWidth;
    def.height = viewHeight;
    def.topInset = 0;
    def.particleLimit = 0;
    def.windows = std::move(windows);
    return scenario::Scenario(def);
}

TEST(ChristmasPixels, ATreeOnTheGroundIsCutWhereAWindowStandsInFront)
{
    KELVARA_REQUIRE_GPU(context);
    const WindowRect window { 11, 200, 60, 320, 320 }; // covers the tree's right half down to 380
    scenario::Scenario scene = quietScene({ window });
    scene.start(0);
    Simulation& world = scene.world();
    world.lastWindows = { window };
    world.time = 2;
    ChristmasTree tree;
    tree.id = 1;
    tree.height = 330;
    tree.x = 200;
    tree.y = 470;
    tree.seed = 11;
    tree.topper = ChristmasTree::Topper::star;
    tree.ornaments = ChristmasTree::Ornaments { 1 + 2 + 4 + 8 + 16 + 32 + 64 + 128 };
    tree.surfaceID = groundWindowID;
    tree.snow = 0.4;
    world.treeState.trees.push_back(tree);
    ChristmasTree small = tree;
    small.id = 2;
    small.height = 120;
    small.x = 560;
    small.ornaments = ChristmasTree::Ornaments { 1 + 2 };
    small.topper = ChristmasTree::Topper::heart;
    world.treeState.trees.push_back(small);

    const QImage image = drawWorld(*context, world, DrawerKind::tree);
    testing::saveOnRequest(image, "christmas-tree-behind-window");

    // The branches left of the trunk show; right of it the window hides them.
    EXPECT_GT(opaqueShare(image, 150, 300, 195, 370), 0.7);
    EXPECT_EQ(opaqueShare(image, 200, 60, 520, 380), 0);
    // Below the window the whole tree shows, pot and all.
    EXPECT_GT(opaqueShare(image, 150, 448, 250, 465), 0.7);
    // The small tree beside the window stands whole.
    EXPECT_GT(opaqueShare(image, 545, 450, 575, 465), 0.7);
    // Nothing in the sky above the trees or beyond them.
    EXPECT_EQ(opaqueShare(image, 0, 0, 70, viewHeight), 0);
    EXPECT_EQ(opaqueShare(image, 0, 0, viewWidth, 90), 0);
    EXPECT_EQ(opaqueShare(image, 620, 0, viewWidth, viewHeight), 0);
}

TEST(ChristmasPixels, TheBellsHangFromTheirBowOnTheirRibbons)
{
    KELVARA_REQUIRE_GPU(context);
    scenario::Scenario scene = quietScene({});
    scene.start(0);
    Simulation& world = scene.world();
    world.bellState.bells = JingleBells::init(0);
    world.bellState.bells->extend = 1;
    world.bellState.bells->bells[0].angle = -0.25;
    world.bellState.bellsAnchor = Vec2 { 360, 40 };

    const QImage image = drawWorld(*context, world, DrawerKind::bells);
    testing::saveOnRequest(image, "christmas-bells");

    for (int i = 0; i < 3; ++i) {
        const Vec2 centre = bellCenter(world, i);
        const double r = world.bellState.bells->bells[static_cast<std::size_t>(i)].radius;
        const int x = static_cast<int>(centre.x);
        const int y = static_cast<int>(centre.y);
        EXPECT_GT(opaqueShare(image, x - 3, y - 3, x + 3, y + 3), 0.9) << i;
        // Clear just beside the body.
        EXPECT_LT(pixelAt(image, static_cast<int>(centre.x - 1.3 * r), y).a, 40) << i;
    }
    // The bow under the anchor, a ribbon half-way down the big bell's cord.
    EXPECT_GT(opaqueShare(image, 350, 55, 370, 70), 0.7);
    const Vec2 tie = bellTiePoint(world, 1);
    EXPECT_GT(pixelAt(image, static_cast<int>(tie.x), static_cast<int>(tie.y + 25)).a, 200);
    EXPECT_EQ(opaqueShare(image, 0, 0, 250, viewHeight), 0);
}

TEST(ChristmasPixels, SantaFliesWithHisTeamAhead)
{
    KELVARA_REQUIRE_GPU(context);
    scenario::Scenario scene = quietScene({});
    scene.start(0);
    Simulation& world = scene.world();
    SantaFlight flight;
    flight.x = 560;
    flight.y = 300;
    flight.direction = -1;
    flight.gallop = 0.3;
    flight.wave = 2;
    flight.time = 1;
    world.santaState.santa = flight;

    const QImage image = drawWorld(*context, world, DrawerKind::santa);
    testing::saveOnRequest(image, "christmas-santa");

    // The sleigh's body just above its reference point, the near reindeer 80 units ahead.
    EXPECT_GT(opaqueShare(image, 545, 270, 575, 290), 0.7);
    EXPECT_GT(opaqueShare(image, 560 - 232 - 6, 300 - 70, 560 - 232 + 6, 300 - 58), 0.3);
    // Nothing behind the sleigh or below it.
    EXPECT_EQ(opaqueShare(image, 680, 0, viewWidth, viewHeight), 0);
    EXPECT_EQ(opaqueShare(image, 0, 320, viewWidth, viewHeight), 0);
}

TEST(ChristmasPixels, TheVisitCelebratesAndTheGiftOpens)
{
    KELVARA_REQUIRE_GPU(context);
    scenario::Scenario scene = quietScene({});
    scene.start(0);
    Simulation& world = scene.world();
    world.time = 40;
    BellVictory victory;
    victory.t = 0.9;
    victory.hitX = 200;
    victory.hitY = 120;
    victory.wordSeed = 2;
    world.bellState.victory = victory;
    world.bellState.bellsAnchor = Vec2 { 200, 40 };
    for (int i = 0; i < 24; ++i) {
        Confetti piece;
        piece.x = 80 + 12 * i;
        piece.y = 200 + 9 * (i % 5);
        piece.angle = 0.3 * i;
        piece.flip = 0.2 * i;
        piece.colour = i % 4;
        piece.star = i % 6 == 0;
        piece.size = 9;
        piece.age = 1;
        piece.life = 4;
        world.bellState.confetti.push_back(piece);
    }
    SantaGift gift;
    gift.x = 520;
    gift.y = 440;
    gift.state = SantaGift::State::opening;
    gift.stateTime = 2.2;
    world.santaState.gift = gift;

    const QImage image = drawWorld(*context, world, DrawerKind::visit);
    testing::saveOnRequest(image, "christmas-visit");

    // The open box stands on the gift's bottom line; the light rises above it.
    EXPECT_GT(opaqueShare(image, 500, 420, 540, 440), 0.7);
    EXPECT_GT(pixelAt(image, 520, 330).a, 60);
    // The praise word under the bells' anchor, the confetti below it.
    EXPECT_GT(opaqueShare(image, 150, 95, 250, 125), 0.05);
    EXPECT_GT(opaqueShare(image, 70, 190, 370, 250), 0.01);
    // The far corners stay clear.
    EXPECT_EQ(opaqueShare(image, 0, 0, 60, 60), 0);
    EXPECT_EQ(opaqueShare(image, viewWidth - 60, 0, viewWidth, 60), 0);
}

} // namespace
} // namespace kelvara::app
