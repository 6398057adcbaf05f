// The Christmas trees drawn from the small fixture pictures on the recording GPU: where each picture
// lands in the tree's frame, what the decorations, snow and splashes write, the back-to-front order
// with the clearing boxes of windows in front, and the runs drawn.

#include "Engine/Christmas/ChristmasTree.hpp"
#include "Engine/Christmas/TreeLayout.hpp"
#include "Engine/Core/Vec2.hpp"
#include "Kelvara/Drawers/TreeDrawing.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Drawers/ArtFixtures.hpp"
#include "tests/Kelvara/Gpu/RecordingGpuCommands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kelvara::app {
namespace {

using testing::at;
using testing::noArt;
using testing::RecordingGpuCommands;
using Ornaments = ChristmasTree::Ornaments;

// The tests plant trees by hand in a quiet 1200 by 800 world, let TreeDrawing write its records,
// and compare the staged records, textures and runs with numbers worked out from the same tree. A
// TreeLayout built from the planted tree gives the expected spots, so it has to be built from the
// seed and height the tree has at the write. Records, textures and runs describe the latest write
// to a slot, so each check follows its own write. A drawing test then hands the count to draw and
// reads the recorded GPU calls as strings.
const TreeArt* fixtureTreeArt()
{
    return testing::sharedFixture<TreeArt, "trees">();
}
// Made by hand instead of loaded, and static so that the pointer handed to the art slot stays
// valid after the call.
const FoxPuffArt* fixturePuff()
{
    static const FoxPuffArt puff { { 900, 64, 64 } };
    return &puff;
}

Vec2 centreOf(const SpriteInstance& r)
{
    return at(r, r.size.x / 2, r.size.y / 2);
}
// The record's turn, degrees clockwise.
double turnOf(const SpriteInstance& r)
{
    // col0 is where the picture's x axis points on screen. With y growing downwards a positive
    // angle is clockwise: col0 = (0, 1) gives 90.
    return std::atan2(r.col0.y, r.col0.x) * 180 / std::numbers::pi;
}
// The length of col1 is the scale along the picture's height, so the result stays the same however
// far the record is turned.
double heightOf(const SpriteInstance& r)
{
    return std::hypot(r.col1.x, r.col1.y) * r.size.y;
}

class TreeScene : public ::testing::Test {
public:
    RecordingGpuCommands gpu;
    // The drawing keeps using gpu after construction, so gpu has to be declared before it.
    TreeDrawing drawing { gpu, ArtSlot<TreeArt>(&fixtureTreeArt), ArtSlot<FoxPuffArt>(&fixturePuff) };
    scenario::Scenario scene { testing::quietWorld(1200, 800) };

    void SetUp() override
    {
        // art() dereferences this pointer; a failed assertion here keeps the test bodies from
        // running at all.
        ASSERT_NE(fixtureTreeArt(), nullptr);
        scene.start(0);
        // The twinkle of the lights depends on the clock. The expected brightness in the knock and
        // sway test is worked out for exactly 3 seconds.
        world().time = 3;
    }
    Simulation& world() { return scene.world(); }
    const TreeArt& art() const { return *fixtureTreeArt(); }

