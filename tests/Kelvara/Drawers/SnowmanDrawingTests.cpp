// Snowmen, snowballs, knocked-off props and snow chunks drawn from their pictures: the holders'
// all-or-nothing loading from small fixture sets, and the records the drawer writes and draws on
// the recording GPU.

#include "Engine/Toys/SnowToys.hpp"
#include "Kelvara/Drawers/SnowmanDrawing.hpp"
#include "Kelvara/Drawers/ToyArt.hpp"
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
using testing::loadFixture;
using testing::noArt;
using testing::quietWorld;
using testing::RecordingGpuCommands;
using testing::restingBall;
using testing::sharedFixture;
using Name = SnowmanArt::Name;

constexpr double pi = std::numbers::pi;

// Holds the address of the loader function; no picture is loaded until a slot or a test calls it.
constexpr auto fixtureArt = &sharedFixture<SnowmanArt, "snowman-complete">;
// Shared by the whole file and raised by any drawing that uses fixtureChunkArt, so a test that
// reads it must set it to zero first.
int chunkArtAsked = 0;
const SnowChunkArt* fixtureChunkArt()
{
    // Counted outside the static load, so every request shows and not just the first.
    ++chunkArtAsked;
    static const auto art = loadFixture<SnowChunkArt>("snowman-complete");
    return art ? &*art : nullptr;
}

// The direction of the picture's x axis in degrees, clockwise on screen because y grows downwards.
// A mirrored picture points the other way and reads 180° off.
double turnOf(const SpriteInstance& r)
{
    return std::atan2(r.col0.y, r.col0.x) * 180 / pi;
}
// Points across one picture pixel.
double scaleOf(const SpriteInstance& r)
{
    return std::hypot(r.col0.x, r.col0.y);
}

TEST(SnowmanArt, FixtureSetsLoadWholeOrNotAtAll)
{
    const auto art = loadFixture<SnowmanArt>("snowman-complete");
    ASSERT_TRUE(art);
    // Balls take one of four pictures in turn by their id: 4 and 8 get ball1, 1 and 5 get ball2,
    // and 6 gets ball3 like 2.
    const ContentPicture& ball = art->ball(6);
    EXPECT_EQ(ball.picture.texture, (*art)[SnowmanArt::ball3].picture.texture);
    EXPECT_EQ(ball.width, 100);
    EXPECT_EQ(ball.contentWidth, 80);
    // The texture is 8 pixels wide while the description says 100. Placement works in the
    // description's units, so small fixture files are enough.
    EXPECT_EQ(ball.picture.width, 8);
    // Content boxes default to the whole picture.
    EXPECT_EQ((*art)[SnowmanArt::faceHappy].contentWidth, 50);
    EXPECT_EQ((*art)[SnowmanArt::faceHappy].contentHeight, 40);
    EXPECT_TRUE(loadFixture<SnowChunkArt>("snowman-complete"));

    struct Case {
        const char* set;
        const char* failure;
    };
    // The reported failure names what was wrong: the picture's file, the missing key, the
    // unreadable values, or the description itself when the folder is absent.
    for (const Case& c : { Case { "snowman-missing-picture", "hat-beanie.png" },
             Case { "snowman-missing-key", "snowman-art.json: carrot" },
             Case { "snowman-bad-json", "snowman-art.json: not all numbers" },
             Case { "no-such-set", "snowman-art.json" } }) {
        // A new list for each case, so a failure cannot be matched by one left over from the case
        // before.
        QStringList failures;
        EXPECT_FALSE(loadFixture<SnowmanArt>(c.set, &failures)) << c.set;
        EXPECT_TRUE(failures.contains(QString::fromLatin1(c.failure)))
            << c.set << failures.join(", ").toStdString();
    }
    QStringList failures;
    EXPECT_FALSE(loadFixture<SnowChunkArt>("snowman-missing-picture", &failures));
    // The exact list shows that the chunk set answers for its own pictures only: the same folder
    // also lacks hat-beanie.png, which is not reported here.
    EXPECT_EQ(failures, QStringList { "spray.png" });
}

// One snowman of balls 1, 2, 3 facing left in a top hat, and loose balls 4 and 5.
class SnowmanScene : public ::testing::Test {
public:
    RecordingGpuCommands gpu;
    SnowmanDrawing drawing { gpu, ArtSlot<SnowmanArt>(fixtureArt), ArtSlot<SnowChunkArt>(&fixtureChunkArt) };
    scenario::Scenario scene { quietWorld() };

