/*
 * Checks the height bands, names, ornament bits, sway and knock motion and hit area of a
 * ChristmasTree, working on plain values with no world around them. Height picks the size, the
 * size gives a nominal height, and height divided by that is the scale which the hit area follows.
 * Ages and times are set by hand, so the motion formulas are checked at chosen moments. The foot
 * stands at x and y with y growing downwards, and knock points are measured from the foot.
 */
#include "Engine/Christmas/ChristmasTree.hpp"
#include "Engine/Christmas/TreeLayout.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

namespace kelvara {
namespace {

using Size = ChristmasTree::Size;
using Ornaments = ChristmasTree::Ornaments;

TEST(ChristmasTreeTest, SizeBandsBelongToTheLargerSizeAtTheirBounds)
{
    // Each bound lies midway between two nominal heights, such as (90 + 180) / 2 = 135, and
    // belongs to the size above it.
    const struct {
        double height;
        Size size;
    } cases[] = {
        { 60, Size::bonsai },
        { 134.9, Size::bonsai },
        { 135, Size::small },
        { 224.9, Size::small },
        { 225, Size::medium },
        { 260, Size::medium },
        { 334.9, Size::medium },
        { 335, Size::large },
        { 520, Size::large },
    };
    for (const auto& c : cases) {
        ChristmasTree tree;
        tree.height = c.height;
        EXPECT_EQ(tree.size(), c.size) << c.height;
        // The scale falls back where the size steps up: 134.9 gives 134.9 / 90, about 1.5, but 135
        // gives 135 / 180 = 0.75.
        EXPECT_DOUBLE_EQ(tree.scale(), c.height / ChristmasTree::nominalHeight(c.size)) << c.height;
    }
    EXPECT_EQ(ChristmasTree::nominalHeight(Size::bonsai), 90);
    EXPECT_EQ(ChristmasTree::nominalHeight(Size::small), 180);
    EXPECT_EQ(ChristmasTree::nominalHeight(Size::medium), 270);
    EXPECT_EQ(ChristmasTree::nominalHeight(Size::large), 400);
}

TEST(ChristmasTreeTest, HeightsFromOutsideAreClamped)
{
    EXPECT_EQ(ChristmasTree::clampHeight(10), 60);
    EXPECT_EQ(ChristmasTree::clampHeight(1000), 520);
    EXPECT_EQ(ChristmasTree::clampHeight(300), 300);
    // Ordered comparisons with NaN are false, so range checks alone could let it through; it has
    // to come out as the lowest height.
    EXPECT_EQ(ChristmasTree::clampHeight(std::numeric_limits<double>::quiet_NaN()), 60);
    EXPECT_EQ(ChristmasTree::clampHeight(std::numeric_limits<double>::infinity()), 520);
}

TEST(ChristmasTreeTest, NamesRoundTripAndUnknownNamesFail)
{
    for (const Size size : ChristmasTree::allSizes)
        EXPECT_EQ(treeSizeFromString(toString(size)), size);
    for (const ChristmasTree::Topper topper : ChristmasTree::allToppers)
        EXPECT_EQ(treeTopperFromString(toString(topper)), topper);
    // A round trip would still pass if both directions changed together, so these literals pin the
    // spelling.
    EXPECT_STREQ(toString(Size::bonsai), "bonsai");
    EXPECT_STREQ(toString(ChristmasTree::Topper::spire), "spire");
    EXPECT_FALSE(treeSizeFromString("Large"));
    EXPECT_FALSE(treeSizeFromString(""));
    EXPECT_FALSE(treeSizeFromString("huge"));
    EXPECT_FALSE(treeTopperFromString("angel"));
}

TEST(ChristmasTreeTest, OrnamentSets)
{
    EXPECT_TRUE(Ornaments(0).isEmpty());
    const Ornaments everything(255);
    // Doubles with each option, so Ornaments::all must list the options in bit order: 1, 2, 4 and
    // on.
    std::int64_t bit = 1;
    for (const Ornaments option : Ornaments::all) {
        EXPECT_EQ(option.rawValue, bit);
        EXPECT_TRUE(everything.contains(option));
        bit <<= 1;
    }
    EXPECT_EQ((Ornaments { Ornaments::baubles, Ornaments::lights }), ChristmasTree::addedOrnaments);
    EXPECT_EQ(ChristmasTree::addedOrnaments.rawValue, 3);
    EXPECT_EQ(Ornaments::stars.rawValue, 128);

    // 260 gains bows (64) and loses tinsel (4), which leaves 320.
    Ornaments kept(256 | 4);
    kept.insert(Ornaments::bows);
    kept.remove(Ornaments::tinsel);
    EXPECT_EQ(kept.rawValue, 256 | 64); // meaningless high bits stay
}

TEST(ChristmasTreeTest, ANewTreeWasNeverKnockedOrShaken)
{
    // The sine of infinity is NaN, so an endless knock age has to give exactly 0 by another way
    // than the motion formula.
    const ChristmasTree tree;
    EXPECT_TRUE(std::isinf(tree.knockAge) && tree.knockAge > 0);
    EXPECT_TRUE(std::isinf(tree.lastFoxShake) && tree.lastFoxShake < 0);
    EXPECT_EQ(tree.knockOffset(0, -100), 0);
    EXPECT_EQ(tree.knockTilt(), 0);
    EXPECT_EQ(tree.swayAngle(), 0);
}

TEST(ChristmasTreeTest, SwayStartsJustAboveItsThresholdAndFades)
{
    ChristmasTree tree;
    // At 0.1 s the sine is far from 0, so the zero below comes from the strength limit alone.
    tree.swayTime = 0.1;
    tree.swayStrength = 0.0005;
    EXPECT_EQ(tree.swayAngle(), 0);
    tree.swayStrength = 0.0006;
    EXPECT_NE(tree.swayAngle(), 0);

    tree.swayStrength = 0.1;
    tree.swayTime = 0.25; // 0.1 × e^−0.55 × sin(0.8π)
    EXPECT_NEAR(tree.swayAngle(), 0.0339123, 1e-6);
    // The bound leaves out the sine and decays for 5 s instead of 5.1, so the formula's value must
    // lie below it.
    tree.swayTime = 5.1;
    EXPECT_LT(std::fabs(tree.swayAngle()), 0.1 * std::exp(-2.2 * 5));
}

TEST(ChristmasTreeTest, KnockShakesDecorationsNearTheHitMost)
{
    ChristmasTree tree; // medium: nominal height 270
    tree.knockX = 10;
    tree.knockY = -200;
    tree.knockStrength = 0.5;
    tree.knockAge = 0.1; // 26 × 0.5 × e^(−0.1/1.1) × sin(0.34π)
    const double atHit = tree.knockOffset(10, -200);
    EXPECT_NEAR(atHit, 13 * std::exp(-0.1 / 1.1) * std::sin(2 * std::numbers::pi * 0.17), 1e-12);
    EXPECT_NEAR(tree.knockOffset(10, -135), atHit * 0.5, 1e-12); // 65 away: half
    EXPECT_EQ(tree.knockOffset(10, -70), 0); // 130 away
    // Decay alone would leave an offset of about 0.33 here, so the exact zero shows that the knock
    // has been cut off by this age.
    tree.knockAge = 4;
    EXPECT_EQ(tree.knockOffset(10, -200), 0);
    EXPECT_EQ(tree.knockTilt(), 0);
    tree.knockAge = 0.1;
    tree.knockStrength = 0;
    EXPECT_EQ(tree.knockOffset(10, -200), 0);
}

TEST(ChristmasTreeTest, KnockNearTheTipTiltsMostAndNearTheBaseAThirdAsMuch)
{
    ChristmasTree tree; // medium
    tree.knockStrength = 1;
    tree.knockAge = 0.1;
    tree.knockY = -270;
    const double atTip = tree.knockTilt();
    EXPECT_NEAR(atTip, 14 * std::exp(-0.1 / 0.9) * std::sin(2 * std::numbers::pi * 0.21), 1e-12);
    tree.knockY = 0;
    EXPECT_NEAR(tree.knockTilt(), 0.3 * atTip, 1e-12);
    // An even fall from 1 at the tip to 0.3 at the base would give 0.79 here, so the half shows a
    // steeper drop near the tip.
    tree.knockY = -190; // 80 below the tip: half way
    EXPECT_NEAR(tree.knockTilt(), 0.5 * atTip, 1e-12);
}

TEST(ChristmasTreeTest, ContainsFollowsThePotTheBranchesAndTheTip)
{
    ChristmasTree tree;
    tree.height = 270; // medium at scale 1
    tree.x = 500;
    tree.y = 800;
    const double pot = 53.3876805;
    EXPECT_TRUE(tree.contains(500 + pot + 3, 799)); // 3 pt beside the pot
    EXPECT_FALSE(tree.contains(500 + pot + 4, 799));
    EXPECT_TRUE(tree.contains(500 - pot - 3, 800));
    // The 3 pt of slack apply sideways only: 1 pt below the foot is already outside.
    EXPECT_FALSE(tree.contains(500, 801)); // below the foot

    EXPECT_TRUE(tree.contains(509, 530)); // the tip: 6 + 3
    EXPECT_FALSE(tree.contains(509.01, 530));
    EXPECT_FALSE(tree.contains(500, 529)); // 1 pt above the tip

    // At the widest point the branches reach well past the pot.
    const TreeShape shape(Size::medium);
    // widestAt counts down from the tip as a share of the height, so this equals 530 + 270 ×
    // widestAt.
    const double widestY = 800 - 270 * (1 - shape.widestAt);
    EXPECT_TRUE(tree.contains(500 + shape.widestHalf + 2.99, widestY));
    EXPECT_FALSE(tree.contains(500 + shape.widestHalf + 3.5, widestY));
}

TEST(ChristmasTreeTest, ContainsScalesWithTheHeight)
{
    ChristmasTree tree;
    tree.height = 520; // large, scale 1.3
    tree.x = 0;
    tree.y = 0;
    // 520 / 400 = 1.3 takes the pot's half width from 94.88 to about 123.34.
    const double pot = 94.878528 * 1.3;
    EXPECT_TRUE(tree.contains(pot + 3, -1));
    EXPECT_FALSE(tree.contains(pot + 4, -1));
    EXPECT_TRUE(tree.contains(0, -520));
    EXPECT_FALSE(tree.contains(0, -521));
}

} // namespace
} // namespace kelvara