    // The tree's x is the middle of its foot and y its base, 20 points above the bottom of the
    // world. The reference returned points into the world's vector, so another call may leave it
    // dangling; finish with one tree before planting the next.
    ChristmasTree& plant(double height, double x, Ornaments ornaments = {},
        std::optional<ChristmasTree::Topper> topper = std::nullopt, std::uint32_t surface = groundWindowID)
    {
        ChristmasTree tree;
        tree.id = world().treeState.nextTreeID++;
        tree.height = height;
        tree.x = x;
        tree.y = 780;
        // Each tree gets a seed of its own that is the same in every run, so layouts differ
        // between trees yet repeat.
        tree.seed = 7 + tree.id;
        tree.ornaments = ornaments;
        tree.topper = topper;
        tree.surfaceID = surface;
        world().treeState.trees.push_back(tree);
        return world().treeState.trees.back();
    }
    // Element 0 of the counts is the number of records, clearing boxes included.
    int write(int slot = 0) { return drawing.write(world(), slot, 1200, 800)[0]; }
    const SpriteInstance& recordAt(int i) const
    {
        return drawing.records().staged()[static_cast<std::size_t>(i)];
    }
    std::vector<GpuTextureId> written(int count, int slot = 0) const
    {
        // Entries from count onwards do not belong to the latest write, so they are cut off.
        const auto& all = drawing.textures(slot);
        return { all.begin(), all.begin() + count };
    }
    // The indexes of the records drawn with this texture.
    std::vector<int> recordsOf(GpuTextureId texture, int count) const
    {
        // Looks at slot 0 only, so it fits a write() with the default slot. The indexes rise in
        // drawing order, which makes front() the first record drawn with that picture.
        std::vector<int> found;
        for (int i = 0; i < count; ++i)
            if (drawing.textures(0)[static_cast<std::size_t>(i)] == texture)
                found.push_back(i);
        return found;
    }
};

TEST_F(TreeScene, TreePictureFillsTheNominalBoxScaledToItsHeight)
{
    // A tree of 100 in the 90-point nominal box has k = 100 / 90, so 71.73 becomes 79.7 wide: the
    // picture runs from x 460.15 to 539.85 and from y 780 up to 680.
    struct Case {
        double height;
        ChristmasTree::Size size;
        double nominalWidth;
        double nominalHeight;
    };
    for (const Case& c : { Case { 100, ChristmasTree::Size::bonsai, 71.73, 90 },
             Case { 300, ChristmasTree::Size::medium, 198.099, 270 },
             Case { 400, ChristmasTree::Size::large, 288.56, 400 } }) {
        // Trees of earlier rounds would add records and take index 0.
        world().treeState.trees.clear();
        plant(c.height, 500);
        ASSERT_EQ(write(), 1) << c.height;
        EXPECT_EQ(drawing.textures(0)[0], art().trees[static_cast<std::size_t>(c.size)].texture);
        const SpriteInstance& tree = recordAt(0);
        const double k = c.height / c.nominalHeight;
        // Picture coordinates start at the top left, so the foot of the tree is at y = size.y and
        // its tip at y = 0.
        const Vec2 bottomLeft = at(tree, 0, tree.size.y);
        const Vec2 topRight = at(tree, tree.size.x, 0);
        EXPECT_NEAR(bottomLeft.x, 500 - c.nominalWidth / 2 * k, 1e-3) << c.height;
        EXPECT_NEAR(bottomLeft.y, 780, 1e-3) << c.height;
        EXPECT_NEAR(topRight.x, 500 + c.nominalWidth / 2 * k, 1e-3) << c.height;
        EXPECT_NEAR(topRight.y, 780 - c.height, 1e-3) << c.height;
        EXPECT_EQ(tree.tint.a, 1.0F);
    }
}

TEST_F(TreeScene, ADecoratedLargeTreeWritesEveryDecorationInItsPlaceAndOrder)
{
    // 255 sets the low eight bits, one for each kind of ornament the layout is asked for below.
    const Ornaments all { static_cast<std::int64_t>(255) };
    // 400 is the nominal height of a large tree, so the scale is 1 and layout offsets can be added
    // to (600, 780) as they are.
    ChristmasTree& tree = plant(400, 600, all, ChristmasTree::Topper::star);
    tree.missingBaubles = { 0 };
    const TreeLayout layout(tree);
    const int count = write();
    const std::vector<GpuTextureId> t = written(count);

    // Kinds in drawing order: tree, tinsel, glows, bulbs, baubles by colour, canes, bells,
    // gingerbread, bows, stars, topper (no snow, no splash).
    std::vector<GpuTextureId> kinds;
    // Only neighbouring repeats are folded. A kind that came back later in the order would be
    // listed twice and fail the comparison.
    for (GpuTextureId texture : t)
        if (kinds.empty() || kinds.back() != texture)
            kinds.push_back(texture);
    std::vector<GpuTextureId> expected { art().trees[3].texture, art().tinsel.texture, art().glow.texture,
        art().bulb.texture };
    // Baubles are grouped by colour, variant modulo 3. The search starts at the second spot
    // because bauble 0 is missing: a colour used by that spot alone must not be expected.
    for (int colour = 0; colour < 3; ++colour)
        if (std::any_of(layout.baubles.begin() + 1, layout.baubles.end(),
                [colour](const TreeLayout::Spot& s) { return s.variant % 3 == colour; }))
            expected.push_back(art().baubles[static_cast<std::size_t>(colour)].texture);
    // A kind the layout gave no spots leaves no texture behind, so it is expected only when its
    // list has entries.
    for (const auto& [spots, picture] : { std::pair { &layout.candyCanes, &art().candyCane },
             std::pair { &layout.bells, &art().bell }, std::pair { &layout.gingerbread, &art().gingerbread },
             std::pair { &layout.bows, &art().bow }, std::pair { &layout.stars, &art().star } })
        if (!spots->empty())
            expected.push_back(picture->texture);
    expected.push_back(art().toppers[0].texture);
    EXPECT_EQ(kinds, expected);

    std::size_t tinselPieces = 0;
    // A garland of n points has n - 1 stretches between them, so 5 points make 4 pieces of tinsel.
    for (const auto& garland : layout.garlands)
        tinselPieces += garland.size() - 1;
    EXPECT_EQ(recordsOf(art().tinsel.texture, count).size(), tinselPieces);
    EXPECT_EQ(recordsOf(art().glow.texture, count).size(), layout.bulbs.size());
    EXPECT_EQ(recordsOf(art().bulb.texture, count).size(), layout.bulbs.size());
    std::size_t baubles = 0;
    for (const auto& b : art().baubles)
        baubles += recordsOf(b.texture, count).size();
    EXPECT_EQ(baubles, layout.baubles.size() - 1) << "the knocked-off bauble leaves its spot empty";

    // A still tree: the first bulb and its glow sit on the spot, the glow 2.2 ornaments tall.
    const double oh = layout.ornamentHeight;
    const int glow = recordsOf(art().glow.texture, count).front();
    const int bulb = recordsOf(art().bulb.texture, count).front();
    const Vec2 spot { 600 + layout.bulbs[0].x, 780 + layout.bulbs[0].y };
    EXPECT_NEAR(centreOf(recordAt(glow)).x, spot.x, 1e-3);
    EXPECT_NEAR(centreOf(recordAt(glow)).y, spot.y, 1e-3);
    EXPECT_NEAR(heightOf(recordAt(glow)), 2.2 * oh, 1e-3);
    EXPECT_NEAR(centreOf(recordAt(bulb)).y, spot.y, 1e-3);
    EXPECT_NEAR(heightOf(recordAt(bulb)), 0.8 * oh, 1e-3);
    // A bauble hangs below its spot: centred half its size lower than the hook.
    const auto firstRed = std::find_if(layout.baubles.begin() + 1, layout.baubles.end(),
        [](const TreeLayout::Spot& s) { return s.variant % 3 == 0; });
    // Guards both the dereference of firstRed and front() on the list of red baubles, which would
    // be empty without one.
    ASSERT_NE(firstRed, layout.baubles.end());
    // Spots of one colour keep their layout order, so the first red record belongs to the first
    // red spot that still has its bauble.
    const SpriteInstance& red = recordAt(recordsOf(art().baubles[0].texture, count).front());
    EXPECT_NEAR(centreOf(red).x, 600 + firstRed->x, 1e-3);
    EXPECT_NEAR(centreOf(red).y, 780 + firstRed->y, 1e-3); // hook s/2 up, centre s/2 down
    // The star topper overlaps the tip by 18 % of its height.
    const SpriteInstance& topper = recordAt(count - 1);
    const double th = layout.topperHeight;
    EXPECT_NEAR(heightOf(topper), th, 1e-3);
    // With th = 50 the tip is at y 380; the centre would sit 25 above it, and the overlap lowers
    // it by 9, to 364.
    EXPECT_NEAR(centreOf(topper).y, 780 - 400 - th / 2 + 0.18 * th, 1e-3);
    EXPECT_NEAR(centreOf(topper).x, 600, 1e-3);
}

TEST_F(TreeScene, TinselFollowsEachGarlandSegmentLongerThanTheGap)
{
    // 270 is the nominal height of a medium tree, so here too the layout needs no scaling.
    ChristmasTree& tree = plant(270, 400, Ornaments::tinsel);
    const TreeLayout layout(tree);
    ASSERT_FALSE(layout.garlands.empty());
    const int count = write();
    ASSERT_GE(count, 2);
    const Vec2 p = layout.garlands[0][0];
    const Vec2 q = layout.garlands[0][1];
    // Record 0 is the tree picture; the first stretch of the first garland comes straight after
    // it.
    const SpriteInstance& piece = recordAt(1);
    EXPECT_NEAR(centreOf(piece).x, 400 + (p.x + q.x) / 2, 1e-3);
    EXPECT_NEAR(centreOf(piece).y, 780 + (p.y + q.y) / 2, 1e-3);
    EXPECT_NEAR(turnOf(piece), std::atan2(q.y - p.y, q.x - p.x) * 180 / std::numbers::pi, 1e-3);
    // A piece is a quarter longer than its stretch and centred on it. A stretch of 40 gets a piece
    // of 50 that reaches 5 past each end, which covers the joints.
    EXPECT_NEAR(
        std::hypot(piece.col0.x, piece.col0.y) * piece.size.x, 1.25 * std::hypot(q.x - p.x, q.y - p.y), 1e-3);
    // The thickness comes from the ornament height alone, so the picture is stretched differently
    // along and across the garland.
    EXPECT_NEAR(heightOf(piece), 0.75 * layout.ornamentHeight, 1e-3);
}

TEST_F(TreeScene, KnocksSwayAndReduceMotionMoveLightsOrnamentsAndTopper)
{
    ChristmasTree& tree
        = plant(270, 400, { Ornaments::lights, Ornaments::bells }, ChristmasTree::Topper::bell);
    const TreeLayout layout(tree);
    ASSERT_FALSE(layout.bells.empty());
    ASSERT_FALSE(layout.bulbs.empty());
    // The knock is placed exactly on this bell, so the bell is sure to answer it.
    const Vec2 bellSpot { layout.bells[0].x, layout.bells[0].y };
    struct Case {
        const char* what;
        double knockAge;
        double swayTime;
        bool reduceMotion;
    };
    // A knock of age 99 is long over. The sway gets strength only when its time is above zero, so
    // the first three cases show the knock alone.
    for (const Case& c : { Case { "still", 99, 0, false }, Case { "knocked", 0.1, 0, false },
             Case { "knocked, reduced motion", 0.1, 0, true }, Case { "swaying", 99, 0.12, false },
             Case { "swaying, reduced motion", 99, 0.12, true } }) {
        ChristmasTree& t = world().treeState.trees.back();
        t.knockX = bellSpot.x;
        t.knockY = bellSpot.y;
        t.knockStrength = 1;
        t.knockAge = c.knockAge;
        t.swayStrength = c.swayTime > 0 ? 0.2 : 0;
        t.swayTime = c.swayTime;
        world().reduceMotion = c.reduceMotion;
        const int count = write();
        // Reduced motion shrinks the knock to 0.4 but leaves the tree's sway as it is; the sway
        // terms below carry no m.
        const double m = c.reduceMotion ? 0.4 : 1.0;
        // swayAngle gives radians while the knock values are already degrees, so it is converted
        // before they are added.
        const double sway = t.swayAngle() * 180 / std::numbers::pi;
        const SpriteInstance& bell = recordAt(recordsOf(art().bell.texture, count).front());
        // The bell turns by the knock (scaled by m) and back against 60 % of the sway, on the swaying tree.
        EXPECT_NEAR(turnOf(bell), t.knockOffset(bellSpot.x, bellSpot.y) * m - 0.6 * sway + sway, 1e-3)
            << c.what;
        const SpriteInstance& topper = recordAt(count - 1);
        // The topper has no counter-turn: it follows the sway in full, where a bell keeps only 40
        // % of it.
        EXPECT_NEAR(turnOf(topper), t.knockTilt() * m + sway, 1e-3) << c.what;
        // Lights twinkle only with motion.
        const SpriteInstance& glow = recordAt(recordsOf(art().glow.texture, count).front());
        const SpriteInstance& bulb = recordAt(recordsOf(art().bulb.texture, count).front());
        if (c.reduceMotion) {
            // The twinkle is held at 0.85 here: 0.55 × 0.85 = 0.4675 for the glow and 0.25 × 0.85
            // + 0.75 = 0.9625 for the bulb.
            EXPECT_FLOAT_EQ(glow.tint.a, 0.4675F) << c.what;
            EXPECT_FLOAT_EQ(bulb.tint.a, 0.9625F) << c.what;
        } else {
            // The sine is squeezed into 0.6 to 1, so a glow's alpha moves between 0.33 and 0.55
            // and a bulb's between 0.9 and 1. The variant shifts the phase, so bulbs do not blink
            // together.
            const double s = (std::sin(1.7 * layout.bulbs[0].variant + 2.3 * 3) * 0.5 + 0.5) * 0.4 + 0.6;
            EXPECT_NEAR(glow.tint.a, 0.55 * s, 1e-5) << c.what;
            EXPECT_NEAR(bulb.tint.a, 0.25 * s + 0.75, 1e-5) << c.what;
        }
    }
    // The knock really swings the bell, by more than a degree.
    tree.knockAge = 0.1;
    // The checks above take their expected turn from knockOffset itself and would also pass if it
    // were zero.
    EXPECT_GT(std::fabs(tree.knockOffset(bellSpot.x, bellSpot.y)), 1.0);
}

TEST_F(TreeScene, SnowShowsAShareOfTheSpotsAndSplashesFadeAfterTwoAndAHalfSeconds)
{
    ChristmasTree& tree = plant(270, 400);
    const TreeLayout layout(tree);
    const auto n = static_cast<double>(layout.snowSpots.size());
    // Four is the fewest spots at which half snow leaves one bare: ceil(0.5 × 4 + 1) = 3, whereas
    // three spots would all be covered.
    ASSERT_GE(n, 4);
    tree.snow = 0.5;
    int count = write();
    const auto shown = static_cast<int>(std::ceil(0.5 * n + 1));
    ASSERT_EQ(count, 1 + std::min(shown, static_cast<int>(n)));
    const SpriteInstance& first = recordAt(1);
    // Puffs scale with the tree but not below 5 points. At 270 the base is 20.25, so a spot of
    // variant 0 gets d = 17.2.
    const double b = std::max(0.075 * 270, 5.0);
    const double d = (0.15 * layout.snowSpots[0].variant + 0.85) * b;
    EXPECT_NEAR(at(first, 0, 0).x, 400 + layout.snowSpots[0].x - 0.5 * d, 1e-3);
    EXPECT_NEAR(at(first, 0, 0).y, 780 + layout.snowSpots[0].y - 0.3 * d, 1e-3);
    EXPECT_NEAR(heightOf(first), 0.55 * d, 1e-3);
    EXPECT_FLOAT_EQ(first.tint.a, 0.95F);
    EXPECT_LE(recordAt(count - 1).tint.a, 0.95F);
    tree.snow = 0.02;
    // The share formula alone would still give at least two puffs at 0.02, so the empty result
    // comes from a separate lower limit.
    EXPECT_EQ(write(), 1) << "a dusting is not drawn";
    tree.snow = 0;

    struct Case {
        double age;
        int puffs;
        float alpha;
    };
    // After 2.5 s the splash fades evenly until 4 s: at 3.25 s it has (4 - 3.25) / 1.5 = 0.5 left.
    for (const Case& c :
        { Case { 0.5, 3, 1 }, Case { 2.49, 3, 1 }, Case { 3.25, 3, 0.5F }, Case { 4, 0, 0 } }) {
        // The second splash names a tree that does not exist. It is fresh, so only the missing
        // tree can keep it from being drawn.
        world().treeState.treeSplashes = { TreeSplash { tree.id, 10, -120, 12, 20, c.age },
            TreeSplash { tree.id + 50, 10, -120, 12, 20, 0 } };
        count = write();
        ASSERT_EQ(count, 1 + c.puffs) << c.age;
        if (c.puffs == 0)
            continue;
        const TreeSplash& splash = world().treeState.treeSplashes[0];
        EXPECT_NEAR(at(recordAt(1), 0, 0).x, 400 + 10 - 1.2 * 12, 1e-3) << c.age;
        // A splash slides as it ages, so the height is asked of currentY() instead of taken from
        // the starting -120.
        EXPECT_NEAR(at(recordAt(1), 0, 0).y, 780 + splash.currentY() - 0.8 * 12, 1e-3) << c.age;
        EXPECT_NEAR(recordAt(1).tint.a, c.alpha, 1e-5) << c.age;
        EXPECT_NEAR(recordAt(2).tint.a, 0.9 * c.alpha, 1e-5) << c.age;
    }

    // Without the puff picture neither snow nor splashes are drawn; the tree still is.
    TreeDrawing bare { gpu, ArtSlot<TreeArt>(&fixtureTreeArt), ArtSlot<FoxPuffArt>(&noArt<FoxPuffArt>) };
    tree.snow = 1;
    // The last round left the splash faded out, which would draw nothing even with a puff picture.
    world().treeState.treeSplashes[0].age = 0;
    EXPECT_EQ(bare.write(world(), 0, 1200, 800)[0], 1);
}

TEST_F(TreeScene, TreesGoBackToFrontAndWindowsInFrontClearTheirPart)
{
    // Front to back: a window over the ground tree's top, then the window the second tree stands on.
    const WindowRect front { 11, 300, 450, 350, 200 };
    const WindowRect stand { 12, 700, 500, 400, 200 };
    // The list runs from front to back, so its order decides which window covers which.
    world().lastWindows = { front, stand };
    plant(200, 450); // on the ground: behind both windows
    plant(150, 800, {}, std::nullopt, stand.id).y = stand.y; // on the back window: before the ground
    plant(100, 1150); // on the ground again, after the first in the world's order
    const int count = write();
    ASSERT_EQ(count, 4);
    // A run holds its first record, the end of its pictures and the end of its clearing boxes. {
    // 0, 1, 2 } is one picture and one box; equal last numbers mean no window covers that tree.
    const auto& runs = drawing.runs(0);
    ASSERT_EQ(runs.size(), 3u);
    // The ground trees first, in the world's order, then the tree on the window.
    EXPECT_EQ(runs[0], (TreeDrawing::Run { 0, 1, 2 }));
    EXPECT_EQ(runs[1], (TreeDrawing::Run { 2, 3, 3 }));
    EXPECT_EQ(runs[2], (TreeDrawing::Run { 3, 4, 4 }));
    EXPECT_NEAR(centreOf(recordAt(0)).x, 450, 1e-3);
    EXPECT_NEAR(centreOf(recordAt(2)).x, 1150, 1e-3);
    EXPECT_NEAR(centreOf(recordAt(3)).x, 800, 1e-3);

    // The clearing box is the front window cut to the ground tree's box.
    const TreeShape nominal(ChristmasTree::Size::small);
    // The box is 1.2 times the tree's width and 1.25 times its height, wider than the picture
    // itself. A small tree is nominally 180 high, hence 200 / 180.
    const double half = 0.6 * nominal.width * 200 / 180;
    const SpriteInstance& box = recordAt(1);
    // A clearing box has no picture; texture 0 stands for that.
    EXPECT_EQ(drawing.textures(0)[1], 0u);
    EXPECT_NEAR(box.origin.x, 450 - half, 1e-3);
    EXPECT_NEAR(box.origin.y, 780 - 1.25 * 200, 1e-3);
    EXPECT_NEAR(box.col0.x, 2 * half, 1e-3); // the window is wider than the tree
    // The box begins at 780 - 250 = 530 and the window ends at 650, so 120 points are cleared.
    EXPECT_NEAR(box.col1.y, front.maxY() - (780 - 1.25 * 200), 1e-3);
    EXPECT_EQ(box.size.x, 1.0F);
    EXPECT_EQ(box.tint.a, 0.0F);

    // Hidden trees are left out.
    world().treeState.trees[0].hidden = true;
    // The hidden tree takes its clearing box with it, so two records go and not one.
    EXPECT_EQ(write(), 2);
}

TEST_F(TreeScene, FallenBaublesAndTheStarDrawInTheirOwnRuns)
{
    world().treeState.fallingStar = FallingStar { 300, 200, 0, 0, 0.5, 1, 40 };
    ASSERT_EQ(write(), 1);
    EXPECT_EQ(drawing.runs(0), (std::vector<TreeDrawing::Run> { { 0, 1, 1 } }));
    EXPECT_EQ(drawing.textures(0)[0], art().toppers[0].texture);
    // The star's 0.5 turns into 28.5 degrees, at 57 degrees for each unit.
    EXPECT_NEAR(turnOf(recordAt(0)), 57 * 0.5, 1e-3);
    EXPECT_NEAR(heightOf(recordAt(0)), 40, 1e-3);

    // There are three colours, 0 to 2. Both 3 and -1 fall outside and are skipped before they can
    // index the pictures, so one bauble and the star remain.
    world().treeState.fallingBaubles = { FallingBauble { 100, 100, 0, 0, 1, 2, 12 },
        FallingBauble { 120, 100, 0, 0, 0, 3, 12 }, FallingBauble { 140, 100, 0, 0, 0, -1, 12 } };
    ASSERT_EQ(write(), 2) << "a bauble of no colour is not drawn";
    EXPECT_EQ(drawing.runs(0), (std::vector<TreeDrawing::Run> { { 0, 1, 1 }, { 1, 2, 2 } }));
    EXPECT_EQ(drawing.textures(0)[0], art().baubles[2].texture);
    EXPECT_NEAR(centreOf(recordAt(0)).x, 100, 1e-3);
    EXPECT_NEAR(turnOf(recordAt(0)), 57.0, 1e-3);

    world().snowPlayMelts = true;
    EXPECT_EQ(write(), 0);
    // The runs have to be emptied as well, or draw would still go through those of the previous
    // write.
    EXPECT_TRUE(drawing.runs(0).empty());
}

TEST_F(TreeScene, MoreThanCapacityStopsAtCapacity)
{
    plant(200, 450);
    // The tree takes record 0, so capacity - 1 baubles fit and the other 11 are dropped.
    world().treeState.fallingBaubles.assign(
        TreeDrawing::capacity + 10, FallingBauble { 100, 100, 0, 0, 0, 0, 12 });
    world().treeState.fallingStar = FallingStar { 300, 200, 0, 0, 0.5, 1, 40 };
    EXPECT_EQ(write(), TreeDrawing::capacity);
    const auto& runs = drawing.runs(0);
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1], (TreeDrawing::Run { 1, TreeDrawing::capacity, TreeDrawing::capacity }));
    // The star finds no room but keeps its run, empty at the end, and nothing is written past the
    // buffer.
    EXPECT_EQ(
        runs[2], (TreeDrawing::Run { TreeDrawing::capacity, TreeDrawing::capacity, TreeDrawing::capacity }));
}