    void SetUp() override
    {
        ASSERT_NE(fixtureArt(), nullptr);
        // The world is started before build() puts its own toys into it.
        scene.start(0);
        build();
    }
    // Puts the balls, the snowman, the wind and the motion flag back to known values, so a test
    // can call it again between cases. Props, chunks and the time are left as they are.
    void build()
    {
        SnowToys& toys = world().toys;
        // Later numbers rest on these: the body is centred at (400, 555) with radius 22 and the
        // head at (400, 522) with radius 15.
        toys.balls = { restingBall(1, 400, 600, 30), restingBall(2, 400, 555, 22),
            restingBall(3, 400, 522, 15), restingBall(4, 700, 640, 10), restingBall(5, 760, 640, 12) };
        // In radians, on loose ball 4, so that a turned ball can be told from the others.
        toys.balls[3].spin = pi / 2;
        Snowman snowman;
        snowman.id = 1;
        // The snowman holds no balls of its own, only the ids of three in toys.balls. Without them
        // it is not drawn.
        snowman.bottomID = 1;
        snowman.middleID = 2;
        snowman.topID = 3;
        snowman.age = 1;
        snowman.facing = -1;
        snowman.hat = Snowman::Hat::topHat;
        toys.snowmen = { snowman };
        toys.santaHats = false;
        world().wind = 0;
        // Stops the sway of the scarf, so that positions can be compared exactly.
        world().reduceMotion = true;
    }
    Simulation& world() { return scene.world(); }
    // Needs at least one snowman, so it must not be called after a test has cleared them.
    Snowman& snowman() { return world().toys.snowmen.front(); }
    int write(int slot = 0) { return drawing.write(world(), slot, 1000, 700)[0]; }
    const SpriteInstance& recordAt(int i) const
    {
        return drawing.records().staged()[static_cast<std::size_t>(i)];
    }
    // Copies the textures of the last write to that slot. The count must be the one that write
    // returned.
    std::vector<GpuTextureId> written(int count, int slot = 0) const
    {
        const auto all = drawing.textures(slot);
        return { all.begin(), all.begin() + count };
    }
    static GpuTextureId texture(Name name) { return (*fixtureArt())[name].picture.texture; }
    int countOf(const std::vector<GpuTextureId>& t, Name name) const
    {
        return static_cast<int>(std::count(t.begin(), t.end(), texture(name)));
    }
    // Where the picture's content-box point (fx, fy) lands.
    static Vec2 pivot(const SpriteInstance& r, Name name, double fx, double fy)
    {
        // The content box sits in the middle of the picture, so half the spare width lies on each
        // side. For a ball 100 wide with 80 of content the margin is 10, and fx = 0.5 lands at 10
        // + 40 = 50.
        const ContentPicture& p = (*fixtureArt())[name];
        return at(r, (p.width - p.contentWidth) / 2 + fx * p.contentWidth,
            (p.height - p.contentHeight) / 2 + fy * p.contentHeight);
    }
};

TEST_F(SnowmanScene, WritesArmsBallsThenTheDressInOrder)
{
    const int count = write();
    // All arms come first so that the balls cover their inner ends, and the dress comes last so
    // that it lies on the balls. Balls follow the order of toys.balls, here ids 1 to 5.
    const std::vector<GpuTextureId> expected { texture(Name::armLeft), texture(Name::armRight),
        texture(Name::ball2), texture(Name::ball3), texture(Name::ball4), texture(Name::ball1),
        texture(Name::ball2), texture(Name::button), texture(Name::button), texture(Name::button),
        texture(Name::scarfTail), texture(Name::scarfWrap), texture(Name::faceHappy), texture(Name::carrot),
        texture(Name::hatTop) };
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    EXPECT_EQ(written(count), expected);
    // One buffer for each of three slots, all made by the first write with something to draw.
    ASSERT_EQ(gpu.bufferSizes.size(), 3u);
    EXPECT_EQ(gpu.bufferSizes[0], 400 * sizeof(SpriteInstance));
    // The record spans the description's size, whatever the texture's own pixels.
    EXPECT_EQ(recordAt(2).size.x, 100);
    EXPECT_EQ(recordAt(12).size.y, 40);
}

