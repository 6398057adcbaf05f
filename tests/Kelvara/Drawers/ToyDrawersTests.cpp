// The plough and the slingshot drawn from their pictures: the holders' all-or-nothing loading from
// small fixture sets, and the records each drawer writes and draws on the recording GPU.

#include "Engine/Toys/Plough.hpp"
#include "Engine/Toys/Slingshot.hpp"
#include "Kelvara/Drawers/CastDrawers.hpp"
#include "Kelvara/Drawers/PloughDrawing.hpp"
#include "Kelvara/Drawers/SlingshotDrawing.hpp"
#include "Kelvara/Drawers/ToyArt.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"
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
using testing::sharedFixture;

// Checks, without a real graphics context, that toy pictures load completely or not at all and
// that each toy turns its state into the right ordered list of sprites. The scene fixtures set up
// a toy, then call the drawer's write, which stages one record and one texture per sprite for a
// slot and returns the count. Tests read those records back as positions, angles and opacity.
// Others pass the count to draw with the same slot and compare the calls the recorder logged.
// Write has to come before both, since reading and drawing use what it left behind.
TEST(ToyArt, FixtureSetsLoadWholeOrNotAtAll)
{
    const auto plough = loadFixture<PloughArt>("plough-complete");
    ASSERT_TRUE(plough);
    EXPECT_EQ((*plough)[PloughArt::body].width, 800);
    // The entry's width is in design units, while picture.width is the fixture image's own pixel
    // width, so 800 and 8 describe the same body.
    EXPECT_EQ((*plough)[PloughArt::body].picture.width, 8);
    EXPECT_EQ((*plough)[PloughArt::sprayBig].height, 300);
    EXPECT_EQ(plough->glow.width, 64);
    EXPECT_TRUE(plough->glow.isValid());
    const auto slingshot = loadFixture<SlingshotArt>("slingshot-complete");
    ASSERT_TRUE(slingshot);
    EXPECT_EQ(slingshot->dot.width, 32);
    EXPECT_EQ(slingshot->ring.width, 64);

    struct Case {
        const char* set;
        const char* failure;
    };
    // The failure list is matched by whole entries: a missing picture is reported by its file
    // name, a missing key as the JSON name plus the key, and unreadable JSON by the JSON name
    // alone.
    for (const Case& c : { Case { "plough-missing-picture", "blade.png" },
             Case { "plough-missing-key", "plough-art.json: beacon-on" },
             Case { "plough-bad-json", "plough-art.json" } }) {
        QStringList failures;
        EXPECT_FALSE(loadFixture<PloughArt>(c.set, &failures)) << c.set;
        EXPECT_TRUE(failures.contains(QString::fromLatin1(c.failure)))
            << c.set << failures.join(", ").toStdString();
    }
    EXPECT_FALSE(loadFixture<SlingshotArt>("slingshot-missing-picture"));
    EXPECT_FALSE(loadFixture<SlingshotArt>("no-such-set"));
}

TEST(ToyArt, DrawnTexturesHaveTheirGradients)
{
    const QImage glow = drawn_art::ploughGlow();
    EXPECT_NEAR(qAlpha(glow.pixel(32, 32)), 0.9 * 255, 12); // pixel centres lie half a pixel off
    EXPECT_EQ(qAlpha(glow.pixel(0, 0)), 0);
    const QImage dot = drawn_art::aimDot();
    EXPECT_EQ(qAlpha(dot.pixel(16, 16)), 255);
    // The dot's radius is 16 pixels, so the opaque core reaches 6.4 pixels from the centre. Pixel
    // 21 has its centre 5.5 pixels out, just inside.
    EXPECT_GT(qAlpha(dot.pixel(16 + 5, 16)), 250); // still opaque inside 0.4 of the radius
    EXPECT_EQ(qAlpha(dot.pixel(0, 0)), 0);
    const QImage ring = drawn_art::targetRing();
    EXPECT_EQ(qAlpha(ring.pixel(32, 32)), 0);
    // Pixel (32, 6) is about 25.5 pixels above the centre, where the ring's stroke runs; the
    // centre itself stays clear.
    EXPECT_NEAR(qAlpha(ring.pixel(32, 6)), 0.9 * 255, 8);
}

// ---- The plough

constexpr auto fixturePloughArt = &sharedFixture<PloughArt, "plough-complete">;

