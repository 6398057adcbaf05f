/*
 * Pins the geometry of the tree outline and of the decorations placed on it. Coordinates start at
 * the middle of the tree's base with y negative upwards, so y / height + 1 runs from 0 at the tip
 * to 1 at the base. The tests first check rules such as counts, spacing and staying within the
 * branches over several sizes and seeds. The last one compares a few layouts bit for bit through a
 * hash, because a saved tree is rebuilt from its seed and must look the same again.
 */
#include "Engine/Christmas/TreeLayout.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace kelvara {
namespace {

using Size = ChristmasTree::Size;
using Spot = TreeLayout::Spot;

// FNV-1a over every number of a layout, bit for bit, in field order.
std::uint64_t layoutHash(const TreeLayout& layout)
{
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    // Takes the lowest byte first by shifting, so the result does not depend on the machine's byte
    // order.
    const auto mix = [&](std::uint64_t value) {
        for (int i = 0; i < 8; ++i) {
            hash ^= (value >> (8 * i)) & 0xFF;
            hash *= 0x100000001b3ULL;
        }
    };
    const auto mixDouble = [&](double value) {
        std::uint64_t bits = 0;
        // Copies the raw bits, so even a difference in the last digit of a coordinate changes the
        // hash.
        std::memcpy(&bits, &value, sizeof bits);
        mix(bits);
    };
    const auto mixSpots = [&](const std::vector<Spot>& spots) {
        // The length goes in first; without it, a spot moved from the end of one list to the start
        // of the next would leave the hash unchanged.
        mix(spots.size());
        for (const Spot& spot : spots) {
            mixDouble(spot.x);
            mixDouble(spot.y);
            mix(static_cast<std::uint64_t>(spot.variant));
        }
    };
    // This order is part of the hash: rearranging the lists would change each golden value
    // although no layout had moved.
    for (const auto* list : { &layout.baubles, &layout.candyCanes, &layout.bells, &layout.gingerbread,
             &layout.bows, &layout.stars, &layout.bulbs })
        mixSpots(*list);
    mix(layout.garlands.size());
    for (const TreeLayout::Garland& garland : layout.garlands) {
        for (const Vec2& point : garland) {
            mixDouble(point.x);
            mixDouble(point.y);
        }
    }
    mixSpots(layout.snowSpots);
    mixDouble(layout.tip.x);
    mixDouble(layout.tip.y);
    mixDouble(layout.topperHeight);
    mixDouble(layout.ornamentHeight);
    return hash;
}

// Bulbs run left to right along each string; a new string starts back at the left.
std::vector<int> bulbsPerRow(const TreeLayout& layout)
{
    std::vector<int> rows;
    // Starting at infinity makes the first bulb open a row, so rows.back() never meets an empty
    // vector. For x values -5, 0, 5, -8, 8 the result is 3 and 2.
    double previousX = INFINITY;
    for (const Spot& bulb : layout.bulbs) {
        if (bulb.x < previousX)
            rows.push_back(0);
        ++rows.back();
        previousX = bulb.x;
    }
    return rows;
}

TEST(TreeShapeTest, NominalOutlinesAndScaledOutlines)
{
    const TreeShape medium(Size::medium);
    EXPECT_EQ(medium.height, 270);
    EXPECT_EQ(medium.width, 198.099);
    EXPECT_EQ(medium.branchesEnd, 0.8423);
    EXPECT_EQ(medium.widestHalf, 98.4353931);
    EXPECT_EQ(medium.widestAt, 0.7109);
    EXPECT_EQ(medium.potHalfWidth, 53.3876805);
    EXPECT_EQ(TreeShape(Size::bonsai).potHalfWidth, 17.595369);
    EXPECT_EQ(TreeShape(Size::large).width, 288.56);

    // The double selects the constructor that takes a height. Lengths shrink by 260/270, giving a
    // width of about 190.76, while branchesEnd and widestAt are fractions of the height and stay
    // as they are.
    const TreeShape tall(260.0); // medium at 260/270
    EXPECT_EQ(tall.height, 260);
    EXPECT_DOUBLE_EQ(tall.width, 198.099 * 260 / 270);
    EXPECT_DOUBLE_EQ(tall.potHalfWidth, 53.3876805 * 260 / 270);
    EXPECT_EQ(tall.branchesEnd, medium.branchesEnd);
    EXPECT_EQ(tall.widestAt, medium.widestAt);
}

TEST(TreeShapeTest, HalfWidthGrowsToTheWidestPointThenNarrowsByAThird)
{
    const TreeShape shape(Size::small);
    EXPECT_EQ(shape.halfWidth(0), 0);
    EXPECT_EQ(shape.halfWidth(-0.5), 0);
    EXPECT_DOUBLE_EQ(shape.halfWidth(shape.widestAt), shape.widestHalf);
    // The widening follows a power of 0.9, so halfway to the widest point the outline already has
    // about 0.536 of its full half-width, not 0.5.
    EXPECT_NEAR(shape.halfWidth(shape.widestAt / 2), shape.widestHalf * std::pow(0.5, 0.9), 1e-12);
    EXPECT_DOUBLE_EQ(shape.halfWidth(shape.branchesEnd), 0.65 * shape.widestHalf);
    // Below the end of the branches the width stays at 0.65 of the widest instead of shrinking
    // further.
    EXPECT_DOUBLE_EQ(shape.halfWidth(1), 0.65 * shape.widestHalf);
}

// Ornament counts are before skips: a crowded tree skips items that find no room.
struct SizeCounts {
    Size size;
    std::vector<int> bulbRows;
    // Garlands and snow spots are exact counts, the others upper limits; each is the limit for
    // candy canes, bells, gingerbread and bows alike.
    std::size_t garlands, baubles, each, stars, snowSpots;
    double ornamentHeight, topperHeight;
};

// Ornament and topper heights keep their proportion to the tree: for the 270-pt medium, 0.065 *
// 270 = 17.55 and 0.16 * 270 = 43.2.
const SizeCounts sizeCounts[] = {
    { Size::bonsai, { 4, 7 }, 2, 7, 2, 3, 24, 5.85, 14.4 },
    { Size::small, { 4, 4, 5, 7, 7 }, 4, 14, 5, 6, 42, 11.7, 28.8 },
    { Size::medium, { 4, 4, 4, 5, 6, 7, 7 }, 5, 22, 7, 9, 69, 17.55, 43.2 },
    { Size::large, { 4, 4, 4, 4, 4, 5, 6, 6, 7, 7, 7 }, 8, 32, 11, 13, 97, 26, 64 },
};

TEST(TreeLayoutTest, EachSizeHasItsRowsAndCounts)
{
    for (const SizeCounts& c : sizeCounts) {
        SCOPED_TRACE(toString(c.size));
        const TreeLayout layout(c.size, 2026);
        EXPECT_EQ(bulbsPerRow(layout), c.bulbRows);
        EXPECT_EQ(layout.garlands.size(), c.garlands);
        EXPECT_LE(layout.baubles.size(), c.baubles);
        EXPECT_LE(layout.candyCanes.size(), c.each);
        EXPECT_LE(layout.bells.size(), c.each);
        EXPECT_LE(layout.gingerbread.size(), c.each);
        EXPECT_LE(layout.bows.size(), c.each);
        EXPECT_LE(layout.stars.size(), c.stars);
        EXPECT_EQ(layout.snowSpots.size(), c.snowSpots);
        EXPECT_DOUBLE_EQ(layout.ornamentHeight, c.ornamentHeight);
        EXPECT_DOUBLE_EQ(layout.topperHeight, c.topperHeight);
        EXPECT_EQ(layout.tip.x, 0);
        EXPECT_EQ(layout.tip.y, -ChristmasTree::nominalHeight(c.size));
        for (const Spot& bauble : layout.baubles)
            EXPECT_TRUE(bauble.variant >= 0 && bauble.variant < 3);
        for (const Spot& bulb : layout.bulbs)
            EXPECT_TRUE(bulb.variant >= 0 && bulb.variant < 4);
        for (const Spot& spot : layout.snowSpots)
            EXPECT_TRUE(spot.variant >= 0 && spot.variant < 3);
    }
    // Roomy enough for every item: a bonsai's full set.
    const TreeLayout bonsai(Size::bonsai, 0);
    EXPECT_EQ(bonsai.baubles.size(), 7u);
    // The variants go round in turn, so seven baubles have 0, 1, 2, 0, 1, 2, 0.
    for (std::size_t i = 0; i < bonsai.baubles.size(); ++i)
        EXPECT_EQ(bonsai.baubles[i].variant, static_cast<int>(i % 3));
}

TEST(TreeLayoutTest, OrnamentsOfAllKindsKeepTheirDistance)
{
    for (const Size size : ChristmasTree::allSizes) {
        for (const std::uint32_t seed : { 0u, 1u, 77u, 0xFFFFFFFFu }) {
            const TreeLayout layout(size, seed);
            // All six kinds go into one list, so the distance is checked between different kinds
            // as well as within one.
            std::vector<Spot> all;
            for (const auto* list : { &layout.baubles, &layout.candyCanes, &layout.bells, &layout.gingerbread,
                     &layout.bows, &layout.stars })
                all.insert(all.end(), list->begin(), list->end());
            const TreeShape shape(size);
            for (std::size_t i = 0; i < all.size(); ++i) {
                // Below the bare top fifth of the branches, above their end.
                const double fraction = all[i].y / shape.height + 1;
                // On a medium tree the bare part ends at 0.2 * 0.8423, about 0.168 of the way
                // down. The small tolerance absorbs the rounding from turning y back into a
                // fraction.
                EXPECT_GE(fraction, 0.2 * shape.branchesEnd - 1e-9);
                EXPECT_LE(fraction, shape.branchesEnd + 1e-9);
                // Starting after i tests each pair once and never an ornament against itself. For
                // a medium tree the least distance is 1.05 * 17.55, about 18.43.
                for (std::size_t j = i + 1; j < all.size(); ++j)
                    EXPECT_GE(
                        std::hypot(all[i].x - all[j].x, all[i].y - all[j].y), 1.05 * layout.ornamentHeight);
            }
        }
    }
}

TEST(TreeLayoutTest, TheSeedMovesOnlyTheRandomlyPlacedLists)
{
    const TreeLayout a(Size::medium, 5);
    const TreeLayout again(Size::medium, 5);
    // The hash covers all the lists and single values, so one comparison shows that the same seed
    // repeats the whole layout.
    EXPECT_EQ(layoutHash(a), layoutHash(again));
    const TreeLayout b(Size::medium, 6);
    EXPECT_EQ(a.bulbs, b.bulbs);
    EXPECT_EQ(a.garlands, b.garlands);
    EXPECT_NE(a.baubles, b.baubles);
    EXPECT_NE(a.candyCanes, b.candyCanes);
    EXPECT_NE(a.bells, b.bells);
    EXPECT_NE(a.gingerbread, b.gingerbread);
    EXPECT_NE(a.bows, b.bows);
    EXPECT_NE(a.stars, b.stars);
    EXPECT_NE(a.snowSpots, b.snowSpots);
}

TEST(TreeLayoutTest, BulbsAndSnowStayInsideTheBranches)
{
    for (const Size size : ChristmasTree::allSizes) {
        const TreeLayout layout(size, 9);
        const TreeShape shape(size);
        // Gives the half-width allowed at a height. Above the tip it is 0, so a spot there could
        // only sit on the middle line; below the branches it keeps the width at their end.
        const auto width = [&](double y) {
            const double fraction = y / shape.height + 1;
            return fraction < 0 ? 0.0 : shape.halfWidth(std::min(fraction, shape.branchesEnd));
        };
        // Bulbs keep 8% of the half-width free at the edge, snow spots 5%.
        for (const Spot& bulb : layout.bulbs)
            EXPECT_LE(std::fabs(bulb.x), 0.92 * width(bulb.y) + 1e-9);
        for (const Spot& spot : layout.snowSpots)
            EXPECT_LE(std::fabs(spot.x), 0.95 * width(spot.y) + 1e-9);
    }
}

// Baubles come first; the smaller kinds take turns in the room they leave, so on the small and the medium
// (the added) tree no kind a user can pick is ever left out.
TEST(TreeLayoutTest, EverySmallerKindFindsRoomOnSmallAndMediumTrees)
{
    for (const Size size : { Size::small, Size::medium }) {
        for (std::uint32_t seed = 0; seed < 300; ++seed) {
            const TreeLayout layout(size, seed);
            // The kinds are joined into one result, so a failing seed is reported once with its
            // size.
            const bool everyKind = !layout.candyCanes.empty() && !layout.bells.empty()
                && !layout.gingerbread.empty() && !layout.bows.empty() && !layout.stars.empty();
            EXPECT_TRUE(everyKind) << toString(size) << " " << seed;
        }
    }
}

// Saved trees keep only their seed: these layouts change only deliberately (last when every chosen kind
// got its first place before any kind its second). A skipped item leaves its kind short and the later
// kinds still get their tries.
TEST(TreeLayoutTest, GoldenLayouts)
{
    const struct {
        Size size;
        std::uint32_t seed;
        std::array<std::size_t, 6> counts; // baubles, candy canes, bells, gingerbread, bows, stars
        // Compared exactly, so the literals carry enough digits to give back the same double.
        Spot firstBauble;
        std::uint64_t hash;
    } golden[] = {
        { Size::bonsai, 0, { 7, 2, 2, 2, 2, 3 }, { 18.629090464858823, -52.874964006885953, 0 },
            0x954b52459190e1b7ULL },
        { Size::small, 1, { 14, 4, 4, 4, 3, 5 }, { -24.821234591835172, -95.968167635613327, 0 },
            0x5d6a02f46b2a99a2ULL },
        { Size::medium, 0, { 22, 2, 3, 3, 4, 5 }, { 53.131213371898802, -125.34116661372416, 0 },
            0x4f228f016a1f0117ULL },
        { Size::medium, 0xFFFFFFFF, { 22, 2, 5, 4, 4, 5 }, { 23.334733552853312, -214.04948399868735, 0 },
            0x68e4d56b1d7608a9ULL },
        { Size::large, 2026, { 29, 2, 2, 1, 1, 2 }, { -30.732778326958901, -210.67317219847422, 0 },
            0x280e6de63a13e086ULL },
    };
    for (const auto& g : golden) {
        SCOPED_TRACE(std::string(toString(g.size)) + " " + std::to_string(g.seed));
        const TreeLayout layout(g.size, g.seed);
        const std::array<std::size_t, 6> counts { layout.baubles.size(), layout.candyCanes.size(),
            layout.bells.size(), layout.gingerbread.size(), layout.bows.size(), layout.stars.size() };
        // Counts and the first bauble come before the hash because they show what moved; the hash
        // only tells that something did. The order here must match that of the golden counts.
        EXPECT_EQ(counts, g.counts);
        ASSERT_FALSE(layout.baubles.empty());
        EXPECT_EQ(layout.baubles.front(), g.firstBauble);
        // A mismatch prints the new hash in hex, in the form the table uses.
        EXPECT_EQ(layoutHash(layout), g.hash) << "0x" << std::hex << layoutHash(layout);
    }
}

} // namespace
} // namespace kelvara
