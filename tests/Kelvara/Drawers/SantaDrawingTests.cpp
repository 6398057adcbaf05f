// Santa's sleigh from a small fixture atlas on the recording GPU: the atlas loads whole or not at
// all, the team gallops half a stride apart, the arm follows the wave, the flight mirrors when he
// flies right, and the plain gift stands in only while the visit's gift pictures are missing.

#include "Engine/World/Simulation.hpp"
#include "Kelvara/Drawers/SantaDrawing.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Gpu/RecordingGpuCommands.hpp"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace kelvara::app {
namespace {

using testing::RecordingGpuCommands;

QString fixture(const char* name)
{
    // The macro has to expand to a string literal, because it is joined to the slash at compile
    // time.
    return QStringLiteral(KELVARA_ART_FIXTURES "/") + QString::fromLatin1(name);
}

template <class Art> std::optional<Art> loadFrom(const QString& folder, QStringList* failures = nullptr)
{
    int made = 0;
    ArtLoader loader(
        folder, [&made](const QImage&) -> GpuTextureId { return static_cast<GpuTextureId>(++made); });
    auto art = makeArt<Art>(loader);
    if (failures != nullptr)
        *failures = loader.failures();
    return art;
}

const SantaArt* fixtureSanta()
{
    // Loaded on the first call and kept until the program ends, so the pointer stays valid across
    // tests and a failed load stays null.
    static const auto art = loadFrom<SantaArt>(fixture("santa-complete"));
    return art ? &*art : nullptr;
}
const GiftArt* fixtureGifts()
{
    static const auto art = loadFrom<GiftArt>(fixture("visit-complete"));
    return art ? &*art : nullptr;
}
// The empty gift slot, which makes the drawer use the plain gift from Santa's own atlas.
const GiftArt* noGifts()
{
    return nullptr;
}

// Maps a point of the record's picture, counted from its top left, to the screen: u runs along
// col0, v along col1, and (0, 0) gives the origin.
Vec2 at(const SpriteInstance& r, double u, double v)
{
    return { r.col0.x * u + r.col1.x * v + r.origin.x, r.col0.y * u + r.col1.y * v + r.origin.y };
}

TEST(SantaArt, LoadsEveryDescribedPictureOrNothing)
{
    const SantaArt* art = fixtureSanta();
    ASSERT_NE(art, nullptr);
    EXPECT_EQ(art->pictures.size(), SantaArt::pictureNames.size());
    const SantaArt::Picture* reindeer = art->find("reindeer-2");
    ASSERT_NE(reindeer, nullptr);
    EXPECT_DOUBLE_EQ(reindeer->harnessX, 10);
    EXPECT_EQ(reindeer->texture.width, 8);
    // Without harness numbers the harness is the picture's centre.
    const SantaArt::Picture* lantern = art->find("lantern-on");
    ASSERT_NE(lantern, nullptr);
    EXPECT_DOUBLE_EQ(lantern->harnessX, 5);
    EXPECT_DOUBLE_EQ(lantern->harnessY, 10);
    EXPECT_EQ(art->strip.width, 4);
    EXPECT_EQ(art->strip.height, 8);

    QStringList failures;
    EXPECT_FALSE(loadFrom<SantaArt>(fixture("santa-missing-name"), &failures));
    EXPECT_TRUE(failures.contains(QStringLiteral("santa-art.json lacks santa-arm-wave-3")))
        << failures.join(", ").toStdString();

    // Each case breaks one thing in a fresh copy of the complete set, so a failed load can be put
    // down to that one change.
    struct Case {
        const char* what;
        const char* json; // none: the complete description
        const char* removedPicture;
    };
    for (const Case& c :
        { Case { "a picture missing", nullptr, "reindeer-4" }, Case { "not JSON", "{ \"sleigh\": ", nullptr },
            Case { "a size missing", "{ \"sleigh\": { \"width\": 3 } }", nullptr },
            Case { "a word for a number", "{ \"sleigh\": { \"width\": \"wide\", \"height\": 3 } }",
                nullptr } }) {
        QTemporaryDir folder;
        const QDir source(fixture("santa-complete"));
        for (const QString& file : source.entryList(QDir::Files))
            ASSERT_TRUE(QFile::copy(source.filePath(file), folder.filePath(file)));
        if (c.removedPicture != nullptr) {
            ASSERT_TRUE(QFile::remove(folder.filePath(QString::fromLatin1(c.removedPicture) + ".png")));
        }
        if (c.json != nullptr) {
            // The file object ends with this block, which closes it and writes out its buffer
            // before the load below reads the description.
            QFile json(folder.filePath("santa-art.json"));
            ASSERT_TRUE(json.open(QIODevice::WriteOnly | QIODevice::Truncate));
            json.write(c.json);
        }
        EXPECT_FALSE(loadFrom<SantaArt>(folder.path())) << c.what;
    }
}

TEST(SantaArt, TheReinStripIsSoftEdged)
{
    const QImage strip = SantaArt::drawStrip();
    // The alphas are the same read from either edge, so the middle of the strip is at v = 4, the
    // line the rein checks below measure along.
    const int expected[] = { 0, 128, 255, 255, 255, 255, 128, 0 };
    for (int row = 0; row < 8; ++row)
        EXPECT_NEAR(strip.pixelColor(2, row).alpha(), expected[row], 1) << row;
}

class SantaScene : public ::testing::Test {
public:
    RecordingGpuCommands gpu;
    SantaDrawing drawing { gpu, ArtSlot<SantaArt>(&fixtureSanta), ArtSlot<GiftArt>(&noGifts) };
    // The lambda runs on the spot, so the scenario is built from a finished definition inside the
    // member's initializer.
    scenario::Scenario scene { [] {
        scenario::ScenarioDef def;
        def.width = 1000;
        def.height = 700;
        def.particleLimit = 0;
        return def;
    }() };

