// Santa's visit scene on the recording GPU with fixture pictures, glows drawn in code and captions
// from a stand-in: the victory's flash, ring, sweep, confetti and praise word, the stars, the
// near-miss and hint captions, and the gift from falling to open.

#include "Engine/Toys/Slingshot.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Drawers/SantaVisitDrawing.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Gpu/RecordingGpuCommands.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace kelvara::app {
namespace {

using testing::RecordingGpuCommands;
constexpr double pi = std::numbers::pi;

// Loads one art set without a GPU: each picture the loader hands over gets the next number
// counting up from firstTexture. The sets start at 1, 100, 200, 300 and 400, so a texture id in a
// failed comparison tells which set it came from.
template <class Art> std::optional<Art> loadFrom(const char* set, int firstTexture)
{
    int made = firstTexture;
    ArtLoader loader(QStringLiteral(KELVARA_ART_FIXTURES "/") + QString::fromLatin1(set),
        [&made](const QImage&) -> GpuTextureId { return static_cast<GpuTextureId>(made++); });
    return makeArt<Art>(loader);
}
// Stands in for a picture set that could not be loaded. Its address goes into an ArtSlot where a
// test wants that set absent.
template <class Art> const Art* none()
{
    return nullptr;
}
// The art is a function-local static, so it loads on the first call and every later call returns
// the same pointer. An empty optional becomes null, which SetUp checks. The other four holders
// below work the same way.
const GlowArt* glowArt()
{
    static const auto art = loadFrom<GlowArt>("no-folder-needed", 1); // sparkle 1 … halo 6
    return art ? &*art : nullptr;
}
const GiftArt* giftArt()
{
    static const auto art = loadFrom<GiftArt>("visit-complete", 100);
    return art ? &*art : nullptr;
}
const WishArt* wishArt()
{
    static const auto art = loadFrom<WishArt>("visit-complete", 200);
    return art ? &*art : nullptr;
}
const SantaArt* santaArt()
{
    static const auto art = loadFrom<SantaArt>("santa-complete", 300);
    return art ? &*art : nullptr;
}
const BellsArt* bellsArt()
{
    static const auto art = loadFrom<BellsArt>("bells", 400);
    return art ? &*art : nullptr;
}

// These ids rest on the order in which the glows are made, counting from the 1 passed in
// glowArt(). If that order changes, these constants must change with it.
constexpr GpuTextureId sparkle = 1;
constexpr GpuTextureId ring = 2;
constexpr GpuTextureId band = 3;
constexpr GpuTextureId beam = 4;
constexpr GpuTextureId paper = 5;
constexpr GpuTextureId halo = 6;

// Carries a point from the record's own units to the screen: u runs along col0, v along col1, then
// the origin is added. With u and v at half the size this gives the centre, with u = 0 a point on
// the left edge.
Vec2 at(const SpriteInstance& r, double u, double v)
{
    return { r.col0.x * u + r.col1.x * v + r.origin.x, r.col0.y * u + r.col1.y * v + r.origin.y };
}
Vec2 centreOf(const SpriteInstance& r)
{
    return at(r, r.size.x / 2, r.size.y / 2);
}
// The length of col0 is the number of points per unit across, so the result holds for any turn. A
// col0 of (0.6, 0.8) has length 1 and gives size.x itself.
double widthOf(const SpriteInstance& r)
{
    return std::hypot(r.col0.x, r.col0.y) * r.size.x;
}

// A 1000 × 700 world with a complete set of pictures. Tests set fields of the world directly, call
// write() and then read back the staged records and their textures. Members are destroyed in
// reverse order, so the drawing goes before the caption map that its caption source writes to.
class VisitScene : public ::testing::Test {
public:
    RecordingGpuCommands gpu;
    // Filled as the drawing asks for captions, so a text is found here only after a write that
    // needed it.
    std::map<QString, GpuTextureId> captionTextures;
    scenario::Scenario scene { [] {
        scenario::ScenarioDef def;
        def.width = 1000;
        def.height = 700;
        // No particles, so the scene holds only what a test puts into it.
        def.particleLimit = 0;
        return def;
    }() };
    std::unique_ptr<SantaVisitDrawing> drawing;