// Supplies each test with a fresh recorder, drawer and plough, so changes to the plough never leak
// into another test. The starting age gives a single puff, which keeps the record positions the
// tests rely on fixed.
class PloughScene : public ::testing::Test {
public:
    RecordingGpuCommands gpu;
    // Takes the recorder by name, so gpu has to stay declared above it: members are built in
    // declaration order and destroyed in reverse.
    PloughDrawing drawing { gpu, ArtSlot<PloughArt>(fixturePloughArt) };
    Plough plough;

    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, which would otherwise dereference missing
        // art.
        ASSERT_NE(fixturePloughArt(), nullptr);
        plough.x = 500;
        plough.y = 700;
        plough.direction = -1;
        plough.age = 0.1;
        plough.collected = 100; // a heap of 12: the spray flies
    }
    // Refers to the latest write's records, so a number needed for comparison must be copied out
    // before writing again.
    const SpriteInstance& recordAt(int i) const
    {
        return drawing.records().staged()[static_cast<std::size_t>(i)];
    }
    GpuTextureId texture(PloughArt::Name name) const { return (*fixturePloughArt())[name].picture.texture; }
    // Copies just the first count textures of the slot; count has to come from a write to that
    // same slot and must not exceed the list's length.
    std::vector<GpuTextureId> written(int count, int slot = 0) const
    {
        const auto& all = drawing.textures(slot);
        return { all.begin(), all.begin() + count };
    }
};

TEST_F(PloughScene, ComposesItsPicturesBackToFront)
{
    const int count = drawing.write(plough, false, 1000, 0);
    const GpuTextureId glow = fixturePloughArt()->glow.texture;
    // With one puff, the wheels are records 1 and 2, the body 3 and the blade 4. Other tests read
    // these positions directly, so a change of order here must be carried into them.
    const std::vector<GpuTextureId> expected { texture(PloughArt::puff), texture(PloughArt::wheel),
        texture(PloughArt::wheel), texture(PloughArt::body), texture(PloughArt::blade), glow, glow,
        texture(PloughArt::beaconOn), texture(PloughArt::armUp), texture(PloughArt::sprayBig) };
    ASSERT_EQ(count, static_cast<int>(expected.size()));
    EXPECT_EQ(written(count), expected);
    // Three heap-sized buffers of 48 records.
    ASSERT_EQ(gpu.bufferSizes.size(), 3u);
    // The first write makes all three buffers at once, one for each slot: slot 2 is later drawn
    // from buffer 3.
    EXPECT_EQ(gpu.bufferSizes[0], 48 * sizeof(SpriteInstance));
}

TEST_F(PloughScene, BladeCornerSitsOnThePloughPointFacingEitherWay)
{
    for (const double direction : { -1.0, 1.0 }) {
        plough.direction = direction;
        const int count = drawing.write(plough, false, 1000, 0);
        // Guards the fixed positions below: record 4 belongs to this write only if at least five
        // were written.
        ASSERT_GE(count, 5);
        const SpriteInstance& blade = recordAt(4);
        // The blade's outer bottom corner (its picture's bottom left) on the plough's point.
        const Vec2 corner = at(blade, 0, blade.size.y);
        EXPECT_NEAR(corner.x, plough.x + Plough::bladeReach * direction, 1e-3) << direction;
        EXPECT_NEAR(corner.y, plough.y, 1e-3) << direction;
        // Mirrored when heading right; the 800 × 600 body is 80 × 60 points at ten design units a point.
        const SpriteInstance& body = recordAt(3);
        // The pictures face left, so heading left gives +80 and heading right gives -80, a
        // negative x scale that mirrors the body.
        EXPECT_NEAR(body.col0.x * body.size.x, -80 * direction, 1e-3);
        EXPECT_NEAR(body.col1.y * body.size.y, 60, 1e-3);
        // Puffs stay upright whichever way it heads.
        EXPECT_GT(recordAt(0).col0.x, 0) << direction;
    }
}