TEST_F(SnowmanScene, PlacesEachPictureByItsContentBoxAndPivot)
{
    write();
    struct Case {
        const char* what;
        int record;
        Name picture;
        double fx, fy;
        Vec2 anchor;
        double contentPoints; // the content box's width on screen
        bool mirrored;
    };
    // The radii of the body and the head from build(). Each offset and width below is a multiple
    // of one of them, so the dress grows with its snowman: the left arm is 1.05 × 22 = 23.1 points
    // wide and the top hat 1.5 × 15 = 22.5.
    const double rb = 22;
    const double rh = 15;
    const Case cases[] = {
        { "left arm by its shoulder", 0, Name::armLeft, 0.9, 0.93, { 400 - 0.72 * rb, 555 - 0.1 * rb },
            1.05 * rb, false },
        { "right arm, a little longer", 1, Name::armRight, 0.08, 0.93, { 400 + 0.72 * rb, 555 - 0.1 * rb },
            1.15 * rb, false },
        { "snowman balls 8 % larger", 2, Name::ball2, 0.5, 0.5, { 400, 600 }, 2.16 * 30, false },
        { "loose ball", 6, Name::ball2, 0.5, 0.5, { 760, 640 }, 2.0 * 12, false },
        { "top button", 7, Name::button, 0.5, 0.5, { 400 - 0.07 * rb, 555 - 0.34 * rb }, 0.19 * rb, false },
        { "scarf tail from its top", 10, Name::scarfTail, 0.5, 0.04, { 400 + 0.4 * rh, 522 + 1.18 * rh },
            0.72 * rh, false },
        { "scarf round the neck", 11, Name::scarfWrap, 0.5, 0.45, { 400, 522 + 0.98 * rh }, 1.9 * rh, false },
        { "face shifted the way it looks", 12, Name::faceHappy, 0.5, 0.5,
            { 400 - 0.14 * rh, 522 - 0.14 * rh }, 0.95 * rh, false },
        { "carrot by its base", 13, Name::carrot, 0.95, 0.5, { 400 - 0.3 * rh, 522 - 0.1 * rh }, 0.95 * rh,
            false },
        { "top hat on the head", 14, Name::hatTop, 0.5, 0.92, { 400, 522 - 0.68 * rh }, 1.5 * rh, false },
    };
    for (const Case& c : cases) {
        const SpriteInstance& r = recordAt(c.record);
        // Compares the pivot and not the centre, since a picture with the right centre could still
        // be attached at the wrong point.
        const Vec2 p = pivot(r, c.picture, c.fx, c.fy);
        EXPECT_NEAR(p.x, c.anchor.x, 1e-3) << c.what;
        EXPECT_NEAR(p.y, c.anchor.y, 1e-3) << c.what;
        EXPECT_NEAR(scaleOf(r) * (*fixtureArt())[c.picture].contentWidth, c.contentPoints, 1e-3) << c.what;
        // A mirrored picture has its x axis reversed. None is expected here, because the pictures
        // themselves face left like this snowman.
        EXPECT_EQ(r.col0.x < 0, c.mirrored) << c.what;
        EXPECT_FLOAT_EQ(r.tint.a, 1) << c.what;
    }
    // A rolled ball turns with its spin.
    EXPECT_NEAR(turnOf(recordAt(5)), 90, 1e-3);
}

TEST_F(SnowmanScene, LookingRightMirrorsCarrotAndHatAndShiftsTheFace)
{
    snowman().facing = 1;
    write();
    const double rh = 15;
    const Vec2 base = pivot(recordAt(13), Name::carrot, 0.95, 0.5);
    // The carrot's base moves to the other side of the head, from 395.5 to 404.5.
    EXPECT_NEAR(base.x, 400 + 0.3 * rh, 1e-3);
    EXPECT_LT(recordAt(13).col0.x, 0);
    // Mirrored about its base: the tip points right.
    EXPECT_GT(pivot(recordAt(13), Name::carrot, 0.05, 0.5).x, base.x);
    EXPECT_LT(recordAt(14).col0.x, 0);
    // The hat is flipped about its own pivot, so it stays centred on the head.
    EXPECT_NEAR(pivot(recordAt(14), Name::hatTop, 0.5, 0.92).x, 400, 1e-3);
    // The face moves 2.1 points to the right of the head's centre where it was as far to the left.
    EXPECT_NEAR(pivot(recordAt(12), Name::faceHappy, 0.5, 0.5).x, 400 + 0.14 * rh, 1e-3);
    EXPECT_GT(recordAt(12).col0.x, 0); // the face is never mirrored
}

