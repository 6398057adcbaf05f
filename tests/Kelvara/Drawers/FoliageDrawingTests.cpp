// Leaves and petals from the foliage atlas: the atlas holder's all-or-nothing loading with its log
// lines, and the three runs the twin drawers write and draw on the recording GPU.

#include "Engine/Weathers/Leaves.hpp"
#include "Engine/Weathers/Sakura.hpp"
#include "Engine/World/Simulation.hpp"
#include "Engine/World/WindowMask.hpp"
#include "Kelvara/Drawers/FoliageDrawing.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Drawers/ArtFixtures.hpp"
#include "tests/Kelvara/Gpu/RecordingGpuCommands.hpp"

#include <gtest/gtest.h>

#include <QtGlobal>

#include <cmath>
#include <vector>

namespace kelvara::app {
namespace {

using testing::loadFixture;
using testing::noArt;
using testing::quietWorld;
using testing::RecordingGpuCommands;
using testing::sharedFixture;

// Follows leaves and petals from the atlas to the recorded draw calls. The loading tests swap in a
// message handler that collects log lines in this shared list, so each load can be checked
// together with the reason it gave. The drawing tests fill a quiet world, call write to stage
// records and get a count for each run, then read the staged records or pass the same counts and
// slot to draw. Records lie in the order back, middle, front, so the counts alone tell where each
// run begins.
QStringList logged;
// A Qt message handler is a plain function with no object of its own, which is why the lines go to
// a list outside it.
void keepMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    logged.push_back(message);
}

// The fixture set with the lines it logged.
std::optional<FoliageArt> loadLogged(const char* set)
{
    // Drops the lines of an earlier load, so that the list holds this one's only.
    logged.clear();
    // The handler serves the whole process. The one it replaces is kept and put back before
    // returning, so later messages take their usual way again.
    const QtMessageHandler previous = qInstallMessageHandler(keepMessage);
    auto art = loadFixture<FoliageArt>(set);
    qInstallMessageHandler(previous);
    return art;
}

TEST(FoliageArt, CellsAreFractionsOfTheAtlasAndPicturesWrapByVariant)
{
    const auto art = loadLogged("foliage-complete");
    ASSERT_TRUE(art);
    EXPECT_TRUE(logged.isEmpty()) << logged.join(", ").toStdString();
    // Atlas 1024 × 512, item [256, 128, 64, 32].
    const FoliagePicture& petal = art->petals[0];
    EXPECT_FLOAT_EQ(petal.cell.r, 0.25f);
    EXPECT_FLOAT_EQ(petal.cell.g, 0.25f);
    EXPECT_FLOAT_EQ(petal.cell.b, 0.0625f);
    EXPECT_FLOAT_EQ(petal.cell.a, 0.0625f);
    // The aspect comes from pixels, 64 / 32 = 2. The cell's two fractions are both 0.0625 because
    // the atlas is itself twice as wide as high, so their ratio would wrongly give 1.
    EXPECT_FLOAT_EQ(petal.aspect, 2);

    // Leaf kind k, picture n sits at x = 64·(4k + n).
    auto leafX = [&](const FoliagePicture& p) { return std::lround(p.cell.r * 1024 / 64); };
    struct Case {
        int shape;
        int variant;
        long slot;
    };
    // Variants wrap by four: 9 becomes 1, so shape 6 gives slot 4·6 + 1 = 25, and 4 becomes 0.
    // Shape 9 has no pictures of its own and takes those of kind 6.
    for (const Case& c :
        { Case { 6, 9, 4 * 6 + 1 }, Case { 0, 3, 3 }, Case { 1, 4, 4 }, Case { 9, 2, 4 * 6 + 2 } })
        EXPECT_EQ(leafX(art->leafPicture(c.shape, static_cast<std::uint8_t>(c.variant))), c.slot) << c.shape;
    // Blossoms wrap by three, so 4 gives 1. Comparing addresses shows that the picture is the
    // holder's own and not a copy.
    EXPECT_EQ(&art->petalPicture(4, true), &art->blossoms[1]);
    EXPECT_EQ(&art->petalPicture(7, false), &art->petals[1]);
    EXPECT_EQ(&art->petalPicture(2, false), &art->petals[2]);
}

TEST(FoliageArt, AnyMissingPictureTakesEverythingAndSaysWhy)
{
    struct Case {
        const char* set;
        const char* message;
    };
    // A fault in one kind of leaf or in the petals is named. Without a usable atlas or description
    // the message covers leaves and petals together.
    for (const Case& c : { Case { "foliage-oak-short", "Kelvara: leaf pictures for oak are missing" },
             Case { "foliage-petal-zero-width", "Kelvara: petal pictures are missing" },
             Case { "foliage-missing-atlas", "Kelvara: leaf and petal pictures are missing" },
             Case { "foliage-missing-key", "Kelvara: leaf and petal pictures are missing" },
             Case { "no-such-set", "Kelvara: leaf and petal pictures are missing" } }) {
        EXPECT_FALSE(loadLogged(c.set)) << c.set;
        // The whole list is compared, so a second line about the same failure would fail the test
        // too.
        EXPECT_EQ(logged, QStringList { QString::fromLatin1(c.message) }) << c.set;
    }
}

// A pointer to a function, not to the art: ArtSlot is built from it, and the tests call it
// themselves to get the pictures they expect.
constexpr auto fixtureArt = &sharedFixture<FoliageArt, "foliage-complete">;

// Gives each test a fresh recording GPU and a started, quiet world, along with leaves whose
// settings differ from one another so that swapped fields show up.
class FoliageScene : public ::testing::Test {
public:
    RecordingGpuCommands gpu;
    scenario::Scenario scene { quietWorld() };