TEST_F(TreeScene, LayoutsAreCachedPerTreeAndFollowTheTrees)
{
    plant(200, 450, Ornaments::lights);
    plant(300, 800, Ornaments::lights);
    write();
    EXPECT_EQ(drawing.cachedLayouts(), 2u);
    // The first glow sits on the first bulb of the layout of the tree's current size and seed.
    const auto firstGlow = [&] {
        const ChristmasTree& tree = world().treeState.trees[0];
        const TreeLayout layout(tree);
        write();
        const double k = tree.height / ChristmasTree::nominalHeight(tree.size());
        const Vec2 centre = centreOf(recordAt(1));
        return std::hypot(
            centre.x - (tree.x + k * layout.bulbs[0].x), centre.y - (tree.y + k * layout.bulbs[0].y));
    };
    EXPECT_LT(firstGlow(), 1e-3);
    // The id stays the same, so a cache that looked at the id alone would keep the old bulbs.
    world().treeState.trees[0].seed += 1;
    EXPECT_LT(firstGlow(), 1e-3) << "a new seed";
    world().treeState.trees[0].height = 400;
    EXPECT_LT(firstGlow(), 1e-3) << "a new size";
    world().treeState.trees.erase(world().treeState.trees.begin() + 1);
    write();
    // The layout of a tree that has gone is dropped by the next write.
    EXPECT_EQ(drawing.cachedLayouts(), 1u);
}