TEST_F(SnowmanScene, DressFollowsAgeHatsPropsOffAndHiddenBalls)
{
    struct Case {
        const char* what;
        double age;
        bool santaHats;
        Snowman::Hat hat;
        double hatOff;
        double carrotOff;
        // Zero stands for no hidden ball, which works because the balls' ids start at 1.
        std::uint32_t hiddenBall;
        int arms;
        int dress; // buttons, scarf, face, carrot and hat
        std::optional<Name> hatPicture;
        bool carrot;
        float alpha;
    };
    using H = Snowman::Hat;
    // A full dress is eight records: three buttons, two scarf parts, face, carrot and hat. Santa
    // hats replace any hat and even appear on a bare head, but not while the hat is knocked off.
    // Hiding the middle ball takes away arms and dress, hiding the head takes the whole dress,
    // buttons included, and leaves the arms.
    const Case cases[] = {
        { "just built", 0, false, H::topHat, 0, 0, 0, 0, 0, {}, false, 1 },
        { "fading in", 0.2, false, H::beanie, 0, 0, 0, 2, 8, Name::hatBeanie, true, 0.5f },
        { "no hat", 1, false, H::noHat, 0, 0, 0, 2, 7, {}, true, 1 },
        { "santa hats over no hat", 1, true, H::noHat, 0, 0, 0, 2, 8, Name::hatSanta, true, 1 },
        { "santa hats over a top hat", 1, true, H::topHat, 0, 0, 0, 2, 8, Name::hatSanta, true, 1 },
        { "hat knocked off", 1, true, H::topHat, 2, 0, 0, 2, 7, {}, true, 1 },
        { "carrot fell", 1, false, H::topHat, 0, 3, 0, 2, 7, Name::hatTop, false, 1 },
        { "hidden middle", 1, false, H::topHat, 0, 0, 2, 0, 0, {}, false, 1 },
        { "hidden head", 1, false, H::topHat, 0, 0, 3, 2, 0, {}, false, 1 },
    };
    for (const Case& c : cases) {
        // Starts from the same snowman each time, so hats, timers and hidden balls from the last
        // case do not carry over.
        build();
        snowman().age = c.age;
        world().toys.santaHats = c.santaHats;
        snowman().hat = c.hat;
        snowman().hatOffFor = c.hatOff;
        snowman().carrotOffFor = c.carrotOff;
        for (Snowball& b : world().toys.balls)
            b.hidden = b.id == c.hiddenBall;
        const int count = write();
        const std::vector<GpuTextureId> t = written(count);
        const int balls = c.hiddenBall != 0 ? 4 : 5;
        EXPECT_EQ(count, c.arms + balls + c.dress) << c.what;
        EXPECT_EQ(countOf(t, Name::armLeft) + countOf(t, Name::armRight), c.arms) << c.what;
        // An empty hatPicture equals none of the names, so such a case expects no hat of any kind.
        for (const Name hat : { Name::hatSanta, Name::hatTop, Name::hatBeanie })
            EXPECT_EQ(countOf(t, hat), c.hatPicture == hat ? 1 : 0) << c.what;
        EXPECT_EQ(countOf(t, Name::carrot), c.carrot ? 1 : 0) << c.what;
        for (int i = 0; i < count; ++i) {
            // Balls lie between the arms and the dress. They stay at full alpha while the rest
            // fades in, 0.5 at an age of 0.2 s.
            const bool isBall = i >= c.arms && i < c.arms + balls;
            EXPECT_FLOAT_EQ(recordAt(i).tint.a, isBall ? 1.0f : c.alpha) << c.what << " record " << i;
        }
    }
}