TEST_F(PloughScene, BodyBobsWheelsRollAndAirborneStopsBoth)
{
    plough.age = 1.0 / 12; // top of the bob: sin(π/2)
    drawing.write(plough, false, 1000, 0);
    const double bodyY = recordAt(3).origin.y;
    // The wheel is measured at its centre because its origin is a corner, which moves as the wheel
    // turns.
    const double wheelY = at(recordAt(1), recordAt(1).size.x / 2, recordAt(1).size.y / 2).y;
    plough.airborne = true;
    drawing.write(plough, false, 1000, 0);
    // Screen y grows downwards, so the positive difference means this point of the bob sets the
    // body one point lower than it sits in the air.
    EXPECT_NEAR(bodyY - recordAt(3).origin.y, 1.0, 1e-3); // ten design units, one point
    EXPECT_NEAR(at(recordAt(1), recordAt(1).size.x / 2, recordAt(1).size.y / 2).y, wheelY, 1e-3);

    // A wheel turns by x / 10.2 radians, about its centre.
    plough.airborne = false;
    // Moves the shared plough, writes it again and reads the wheel's angle from the direction of
    // its x axis.
    auto wheelTurn = [&](double x) {
        plough.x = x;
        drawing.write(plough, false, 1000, 0);
        const SpriteInstance& wheel = recordAt(1);
        return std::atan2(wheel.col0.y, wheel.col0.x);
    };
    // 510.2 / 10.2 is about 50.02 and 500 / 10.2 about 49.02, one radian apart. Since atan2 gives
    // angles only up to a whole turn, remainder folds the difference back into the range from -π
    // to π.
    const double turned = wheelTurn(510.2) - wheelTurn(500);
    EXPECT_NEAR(std::remainder(turned, 2 * std::numbers::pi), 1.0, 1e-4); // rolling on 10.2 points
}

TEST_F(PloughScene, BeaconArmAndSprayFollowTimeMotionAndLoad)
{
    const GpuTextureId glow = fixturePloughArt()->glow.texture;
    struct Case {
        const char* what;
        double age;
        bool reduceMotion;
        bool airborne;
        double collected;
        double x;
        int glows;
        bool beaconOn;
        bool arm;
        bool spray;
    };
    // The lit beacon accounts for the second glow. Where the arm's timing is tested, x = 900 keeps
    // the plough far from the middle of the 1000-point view, so an arm at age 0.3 comes from the
    // start alone, and the one at 560 from the middle alone.
    const Case cases[] = {
        { "starting", 0.1, false, false, 100, 500, 2, true, true, true },
        { "beacon dark", 0.3, false, false, 100, 900, 1, false, true, true },
        { "reduced motion: lit, no wave", 0.3, true, false, 100, 900, 2, true, false, true },
        { "past the start, off the middle", 2.1, false, false, 100, 900, 2, true, false, true },
        { "passing the middle", 2.1, false, false, 100, 560, 2, true, true, true },
        { "small heap", 0.1, false, false, 10, 500, 2, true, true, false },
        { "airborne", 0.1, false, true, 100, 500, 2, true, true, false },
    };
    for (const Case& c : cases) {
        // All four varying fields are set for every case, so nothing carries over from the case
        // before.
        plough.age = c.age;
        plough.airborne = c.airborne;
        plough.collected = c.collected;
        plough.x = c.x;
        const std::vector<GpuTextureId> t = written(drawing.write(plough, c.reduceMotion, 1000, 0));
        auto has = [&](GpuTextureId id) { return std::count(t.begin(), t.end(), id); };
        EXPECT_EQ(has(glow), c.glows) << c.what;
        EXPECT_EQ(has(texture(PloughArt::beaconOn)), c.beaconOn ? 1 : 0) << c.what;
        // Exactly one beacon picture is expected, lit or dark, never both and never neither.
        EXPECT_EQ(has(texture(PloughArt::beaconOff)), c.beaconOn ? 0 : 1) << c.what;
        // The two arm pictures are summed because the wave may show either one; what matters is
        // that there is a single arm or none.
        EXPECT_EQ(has(texture(PloughArt::armUp)) + has(texture(PloughArt::armDown)), c.arm ? 1 : 0) << c.what;
        EXPECT_EQ(has(texture(PloughArt::spray)) + has(texture(PloughArt::sprayBig)) > 0, c.spray) << c.what;
    }
}

TEST_F(PloughScene, OlderPuffsAndSprayChunksFadeAndStayFew)
{
    // A puff starts every 0.6 seconds, so at 1.3 their ages are 1.3 - 1.2, 1.3 - 0.6 and 1.3. Even
    // puffs use the small picture, odd ones the big one, and the newest is written first.
    plough.age = 1.3; // puffs 2, 1, 0 (ages 0.1, 0.7, 1.3) and five spray chunks
    const int count = drawing.write(plough, false, 1000, 0);
    const std::vector<GpuTextureId> t = written(count);
    EXPECT_EQ(t[0], texture(PloughArt::puff));
    EXPECT_EQ(t[1], texture(PloughArt::puffBig));
    EXPECT_EQ(t[2], texture(PloughArt::puff));
    EXPECT_GT(recordAt(0).tint.a, recordAt(1).tint.a);
    EXPECT_GT(recordAt(1).tint.a, recordAt(2).tint.a);
    // Three puffs, two wheels, body, blade, up to two glows, a beacon, an arm and five spray
    // chunks come to 16, well within a buffer's 48 records.
    EXPECT_LE(count, 16);
    // The newest spray chunk is the last record and the most opaque.
    EXPECT_GE(recordAt(count - 5).tint.a, recordAt(count - 1).tint.a);
}