    void SetUp() override
    {
        // The tests dereference this art for their expected values, so a fixture that did not load
        // has to stop them here.
        ASSERT_NE(fixtureArt(), nullptr);
        scene.start(0);
    }
    Simulation& world() { return scene.world(); }
    static Leaf leaf(Depth depth, double x, double y, bool mirrored = false)
    {
        Leaf l;
        l.x = x;
        l.y = y;
        l.depth = depth;
        l.size = 20;
        l.shape = LeafShape::oak;
        l.variant = 2;
        l.mirrored = mirrored;
        l.cup = 0.3;
        l.curl = 0.2;
        l.tone = 0.6;
        l.yaw = 0.4;
        l.heading = 0.7;
        l.elevation = 0.2;
        return l;
    }
    // A resting leaf has no position of its own, only a pile and an offset from that pile's
    // origin. With the default pile it lies on the ground.
    RestingLeaf restingLeaf(double offset, std::uint32_t pile = groundWindowID)
    {
        RestingLeaf r;
        r.place.pileID = pile;
        r.place.offset = offset;
        r.place.pose = FoliagePose(0.3, 0, 0.2, 0.1);
        r.size = 18;
        r.shape = LeafShape::maple;
        r.variant = 1;
        r.life = 1.5;
        r.mirrored = true;
        return r;
    }
};

// The across axis is stretched by the picture's aspect, while the tip and the normal scale with
// half the size alone. The tolerances allow for poses in double being stored as float records.
void expectPose(
    const FoliageInstance& r, const FoliagePose& pose, double size, float aspect, const char* what)
{
    const double half = size / 2;
    EXPECT_NEAR(r.axisX.x, pose.acrossX * aspect * half, 1e-4) << what;
    EXPECT_NEAR(r.axisX.y, pose.acrossY * aspect * half, 1e-4) << what;
    EXPECT_NEAR(r.axisY.x, pose.tipX * half, 1e-4) << what;
    EXPECT_NEAR(r.axisY.y, pose.tipY * half, 1e-4) << what;
    EXPECT_NEAR(r.axisN.y, pose.normalY * half, 1e-4) << what;
    EXPECT_NEAR(r.light.r, pose.lightX, 1e-5) << what;
    EXPECT_NEAR(r.view.b, pose.viewZ, 1e-5) << what;
}

TEST_F(FoliageScene, LeavesFallInThreeRunsAroundTheRestingPairs)
{
    LeafDrawing drawing(gpu, ArtSlot<FoliageArt>(fixtureArt));
    Leaves& leaves = world().leaves();
    // The depths are deliberately out of order: write has to sort them into runs, keeping the
    // list's order within a run.
    leaves.leaves = { leaf(Depth::close, 10, 10), leaf(Depth::middle, 20, 20, true), leaf(Depth::far, 30, 30),
        leaf(Depth::far, 40, 40) };
    leaves.resting = { restingLeaf(300) };
    const DrawerCounts counts = drawing.write(world(), 0, 1000, 700);
    // The middle run holds three records: the resting leaf's shadow, the resting leaf and the
    // falling middle leaf.
    EXPECT_EQ(counts, (DrawerCounts { 2, 3, 1, 0, 0, 0 }));
    const auto records = drawing.records().staged();
    struct Expect {
        double x, y;
        float alpha, blur, flags;
    };
    const Pile& ground = *world().ground;
    const RestingLeaf& rest = leaves.resting[0];
    const double restX = ground.originX + 300;
    // A resting leaf lies 1 pt below the model's rest line, so it touches the snow.
    const double restY = Leaves::restY(ground, restX) + 1 - rest.halfExtent();
    // Flags add up: 4 for mirrored and 2 for a shadow, so the shadow of the mirrored resting leaf
    // has 6. The shadow sits 1 to the right and 1.6 below its leaf and is written first, so that
    // the leaf is drawn over it.
    const Expect expected[] = {
        { 30, 30, 0.75f, 0.3f, 0 },
        { 40, 40, 0.75f, 0.3f, 0 },
        { restX + 1, restY + 1.6, 0.75f, 0, 4 + 2 }, // the shadow first
        { restX, restY, 0.75f, 0, 4 },
        { 20, 20, 1, 0, 4 },
        { 10, 10, 0.9f, 1, 0 },
    };
    for (std::size_t i = 0; i < std::size(expected); ++i) {
        const Expect& e = expected[i];
        EXPECT_NEAR(records[i].center.x, e.x, 1e-3) << i;
        EXPECT_NEAR(records[i].center.y, e.y, 1e-3) << i;
        EXPECT_FLOAT_EQ(records[i].light.a, e.alpha) << i;
        EXPECT_FLOAT_EQ(records[i].view.a, e.blur) << i;
        EXPECT_FLOAT_EQ(records[i].look.a, e.flags) << i;
    }
    // Falling: the leaf's pose, an oak picture (variant 2) and its looks.
    const FoliagePicture& oak = fixtureArt()->leafPicture(1, 2);
    // The first far leaf is third in the world's list but first among the records.
    expectPose(records[0], leaves.leaves[2].pose(), 20, oak.aspect, "falling");
    EXPECT_FLOAT_EQ(records[0].cell.r, oak.cell.r);
    EXPECT_FLOAT_EQ(records[0].look.r, 0.3f);
    EXPECT_FLOAT_EQ(records[0].look.g, 0.2f);
    EXPECT_FLOAT_EQ(records[0].look.b, 0.6f);
    // Resting: its lying pose, a maple picture.
    const FoliagePicture& maple = fixtureArt()->leafPicture(0, 1);
    expectPose(records[3], rest.place.pose, 18, maple.aspect, "resting");
    EXPECT_FLOAT_EQ(records[3].cell.r, maple.cell.r);
}

TEST_F(FoliageScene, RestingItemsOffTheirPileOrOutOfSightAreSkipped)
{
    LeafDrawing drawing(gpu, ArtSlot<FoliageArt>(fixtureArt));
    Leaves& leaves = world().leaves();
    // The first names a pile that does not exist and the second lies 50 to the left of the
    // ground's origin. Only the third leaves a pair, hence the count of 2.
    leaves.resting = { restingLeaf(100, 4242), restingLeaf(-50), restingLeaf(200) };
    const DrawerCounts counts = drawing.write(world(), 0, 1000, 700);
    EXPECT_EQ(counts, (DrawerCounts { 0, 2, 0, 0, 0, 0 }));
    // Record 0 is the shadow, so the leaf itself is record 1.
    EXPECT_NEAR(drawing.records().staged()[1].center.x, world().ground->originX + 200, 1e-3);
}

TEST_F(FoliageScene, AFarLeafBehindAWindowIsDroppedAndTheNextTakesItsRecord)
{
    LeafDrawing drawing(gpu, ArtSlot<FoliageArt>(fixtureArt));
    auto mask = std::make_shared<WindowMask>();
    mask->behindWindows = true;
    const std::vector<WindowMask::Rect> windows { WindowMask::Rect::make(100, 100, 300, 300) };
    mask->update(windows, 1000, 700);
    world().windowMask = mask;
    // The first leaf stands inside the window's area and the second to the right of it.
    world().leaves().leaves = { leaf(Depth::far, 250, 250), leaf(Depth::far, 700, 250) };
    const DrawerCounts counts = drawing.write(world(), 0, 1000, 700);
    ASSERT_EQ(counts[0], 1);
    // The hidden leaf leaves no gap. Draws take a start and a count, so the records of a run must
    // be contiguous.
    EXPECT_NEAR(drawing.records().staged()[0].center.x, 700, 1e-3);
}

TEST_F(FoliageScene, ARestingPairIsWrittenWholeOrNotAtAll)
{
    LeafDrawing drawing(gpu, ArtSlot<FoliageArt>(fixtureArt));
    Leaves& leaves = world().leaves();
    // Leaves exactly one free record when the resting pair's turn comes. The pair needs two and is
    // dropped whole, and the falling middle leaf then takes the last place. Writing half a pair
    // would leave a shadow without its leaf.
    leaves.leaves.assign(LeafDrawing::capacity - 1, leaf(Depth::far, 5, 5));
    leaves.leaves.push_back(leaf(Depth::middle, 50, 60));
    leaves.resting = { restingLeaf(200) };
    const DrawerCounts counts = drawing.write(world(), 0, 1000, 700);
    EXPECT_EQ(counts, (DrawerCounts { LeafDrawing::capacity - 1, 1, 0, 0, 0, 0 }));
    EXPECT_NEAR(drawing.records().staged()[LeafDrawing::capacity - 1].center.x, 50, 1e-3);
}

TEST_F(FoliageScene, PetalsAreFlaggedAsPetalsAndBlossomsLieHigher)
{
    PetalDrawing drawing(gpu, ArtSlot<FoliageArt>(fixtureArt));
    Sakura& sakura = world().sakura();
    Petal petal;
    petal.x = 100;
    petal.y = 100;
    petal.size = 12;
    petal.depth = Depth::far;
    petal.variant = 4;
    petal.isBlossom = true;
    sakura.petals = { petal };
    RestingPetal rest;
    rest.place.pileID = groundWindowID;
    rest.place.offset = 300;
    rest.place.pose = FoliagePose(0.3, 0.4, 0.2, 0.1);
    rest.size = 12;
    rest.mirrored = true;
    rest.life = 0.75;
    // The blossom is a copy that differs only in its kind and its mirroring, so any difference in
    // height below comes from the kind.
    RestingPetal blossom = rest;
    blossom.isBlossom = true;
    blossom.mirrored = false;
    sakura.resting = { rest, blossom };
    const DrawerCounts counts = drawing.write(world(), 0, 1000, 700);
    // Two resting items give four records, since each brings its shadow.
    ASSERT_EQ(counts, (DrawerCounts { 1, 4, 0, 0, 0, 0 }));
    // The order is the falling blossom, the petal's shadow, the petal, the blossom's shadow and
    // the blossom, so the items themselves are records 0, 2 and 4.
    const auto records = drawing.records().staged();
    EXPECT_FLOAT_EQ(records[0].light.a, 0.55f);
    EXPECT_FLOAT_EQ(records[0].view.a, 0.5f);
    EXPECT_FLOAT_EQ(records[0].look.a, 1);
    EXPECT_FLOAT_EQ(records[0].cell.r, fixtureArt()->blossoms[1].cell.r);
    // Petal records always carry 1 here; a shadow adds 2 and mirroring 4, so this one is 1 + 2 +
    // 4.
    EXPECT_FLOAT_EQ(records[1].look.a, 7); // petal, shadow, mirrored
    EXPECT_FLOAT_EQ(records[2].look.a, 5);
    EXPECT_FLOAT_EQ(records[2].light.a, 0.5f);
    EXPECT_FLOAT_EQ(records[4].look.a, 1);
    // The lift: (|across.y|·b + |tip.y| + |normal.y|·(cup + curl)/2) · size · 0.85 / 2, b 0.86 or 1.
    const FoliagePose& pose = rest.place.pose;
    // The term with cup and curl is left out, as neither is set on these items. The 12 is their
    // size.
    auto lift
        = [&](double b) { return (std::fabs(pose.acrossY) * b + std::fabs(pose.tipY)) * 12 * 0.85 / 2; };
    // Petals lie 1.5 pt below the model's rest line.
    const double line = Sakura::restY(*world().ground, world().ground->originX + 300) + 1.5;
    EXPECT_NEAR(records[2].center.y, line - lift(0.86), 1e-3);
    // The larger factor gives the blossom a larger lift, and since y grows downwards its centre
    // lies higher than the petal's.
    EXPECT_NEAR(records[4].center.y, line - lift(1), 1e-3);
}

TEST_F(FoliageScene, NothingWithoutArtOrItemsAndNoBufferUntilNeeded)
{
    LeafDrawing bare(gpu, ArtSlot<FoliageArt>(&noArt<FoliageArt>));
    world().leaves().leaves = { leaf(Depth::far, 5, 5) };
    // There is a leaf to draw but no picture for it, so nothing is counted.
    EXPECT_EQ(bare.write(world(), 0, 1000, 700), DrawerCounts {});
    EXPECT_FALSE(bare.hasArt());
    PetalDrawing petals(gpu, ArtSlot<FoliageArt>(fixtureArt));
    EXPECT_EQ(petals.write(world(), 0, 1000, 700), DrawerCounts {});
    // Neither the drawing without art nor the one without items has made a buffer.
    EXPECT_TRUE(gpu.bufferSizes.empty());
    LeafDrawing drawing(gpu, ArtSlot<FoliageArt>(fixtureArt));
    EXPECT_EQ(drawing.write(world(), 0, 1000, 700)[0], 1);
    ASSERT_EQ(gpu.bufferSizes.size(), 3u);
    // The buffers are made at full capacity for a single leaf, so they need not grow when more
    // fall.
    EXPECT_EQ(gpu.bufferSizes[0], LeafDrawing::capacity * sizeof(FoliageInstance));
}

TEST_F(FoliageScene, EachPassDrawsItsOwnRunWithTheAtlas)
{
    LeafDrawing drawing(gpu, ArtSlot<FoliageArt>(fixtureArt));
    world().leaves().leaves = { leaf(Depth::far, 1, 1), leaf(Depth::far, 2, 2), leaf(Depth::middle, 3, 3),
        leaf(Depth::close, 4, 4), leaf(Depth::close, 5, 5), leaf(Depth::close, 6, 6) };
    // Written for slot 2, whose buffer is the third one made; the draws below must name the same
    // slot to find these records.
    const DrawerCounts counts = drawing.write(world(), 2, 1000, 700);
    ASSERT_EQ(counts, (DrawerCounts { 2, 1, 3, 0, 0, 0 }));
    const std::string atlas = "texture 0 " + std::to_string(fixtureArt()->atlas.texture);
    struct Case {
        DrawerPass pass;
        std::size_t first;
        int count;
    };
    for (const Case& c : { Case { DrawerPass::back, 0, 2 }, Case { DrawerPass::middle, 2, 1 },
             Case { DrawerPass::front, 3, 3 } }) {
        gpu.calls.clear();
        drawing.draw(c.pass, counts, 2, gpu);
        // The first pass also uploads the slot's records, so its log is longer than that of the
        // later passes. Only the last four calls, which every pass shares, are compared.
        ASSERT_GE(gpu.calls.size(), 4u);
        const std::vector<std::string> tail(gpu.calls.end() - 4, gpu.calls.end());
        // The offset skips the runs before this one: the front run starts after 2 + 1 = 3 records.
        const std::vector<std::string> expected { "pipeline foliage", atlas,
            "buffer 3 @" + std::to_string(c.first * sizeof(FoliageInstance)),
            "triangles 96 x" + std::to_string(c.count) };
        EXPECT_EQ(tail, expected);
    }
    gpu.calls.clear();
    drawing.draw(DrawerPass::main, counts, 2, gpu);
    // An empty run draws nothing even when its neighbours are filled, and the main pass above has
    // no foliage run at all.
    drawing.draw(DrawerPass::middle, { 2, 0, 3, 0, 0, 0 }, 2, gpu);
    EXPECT_TRUE(gpu.calls.empty());
}

} // namespace
} // namespace kelvara::app
