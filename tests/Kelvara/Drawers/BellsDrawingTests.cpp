// The jingle bells from small fixture pictures, and from the set drawn in code when one picture is
// missing: ribbons into each bell's loop, bells on their traced centres turning with their cords,
// the bow on top, on the recording GPU.

#include "Engine/Christmas/JingleBells.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Drawers/BellsDrawing.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Gpu/RecordingGpuCommands.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace kelvara::app {
namespace {

using testing::RecordingGpuCommands;

const QString fixtures = QStringLiteral(KELVARA_ART_FIXTURES "/bells");

// Each picture gets its own texture number, counted from 1, so the tests can tell pictures apart
// by number. With texturesWork false every texture is 0, which the loader takes as a failure.
std::optional<BellsArt> loadBells(const QString& folder, bool texturesWork = true)
{
    int made = 0;
    ArtLoader loader(folder, [&made, texturesWork](const QImage&) -> GpuTextureId {
        return texturesWork ? static_cast<GpuTextureId>(++made) : 0;
    });
    return makeArt<BellsArt>(loader);
}

// Loaded on the first call and kept for the whole program, so the pointer stays the same and can
// be compared. It is a plain function so that its address can serve as an ArtSlot's source.
const BellsArt* fixtureBells()
{
    static const auto art = loadBells(fixtures);
    return art ? &*art : nullptr;
}
// The folder doesn't exist, so every picture is missing and the set drawn in code takes over.
const BellsArt* drawnBells()
{
    static const auto art = loadBells(QStringLiteral("/no/such/folder"));
    return art ? &*art : nullptr;
}

// col0 is the step on screen for one picture pixel to the right, col1 for one pixel down, and
// origin is where pixel (0, 0) lands. With col0 (0.5, 0), col1 (0, 0.5) and origin (10, 20), pixel
// (4, 8) lands on (12, 24).
Vec2 at(const SpriteInstance& r, double u, double v)
{
    return { r.col0.x * u + r.col1.x * v + r.origin.x, r.col0.y * u + r.col1.y * v + r.origin.y };
}

TEST(BellsArt, PicturesLoadWithTheirTracedShapesAndAnyMissingOneGivesTheDrawnSet)
{
    const BellsArt* art = fixtureBells();
    ASSERT_NE(art, nullptr);
    EXPECT_FALSE(art->drawnInCode);
    EXPECT_EQ(art->big.width, 8);
    EXPECT_NE(art->smallLeft.texture, art->smallRight.texture);
    EXPECT_DOUBLE_EQ(art->shapes[1].radius, 0.48);
    EXPECT_DOUBLE_EQ(art->shapes[0].loopTop, 0.026);
    EXPECT_EQ(art->ribbonTint, (std::array<float, 3> { 1, 1, 1 }));

    const QStringList names { "bells-bow", "bell-big", "bell-small-1", "bell-small-2", "bells-ribbon" };
    // Each round copies four of the five pictures into a fresh folder. The set is all or nothing:
    // one gap discards the four good pictures too, so the two styles never mix.
    for (const QString& missing : names) {
        QTemporaryDir folder;
        for (const QString& name : names) {
            if (name != missing) {
                ASSERT_TRUE(QFile::copy(fixtures + '/' + name + ".png", folder.filePath(name + ".png")));
            }
        }
        const auto drawn = loadBells(folder.path());
        ASSERT_TRUE(drawn) << missing.toStdString();
        EXPECT_TRUE(drawn->drawnInCode);
        // One bell picture for all three, the code-drawn bow and ribbon, the red tint.
        EXPECT_EQ(drawn->big.width, 128);
        EXPECT_EQ(drawn->smallLeft.texture, drawn->big.texture);
        EXPECT_EQ(drawn->smallRight.texture, drawn->big.texture);
        EXPECT_EQ(drawn->bow.width, 192);
        EXPECT_EQ(drawn->bow.height, 90);
        EXPECT_EQ(drawn->ribbon.width, 4);
        EXPECT_EQ(drawn->ribbonTint, (std::array<float, 3> { 0.72F, 0.08F, 0.17F }));
        EXPECT_DOUBLE_EQ(drawn->shapes[2].midY, 0.53);
    }
    // When not even the drawn set can become textures, there are no bells.
    EXPECT_FALSE(loadBells(QStringLiteral("/no/such/folder"), false));
}

TEST(BellsArt, TheDrawnSetHasABellBodyABowAndASoftEdgedRibbon)
{
    const QImage bell = BellsArt::drawBell();
    // The body's traced centre (0.5, 0.53 from the top) is gold and opaque; the corners are clear.
    const QColor body = bell.pixelColor(64, 68);
    // With 128 pixels to a side, 0.5 gives column 64 and 0.53 gives 67.84, rounded to row 68.
    EXPECT_EQ(body.alpha(), 255);
    EXPECT_GT(body.redF(), body.blueF() + 0.2);
    for (const QPoint corner : { QPoint(1, 1), QPoint(126, 1), QPoint(1, 126), QPoint(126, 126) })
        EXPECT_EQ(bell.pixelColor(corner).alpha(), 0);
    // The loop on top: stroked at 18 px below the top, open in its middle.
    EXPECT_GT(bell.pixelColor(64, 128 - 126 + 1).alpha(), 128);
    const QImage bow = BellsArt::drawBow();
    // The row is counted up from the bottom: 50 above the lower edge of a picture 90 high is row
    // 40 from the top. Column 96 is half of 192.
    EXPECT_EQ(bow.pixelColor(96, 90 - 50).alpha(), 255); // the knot
    EXPECT_EQ(bow.pixelColor(2, 2).alpha(), 0);
    const QImage ribbon = BellsArt::drawRibbon();
    // Rows from the top: clear, 0.6, four opaque, 0.6, clear.
    const int expected[] = { 0, 153, 255, 255, 255, 255, 153, 0 };
    // An alpha of 0.6 is 0.6 × 255 = 153, and the tolerance of 1 leaves room for rounding.
    for (int row = 0; row < 8; ++row)
        EXPECT_NEAR(ribbon.pixelColor(1, row).alpha(), expected[row], 1) << row;
}

class BellsScene : public ::testing::Test {
public:
    RecordingGpuCommands gpu;
    scenario::Scenario scene { [] {
        scenario::ScenarioDef def;
        def.width = 1000;
        def.height = 700;
        def.particleLimit = 0;
        return def;
    }() };