    // Builds the full set of sources anew on each call, so a test can swap one slot for none() and
    // leave the rest as they are.
    VisitSources sources()
    {
        VisitSources s;
        s.glow = ArtSlot<GlowArt>(&glowArt);
        s.gifts = ArtSlot<GiftArt>(&giftArt);
        s.bells = ArtSlot<BellsArt>(&bellsArt);
        s.wish = ArtSlot<WishArt>(&wishArt);
        s.santa = ArtSlot<SantaArt>(&santaArt);
        // Captions six points a letter, their size tall; textures from 900 on.
        s.captions = [this](const QString& text, TextSprites::Style, double size) {
            // try_emplace keeps the id of a text asked for before. A new text gets 900 plus the
            // number of texts so far, so the first is 900 and the second 901.
            const auto id
                = captionTextures.try_emplace(text, static_cast<GpuTextureId>(900 + captionTextures.size()));
            // The width depends on the letters alone: "Open me" has seven, so it is 42 points wide
            // at any size.
            return std::optional<TextSprites::Sprite>(
                TextSprites::Sprite { id.first->second, 6.0 * text.size(), size });
        };
        // The tests compare captions with their English texts, so the language must not depend on
        // the machine.
        s.language = [] { return std::string("en"); };
        return s;
    }
    void SetUp() override
    {
        // The tests dereference these holders without asking again. A fatal failure here keeps the
        // test body from running on a null pointer.
        ASSERT_NE(glowArt(), nullptr);
        ASSERT_NE(giftArt(), nullptr);
        ASSERT_NE(wishArt(), nullptr);
        ASSERT_NE(santaArt(), nullptr);
        ASSERT_NE(bellsArt(), nullptr);
        drawing = std::make_unique<SantaVisitDrawing>(gpu, sources());
        scene.start(0);
        world().time = 10.2; // away from a glint
    }
    Simulation& world() { return scene.world(); }
    // Returns the first of the counts per pass, the one that draw() is later given for the main
    // pass. The size passed matches the scenario's.
    int write(int slot = 0) { return drawing->write(world(), slot, 1000, 700)[0]; }
    const SpriteInstance& recordAt(int i) const
    {
        return drawing->records().staged()[static_cast<std::size_t>(i)];
    }
    // Copies the first count textures of slot 0, so it fits only a write to that slot. In
    // written(write()) the argument is evaluated first, so the textures read are those of the new
    // write.
    std::vector<GpuTextureId> written(int count) const
    {
        const auto& all = drawing->textures(0);
        return { all.begin(), all.begin() + count };
    }
    // Throws if the caption was never asked for, so call it after the write that should show it.
    GpuTextureId captionTexture(const char* text) { return captionTextures.at(QString::fromUtf8(text)); }
    // Puts a fresh victory in place of the last one, t seconds old, with the hit at (400, 120).
    // The seed picks the praise word unless firstTry is set.
    void victory(double t, int seed = 0, bool firstTry = false)
    {
        BellVictory v;
        v.t = t;
        v.hitX = 400;
        v.hitY = 120;
        v.wordSeed = seed;
        v.firstTry = firstTry;
        world().bellState.victory = v;
    }
    // Stands the gift at (500, 640) and returns a reference into the world, so a test can go on
    // changing the same gift between writes.
    SantaGift& gift(SantaGift::State state, double stateTime)
    {
        SantaGift g;
        g.x = 500;
        g.y = 640;
        g.state = state;
        g.stateTime = stateTime;
        world().santaState.gift = g;
        return *world().santaState.gift;
    }
};

TEST_F(VisitScene, TheVictoryFlashesRingsAndSweepsTheScreen)
{
    struct Case {
        const char* what;
        double t;
        bool reduceMotion;
        std::vector<GpuTextureId> textures;
    };
    // Reduced motion keeps the flash but drops the ring and the sweep. At 0.5 s the hit is over
    // and the sweep has not begun, so nothing is written.
    for (const Case& c : { Case { "the hit", 0.03, false, { sparkle, ring } },
             Case { "the hit, reduced motion", 0.03, true, { sparkle } }, Case { "between", 0.5, false, {} },
             Case { "the sweep", 1.0, false, { band } },
             Case { "the sweep, reduced motion", 1.0, true, {} } }) {
        world().reduceMotion = c.reduceMotion;
        victory(c.t);
        world().bellState.bellsAnchor.reset(); // no praise word
        EXPECT_EQ(written(write()), c.textures) << c.what;
    }
    world().reduceMotion = false;
    victory(0.03);
    world().bellState.bellsAnchor.reset();
    write();
    // Record 0 is the flash and record 1 the ring. With these numbers the ring is 4 + 6 = 10
    // points wide at 0.03 s and its alpha is about 0.829.
    EXPECT_FLOAT_EQ(recordAt(0).tint.a, 0.9F);
    EXPECT_NEAR(widthOf(recordAt(0)), 70, 1e-3);
    EXPECT_NEAR(widthOf(recordAt(1)), 4 + 240 * 0.025, 1e-3);
    EXPECT_NEAR(recordAt(1).tint.a, 0.85 * 0.975, 1e-5);
    EXPECT_FLOAT_EQ(recordAt(1).tint.g, 0.82F);
    EXPECT_NEAR(centreOf(recordAt(1)).x, 400, 1e-3);
    // The sweep: a band 1.5 diagonals long, 320 points thick, tilted 55°, at 0.18 sin(π p).
    victory(1.0);
    write();
    const SpriteInstance& sweep = recordAt(0);
    const double d = std::hypot(1000, 700);
    // The diagonal is about 1220.7 points, so the band is about 1831 long and still crosses the
    // whole screen when tilted.
    EXPECT_NEAR(widthOf(sweep), 1.5 * d, 1e-2);
    // The angle is negative because y grows downwards: the band rises towards the right.
    EXPECT_NEAR(std::atan2(sweep.col0.y, sweep.col0.x), -55 * pi / 180, 1e-5);
    // At 1.0 s the sweep is 0.4 s into its 0.9 s, so the sine is taken at 80° and the alpha is
    // about 0.177.
    EXPECT_NEAR(sweep.tint.a, 0.18 * std::sin(pi * 0.4 / 0.9), 1e-5);
}

TEST_F(VisitScene, ConfettiSparklesAndFallingBellsFollowTheirPieces)
{
    Confetti card;
    card.x = 100;
    card.y = 200;
    // A quarter turn of the flip shows the card edge on, where its plain cosine width would be
    // nothing.
    card.flip = pi / 2;
    card.colour = 6;
    card.size = 20;
    card.age = 1;
    card.life = 3;
    // Same piece but for the star flag and the angle, so the different picture and width come from
    // the flag.
    Confetti star = card;
    star.star = true;
    star.angle = 0.4;
    world().bellState.confetti = { card, star };
    GoldSparkle glint;
    glint.x = 50;
    glint.y = 60;
    glint.size = 5;
    glint.life = 1;
    glint.age = 0.3;
    world().bellState.goldSparkles = { glint };
    FallingBell bow;
    bow.kind = FallingBell::bowKind;
    bow.x = 300;
    bow.y = 300;
    FallingBell big;
    big.kind = 1;
    big.x = 330;
    big.y = 310;
    big.radius = 17;
    big.angle = 0.5;
    // The bells are written before the confetti and the gold sparkles, in the order of this list,
    // which gives records 0 to 4 used below.
    world().bellState.fallingBells = { big, bow };

    ASSERT_EQ(write(), 5);
    EXPECT_EQ(written(5),
        (std::vector<GpuTextureId> {
            bellsArt()->big.texture, bellsArt()->bow.texture, paper, sparkle, sparkle }));
    // The big bell's traced centre on the piece, its body as wide as its radius, turned back by its angle.
    const BellsArt::Geometry& g = bellsArt()->shapes[1];
    const SpriteInstance& bell = recordAt(0);
    const Vec2 traced = at(bell, g.midX * bell.size.x, g.midY * bell.size.y);
    EXPECT_NEAR(traced.x, 330, 1e-3);
    EXPECT_NEAR(widthOf(bell) * g.radius, 17, 1e-3);
    EXPECT_NEAR(std::atan2(bell.col0.y, bell.col0.x), -0.5, 1e-5);
    EXPECT_NEAR(widthOf(recordAt(1)), 84, 1e-3);
    // A card on its edge keeps 0.15 of its width, in its colour.
    const SpriteInstance& paperRecord = recordAt(2);
    EXPECT_NEAR(widthOf(paperRecord), 0.15 * 20, 1e-3);
    // The flip squeezes the width alone: the height stays at 0.7 of the size, 14 points for 20.
    EXPECT_NEAR(std::hypot(paperRecord.col1.x, paperRecord.col1.y) * paperRecord.size.y, 14, 1e-3);
    EXPECT_FLOAT_EQ(paperRecord.tint.r, 0.86F);
    // The expected alpha comes from the piece's own opacity(), so this checks that the drawer uses
    // it and not the curve itself.
    EXPECT_NEAR(paperRecord.tint.a, card.opacity(), 1e-5);
    EXPECT_NEAR(widthOf(recordAt(3)), 40, 1e-3);
    EXPECT_NEAR(widthOf(recordAt(4)), 12, 1e-3);
    EXPECT_NEAR(recordAt(4).tint.a, glint.brightness(), 1e-5);

    // Without the bells' pictures only the bells are missing.
    SantaVisitDrawing noBells(gpu, [&] {
        VisitSources s = sources();
        s.bells = ArtSlot<BellsArt>(&none<BellsArt>);
        return s;
    }());
    // Two of the five records were bells, so three are left.
    EXPECT_EQ(noBells.write(world(), 0, 1000, 700)[0], 3);
}

TEST_F(VisitScene, ThePraiseWordIsChosenOncePerVictoryAndNeverTwiceRunning)
{
    world().bellState.bellsAnchor = Vec2 { 600, 40 };
    struct Step {
        int seed;
        bool firstTry;
        const char* shown;
    };
    // Each step is a new victory. Seeds 4 and 9 must show different words, and a first try shows
    // its own word whatever the seed.
    for (const Step& s : { Step { 4, false, "Santa heard that!" }, Step { 9, false, "Bullseye!" },
             Step { 10, true, "First try!" }, Step { 16, false, "What a shot!" } }) {
        victory(0.08, s.seed, s.firstTry);
        EXPECT_EQ(written(write()), (std::vector<GpuTextureId> { ring })) << "no word before 0.1 s";
        // Same seed, later time: by 0.5 s the ring is gone and the word is the only record.
        victory(0.5, s.seed, s.firstTry);
        ASSERT_EQ(write(), 1) << s.seed;
        EXPECT_EQ(drawing->word().toStdString(), s.shown);
        EXPECT_EQ(drawing->textures(0)[0], captionTexture(s.shown));
        const SpriteInstance& word = recordAt(0);
        EXPECT_NEAR(centreOf(word).x, 600, 1e-3);
        // The word is centred 70 points below the bells' anchor at y = 40.
        EXPECT_NEAR(centreOf(word).y, 110, 1e-3);
    }

    // Pop, hold, drift and fade.
    struct Frame {
        double t;
        bool reduceMotion;
        double scale;
        double alpha;
        double lift;
    };
    // Times are written as the 0.1 s delay plus a share of the 0.25 s pop. At 0.3 of the pop the
    // scale is 0.6 + 0.25 = 0.85, at 0.8 it has passed its peak of 1.1 and is back to 1.05.
    // Reduced motion holds the scale at 1 and fades in with the pop's share. The last frame is
    // halfway through a 0.4 s fade, so the alpha is 0.5 and the word has risen 10 points.
    for (const Frame& f : { Frame { 0.1 + 0.25 * 0.3, false, 0.6 + 0.5 * 0.3 / 0.6, 0.9, 0 },
             Frame { 0.1 + 0.25 * 0.8, false, 1.1 - 0.1 * 0.2 / 0.4, 1, 0 },
             Frame { 0.1 + 0.25 * 0.3, true, 1, 0.3, 0 }, Frame { 1.0, false, 1, 1, 0 },
             Frame { 0.1 + 1.25 + 0.2, false, 1, 0.5, 10 } }) {
        world().reduceMotion = f.reduceMotion;
        victory(f.t, 15);
        // The word comes last, after the ring of the hit while that still spreads.
        const int n = write();
        // The count is left open because other parts of the victory share some of these times: at
        // 1.0 s the sweep's band is written too.
        ASSERT_GE(n, 1) << f.t;
        // Looks the texture up by the word the drawing reports, so the check does not depend on
        // which word seed 15 gives.
        EXPECT_EQ(drawing->textures(0)[static_cast<std::size_t>(n - 1)], captionTextures.at(drawing->word()));
        const SpriteInstance& word = recordAt(n - 1);
        EXPECT_NEAR(widthOf(word), f.scale * 6.0 * drawing->word().size(), 1e-3) << f.t;
        EXPECT_NEAR(word.tint.a, f.alpha, 1e-5) << f.t;
        EXPECT_NEAR(centreOf(word).y, 110 - f.lift, 1e-3) << f.t;
    }
    // 1.25 s after the pop's start plus the 0.4 s fade is the end of the word, and by then the
    // sweep is over as well.
    victory(0.1 + 1.65, 15);
    EXPECT_EQ(write(), 0);
}

TEST_F(VisitScene, TheWishStarsShineWithTheirPicturesOrAsGoldSparkles)
{
    WishStar star;
    star.x = 300;
    star.y = 250;
    star.age = 0.5;
    world().santaState.wishStar = star;
    ASSERT_EQ(write(), 5);
    EXPECT_EQ(
        written(5), (std::vector<GpuTextureId> { halo, wishArt()->star.texture, sparkle, sparkle, sparkle }));
    // At age 0.5 the sine is about -0.978, so the halo has shrunk to about 77 of its 110 points.
    EXPECT_NEAR(widthOf(recordAt(0)), (0.85 + 0.15 * std::sin(4.5)) * 110, 1e-3);
    EXPECT_NEAR(centreOf(recordAt(2)).x, 300 + 26 * std::cos(0.8), 1e-3);
    // Reduced motion drops the three circling sparkles and holds the halo at its full 110 points.
    world().reduceMotion = true;
    ASSERT_EQ(write(), 2);
    EXPECT_NEAR(widthOf(recordAt(0)), 110, 1e-3);

    // The corner star beside the bells, and its caption while the pointer rests on it.
    world().santaState.wishStar.reset();
    // The corner star hangs off the bells, so it is given both the bells and their anchor. It sits
    // 76 points to the right of that anchor.
    world().santaState.wishCornerStar = true;
    world().bellState.bells = JingleBells::init(0);
    world().bellState.bellsAnchor = Vec2 { 600, 40 };
    ASSERT_EQ(write(), 2);
    EXPECT_NEAR(centreOf(recordAt(1)).x, 676, 1e-3);
    EXPECT_NEAR(widthOf(recordAt(1)), 16, 1e-3);
    world().pointer.present = true;
    // Four points right of the star's centre at 676, close enough to count as resting on it.
    world().pointer.x = 680;
    world().pointer.y = 75;
    ASSERT_EQ(write(), 3);
    // The text has 23 letters, so the caption is 138 points wide.
    const double w = 6.0 * QStringLiteral("Your wish is with Santa").size();
    EXPECT_EQ(drawing->textures(0)[2], captionTexture("Your wish is with Santa"));
    // Takes the middle of the caption's left edge, which starts 16 points right of the star's
    // centre.
    EXPECT_NEAR(at(recordAt(2), 0, recordAt(2).size.y / 2).x, 676 + 16, 1e-3);
    EXPECT_NEAR(widthOf(recordAt(2)), w, 1e-3);

    SantaVisitDrawing noWish(gpu, [&] {
        VisitSources s = sources();
        s.wish = ArtSlot<WishArt>(&none<WishArt>);
        return s;
    }());
    // Without the pointer the caption goes, leaving two records. The second is the star, here a
    // sparkle 18 points wide in place of the 16 point picture.
    world().pointer.present = false;
    ASSERT_EQ(noWish.write(world(), 0, 1000, 700)[0], 2);
    EXPECT_EQ(noWish.textures(0)[1], sparkle);
    EXPECT_NEAR(widthOf(noWish.records().staged()[1]), 18, 1e-3);
}

TEST_F(VisitScene, SoCloseRisesAndTheHintArcsFromThePouchToTheBigBell)
{
    world().time = 20;
    // The moment began 0.7 s ago, half of its 1.4 s. It starts 10 points below its y of 300 and
    // has risen 13 by now.
    world().bellState.soClose = SoCloseMoment { 200, 300, 20 - 0.7 };
    ASSERT_EQ(write(), 1);
    EXPECT_EQ(drawing->textures(0)[0], captionTexture("So close!"));
    EXPECT_NEAR(centreOf(recordAt(0)).y, 310 - 13, 1e-3);
    EXPECT_NEAR(recordAt(0).tint.a, 1, 1e-5);
    world().time = 20 + 0.7 - 0.1;
    write();
    // With 0.1 s left the alpha is 2.5 × 0.1 / 1.4, about 0.18. The factor 2.5 keeps the caption
    // at full strength until the last two fifths.
    EXPECT_NEAR(recordAt(0).tint.a, 2.5 * 0.1 / 1.4, 1e-5);
    world().time = 21.5;
    EXPECT_EQ(write(), 0);

    Slingshot slingshot;
    slingshot.x = 200;
    slingshot.y = 650;
    slingshot.phase = Slingshot::Phase::standing;
    world().toys.slingshot = slingshot;
    world().bellState.bells = JingleBells::init(0);
    // The hint aims at the big bell, so the bells are let fully down first.
    world().bellState.bells->extend = 1;
    world().bellState.bellsAnchor = Vec2 { 700, 40 };
    struct Case {
        double a;
        double light;
    };
    // 1.599 and 1.6 lie on either side of the join between two pulses: the light has fallen to
    // nothing at one and starts again at full at the other.
    for (const Case& c :
        { Case { 0.2, 0.5 }, Case { 0.4, 1 }, Case { 1.599, 0 }, Case { 1.6, 1 }, Case { 2.4, 0.5 } }) {
        world().bellState.bellsHintAt = 30;
        world().time = 30 + c.a;
        const int count = write();
        if (c.light < 0.01) {
            // Between the pulses the dots are too faint to write; the caption stays.
            EXPECT_EQ(written(count), (std::vector<GpuTextureId> { captionTexture("Ring the bells!") }));
            continue;
        }
        // Fifteen dots and the caption, which comes last.
        ASSERT_EQ(count, 16) << c.a;
        EXPECT_NEAR(recordAt(0).tint.a, 0.9 * c.light, 0.01) << c.a;
        // Both ends are asked of the world, and the first and last dots need only lie within a
        // fifth of the straight distance from them, which leaves the bend of the arc free.
        const Vec2 pouch = world().toys.slingshot->pouchPosition(false);
        const Vec2 bell = bellCenter(world(), 1);
        // The dots run from beside the pouch to beside the big bell.
        EXPECT_LT(std::hypot(centreOf(recordAt(0)).x - pouch.x, centreOf(recordAt(0)).y - pouch.y),
            std::hypot(bell.x - pouch.x, bell.y - pouch.y) / 5)
            << c.a;
        EXPECT_LT(std::hypot(centreOf(recordAt(14)).x - bell.x, centreOf(recordAt(14)).y - bell.y),
            std::hypot(bell.x - pouch.x, bell.y - pouch.y) / 5)
            << c.a;
        EXPECT_EQ(drawing->textures(0)[15], captionTexture("Ring the bells!"));
        EXPECT_NEAR(centreOf(recordAt(15)).y, pouch.y - 40, 1e-3);
    }
}

TEST_F(VisitScene, ARestingBoxBobsGlintsAndReadsItsTag)
{
    // The box is 70 points wide and keeps its proportions, so it is 87.5 high.
    const double closedHeight = 70.0 / 20 * 25; // the fixture's closed box is 20 × 25 units
    SantaGift& g = gift(SantaGift::State::resting, 2);
    // Reduced motion takes away the bob and the glint, leaving box, tag and caption in their
    // resting places.
    world().reduceMotion = true;
    ASSERT_EQ(write(), 3);
    EXPECT_EQ(written(3),
        (std::vector<GpuTextureId> { santaArt()->find("gift")->texture.texture,
            giftArt()->pictures[GiftArt::tag].texture, captionTexture("Open me") }));
    // The box stands on y = 646.08, a little below the gift's own y, so its centre is at 602.33.
    EXPECT_NEAR(centreOf(recordAt(0)).y, 640 + 6.08 - closedHeight / 2, 1e-3);
    EXPECT_NEAR(widthOf(recordAt(0)), 70, 1e-3);
    // The tag hangs by its string end; the caption 38.44 points along it.
    const SpriteInstance& tag = recordAt(1);
    EXPECT_NEAR(at(tag, 0.02 * tag.size.x, 0.5 * tag.size.y).x, 521, 1e-3);
    // The tag is tilted, so of the 38.44 points along it about 38.16 count towards x.
    EXPECT_NEAR(centreOf(recordAt(2)).x, 521 + 38.16356396222262, 1e-3);

    world().reduceMotion = false;
    world().time = 30.2; // in the glint: 0.2 of its 0.45 s
    g.landedByChute = true;
    // 0.3 s after landing the folded parachute is half faded. It and the glint go between the box
    // and the tag, making five records.
    g.stateTime = 0.3;
    ASSERT_EQ(write(), 5);
    EXPECT_EQ(drawing->textures(0)[1], giftArt()->pictures[GiftArt::parachuteFolded].texture);
    EXPECT_NEAR(recordAt(1).tint.a, 0.5, 1e-5);
    EXPECT_EQ(drawing->textures(0)[2], sparkle);
    EXPECT_NEAR(recordAt(2).tint.a, std::sin(pi * 0.2 / 0.45), 1e-5);
    // The bob runs from 0 to 1.5 points and is taken off y, so the box lifts but never sinks below
    // its resting place. Here it is about 1.19.
    const double bob = 0.75 * (std::sin(pi * 30.2) + 1);
    EXPECT_NEAR(centreOf(recordAt(0)).y, 640 + 6.08 - closedHeight / 2 - bob, 1e-3);

    // "Open me first" while the bells wait to be won.
    world().toys.slingshot = Slingshot {};
    world().bellState.bells = JingleBells::init(0);
    world().bellState.bellsWin = false;
    const int count = write();
    EXPECT_EQ(drawing->textures(0)[static_cast<std::size_t>(count - 1)], captionTexture("Open me first"));
    world().bellState.bellsWin = true;
    EXPECT_EQ(drawing->textures(0)[static_cast<std::size_t>(write() - 1)], captionTexture("Open me"));
}

TEST_F(VisitScene, AnOpeningBoxJumpsBurstsAndLetsItsItemRise)
{
    const GiftArt& art = *giftArt();
    world().time = 10; // every rising sparkle bright enough to write
    const GpuTextureId closed = santaArt()->find("gift")->texture.texture;
    const auto texture = [&](GiftArt::Name name) { return art[name].texture; };
    struct Case {
        const char* what;
        SantaGift::State state;
        double stateTime;
        bool reduceMotion;
        std::vector<GpuTextureId> textures;
    };
    // One halo, nine beams and fourteen sparkles, the 24 records that come before the box while
    // the burst shines.
    const std::vector<GpuTextureId> burst14 = [&] {
        std::vector<GpuTextureId> t { halo };
        t.insert(t.end(), 9, beam);
        t.insert(t.end(), 14, sparkle);
        return t;
    }();
    // Takes the list by value, so the shared burst14 is left unchanged for the next case.
    auto with = [](std::vector<GpuTextureId> a, std::initializer_list<GpuTextureId> b) {
        a.insert(a.end(), b);
        return a;
    };
    // Follows the gift through its opening: the closed box gives way to the open one with lid and
    // ribbons, then the burst joins and the lid tilts. At 1.9 s the lid is gone and the item is
    // not yet written. Long after opening, and while fading, nothing is left.
    for (const Case& c : {
             Case { "jumping", SantaGift::State::opening, 0.1, false, { closed } },
             Case { "lid on", SantaGift::State::opening, 0.5, false,
                 { texture(GiftArt::boxOpen), texture(GiftArt::lid), texture(GiftArt::ribbon1),
                     texture(GiftArt::ribbon2) } },
             Case { "lid flying", SantaGift::State::opening, 1.0, false,
                 with(burst14, { texture(GiftArt::boxOpen), texture(GiftArt::lidTilted) }) },
             Case { "item rising", SantaGift::State::opening, 1.9, false,
                 with(burst14, { texture(GiftArt::boxOpen) }) },
             Case { "open", SantaGift::State::open, 0.5, false,
                 with(burst14, { texture(GiftArt::boxOpen), texture(GiftArt::itemLetter) }) },
             Case { "open, long after", SantaGift::State::open, 5, false, {} },
             Case { "fading", SantaGift::State::fading, 0.1, false, {} },
         }) {
        world().reduceMotion = c.reduceMotion;
        gift(c.state, c.stateTime);
        EXPECT_EQ(written(write()), c.textures) << c.what;
    }

    // The jump is ten points at its top, none with reduced motion.
    const double closedHeight = 70.0 / 20 * 25;
    gift(SantaGift::State::opening, 0.1);
    write();
    EXPECT_NEAR(centreOf(recordAt(0)).y, 646.08 - closedHeight / 2 - 10, 1e-3);
    world().reduceMotion = true;
    // The gift is unchanged, so the ten points of difference come from the reduced motion flag.
    write();
    EXPECT_NEAR(centreOf(recordAt(0)).y, 646.08 - closedHeight / 2, 1e-3);
    world().reduceMotion = false;

    // Ribbons half gone at 0.5 s.
    gift(SantaGift::State::opening, 0.5);
    write();
    // The ribbons are 0.3 s into a 0.55 s fade, which leaves an alpha of about 0.45.
    EXPECT_NEAR(recordAt(2).tint.a, 1 - 0.3 / 0.55, 1e-5);
    // Open at 0.5 s: the burst at half strength, the box sunk by 0.4 of its height at half alpha.
    gift(SantaGift::State::open, 0.5);
    // The kind picks the item's picture. The table above left it alone and got the letter.
    world().bellState.nextGiftKind = GiftKind::card;
    const int count = write();
    EXPECT_NEAR(recordAt(0).tint.a, 0.55 * 0.5, 1e-5);
    // Counted from the end, since the number of burst records before the box can vary: the box is
    // second to last and the item last.
    const SpriteInstance& box = recordAt(count - 2);
    const double openHeight = 73.5; // the fixture's open box is square
    // Measures the middle of the box's bottom edge: 646.08 + 29.4 = 675.48.
    EXPECT_NEAR(at(box, box.size.x / 2, box.size.y).y, 646.08 + 0.4 * openHeight, 1e-3);
    EXPECT_NEAR(box.tint.a, 0.5, 1e-5);
    EXPECT_EQ(drawing->textures(0)[static_cast<std::size_t>(count - 1)], texture(GiftArt::itemCard));
    // The item floats 66 points above 0.86 of the open box's height, which puts it at about y =
    // 516.9.
    EXPECT_NEAR(centreOf(recordAt(count - 1)).y, 646.08 - 0.86 * openHeight - 66, 1e-3);
    EXPECT_NEAR(widthOf(recordAt(count - 1)), 46, 1e-3);
    // Reduced motion: six rising sparkles.
    world().reduceMotion = true;
    EXPECT_EQ(write(), 1 + 9 + 6 + 2);
}

TEST_F(VisitScene, FallingGiftsScrollsAndMissingPicturesFallBack)
{
    SantaGift& g = gift(SantaGift::State::falling, 0);
    g.parachute = true;
    g.spin = 0.1;
    // The open parachute's picture is the single record, so no separate box is written.
    ASSERT_EQ(write(), 1);
    EXPECT_EQ(drawing->textures(0)[0], giftArt()->pictures[GiftArt::parachuteOpen].texture);
    EXPECT_NEAR(std::atan2(recordAt(0).col0.y, recordAt(0).col0.x), 0.1, 1e-5) << "the sway is in radians";
    EXPECT_NEAR(widthOf(recordAt(0)), 147.29166666666669, 1e-3);
    g.parachute = false;
    // Without a parachute the same field is read as degrees: 30 becomes π / 6.
    g.spin = 30;
    ASSERT_EQ(write(), 1);
    EXPECT_EQ(drawing->textures(0)[0], santaArt()->find("gift")->texture.texture);
    EXPECT_NEAR(std::atan2(recordAt(0).col0.y, recordAt(0).col0.x), pi / 6, 1e-5);

    // A scroll falls, rests with its own tag and shows nothing once opened.
    g.scroll = true;
    g.spin = 0;
    ASSERT_EQ(write(), 1);
    EXPECT_EQ(drawing->textures(0)[0], wishArt()->scroll.texture);
    // The test keeps changing the one gift through its reference, so the scroll flag and the zero
    // spin carry over.
    g.state = SantaGift::State::resting;
    world().reduceMotion = true;
    ASSERT_EQ(write(), 3);
    EXPECT_EQ(drawing->textures(0)[2], captionTexture("Finish your wish"));
    EXPECT_NEAR(widthOf(recordAt(1)), 84, 1e-3);
    g.state = SantaGift::State::opening;
    EXPECT_EQ(write(), 0);

    // Without the wish pictures the scroll is a box; without Santa's gift picture no box at all.
    g.state = SantaGift::State::resting;
    SantaVisitDrawing noWish(gpu, [&] {
        VisitSources s = sources();
        s.wish = ArtSlot<WishArt>(&none<WishArt>);
        return s;
    }());
    ASSERT_EQ(noWish.write(world(), 0, 1000, 700)[0], 3);
    EXPECT_EQ(noWish.textures(0)[0], santaArt()->find("gift")->texture.texture);
    // Turned back into a box, because a scroll would take its picture from the wish set and not
    // need Santa's.
    g.scroll = false;
    SantaVisitDrawing noSanta(gpu, [&] {
        VisitSources s = sources();
        s.santa = ArtSlot<SantaArt>(&none<SantaArt>);
        return s;
    }());
    EXPECT_EQ(noSanta.write(world(), 0, 1000, 700)[0], 0);
    // Without the gift pictures the visit draws no gift (Santa's drawer draws his plain one).
    SantaVisitDrawing noGifts(gpu, [&] {
        VisitSources s = sources();
        s.gifts = ArtSlot<GiftArt>(&none<GiftArt>);
        return s;
    }());
    EXPECT_EQ(noGifts.write(world(), 0, 1000, 700)[0], 0);
    // The full drawing would show this resting box, so the hidden flag alone explains the zero.
    g.hidden = true;
    EXPECT_EQ(write(), 0);
}

TEST_F(VisitScene, NothingWithoutGlowsOrAnythingToShowAndRunsAreDrawnTogether)
{
    EXPECT_EQ(write(), 0);
    // Buffers are made at the first write that has something to draw, not when the drawing is
    // built.
    EXPECT_TRUE(gpu.bufferSizes.empty());
    SantaVisitDrawing noGlow(gpu, [&] {
        VisitSources s = sources();
        s.glow = ArtSlot<GlowArt>(&none<GlowArt>);
        return s;
    }());
    gift(SantaGift::State::open, 0.5);
    // The gift pictures are there, yet without the glows the drawing writes nothing at all.
    EXPECT_EQ(noGlow.write(world(), 0, 1000, 700)[0], 0);
    EXPECT_FALSE(noGlow.hasArt());

    const int count = write(2);
    ASSERT_EQ(count, 1 + 9 + 14 + 2);
    // Forgets the calls made so far, so what is read below comes from draw() alone.
    gpu.calls.clear();
    drawing->draw(DrawerPass::main, { count, 0, 0, 0, 0, 0 }, 2, gpu);
    // Neighbouring records with the same texture share one call: halo, beams, sparkles, box and
    // item make five calls for 26 records.
    const std::vector<std::string> quads { "quads 1", "quads 9", "quads 14", "quads 1", "quads 1" };
    std::vector<std::string> drawn;
    for (const std::string& call : gpu.calls)
        if (call.rfind("quads", 0) == 0)
            drawn.push_back(call);
    EXPECT_EQ(drawn, quads);
    // One buffer of 460 records for each of three slots, made together although only slot 2 was
    // written. noGlow uses the same GPU, so this also shows that it made none.
    EXPECT_EQ(gpu.bufferSizes, (std::vector<std::size_t>(3, 460 * sizeof(SpriteInstance))));
}

TEST(GlowArt, EveryGlowIsWhiteWithItsShapeInAlpha)
{
    struct Case {
        const char* what;
        QImage image;
        QSize size;
        QPoint bright;
        QPoint clear;
    };
    // Each glow is sampled at one pixel inside its shape and one outside. The ring is the odd one:
    // its centre is the clear pixel and its bright one lies near the top edge.
    for (const Case& c : { Case { "sparkle", GlowArt::drawSparkle(), { 64, 64 }, { 32, 32 }, { 3, 3 } },
             Case { "ring", GlowArt::drawRing(), { 128, 128 }, { 64, 6 }, { 64, 64 } },
             Case { "band", GlowArt::drawBand(), { 16, 128 }, { 8, 64 }, { 8, 0 } },
             Case { "beam", GlowArt::drawBeam(), { 64, 128 }, { 32, 126 }, { 2, 126 } },
             Case { "paper", GlowArt::drawPaper(), { 24, 24 }, { 12, 4 }, { 0, 0 } },
             Case { "halo", GlowArt::drawHalo(), { 128, 128 }, { 64, 64 }, { 1, 1 } } }) {
        EXPECT_EQ(c.image.size(), c.size) << c.what;
        const QColor bright = c.image.pixelColor(c.bright);
        EXPECT_GT(bright.alphaF(), 0.8) << c.what;
        EXPECT_GT(bright.blueF(), 0.99) << c.what; // white
        EXPECT_LT(c.image.pixelColor(c.clear).alphaF(), 0.05) << c.what;
    }
    // The beam is narrow at the bottom and wide but faint at the top; the paper's lower rows are grey.
    const QImage beamImage = GlowArt::drawBeam();
    EXPECT_LT(beamImage.pixelColor(32, 2).alphaF(), 0.1);
    EXPECT_LT(beamImage.pixelColor(12, 120).alphaF(), 0.05);
    const QImage paperImage = GlowArt::drawPaper();
    EXPECT_LT(paperImage.pixelColor(12, 20).redF(), 0.95);
    // The shading of the paper is in its colour, so the grey rows stay fully opaque.
    EXPECT_EQ(paperImage.pixelColor(12, 20).alpha(), 255);
}

} // namespace
} // namespace kelvara::app