TEST_F(PloughScene, WithoutPloughOrArtNothingIsWrittenAndNoBufferMade)
{
    PloughDrawing bare(gpu, ArtSlot<PloughArt>(&noArt<PloughArt>));
    EXPECT_EQ(bare.write(plough, false, 1000, 0), 0);
    EXPECT_FALSE(bare.hasArt());
    EXPECT_TRUE(gpu.bufferSizes.empty());
    scenario::Scenario scene(quietWorld());
    scene.start(1);
    scene.world().toys.plough.reset();
    // This drawer does have its art, so the absent plough alone accounts for the zero. The world
    // overload returns a list of counts, and the first is checked.
    EXPECT_EQ(drawing.write(scene.world(), 0, 1000, 700)[0], 0);
    EXPECT_TRUE(gpu.bufferSizes.empty());
}

TEST_F(PloughScene, DrawsOneSpritePerCallWithItsTexture)
{
    const int count = drawing.write(plough, false, 1000, 2);
    // Drops the calls logged while writing, so that index 0 below is the first call made by draw.
    gpu.calls.clear();
    drawing.draw(DrawerPass::main, { count, 0, 0, 0, 0, 0 }, 2, gpu);
    ASSERT_GE(gpu.calls.size(), 5u);
    // rfind with position 0 is a starts-with test; the rest of the upload's text is left open.
    EXPECT_EQ(gpu.calls[0].rfind("upload 3 ", 0), 0u) << gpu.calls[0];
    EXPECT_EQ(gpu.calls[1], "pipeline sprite");
    EXPECT_EQ(gpu.calls[2], "texture 0 " + std::to_string(texture(PloughArt::puff)));
    EXPECT_EQ(gpu.calls[3], "buffer 3 @0");
    EXPECT_EQ(gpu.calls[4], "quads 1");
    // Neighbouring records can have different textures, so every record gets a quad call of its
    // own.
    EXPECT_EQ(std::count(gpu.calls.begin(), gpu.calls.end(), "quads 1"), count);
    EXPECT_EQ(gpu.calls.back(), "quads 1");
}

// ---- The slingshot

constexpr auto fixtureSlingshotArt = &sharedFixture<SlingshotArt, "slingshot-complete">;

// Starts with a standing, unpulled slingshot and an empty aim path, the plainest state that draws
// anything; tests add the pull and the path.
class SlingshotScene : public ::testing::Test {
public:
    RecordingGpuCommands gpu;
    SlingshotDrawing drawing { gpu, ArtSlot<SlingshotArt>(fixtureSlingshotArt) };
    Slingshot slingshot;
    std::vector<Vec2> arc;

    void SetUp() override
    {
        ASSERT_NE(fixtureSlingshotArt(), nullptr);
        slingshot.x = 300;
        slingshot.y = 600;
        slingshot.phase = Slingshot::Phase::standing;
    }
    const SpriteInstance& recordAt(int i) const
    {
        return drawing.records().staged()[static_cast<std::size_t>(i)];
    }
    GpuTextureId textureAt(int i) const { return drawing.textures(0)[static_cast<std::size_t>(i)]; }
};

