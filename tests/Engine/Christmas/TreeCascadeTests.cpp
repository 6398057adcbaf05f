/*
 * Checks how a shaken or struck tree sheds snow in timed pulses and drops baubles that fall, end
 * in sparkles and later hang again. One tree stands at index 0 of the world; each test changes its
 * state directly, starts an action and then usually runs the cascade step in sixtieths of a
 * second. Pending pulses, falling baubles and sparkles are lists in the world, so their sizes show
 * what has started or ended. The clock is set by hand where a deadline matters.
 */
#include "tests/Engine/Toys/ToyFixtures.hpp"

#include "Engine/Christmas/TreeLayout.hpp"

#include <algorithm>
#include <cmath>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

class TreeCascades : public ToyWorld {
protected:
    void SetUp() override
    {
        ToyWorld::SetUp();
        ChristmasTree tree;
        tree.id = 1;
        tree.height = 260;
        tree.topper = ChristmasTree::Topper::star;
        tree.ornaments = ChristmasTree::Ornaments::baubles;
        tree.seed = 11;
        tree.x = 600;
        tree.y = world->height;
        tree.surfaceID = groundWindowID;
        world->treeState.trees.push_back(tree);
    }
    ChristmasTree& tree() { return world->treeState.trees[0]; }
    TreeLayout layout() { return TreeLayout(tree()); }

    // Runs the cascades alone, not a whole world step; 60 steps are one second of pulses and
    // falls.
    void steps(int n)
    {
        for (int i = 0; i < n; ++i)
            stepTreeCascades(*world, 1.0 / 60);
    }
};

} // namespace

TEST_F(TreeCascades, AShakeTakesItsShareInThreePulses)
{
    struct Case {
        double snow;
        double end;
    };
    // The loss is not proportional: 0.3 loses half of itself in pulses of 0.05, while 1.0 loses
    // 0.4 in pulses of about 0.133.
    for (const Case c : { Case { 0.3, 0.15 }, Case { 1.0, 0.6 } }) {
        tree().snow = c.snow;
        world->time = 50;
        foxShakesTree(*world, 0);
        EXPECT_DOUBLE_EQ(tree().lastFoxShake, 50);
        EXPECT_DOUBLE_EQ(tree().snow, c.snow); // the pulses take it
        steps(1);
        const double pulse = (c.snow - c.end) / 3;
        EXPECT_NEAR(tree().snow, c.snow - pulse, 1e-12);
        // Sixteen steps end 0.267 s after the first pulse, one step short of the 0.28 s between
        // pulses.
        steps(16);
        EXPECT_NEAR(tree().snow, c.snow - pulse, 1e-12);
        steps(1); // 0.28 s on
        EXPECT_NEAR(tree().snow, c.snow - 2 * pulse, 1e-12);
        // The third pulse is due 0.56 s after the first; this ends at 34 steps, or 0.567 s.
        steps(17);
        EXPECT_NEAR(tree().snow, c.end, 1e-12);
        EXPECT_TRUE(world->treeState.treeCascades.empty());
    }
}

TEST_F(TreeCascades, APulseOnABareTreeDoesNothing)
{
    tree().snow = 0.01;
    tree().swayTime = 2;
    // The tree holds less than the pulse asks for, yet its 0.01 stays instead of being cut to
    // zero.
    cascadeTreeSnow(*world, 0, 0.1);
    EXPECT_DOUBLE_EQ(tree().snow, 0.01);
    EXPECT_DOUBLE_EQ(tree().swayTime, 2);
    EXPECT_EQ(effect->bursts, 0);
}

TEST_F(TreeCascades, APulseThrowsFlakesFromTheSpotsTheLostSnowUncovers)
{
    const double h = static_cast<double>(layout().snowSpots.size());
    ASSERT_GT(h, 0);
    tree().snow = 0.52;
    cascadeTreeSnow(*world, 0, 0.2);
    // Spots fill in order as snow grows. With 69 spots, 0.52 reaches into spot 36 (35.88 rounded
    // up) and 0.32 fully covers 22 (22.08 rounded down), so 14 throw flakes.
    const int expected = static_cast<int>(std::min(h, std::ceil(0.52 * h)) - std::floor(0.32 * h));
    EXPECT_EQ(effect->bursts, std::max(expected, 1));
    EXPECT_NEAR(tree().snow, 0.32, 1e-12);
    EXPECT_EQ(tree().swayTime, 0);
}

TEST_F(TreeCascades, AHeldTreeSkipsThePulsesAndItsCascadeEnds)
{
    tree().snow = 0.6;
    foxShakesTree(*world, 0);
    tree().state = ChristmasTree::State::held;
    // One second outlasts all three pulses, so the list must empty even though none of them takes
    // snow.
    steps(60);
    EXPECT_DOUBLE_EQ(tree().snow, 0.6);
    EXPECT_TRUE(world->treeState.treeCascades.empty());
}