    void SetUp() override
    {
        ASSERT_NE(fixtureSanta(), nullptr);
        scene.start(0);
        SantaFlight flight;
        flight.x = 500;
        flight.y = 200;
        flight.direction = -1;
        flight.bob = 3;
        scene.world().santaState.santa = flight;
    }
    // Valid only while a flight is set; the gift test removes it and does not call this.
    SantaFlight& flight() { return *scene.world().santaState.santa; }
    int write(int slot = 0) { return drawing.write(scene.world(), slot, 1000, 700)[0]; }
    const SpriteInstance& recordAt(int i) const
    {
        return drawing.records().staged()[static_cast<std::size_t>(i)];
    }
    GpuTextureId texture(std::string_view name) const { return fixtureSanta()->find(name)->texture.texture; }
    // A point of the sleigh frame on screen, flying left.
    Vec2 screen(double x, double y) const { return { 500 + 2.9 * x, 200 + 3 + 2.9 * y }; }
    // Where the harness of a record's picture lands.
    Vec2 harnessOf(int i, std::string_view name) const
    {
        const SantaArt::Picture& p = *fixtureSanta()->find(name);
        return at(
            recordAt(i), p.harnessX / p.width * p.texture.width, p.harnessY / p.height * p.texture.height);
    }
};

TEST_F(SantaScene, TheTeamGallopsHalfAStrideApartBehindItsReins)
{
    struct Case {
        double gallop;
        const char* lead;
        double leadY;
        const char* near;
        double nearY;
    };
    // The near reindeer shows picture floor(4 * gallop) + 1 and the lead does the same half a
    // cycle on. At 0.8 the near one is on picture 4, while the lead is at 1.3, which wraps to 0.3
    // and picture 2. Both rise by 1.5 * sin(2 pi * phase): at 0.25 the near one goes from -24 to
    // -25.5, and the lead, at 0.75, drops from -29 to -27.5.
    for (const Case& c : { Case { 0, "reindeer-3", -29, "reindeer-1", -24 },
             Case { 0.25, "reindeer-4", -27.5, "reindeer-2", -25.5 },
             Case { 0.8, "reindeer-2", -29 - 1.5 * std::sin(2 * std::numbers::pi * 0.3), "reindeer-4",
                 -24 - 1.5 * std::sin(2 * std::numbers::pi * 0.8) } }) {
        flight().gallop = c.gallop;
        ASSERT_EQ(write(), 9) << c.gallop;
        const auto& t = drawing.textures(0);
        const GpuTextureId strip = fixtureSanta()->strip.texture;
        // The order is the drawing order: the reins lie behind the reindeer, and the arm comes
        // after Santa. The other tests find records by these places, such as 3 for the near
        // reindeer, 5 for the sleigh, 7 for the arm and 8 for the lantern.
        EXPECT_EQ((std::array { t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8] }),
            (std::array { strip, strip, texture(c.lead), texture(c.near), texture("sleigh-gifts"),
                texture("sleigh"), texture("santa"), texture("santa-arm-reins"), texture("lantern-on") }))
            << c.gallop;
        const Vec2 lead = harnessOf(2, c.lead);
        EXPECT_NEAR(lead.x, screen(-134, c.leadY).x, 1e-3) << c.gallop;
        EXPECT_NEAR(lead.y, screen(-134, c.leadY).y, 1e-3) << c.gallop;
        const Vec2 near = harnessOf(3, c.near);
        EXPECT_NEAR(near.y, screen(-80, c.nearY).y, 1e-3) << c.gallop;
        // The second rein runs from behind the near reindeer to the lead's harness, 4/3 units thick.
        const SpriteInstance& rein = recordAt(1);
        EXPECT_NEAR(at(rein, 0, 4).x, screen(-90, c.nearY - 4).x, 1e-3);
        EXPECT_NEAR(at(rein, 0, 4).y, screen(-90, c.nearY - 4).y, 1e-3);
        EXPECT_NEAR(at(rein, 4, 4).x, screen(-128, c.leadY - 2).x, 1e-3);
        EXPECT_NEAR(at(rein, 4, 4).y, screen(-128, c.leadY - 2).y, 1e-3);
        // The rein is tilted, so its thickness is the length of the whole second column times the
        // strip's 8 rows: 4/3 * 2.9, about 3.87 points.
        EXPECT_NEAR(std::hypot(rein.col1.x, rein.col1.y) * 8, 4.0 / 3 * 2.9, 1e-4);
        EXPECT_FLOAT_EQ(rein.tint.r, 0.36F);
    }
}