TEST_F(SlingshotScene, FrameStandsOnItsFootAndThePouchHangsBetweenTheBands)
{
    const SlingshotArt& art = *fixtureSlingshotArt();
    ASSERT_EQ(drawing.write(slingshot, arc, false, 0), 4);
    // Records before this index belong to the back pass and the rest to the front, so here only
    // the pouch, record 3, is in front.
    EXPECT_EQ(drawing.frontStart(0), 3);
    EXPECT_EQ(textureAt(0), art.frame.texture);
    EXPECT_EQ(textureAt(1), art.band.texture);
    EXPECT_EQ(textureAt(2), art.band.texture);
    EXPECT_EQ(textureAt(3), art.pouch.texture);
    const SpriteInstance& frame = recordAt(0);
    // Positions are fractions of the 8-pixel fixture picture, so they hold for a picture of
    // another size. Foot and top lie 0.987 of the height apart, which must span 140 points.
    const Vec2 foot = at(frame, 0.465 * 8, 0.993 * 8);
    EXPECT_NEAR(foot.x, 300, 1e-3);
    EXPECT_NEAR(foot.y, 600, 1e-3);
    EXPECT_NEAR(at(frame, 0.465 * 8, 0.006 * 8).y, 600 - 140, 1e-3);
    // Each band runs from its prong tip to the pouch's side.
    const Vec2 leftTip = at(frame, 0.133 * 8, 0.094 * 8);
    const SpriteInstance& left = recordAt(1);
    // A band's picture runs along its own x axis, so the middles of its left and right edges are
    // its two ends.
    const Vec2 bandStart = at(left, 0, left.size.y / 2);
    EXPECT_NEAR(bandStart.x, leftTip.x, 1e-3);
    EXPECT_NEAR(bandStart.y, leftTip.y, 1e-3);
    const Vec2 pouchSide = at(recordAt(3), 0.116 * 8, 0.2 * 4);
    const Vec2 bandEnd = at(left, left.size.x, left.size.y / 2);
    EXPECT_NEAR(bandEnd.x, pouchSide.x, 1e-3);
    EXPECT_NEAR(bandEnd.y, pouchSide.y, 1e-3);
    // The pouch hangs by (0.5, 0.36) at the rest point, 44 points wide.
    const Vec2 hang = at(recordAt(3), 4, 0.36 * 4);
    EXPECT_NEAR(hang.x, 303, 1e-3);
    EXPECT_NEAR(hang.y, 600 - 121, 1e-3);
    EXPECT_NEAR(recordAt(3).col0.x * 8, 44, 1e-3);
}

TEST_F(SlingshotScene, PulledItLeansStretchesAndShowsTheAimPath)
{
    const SlingshotArt& art = *fixtureSlingshotArt();
    slingshot.pull = Vec2 { 120, 60 };
    arc = { { 200, 400 }, { 150, 350 }, { 100, 330 }, { 50, 340 } };
    const int count = drawing.write(slingshot, arc, false, 0);
    // One frame, two bands, a halo and a dot for each of four points, two rings and the pouch make
    // 14.
    ASSERT_EQ(count, 1 + 2 + 8 + 2 + 1);
    EXPECT_EQ(drawing.frontStart(0), count - 1);
    EXPECT_EQ(textureAt(count - 1), art.pouchPulled.texture);
    // With y pointing down, a positive angle is clockwise, so the frame's top leans right, towards
    // the pull.
    EXPECT_NEAR(std::atan2(recordAt(0).col0.y, recordAt(0).col0.x), 6 * std::numbers::pi / 180, 1e-5);
    // Halo then dot per point, fading along the path; the ring shadow then the ring at its end.
    for (int j = 0; j < 4; ++j) {
        EXPECT_EQ(textureAt(3 + 2 * j), art.dot.texture);
        // Halos are records 3, 5, 7 and 9, dots 4, 6, 8 and 10. The opacity runs from 0.95 at the
        // first dot to 0.95 × (1 - 0.5625), about 0.42, at the last.
        EXPECT_NEAR(recordAt(4 + 2 * j).tint.a, 0.95 * (1 - 0.75 * j / 4.0), 1e-5);
    }
    const Vec2 dotCentre = at(recordAt(4), 16, 16);
    EXPECT_NEAR(dotCentre.x, 200, 1e-3);
    EXPECT_NEAR(dotCentre.y, 400, 1e-3);
    EXPECT_EQ(textureAt(11), art.ring.texture);
    const Vec2 ringCentre = at(recordAt(12), 32, 32);
    EXPECT_NEAR(ringCentre.x, 50, 1e-3);
    EXPECT_NEAR(ringCentre.y, 340, 1e-3);
    // Stretched bands thin, never below 3.2 points.
    const SpriteInstance& band = recordAt(1);
    // The band is tilted, so its thickness is the length of its y axis times the picture height,
    // not one component alone.
    const double thickness = std::hypot(band.col1.x, band.col1.y) * band.size.y;
    EXPECT_LT(thickness, 5.6);
    EXPECT_GE(thickness, 3.2 - 1e-4);
}