TEST_F(SnowmanScene, FaceShowsTheMoodAndWavingRaisesTheArmItLooksTo)
{
    struct Case {
        const char* what;
        double dizzy;
        double surprised;
        Name face;
    };
    // The dizzy case has surprise set as well, so it also shows that dizziness wins.
    for (const Case& c : { Case { "happy", 0, 0, Name::faceHappy },
             Case { "surprised", 0, 1, Name::faceSurprised }, Case { "dizzy", 2, 1, Name::faceDizzy } }) {
        snowman().dizzyFor = c.dizzy;
        snowman().surprisedFor = c.surprised;
        write();
        EXPECT_EQ(drawing.textures(0)[12], texture(c.face)) << c.what;
    }

    snowman().dizzyFor = 0;
    snowman().surprisedFor = 0;
    write();
    // The point (0, 0.5) is on the left edge of the arm's content, at the far end from its
    // shoulder.
    const double handAtRest = pivot(recordAt(0), Name::armLeft, 0, 0.5).y;
    snowman().waveFor = 1.0;
    const Vec2 raise = snowmanArms(world(), snowman());
    // Makes sure the arm is really raised at this moment. With an angle near zero the checks below
    // would prove nothing.
    ASSERT_GT(raise.x, 5); // facing left: the left arm waves
    write();
    // A positive turn is clockwise, which lifts the left arm's outer end about the shoulder on its
    // right. The other arm stays at rest.
    EXPECT_NEAR(turnOf(recordAt(0)), raise.x, 1e-3);
    EXPECT_NEAR(turnOf(recordAt(1)), 0, 1e-3);
    // Its hand goes up.
    EXPECT_LT(pivot(recordAt(0), Name::armLeft, 0, 0.5).y, handAtRest - 5);
}

TEST_F(SnowmanScene, ScarfTailSwaysUnlessMotionIsReducedAndLeansWithTheWindUpTo28Degrees)
{
    struct Case {
        const char* what;
        bool reduceMotion;
        double wind;
        double time;
        double turn;
    };
    // The tail leans 0.09° for each unit of wind, against its sign: 100 gives -9, while 500 would
    // give -45 and stops at -28. The sway of up to 3° is added to that, so the last case comes to
    // about 2.24 - 9 = -6.76.
    const Case cases[] = {
        { "still air, reduced", true, 0, 3, 0 },
        { "wind 100", true, 100, 3, -9 },
        { "wind 500 is capped", true, 500, 3, -28 },
        { "wind -500 the other way", true, -500, 3, 28 },
        { "swaying", false, 0, 2, 3 * std::sin(1 + 2.6 * 2) },
        { "swaying in the wind", false, 100, 0.5, 3 * std::sin(1 + 1.3) - 9 },
    };
    for (const Case& c : cases) {
        world().reduceMotion = c.reduceMotion;
        world().wind = c.wind;
        world().time = c.time;
        write();
        EXPECT_NEAR(turnOf(recordAt(10)), c.turn, 1e-3) << c.what;
        // It hangs from its top whatever the turn.
        const Vec2 top = pivot(recordAt(10), Name::scarfTail, 0.5, 0.04);
        // The scarf hangs 0.4 of the head's radius right of its centre: 400 + 6.
        EXPECT_NEAR(top.x, 406, 1e-3) << c.what;
    }
}

TEST_F(SnowmanScene, KnockedOffPropsFlyAndFadeAfterThreeSecondsOfRest)
{
    // With the snowman and the balls gone, the props are the first records.
    world().toys.snowmen.clear();
    world().toys.balls.clear();
    auto prop = [](SnowmanProp::Kind kind, double facing, bool resting, double restAge) {
        SnowmanProp p;
        p.kind = kind;
        p.x = 300;
        p.y = 200;
        p.angle = 30;
        p.facing = facing;
        p.headRadius = 20;
        p.resting = resting;
        p.restAge = restAge;
        return p;
    };
    using K = SnowmanProp::Kind;
    // The list mixes flying and resting props. The second argument of hatOf asks for a Santa hat,
    // which is drawn even though the hat itself is noHat.
    world().toys.snowmanProps = { prop(K::hatOf(Snowman::Hat::beanie, false), -1, false, 0),
        prop(K::theCarrot(), 1, true, 3.5), prop(K::hatOf(Snowman::Hat::noHat, false), 1, false, 0),
        prop(K::hatOf(Snowman::Hat::noHat, true), 1, true, 2), prop(K::theCarrot(), -1, true, 4.2) };
    ASSERT_EQ(write(), 4); // a hat prop without a hat draws nothing
    EXPECT_EQ(written(4),
        (std::vector { texture(Name::hatBeanie), texture(Name::carrot), texture(Name::hatSanta),
            texture(Name::carrot) }));
    struct Expect {
        Name picture;
        double fy;
        // The width in head radii: the beanie's 1.62 with a radius of 20 makes 32.4 points.
        double size;
        bool mirrored;
        float alpha;
    };
    // The fade takes one second after three of rest: 3.5 s gives 0.5, 2 s still gives 1, and 4.2 s
    // is held at 0. A prop that has faded out is still written.
    const Expect expected[]
        = { { Name::hatBeanie, 0.8, 1.62, false, 1 }, { Name::carrot, 0.5, 0.95, true, 0.5f },
              { Name::hatSanta, 0.8, 1.8, true, 1 }, { Name::carrot, 0.5, 0.95, false, 0 } };
    for (int i = 0; i < 4; ++i) {
        const Expect& e = expected[i];
        const SpriteInstance& r = recordAt(i);
        const Vec2 p = pivot(r, e.picture, 0.5, e.fy);
        EXPECT_NEAR(p.x, 300, 1e-3) << i;
        EXPECT_NEAR(p.y, 200, 1e-3) << i;
        EXPECT_NEAR(scaleOf(r) * (*fixtureArt())[e.picture].contentWidth, e.size * 20, 1e-3) << i;
        // Mirroring flips x before the turn: the turn of a mirrored sprite reads 180° further.
        EXPECT_NEAR(turnOf(r), e.mirrored ? 30 - 180 : 30, 1e-3) << i;
        EXPECT_FLOAT_EQ(r.tint.a, e.alpha) << i;
    }
}