TEST_F(SantaScene, TheArmFollowsTheWaveAndTheFirstReinTheHand)
{
    struct Case {
        int wave;
        const char* arm;
        double pivotX;
        double pivotY;
        Vec2 hand;
    };
    // Each arm picture has its shoulder at a different fraction of its size, yet that point must
    // land at (-4.5, -31.5) so that the arm stays attached. The first rein starts at the hand:
    // holding the reins, (-25, -27) is (427.5, 124.7) on screen.
    for (const Case& c : { Case { 0, "santa-arm-reins", 0.3, 0.9, { -25, -27 } },
             Case { 2, "santa-arm-wave-2", 0.62, 0.82, { -42, -29 } },
             Case { 5, "santa-arm-wave-3", 0.8, 0.78, { -42, -29 } } }) {
        flight().wave = c.wave;
        ASSERT_EQ(write(), 9);
        EXPECT_EQ(drawing.textures(0)[7], texture(c.arm)) << c.wave;
        const SpriteInstance& arm = recordAt(7);
        const Vec2 pivot = at(arm, c.pivotX * arm.size.x, c.pivotY * arm.size.y);
        EXPECT_NEAR(pivot.x, screen(-4.5, -31.5).x, 1e-3) << c.wave;
        EXPECT_NEAR(pivot.y, screen(-4.5, -31.5).y, 1e-3) << c.wave;
        EXPECT_NEAR(at(recordAt(0), 0, 4).x, screen(c.hand.x, c.hand.y).x, 1e-3) << c.wave;
        EXPECT_NEAR(at(recordAt(0), 0, 4).y, screen(c.hand.x, c.hand.y).y, 1e-3) << c.wave;
    }
}

TEST_F(SantaScene, FlyingRightMirrorsTheFlightAndTheLanternSwings)
{
    flight().time = 0.4; // a quarter of the lantern's swing
    write();
    const Vec2 leftward = harnessOf(3, "reindeer-1");
    const double lanternTurn = std::atan2(recordAt(8).col0.y, recordAt(8).col0.x);
    // The swing reaches 6 degrees, with a phase offset of 0.8. A quarter of the way through, the
    // angle is 6 * sin(pi / 2 + 0.8), about 4.2 degrees.
    EXPECT_NEAR(lanternTurn, 6 * std::numbers::pi / 180 * std::sin(std::numbers::pi / 2 + 0.8), 1e-5);
    const SpriteInstance& lantern = recordAt(8);
    // The lantern turns about its hook, half way across and 6 percent down, so that point stays at
    // (-36, -36) whatever the angle.
    const Vec2 hook = at(lantern, 0.5 * lantern.size.x, 0.06 * lantern.size.y);
    EXPECT_NEAR(hook.x, screen(-36, -36).x, 1e-3);
    EXPECT_NEAR(std::hypot(lantern.col1.x, lantern.col1.y) * lantern.size.y, 0.55 * 20 * 2.9, 1e-3);

    flight().direction = 1;
    write();
    const Vec2 rightward = harnessOf(3, "reindeer-1");
    // The mirror line is Santa's own x: the near harness at 500 - 2.9 * 80 = 268 moves to 732,
    // while its height is unchanged.
    EXPECT_NEAR(rightward.x - 500, -(leftward.x - 500), 1e-3);
    EXPECT_NEAR(rightward.y, leftward.y, 1e-3);
    EXPECT_LT(recordAt(5).col0.x, 0) << "the sleigh is mirrored";
    // A direction of zero counts as flying left.
    flight().direction = 0;
    write();
    EXPECT_NEAR(harnessOf(3, "reindeer-1").x, leftward.x, 1e-3);
}