TEST_F(TreeCascades, KnockedBaublesComeFromTheFourLowestAndReturnAfterAMinute)
{
    const TreeLayout spots = layout();
    ASSERT_GE(spots.baubles.size(), 5u);
    world->time = 10;
    knockBaublesOff(*world, 0); // the scripted draw of (0, 1) is 0.5: two baubles
    ASSERT_EQ(tree().missingBaubles.size(), 2u);
    std::vector<double> ys;
    for (const auto& spot : spots.baubles)
        ys.push_back(spot.y);
    // y grows downwards, so the largest values are the lowest baubles and ys[3] is the fourth
    // lowest. With five or more baubles, at least one lies outside that group.
    std::sort(ys.begin(), ys.end(), std::greater<>());
    for (const int index : tree().missingBaubles)
        EXPECT_GE(spots.baubles[static_cast<std::size_t>(index)].y, ys[3]);
    ASSERT_EQ(world->treeState.fallingBaubles.size(), 2u);
    EXPECT_NEAR(world->treeState.fallingBaubles[0].size, spots.ornamentHeight * tree().scale(), 1e-12);
    EXPECT_LT(world->treeState.fallingBaubles[0].vy, 0);
    EXPECT_DOUBLE_EQ(tree().baublesBackAt, 70);
    EXPECT_DOUBLE_EQ(tree().knockStrength, 0.8);
    EXPECT_NEAR(tree().knockY, -0.3 * 260 / tree().scale(), 1e-12);

    steps(240);
    EXPECT_TRUE(world->treeState.fallingBaubles.empty()); // landed in a burst of sparkles
    EXPECT_FALSE(world->bellState.goldSparkles.empty());
    // The return is due at 10 + 60 = 70: nothing happens just before, and 70 itself already
    // counts.
    world->time = 69.9;
    steps(1);
    EXPECT_EQ(tree().missingBaubles.size(), 2u);
    world->bellState.goldSparkles.clear();
    world->time = 70;
    steps(1);
    EXPECT_TRUE(tree().missingBaubles.empty());
    EXPECT_EQ(world->bellState.goldSparkles.size(), 6u);
}

TEST_F(TreeCascades, ATreeWithOneBaubleLeftLosesThatOne)
{
    const auto count = static_cast<int>(layout().baubles.size());
    for (int i = 0; i < count; ++i) {
        if (i != 2)
            tree().missingBaubles.push_back(i);
    }
    effect->randomValue = 1.9;
    knockBaublesOff(*world, 0);
    // The knocked index is appended behind those already missing, and the count is held to what
    // still hangs.
    EXPECT_EQ(tree().missingBaubles.back(), 2);
    EXPECT_EQ(world->treeState.fallingBaubles.size(), 1u);
}

TEST_F(TreeCascades, BaublesMissingFromACarriedTreeReturnWithoutSparkles)
{
    tree().missingBaubles = { 0, 1 };
    tree().baublesBackAt = 5;
    tree().state = ChristmasTree::State::held;
    world->time = 6;
    steps(1);
    EXPECT_TRUE(tree().missingBaubles.empty());
    EXPECT_TRUE(world->bellState.goldSparkles.empty());
}

TEST_F(TreeCascades, ABaubleOverTheDockLandsOnItsSnow)
{
    const WindowRect rect { dockWindowID, 400, 880, 600, 76, true, false, false };
    world->dockBox = rect;
    auto dock = addVisiblePile(*world, rect);
    for (double& h : dock->heights())
        h = 10;
    FallingBauble bauble;
    bauble.x = 600;
    bauble.y = 800;
    bauble.size = 10;
    world->treeState.fallingBaubles.push_back(bauble);
    double lastY = 0;
    while (!world->treeState.fallingBaubles.empty()) {
        // Read before the step, because landing removes the bauble from the list.
        lastY = world->treeState.fallingBaubles[0].y;
        steps(1);
    }
    // The snow surface is at 880 - 10 = 870. The last height before landing must be close above
    // it, neither inside the snow nor far up in the air.
    EXPECT_LT(lastY, 870);
    EXPECT_GT(lastY, 850);
}

TEST_F(TreeCascades, ABaubleLeavingPastTheScreenSideEnds)
{
    FallingBauble bauble;
    bauble.x = -40;
    bauble.y = 300;
    bauble.vx = -60;
    world->treeState.fallingBaubles.push_back(bauble);
    steps(1);
    EXPECT_TRUE(world->treeState.fallingBaubles.empty());
    EXPECT_EQ(world->bellState.goldSparkles.size(), 9u);
    world->reduceMotion = true;
    world->treeState.fallingBaubles.push_back(bauble);
    steps(1);
    // The earlier 9 sparkles are still in the list, so reduced motion adds just 4.
    EXPECT_EQ(world->bellState.goldSparkles.size(), 13u);
}