TEST_F(TreeScene, DrawsPicturesInRunsOfEqualTextureThenItsClearingBoxes)
{
    world().lastWindows = { WindowRect { 11, 300, 450, 350, 200 } };
    plant(200, 450, Ornaments::lights);
    const int count = write(1);
    const TreeLayout layout(world().treeState.trees[0]);
    const auto bulbs = static_cast<int>(layout.bulbs.size());
    ASSERT_EQ(count, 1 + 2 * bulbs + 1);
    // The first write also makes the buffers; those calls are not part of the drawing.
    gpu.calls.clear();
    drawing.draw(DrawerPass::main, { count, 0, 0, 0, 0, 0 }, 1, gpu);
    const std::size_t record = sizeof(SpriteInstance);
    // Everything goes up once, then each texture run binds the buffer at its own byte offset. With
    // 10 bulbs the glows start at record 1, the bulbs at 11 and the box at 21. Buffer 2 is the one
    // of slot 1.
    const std::vector<std::string> expected { "upload 2 " + std::to_string(count * record), "pipeline sprite",
        "texture 0 " + std::to_string(art().trees[1].texture), "buffer 2 @0", "quads 1",
        "texture 0 " + std::to_string(art().glow.texture), "buffer 2 @" + std::to_string(record),
        "quads " + std::to_string(bulbs), "texture 0 " + std::to_string(art().bulb.texture),
        "buffer 2 @" + std::to_string((1 + bulbs) * record), "quads " + std::to_string(bulbs),
        "pipeline erase", "buffer 2 @" + std::to_string((1 + 2 * bulbs) * record), "quads 1" };
    EXPECT_EQ(gpu.calls, expected);
}

TEST_F(TreeScene, WithoutArtNothingIsWrittenAndNoBufferMade)
{
    TreeDrawing bare { gpu, ArtSlot<TreeArt>(&noArt<TreeArt>), ArtSlot<FoxPuffArt>(&fixturePuff) };
    plant(200, 450);
    EXPECT_FALSE(bare.hasArt());
    EXPECT_EQ(bare.write(world(), 0, 1200, 800)[0], 0);
    EXPECT_TRUE(gpu.bufferSizes.empty());
    // No trees: no buffer either.
    world().treeState.trees.clear();
    EXPECT_EQ(write(), 0);
    EXPECT_TRUE(gpu.bufferSizes.empty());
    plant(200, 450);
    write();
    // The first write with something to draw makes the buffers of all three slots at once.
    ASSERT_EQ(gpu.bufferSizes.size(), 3u);
    EXPECT_EQ(gpu.bufferSizes[0], 115200u);
}

} // namespace
} // namespace kelvara::app
