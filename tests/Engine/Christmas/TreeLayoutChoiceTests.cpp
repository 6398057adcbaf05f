// Every decoration kind the user chose hangs at least once on every tree size, whatever the seed; kinds
// not chosen take no room.
#include "Engine/Christmas/TreeLayout.hpp"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

using O = ChristmasTree::Ornaments;

// Pairs an option with the size of its list; the lambdas capture nothing, so they convert to plain
// function pointers.
struct KindCount {
    O option;
    std::size_t (*count)(const TreeLayout&);
};

// Lights and tinsel have no entry, so choosing them changes none of the counts checked below.
const KindCount kinds[] = {
    { O::baubles, [](const TreeLayout& l) { return l.baubles.size(); } },
    { O::candyCanes, [](const TreeLayout& l) { return l.candyCanes.size(); } },
    { O::bells, [](const TreeLayout& l) { return l.bells.size(); } },
    { O::gingerbread, [](const TreeLayout& l) { return l.gingerbread.size(); } },
    { O::bows, [](const TreeLayout& l) { return l.bows.size(); } },
    { O::stars, [](const TreeLayout& l) { return l.stars.size(); } },
};

TEST(TreeLayoutChoiceTest, EveryChosenKindHangsOnEverySizeForTenThousandSeeds)
{
    const O selections[] = { O { 0xFF }, O { O::baubles, O::lights }, O { O::candyCanes, O::stars, O::bows },
        O { O::bells, O::gingerbread, O::tinsel } };
    for (const ChristmasTree::Size size : ChristmasTree::allSizes) {
        for (const O chosen : selections) {
            // Empty kinds are added up over all seeds, so a failure gives one line per size and
            // selection instead of thousands.
            int missing = 0;
            for (std::uint32_t seed = 0; seed < 10000; ++seed) {
                // One layout serves all the kinds, since they compete for the same room and must
                // be counted together.
                const TreeLayout layout(size, seed, chosen);
                for (const KindCount& kind : kinds) {
                    const std::size_t count = kind.count(layout);
                    if (chosen.contains(kind.option))
                        missing += count == 0 ? 1 : 0;
                    else
                        EXPECT_EQ(count, 0u);
                }
            }
            EXPECT_EQ(missing, 0) << "size " << toString(size) << ", decorations " << chosen.rawValue;
        }
    }
}

TEST(TreeLayoutChoiceTest, ATreesLayoutIsItsChoiceAndTheSameBitForBit)
{
    ChristmasTree tree;
    tree.height = 180;
    tree.seed = 4242;
    tree.ornaments = O { O::bells, O::lights };
    const TreeLayout a(tree);
    // A height of 180 selects the small size, so building from the tree must equal building from
    // size, seed and choice.
    const TreeLayout b(ChristmasTree::Size::small, 4242, tree.ornaments);
    EXPECT_EQ(a.bells, b.bells);
    EXPECT_FALSE(a.bells.empty());
    EXPECT_TRUE(a.baubles.empty());
    // Leaving out other kinds does not shorten the light strings: the count matches the layout
    // built without an explicit choice.
    EXPECT_EQ(a.bulbs.size(), TreeLayout(ChristmasTree::Size::small, 4242).bulbs.size());
}

} // namespace
} // namespace kelvara