TEST_F(SlingshotScene, BackAndFrontPassesSplitAtThePouch)
{
    slingshot.pull = Vec2 { 0, 60 };
    arc = { { 300, 300 } };
    const int count = drawing.write(slingshot, arc, false, 1);
    const int front = drawing.frontStart(1);
    gpu.calls.clear();
    drawing.draw(DrawerPass::back, { count, 0, 0, 0, 0, 0 }, 1, gpu);
    EXPECT_EQ(std::count(gpu.calls.begin(), gpu.calls.end(), "quads 1"), front);
    gpu.calls.clear();
    drawing.draw(DrawerPass::front, { count, 0, 0, 0, 0, 0 }, 1, gpu);
    // One quad is expected, as only the pouch lies from front onwards. The buffer offset is in
    // bytes, hence the multiplication, and slot 1 reads buffer 2. The front pass makes no upload
    // of its own.
    const std::vector<std::string> expected { "pipeline sprite",
        "texture 0 " + std::to_string(fixtureSlingshotArt()->pouchPulled.texture),
        "buffer 2 @" + std::to_string(front * sizeof(SpriteInstance)), "quads 1" };
    EXPECT_EQ(gpu.calls, expected);
}

TEST_F(SlingshotScene, NothingWhileHiddenSunkOrUnallowed)
{
    struct Case {
        const char* what;
        bool hidden;
        Slingshot::Phase phase;
        double phaseTime;
    };
    // The hidden case is otherwise standing, so the flag alone must stop it; the other two are
    // visible but at the ends of their movement where the slingshot is fully down.
    for (const Case& c : { Case { "hidden", true, Slingshot::Phase::standing, 0 },
             Case { "sunk", false, Slingshot::Phase::sinking, 1 },
             Case { "not yet risen", false, Slingshot::Phase::rising, 0 } }) {
        slingshot.hidden = c.hidden;
        slingshot.phase = c.phase;
        slingshot.phaseTime = c.phaseTime;
        EXPECT_EQ(drawing.write(slingshot, arc, false, 0), 0) << c.what;
        // With both the count and the start at 0, neither pass has a record to draw.
        EXPECT_EQ(drawing.frontStart(0), 0) << c.what;
    }
    scenario::Scenario scene(quietWorld());
    scene.start(1);
    Simulation& world = scene.world();
    world.toys.slingshot = slingshot;
    world.toys.slingshot->hidden = false;
    // The loop left the slingshot rising at time 0, which draws nothing by itself. It is stood up
    // here so that slingshotAllowed is the only thing that differs between the two writes below.
    world.toys.slingshot->phase = Slingshot::Phase::standing;
    world.toys.slingshotAllowed = false;
    EXPECT_EQ(drawing.write(world, 0, 1000, 700)[0], 0);
    world.toys.slingshotAllowed = true;
    EXPECT_GT(drawing.write(world, 0, 1000, 700)[0], 0);
}

TEST_F(SlingshotScene, ALongPathStopsAtCapacityAndDropsThePouch)
{
    slingshot.pull = Vec2 { 0, 60 };
    // A hundred points would need 1 + 2 + 200 + 2 + 1 = 206 records, more than the capacity.
    arc.assign(100, Vec2 { 10, 10 });
    const int count = drawing.write(slingshot, arc, false, 0);
    EXPECT_EQ(count, SlingshotDrawing::capacity);
    // The pouch is written last and so is lost when the room runs out. The start then equals the
    // count, leaving the front pass empty instead of drawing a leftover dot as a pouch.
    EXPECT_EQ(drawing.frontStart(0), SlingshotDrawing::capacity);
    gpu.calls.clear();
    drawing.draw(DrawerPass::front, { count, 0, 0, 0, 0, 0 }, 0, gpu);
    // An empty pass must not even set the pipeline.
    EXPECT_TRUE(gpu.calls.empty());
}

TEST(CastDrawers, FillTheirSlots)
{
    RecordingGpuCommands gpu;
    SnowRenderer renderer(100, gpu);
    installAllDrawers(renderer);
    // The kinds are listed by hand, so a new kind is checked only once it is added here.
    for (DrawerKind kind : { DrawerKind::plough, DrawerKind::slingshot, DrawerKind::snowman, DrawerKind::fox,
             DrawerKind::leaves, DrawerKind::petals, DrawerKind::rain, DrawerKind::tree, DrawerKind::bells,
             DrawerKind::santa, DrawerKind::visit })
        EXPECT_NE(renderer.drawer(kind), nullptr) << static_cast<int>(kind);
}

} // namespace
} // namespace kelvara::app