    // Also called by hand in the middle of a test to undo its changes, so it must set everything
    // the tests alter. The middle bell is tilted by 0.3 so that a wrong turn or sign shows up,
    // which an upright bell would hide.
    void SetUp() override
    {
        ASSERT_NE(fixtureBells(), nullptr);
        scene.start(0);
        BellState& state = scene.world().bellState;
        state.bells = JingleBells::init(0);
        state.bells->extend = 1;
        state.bells->bells[1].angle = 0.3;
        state.bellsAnchor = Vec2 { 700, 60 };
    }
    // Looks the bells up afresh on each call, so it stays right after SetUp replaces them. It must
    // not be used while the field is reset.
    JingleBells& bells() { return *scene.world().bellState.bells; }
};

TEST_F(BellsScene, RibbonsBellsAndBowHangWhereTheModelPutsThem)
{
    for (const BellsArt* art : { fixtureBells(), drawnBells() }) {
        ASSERT_NE(art, nullptr);
        BellsDrawing drawing(gpu, ArtSlot<BellsArt>(art == fixtureBells() ? &fixtureBells : &drawnBells));
        bells().opacity = 0.5;
        const Simulation& world = scene.world();
        // Three ribbons, three bells and the bow make 7. The test stops here on any other count,
        // because the code below indexes records 0 to 6.
        ASSERT_EQ(drawing.write(world, 0, 1000, 700)[0], 7);
        const auto& r = drawing.records().staged();
        const auto& t = drawing.textures(0);
        const GpuTextureId ribbon = art->ribbon.texture;
        // The order is also the drawing order, so bells cover the ribbon ends and the bow covers
        // the top. Ribbon i and bell 3 + i belong together, and i == 1 is the big bell.
        EXPECT_EQ((std::array { t[0], t[1], t[2], t[3], t[4], t[5], t[6] }),
            (std::array { ribbon, ribbon, ribbon, art->smallLeft.texture, art->big.texture,
                art->smallRight.texture, art->bow.texture }));
        for (int i = 0; i < 7; ++i)
            EXPECT_FLOAT_EQ(r[static_cast<std::size_t>(i)].tint.a, 0.5F) << i;
        // The opacity goes into alpha alone: red stays 0.72 for the drawn set and is not halved to
        // 0.36.
        EXPECT_FLOAT_EQ(r[0].tint.r, art->ribbonTint[0]);

        for (int i = 0; i < 3; ++i) {
            const JingleBell& bell = bells().bells[static_cast<std::size_t>(i)];
            const BellsArt::Geometry& g = art->shapes[static_cast<std::size_t>(i)];
            const Vec2 tie = bellTiePoint(world, i);
            const Vec2 centre = bellCenter(world, i);
            // The traced centre on the bell's centre; the traced radius is the bell's radius.
            const SpriteInstance& b = r[static_cast<std::size_t>(3 + i)];
            // The traced shape is stored as fractions of the picture, so it is multiplied by the
            // picture's size to get pixels. This lets one formula serve the small fixtures and the
            // 128-pixel drawn bell.
            const Vec2 traced = at(b, b.size.x * g.midX, b.size.y * g.midY);
            EXPECT_NEAR(traced.x, centre.x, 1e-3) << i;
            EXPECT_NEAR(traced.y, centre.y, 1e-3) << i;
            // The length of col0 is the scale in points per picture pixel, and a rotation doesn't
            // change it, so the tilted bell can be measured like the others.
            EXPECT_NEAR(std::hypot(b.col0.x, b.col0.y) * b.size.x * g.radius, bell.radius, 1e-3) << i;
            EXPECT_NEAR(std::atan2(b.col0.y, b.col0.x), -bell.angle, 1e-5) << i;
            // The ribbon starts at the tie point and ends one point inside the loop's top.
            const SpriteInstance& ribbonRecord = r[static_cast<std::size_t>(i)];
            // Half the picture's height is the ribbon's centre line; it runs from the left edge at
            // the tie point to the right edge at the loop.
            const Vec2 start = at(ribbonRecord, 0, ribbonRecord.size.y / 2);
            const Vec2 end = at(ribbonRecord, ribbonRecord.size.x, ribbonRecord.size.y / 2);
            EXPECT_NEAR(start.x, tie.x, 1e-3) << i;
            EXPECT_NEAR(start.y, tie.y, 1e-3) << i;
            // The loop's height above the centre, measured in traced radii and scaled to the bell.
            // If the loop is 60 pixels up and the radius is 50 pixels, a bell of radius 10 has its
            // loop 12 points up, and the ribbon ends 11 points from the centre.
            const double loopRise = b.size.y * (g.midY - g.loopTop) / (b.size.x * g.radius) * bell.radius;
            EXPECT_NEAR(std::hypot(centre.x - end.x, centre.y - end.y), loopRise - 1, 1e-3) << i;
            EXPECT_NEAR(std::hypot(ribbonRecord.col1.x, ribbonRecord.col1.y) * ribbonRecord.size.y,
                i == 1 ? 4.6 : 3.8, 1e-4);
        }
        // The bow: 84 points wide, its top edge's middle on the anchor.
        const SpriteInstance& bow = r[6];
        // The drawn bow is 192 pixels wide, so its scale comes to 84 / 192 = 0.4375.
        EXPECT_NEAR(bow.col0.x * bow.size.x, 84, 1e-3);
        EXPECT_NEAR(at(bow, bow.size.x / 2, 0).x, 700, 1e-3);
        EXPECT_NEAR(at(bow, bow.size.x / 2, 0).y, 60, 1e-3);
    }
}

TEST_F(BellsScene, DroppingInShortCordsHaveNoRibbonAndTheBowFadesIn)
{
    BellsDrawing drawing(gpu, ArtSlot<BellsArt>(&fixtureBells));
    struct Case {
        double extend;
        int ribbons;
        float bowAlpha;
    };
    // The bow's alpha is 2.5 times extend, capped at 1: 0.2 gives 0.5, 0.26 gives 0.65, and 0.4
    // already gives 1. An extend above 1 changes nothing more here.
    for (const Case& c :
        { Case { 0.2, 0, 0.5F }, Case { 0.26, 1, 0.65F }, Case { 0.4, 3, 1 }, Case { 1.1, 3, 1 } }) {
        bells().extend = c.extend;
        const int count = drawing.write(scene.world(), 1, 1000, 700)[0];
        // The three bells and the bow are there in every case, so only the ribbons vary: 0.26
        // gives 1 + 4 = 5 records. The bow stays last, at count - 1.
        EXPECT_EQ(count, c.ribbons + 4) << c.extend;
        EXPECT_NEAR(drawing.records().staged()[static_cast<std::size_t>(count - 1)].tint.a, c.bowAlpha, 1e-5)
            << c.extend;
        EXPECT_EQ(drawing.textures(1)[static_cast<std::size_t>(count - 1)], fixtureBells()->bow.texture);
    }
}

TEST_F(BellsScene, NothingWithoutBellsAnchorOpacityOrExtend)
{
    BellsDrawing drawing(gpu, ArtSlot<BellsArt>(&fixtureBells));
    // Each case spoils one condition, expects no records, and then restores the scene through
    // SetUp so that the next case tests its own condition alone.
    const auto nothing = [&](const char* what) {
        EXPECT_EQ(drawing.write(scene.world(), 0, 1000, 700)[0], 0) << what;
        SetUp();
    };
    // Not quite zero on purpose: a barely visible opacity, like the tiny extend below, already
    // counts as nothing to draw.
    bells().opacity = 0.01;
    nothing("faded out");
    bells().extend = 0.01;
    nothing("drawn up");
    scene.world().bellState.bellsAnchor.reset();
    nothing("no anchor");
    scene.world().bellState.bells.reset();
    nothing("no bells");
    // An empty write must return before it creates any buffer, so four of them in a row leave no
    // sizes recorded.
    EXPECT_TRUE(gpu.bufferSizes.empty());
    BellsDrawing bare(gpu, ArtSlot<BellsArt>([]() -> const BellsArt* { return nullptr; }));
    EXPECT_EQ(bare.write(scene.world(), 0, 1000, 700)[0], 0);
}

TEST_F(BellsScene, DrawsOneSpritePerCall)
{
    BellsDrawing drawing(gpu, ArtSlot<BellsArt>(&fixtureBells));
    const int count = drawing.write(scene.world(), 2, 1000, 700)[0];
    // Drops whatever write recorded, so the positions and counts below refer to draw alone.
    gpu.calls.clear();
    drawing.draw(DrawerPass::main, { count, 0, 0, 0, 0, 0 }, 2, gpu);
    // Neighbouring sprites may use different textures, so each record gets its own call for one
    // quad and no batch is formed.
    EXPECT_EQ(std::count(gpu.calls.begin(), gpu.calls.end(), "quads 1"), count);
    EXPECT_EQ(gpu.calls[1], "pipeline sprite");
    EXPECT_EQ(gpu.calls.back(), "quads 1");
    // A single write has already made three buffers of equal size. Each has room for eight
    // records, one more than the seven of a full set.
    EXPECT_EQ(gpu.bufferSizes, (std::vector<std::size_t>(3, 8 * sizeof(SpriteInstance))));
}

} // namespace
} // namespace kelvara::app