TEST_F(SantaScene, ThePlainGiftStandsInOnlyWithoutTheVisitsGiftPictures)
{
    // Without the flight, the gift is the only thing left to write and must be record 0.
    scene.world().santaState.santa.reset();
    SantaGift gift;
    gift.x = 300;
    gift.y = 650;
    scene.world().santaState.gift = gift;
    SantaGift& g = *scene.world().santaState.gift;
    struct Case {
        SantaGift::State state;
        double stateTime;
        const char* picture;
        float alpha;
        double across;
        double bottom;
    };
    // The closed box is drawn 70 points wide: 3.5 points a unit.
    for (const Case& c : { Case { SantaGift::State::falling, 0, "gift", 1, 0.5, 650 },
             Case { SantaGift::State::resting, 1, "gift", 1, 0.5, 656.08 },
             Case { SantaGift::State::opening, 1, "gift-opening", 1, 0.5, 656.08 },
             Case { SantaGift::State::open, 1, "gift-open", 1, 0.4, 656.08 },
             Case { SantaGift::State::fading, 0.3, "gift-open", 0.5F, 0.4, 656.08 },
             Case { SantaGift::State::fading, 0.7, "gift-open", 0, 0.4, 656.08 } }) {
        g.state = c.state;
        g.stateTime = c.stateTime;
        ASSERT_EQ(write(), 1) << c.picture;
        EXPECT_EQ(drawing.textures(0)[0], texture(c.picture));
        const SpriteInstance& r = recordAt(0);
        EXPECT_FLOAT_EQ(r.tint.a, c.alpha) << c.picture;
        const Vec2 anchor = at(r, c.across * r.size.x, r.size.y);
        EXPECT_NEAR(anchor.x, 300, 1e-3) << c.picture;
        EXPECT_NEAR(anchor.y, c.bottom, 1e-3) << c.picture;
        EXPECT_NEAR(r.col0.x * r.size.x, 3.5 * fixtureSanta()->find(c.picture)->width, 1e-3) << c.picture;
    }
    g.hidden = true;
    EXPECT_EQ(write(), 0);
    g.hidden = false;
    SantaDrawing withGifts { gpu, ArtSlot<SantaArt>(&fixtureSanta), ArtSlot<GiftArt>(&fixtureGifts) };
    // Were this null, the drawer would fall back to the plain gift and write one record, so a
    // fixture that does not load is told apart from a wrong choice of picture.
    ASSERT_NE(fixtureGifts(), nullptr);
    EXPECT_EQ(withGifts.write(scene.world(), 0, 1000, 700)[0], 0) << "the visit scene draws it";
}

TEST_F(SantaScene, NothingWhileSnowPlayMeltsOrWithoutTheAtlas)
{
    scene.world().snowPlayMelts = true;
    EXPECT_EQ(write(), 0);
    scene.world().snowPlayMelts = false;
    SantaDrawing bare { gpu, ArtSlot<SantaArt>([]() -> const SantaArt* { return nullptr; }) };
    EXPECT_EQ(bare.write(scene.world(), 0, 1000, 700)[0], 0);
    EXPECT_FALSE(bare.hasArt());
    // Neither the write held back by the melting nor the drawer without art has made a buffer.
    // This has to be checked before the write below, which does.
    EXPECT_TRUE(gpu.bufferSizes.empty());
    const int count = write(1);
    gpu.calls.clear();
    // The slot has to be the one just written, here 1, since the textures are kept by slot.
    drawing.draw(DrawerPass::main, { count, 0, 0, 0, 0, 0 }, 1, gpu);
    EXPECT_EQ(std::count(gpu.calls.begin(), gpu.calls.end(), "quads 1"), 9);
    // The first write with something to show makes three buffers at once, each with room for 24
    // records, though just one slot was used.
    EXPECT_EQ(gpu.bufferSizes, (std::vector<std::size_t>(3, 24 * sizeof(SpriteInstance))));
}

} // namespace
} // namespace kelvara::app