TEST_F(SnowmanScene, ChunksAreCentredQuadsThatFadeOverTheSecondHalfOfTheirLife)
{
    SnowChunk chunk;
    chunk.x = 200;
    chunk.y = 300;
    chunk.angle = 90;
    chunk.size = 10;
    chunk.big = false;
    // Three quarters through its life the chunk is halfway through its fade, so its alpha is 0.5.
    // The big one at 0.2 has not begun to fade.
    chunk.age = 0.75;
    chunk.life = 1;
    SnowChunk big = chunk;
    big.big = true;
    big.age = 0.2;
    world().toys.snowChunks = { chunk, big };
    const int count = write();
    // The snowman and the loose balls take the first 15 records, so the chunks are 15 and 16.
    ASSERT_EQ(count, 15 + 2);
    const SnowChunkArt& art = *fixtureChunkArt();
    EXPECT_EQ(drawing.textures(0)[15], art.small.texture);
    EXPECT_EQ(drawing.textures(0)[16], art.big.texture);
    const SpriteInstance& small = recordAt(15);
    const Vec2 centre = at(small, small.size.x / 2, small.size.y / 2);
    EXPECT_NEAR(centre.x, 200, 1e-4);
    EXPECT_NEAR(centre.y, 300, 1e-4);
    // 14 points across the 8 × 4 spray, its height kept in proportion, turned a quarter.
    EXPECT_NEAR(small.col0.y * small.size.x, 14, 1e-4);
    EXPECT_NEAR(-small.col1.x * small.size.y, 7, 1e-4);
    EXPECT_FLOAT_EQ(small.tint.a, 0.5f);
    EXPECT_FLOAT_EQ(recordAt(16).tint.a, 1.0f);
}

TEST_F(SnowmanScene, ChunkPicturesAreAskedForOnlyOnceChunksFlyAndTheirAbsenceHidesOnlyChunks)
{
    chunkArtAsked = 0;
    SnowmanDrawing bare(gpu, ArtSlot<SnowmanArt>(fixtureArt), ArtSlot<SnowChunkArt>(&noArt<SnowChunkArt>));
    SnowmanDrawing counted(gpu, ArtSlot<SnowmanArt>(fixtureArt), ArtSlot<SnowChunkArt>(&fixtureChunkArt));
    // No chunks are in the world yet, so the slot must not even be asked and the counter stays at
    // zero.
    EXPECT_EQ(counted.write(world(), 0, 1000, 700)[0], 15);
    EXPECT_EQ(chunkArtAsked, 0);
    SnowChunk chunk;
    chunk.size = 8;
    chunk.life = 1;
    world().toys.snowChunks = { chunk };
    EXPECT_EQ(counted.write(world(), 0, 1000, 700)[0], 16);
    EXPECT_EQ(chunkArtAsked, 1);
    // The same world with one chunk: only that record is missing, and the snowman and balls
    // remain.
    EXPECT_EQ(bare.write(world(), 0, 1000, 700)[0], 15);
}

TEST_F(SnowmanScene, WithoutArtOrAnythingToDrawNothingIsWrittenAndNoBufferMade)
{
    SnowmanDrawing bare(
        gpu, ArtSlot<SnowmanArt>(&noArt<SnowmanArt>), ArtSlot<SnowChunkArt>(&noArt<SnowChunkArt>));
    EXPECT_FALSE(bare.hasArt());
    EXPECT_EQ(bare.write(world(), 0, 1000, 700)[0], 0);
    EXPECT_TRUE(drawing.hasArt());
    world().toys.balls.clear(); // a snowman without its balls draws nothing either
    EXPECT_EQ(write(), 0);
    // Both drawings use this GPU, so no buffer has been made by either, although one of them has
    // its pictures.
    EXPECT_TRUE(gpu.bufferSizes.empty());
    FightBall small;
    small.x = 50;
    small.y = 60;
    world().toys.fightBalls = { small };
    ASSERT_EQ(write(), 1);
    EXPECT_EQ(drawing.textures(0)[0], texture(Name::ball1));
    // The content box is 80 wide in the description, so this is the width of the visible ball: 6.4
    // points.
    EXPECT_NEAR(scaleOf(recordAt(0)) * 80, 6.4, 1e-4);
    // (50, 50) is the middle of the 100 × 100 picture, which must land on the ball's own x.
    EXPECT_NEAR(at(recordAt(0), 50, 50).x, 50, 1e-4);
}

TEST_F(SnowmanScene, StopsAtFourHundredInsideADressAndDropsEverythingAfter)
{
    // Arms 2 and balls 3 + 391: the dress gets four records (three buttons and the tail).
    for (std::uint32_t id = 10; id < 10 + 391; ++id)
        world().toys.balls.push_back(restingBall(id, 10 + id, 100, 5));
    // Removes loose balls 4 and 5. The snowman's three stay in front, so 394 balls follow the two
    // arms and the dress starts at record 396.
    world().toys.balls.erase(world().toys.balls.begin() + 3, world().toys.balls.begin() + 5);
    SnowmanProp hat;
    hat.kind = SnowmanProp::Kind::hatOf(Snowman::Hat::topHat, false);
    hat.headRadius = 10;
    // Comes after the snowmen, so it finds no room left.
    world().toys.snowmanProps = { hat };
    const int count = write();
    ASSERT_EQ(count, SnowmanDrawing::capacity);
    const std::vector<GpuTextureId> t = written(count);
    EXPECT_EQ(t[396], texture(Name::button));
    EXPECT_EQ(t[399], texture(Name::scarfTail));
    // Covers both top hats, the one in the cut-off dress and the knocked-off one.
    EXPECT_EQ(countOf(t, Name::hatTop), 0);
}

TEST_F(SnowmanScene, DrawsRunsOfEqualPicturesInOneCallEach)
{
    world().toys.snowmen.clear();
    // Balls 4 and 8 share a picture and stand next to each other, so they form one run. Ball 5 has
    // another picture and starts a second.
    world().toys.balls
        = { restingBall(4, 100, 100, 10), restingBall(8, 130, 100, 10), restingBall(5, 160, 100, 10) };
    const int count = write(1);
    ASSERT_EQ(count, 3);
    gpu.calls.clear();
    drawing.draw(DrawerPass::main, { count, 0, 0, 0, 0, 0 }, 1, gpu);
    // Slot 1 uses the second buffer. The records are uploaded once, and the second run binds the
    // same buffer two records further on.
    const std::vector<std::string> expected { "upload 2 " + std::to_string(3 * sizeof(SpriteInstance)),
        "pipeline sprite", "texture 0 " + std::to_string(texture(Name::ball1)), "buffer 2 @0", "quads 2",
        "texture 0 " + std::to_string(texture(Name::ball2)),
        "buffer 2 @" + std::to_string(2 * sizeof(SpriteInstance)), "quads 1" };
    EXPECT_EQ(gpu.calls, expected);
    gpu.calls.clear();
    // This drawer has nothing in the back pass, and a count of zero in the main pass must not even
    // upload or set a pipeline.
    drawing.draw(DrawerPass::back, { count, 0, 0, 0, 0, 0 }, 1, gpu);
    drawing.draw(DrawerPass::main, { 0, 0, 0, 0, 0, 0 }, 1, gpu);
    EXPECT_TRUE(gpu.calls.empty());
}

} // namespace
} // namespace kelvara::app
