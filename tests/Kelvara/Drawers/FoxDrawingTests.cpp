// The visiting fox drawn from its rig and pose pictures: the holders' all-or-nothing loading, the
// puff and heart drawn in code, and the records the drawer writes on the recording GPU (placement,
// the cross-fade between the rig and the pose pictures, the puff and the hearts).

#include "Engine/Fox/FoxGait.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Drawers/FoxDrawing.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Drawers/ArtFixtures.hpp"
#include "tests/Kelvara/Gpu/RecordingGpuCommands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvara::app {
namespace {

using testing::at;
using testing::loadFixture;
using testing::noArt;
using testing::quietWorld;
using testing::RecordingGpuCommands;
using testing::sharedFixture;

TEST(FoxArtHolders, TheRigAndEveryPictureItNamesLoadTogether)
{
    const auto fox = loadFixture<FoxAssets>("fox-complete");
    ASSERT_TRUE(fox);
    // The five are three part pictures (leg, body, head) and two poses (sit, startled); a picture
    // named twice is held once.
    EXPECT_EQ(fox->textures.size(), 5u); // the leg picture is used twice
    ASSERT_NE(fox->picture("fox-pose-startled"), nullptr);
    EXPECT_EQ(fox->picture("fox-pose-startled")->width, 4);
    // A name the rig does not use gives null, so a caller has to check the pointer before reading
    // a texture from it.
    EXPECT_EQ(fox->picture("fox-tail"), nullptr);
    // The sit pose is optional for loading. The drawer copes without it by standing the rig up, as
    // the fallback test further down shows.
    EXPECT_TRUE(loadFixture<FoxAssets>("fox-without-sit"));

    struct Case {
        const char* set;
        const char* failure;
    };
    for (const Case& c : { Case { "fox-missing-picture", "fox-pose-startled.png" },
             Case { "fox-bad-json", "fox-rig.json" }, Case { "no-such-set", "fox-rig.json" } }) {
        // The list is fresh for each case, so a failure reported by an earlier set cannot satisfy
        // this one.
        QStringList failures;
        EXPECT_FALSE(loadFixture<FoxAssets>(c.set, &failures)) << c.set;
        EXPECT_TRUE(std::ranges::any_of(failures, [&](const QString& f) { return f.startsWith(c.failure); }))
            << c.set << failures.join(", ").toStdString();
    }
}

TEST(FoxArtHolders, PuffAndHeartAreDrawnUpsideUp)
{
    // QImage counts rows from the top, while the points here are counted from the bottom, hence 64
    // - y. The light point (26, 38) is therefore pixel row 26.
    const QImage puff = drawn_art::foxPuff();
    ASSERT_EQ(puff.size(), QSize(64, 64));
    // Brightest at the light point (26, 38) counted from the bottom, clear at the rim and beyond.
    EXPECT_GT(qAlpha(puff.pixel(26, 64 - 38)), 245);
    EXPECT_LT(qAlpha(puff.pixel(32, 1)), 40);
    EXPECT_EQ(qAlpha(puff.pixel(0, 0)), 0);
    // The second pixel is the light point turned half way round the centre (32, 32): (26, 26)
    // becomes (38, 38). A puff shaded evenly about its centre would give equal alphas and fail
    // here.
    EXPECT_GT(qAlpha(puff.pixel(26, 64 - 38)), qAlpha(puff.pixel(38, 64 - 26)));

    // The point is probed at row 55 and the notch at row 6. A heart painted the wrong way up would
    // have its notch near the bottom and its point near the top, so the two alpha checks fix the
    // orientation together.
    const QImage heart = drawn_art::foxHeart();
    ASSERT_EQ(heart.size(), QSize(64, 64));
    const QRgb middle = heart.pixel(40, 64 - 30);
    EXPECT_EQ(qAlpha(middle), 255);
    EXPECT_GT(qRed(middle), 2 * qGreen(middle));
    // Its point at the bottom, the notch between the lobes at the top, the corners clear.
    EXPECT_EQ(qAlpha(heart.pixel(32, 64 - 9)), 255);
    EXPECT_EQ(qAlpha(heart.pixel(32, 64 - 58)), 0);
    EXPECT_EQ(qAlpha(heart.pixel(2, 2)), 0);
    EXPECT_EQ(qAlpha(heart.pixel(61, 61)), 0);
    // The highlight on the upper left lobe is paler.
    EXPECT_GT(qGreen(heart.pixel(19, 64 - 42)), qGreen(heart.pixel(45, 64 - 42)) + 40);
}

// These are pointers to functions, not loaded art. The same provider fills a drawer's ArtSlot and
// is called by the tests, so the texture ids they compare come from the same set the drawer uses.
constexpr auto fixtureFox = &sharedFixture<FoxAssets, "fox-complete">;
constexpr auto foxWithoutSit = &sharedFixture<FoxAssets, "fox-without-sit">;
constexpr auto puffArt = &sharedFixture<FoxPuffArt, "fox-complete">;
constexpr auto heartArt = &sharedFixture<FoxHeartArt, "fox-complete">;

// A world with one fox at (400, 600) walking left, and a drawer on a recording GPU. The gpu member
// has to stay declared before the drawer, because members are built in that order and the drawer's
// constructor takes it. Tests change the fox or the clock, call write, then read back the staged
// records and the textures of slot 0.
class FoxScene : public ::testing::Test {
public:
    RecordingGpuCommands gpu;
    FoxDrawing drawing { gpu, ArtSlot<FoxAssets>(fixtureFox), ArtSlot<FoxPuffArt>(puffArt),
        ArtSlot<FoxHeartArt>(heartArt) };
    scenario::Scenario scene { quietWorld() };

    void SetUp() override
    {
        // A fatal failure in SetUp skips the test body, so the helpers below can dereference the
        // fixture without checking it again.
        ASSERT_NE(fixtureFox(), nullptr);
        scene.start(0);
        Visitor fox;
        fox.x = 400;
        fox.y = 600;
        fox.direction = -1;
        fox.phase = Visitor::Phase::walkingIn;
        fox.walked = 40;
        world().foxState.visitor = fox;
        world().time = 10;
    }
    Simulation& world() { return scene.world(); }
    // Valid only while the world holds a visitor. A test that resets the visitor has to put one
    // back before calling this again.
    Visitor& fox() { return *world().foxState.visitor; }
    // The first entry of the result is the main pass's count; the draw test hands it back in that
    // same position. Slot 0 here has to match the slot that textures(0) reads.
    int write(FoxDrawing& d) { return d.write(world(), 0, 1000, 700)[0]; }
    int write() { return write(drawing); }
    // Meaningful for indexes below the count the last write returned. The tests fetch a record
    // again after another write instead of keeping the old reference.
    const SpriteInstance& recordAt(int i) const
    {
        return drawing.records().staged()[static_cast<std::size_t>(i)];
    }
    GpuTextureId textureAt(int i) const { return drawing.textures(0)[static_cast<std::size_t>(i)]; }
    static GpuTextureId picture(const char* name) { return fixtureFox()->picture(name)->texture; }
    // The rig's textures in drawing order: the far leg, the body, the head, the near leg.
    static std::vector<GpuTextureId> rig()
    {
        return { picture("fox-leg"), picture("fox-body"), picture("fox-head"), picture("fox-leg") };
    }
    // Copies just the first count textures, so whatever lies beyond them in the slot cannot
    // disturb a comparison. The count must not exceed the slot's size.
    std::vector<GpuTextureId> written(int count) const
    {
        const auto all = drawing.textures(0);
        return { all.begin(), all.begin() + count };
    }
};

// A record keeps its matrix by columns: col0 is (a, b), col1 is (c, d) and the origin is the
// translation. The origin gets the looser tolerance because floats in the hundreds carry fewer
// decimals than the scale and turn entries.
void expectAffine(const SpriteInstance& r, const Affine& m, const char* what)
{
    EXPECT_NEAR(r.col0.x, m.a, 1e-4) << what;
    EXPECT_NEAR(r.col0.y, m.b, 1e-4) << what;
    EXPECT_NEAR(r.col1.x, m.c, 1e-4) << what;
    EXPECT_NEAR(r.col1.y, m.d, 1e-4) << what;
    EXPECT_NEAR(r.origin.x, m.tx, 1e-3) << what;
    EXPECT_NEAR(r.origin.y, m.ty, 1e-3) << what;
}

TEST_F(FoxScene, TheTrottingRigIsPlacedAtTwelveSeventhsAndMirroredWhenHeadingRight)
{
    for (const double direction : { -1.0, 1.0 }) {
        fox().direction = direction;
        const int count = write();
        ASSERT_EQ(count, 4) << direction;
        EXPECT_EQ(written(count), rig());
        // The model's own solve of the same trot.
        auto built = CharacterRig::build(fixtureFox()->definition);
        ASSERT_TRUE(built);
        std::array<double, 14> motion {};
        FoxGait::trot(motion, fox().art().phase, 1);
        built->solve(motion);
        const double k = 12.0 / 7;
        // The rig's art faces left, so heading right needs the negative x scale. Scaling comes
        // before the move, which keeps the fox's position unscaled: a rig point 7 units right of
        // the origin lands at x 412 heading left and at 388 heading right. Each part's own
        // transform is applied before this base.
        const Affine base = Affine::scale(direction > 0 ? -k : k, k)
                                .concatenating(Affine::translation(400, 600 - fox().lift()));
        for (int i = 0; i < 4; ++i)
            expectAffine(recordAt(i), built->transforms()[static_cast<std::size_t>(i)].concatenating(base),
                direction > 0 ? "right" : "left");
        EXPECT_FLOAT_EQ(recordAt(0).tint.r, 0.8f); // the far leg in shade
        EXPECT_FLOAT_EQ(recordAt(1).tint.r, 1);
        EXPECT_EQ(recordAt(1).size.x, 80);
        EXPECT_EQ(recordAt(1).size.y, 40);
    }
}

TEST_F(FoxScene, APosePictureStandsItsAnchorOnTheFeetAndLeansWhenPetted)
{
    fox().phase = Visitor::Phase::sitting;
    // The first write of a drawer has no earlier look to fade from, so the sitting fox is a single
    // record at once, with no rig parts.
    ASSERT_EQ(write(), 1);
    EXPECT_EQ(textureAt(0), picture("fox-pose-sit"));
    const SpriteInstance& sit = recordAt(0);
    EXPECT_EQ(sit.size.x, 60);
    EXPECT_EQ(sit.size.y, 100);
    // Picture coordinates run from the top left, so (30, 100) in a 60 by 100 picture is the middle
    // of its bottom edge. That point must land on the fox's position, raised by its lift.
    const Vec2 feet = at(sit, 30, 100);
    EXPECT_NEAR(feet.x, 400, 1e-3);
    EXPECT_NEAR(feet.y, 600 - fox().lift(), 1e-3);
    // Two rig pixels a point, drawn at 12/7.
    EXPECT_NEAR(sit.col0.x, 6.0 / 7, 1e-5);

    struct Case {
        bool reduceMotion;
        double share;
    };
    fox().phase = Visitor::Phase::petted;
    fox().petSide = 1;
    fox().phaseTime = 0.5;
    fox().rubbed = 200;
    for (const Case& c : { Case { false, 1 }, Case { true, 0.5 } }) {
        world().reduceMotion = c.reduceMotion;
        const double lean = fox().petLean();
        // With a lean of zero the full and the halved share would look the same, and the angle
        // check below would prove nothing.
        ASSERT_NE(lean, 0);
        world().time += 1; // past the fade from sit to pet
        write();
        write();
        const SpriteInstance& pet = recordAt(0);
        // The first column is the picture's x axis after turning and scaling, so its atan2 gives
        // the turn alone. Reduced motion keeps half of the lean.
        EXPECT_NEAR(std::atan2(pet.col0.y, pet.col0.x), c.share * lean, 1e-5) << c.reduceMotion;
        // The unknown "pet" pose shows the sit picture.
        EXPECT_EQ(textureAt(0), picture("fox-pose-sit"));
    }
}

// The fade lasts 0.18 s of world time and has two halves: the new look rises to full during the
// first, and the old one falls during the second. At 0.045 s the new alpha is 2 * 0.25 = 0.5; at
// 0.135 s the old alpha is 2 * (1 - 0.75) = 0.5. At least one look is thus whole at any moment,
// and a look at zero alpha gets no record.
TEST_F(FoxScene, ChangesBetweenRigAndPosesCrossFadeOverWorldTime)
{
    using P = Visitor::Phase;
    const GpuTextureId sit = picture("fox-pose-sit");
    const GpuTextureId startled = picture("fox-pose-startled");
    const std::vector<GpuTextureId> rigParts = rig();
    // The outgoing look is recorded first, so the incoming one is drawn over it.
    auto with = [](std::vector<GpuTextureId> a, const std::vector<GpuTextureId>& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    // The rows run in order through one drawer, which remembers the look it last showed and when
    // the change began. A row inserted, removed or moved in time therefore changes what the later
    // rows should see.
    struct Step {
        const char* what;
        P phase;
        bool alert;
        double phaseTime;
        double time;
        std::vector<GpuTextureId> textures;
        std::vector<float> alphas;
    };
    const Step steps[] = {
        { "trotting", P::walkingIn, false, 0, 10, rigParts, { 1, 1, 1, 1 } },
        { "sits: the new picture starts unseen", P::sitting, false, 0, 10, rigParts, { 1, 1, 1, 1 } },
        { "a quarter: the old look stays whole", P::sitting, false, 0, 10.045, with(rigParts, { sit }),
            { 1, 1, 1, 1, 0.5 } },
        { "half way: both whole", P::sitting, false, 0, 10.09, with(rigParts, { sit }), { 1, 1, 1, 1, 1 } },
        { "three quarters", P::sitting, false, 0, 10.135, with(rigParts, { sit }),
            { 0.5, 0.5, 0.5, 0.5, 1 } },
        { "faded", P::sitting, false, 0, 10.18, { sit }, { 1 } },
        { "startled: pose to pose", P::sitting, true, 0, 11, { sit }, { 1 } },
        { "startled a moment", P::sitting, true, 0, 11.045, { sit, startled }, { 1, 0.5 } },
        { "hit by snow: startled stays", P::hitBySnow, false, 0.1, 12, { startled }, { 1 } },
        { "shaking off: pose to rig", P::hitBySnow, false, 0.5, 12, { startled }, { 1 } },
        { "shaking", P::hitBySnow, false, 0.6, 12.2, rigParts, { 1, 1, 1, 1 } },
        { "shake to trot never fades", P::walkingIn, false, 0, 12.25, rigParts, { 1, 1, 1, 1 } },
    };
    for (const Step& s : steps) {
        fox().phase = s.phase;
        fox().alert = s.alert;
        fox().phaseTime = s.phaseTime;
        world().time = s.time;
        const int count = write();
        ASSERT_EQ(count, static_cast<int>(s.textures.size())) << s.what;
        EXPECT_EQ(written(count), s.textures) << s.what;
        for (int i = 0; i < count; ++i)
            EXPECT_NEAR(recordAt(i).tint.a, s.alphas[static_cast<std::size_t>(i)], 1e-4)
                << s.what << " " << i;
    }

    // Gone mid-fade: nothing, and no fade when it comes back.
    fox().phase = P::sitting;
    // The last row left the trotting rig on show, so sitting down here begins a new fade.
    world().time = 20;
    write();
    ASSERT_TRUE(drawing.fading());
    // A copy, because the reset below destroys the visitor that fox() refers to.
    const Visitor back = fox();
    world().foxState.visitor.reset();
    EXPECT_EQ(write(), 0);
    world().foxState.visitor = back;
    // Only 0.01 s after the fade began, well within its 0.18 s. A drawer that still remembered the
    // rig would write five records here, four parts and the sit picture, instead of one.
    world().time = 20.01;
    EXPECT_EQ(write(), 1);
    EXPECT_FALSE(drawing.fading());
}

TEST_F(FoxScene, ShakingIsGentlerWithReducedMotion)
{
    fox().phase = Visitor::Phase::hitBySnow;
    fox().phaseTime = 0.45;
    world().time = 12;
    for (const bool reduce : { false, true }) {
        world().reduceMotion = reduce;
        // A new drawer for each round starts without a remembered look, so the count of four
        // cannot be affected by a fade left from the round before.
        FoxDrawing fresh(gpu, ArtSlot<FoxAssets>(fixtureFox), ArtSlot<FoxPuffArt>(puffArt),
            ArtSlot<FoxHeartArt>(heartArt));
        ASSERT_EQ(write(fresh), 4);
        auto built = CharacterRig::build(fixtureFox()->definition);
        std::array<double, 14> motion {};
        const FoxArt art = fox().art();
        // Reduced motion scales the strength to 0.35 and leaves the time alone: the shake keeps
        // its rhythm with smaller swings.
        FoxGait::shake(motion, art.t, art.strength * (reduce ? 0.35 : 1));
        built->solve(motion);
        const double k = 12.0 / 7;
        const Affine base = Affine::scale(k, k).concatenating(Affine::translation(400, 600 - fox().lift()));
        expectAffine(fresh.records().staged()[1], built->transforms()[1].concatenating(base), "body");
    }
}

TEST_F(FoxScene, UnknownPosesFallBackToSitThenToTheStandingRig)
{
    fox().phase = Visitor::Phase::napping; // "sleep" is not in the fixture rig
    ASSERT_EQ(write(), 1);
    EXPECT_EQ(textureAt(0), picture("fox-pose-sit"));

    FoxDrawing noSit(
        gpu, ArtSlot<FoxAssets>(foxWithoutSit), ArtSlot<FoxPuffArt>(puffArt), ArtSlot<FoxHeartArt>(heartArt));
    // Without a sit picture the last resort is the rig itself, so the count goes from one pose
    // record to four parts.
    ASSERT_EQ(write(noSit), 4);
    const std::vector<GpuTextureId> parts(noSit.textures(0).begin(), noSit.textures(0).begin() + 4);
    // The expected ids are taken from this set and not from the complete one, which was loaded
    // separately.
    const FoxAssets& assets = *foxWithoutSit();
    EXPECT_EQ(parts[1], assets.picture("fox-body")->texture);
    // The rig stands still: trot phase 0.
    auto built = CharacterRig::build(assets.definition);
    std::array<double, 14> motion {};
    FoxGait::trot(motion, 0, 1);
    built->solve(motion);
    const double k = 12.0 / 7;
    expectAffine(noSit.records().staged()[2],
        built->transforms()[2].concatenating(
            Affine::scale(k, k).concatenating(Affine::translation(400, 600 - fox().lift()))),
        "head");
}

TEST_F(FoxScene, SnowOnTheCoatShowsAsFiveBlobsMirroredButNotScaled)
{
    // A trace of snow this small adds no records; the count stays at the four rig parts.
    fox().snowAmount = 0.01;
    EXPECT_EQ(write(), 4);
    fox().snowAmount = 0.5;
    fox().snowSpot = { 10, -30 };
    // Offsets and radius are in units of three points, without the rig's 12/7. Heading left, the
    // second blob lies at x = 400 + (-2.6 * 3 + 10) = 402.2; heading right the whole sum changes
    // sign and gives 397.8. The first blob is 7 * 3 * 0.75 = 15.75 points wide.
    struct Blob {
        double dx, dy, r;
    };
    const Blob blobs[]
        = { { 0, 0, 7 }, { -2.6, 1.4, 5 }, { 2.8, 0.8, 5.5 }, { 0.6, -2.2, 4.5 }, { -1.2, -1.0, 3.5 } };
    for (const double direction : { -1.0, 1.0 }) {
        fox().direction = direction;
        ASSERT_EQ(write(), 4 + 5);
        for (int i = 0; i < 5; ++i) {
            const SpriteInstance& r = recordAt(4 + i);
            const Blob& b = blobs[i];
            EXPECT_EQ(textureAt(4 + i), puffArt()->picture.texture);
            const Vec2 centre = at(r, 32, 32);
            const double side = direction > 0 ? -1 : 1;
            EXPECT_NEAR(centre.x, 400 + side * (b.dx * 3 + 10), 1e-3) << i;
            EXPECT_NEAR(centre.y, 600 - fox().lift() + b.dy * 3 - 30, 1e-3) << i;
            // The absolute value leaves the width check independent of whether the record itself
            // is mirrored.
            EXPECT_NEAR(std::fabs(r.col0.x) * 64, b.r * 3 * 0.75, 1e-4) << i;
            EXPECT_FLOAT_EQ(r.tint.a, 0.7f) << i;
        }
    }
}

TEST_F(FoxScene, HeartsRiseInScreenPointsFadingInAndOut)
{
    struct Case {
        double age;
        float alpha;
    };
    // Half visible at 0.075 s, whole at 0.3 s, half again at 1 s and gone from 1.4 s on. Hearts at
    // zero alpha still take a record, unlike a look in the cross-fade, so six hearts give six
    // records.
    const Case cases[] = { { 0, 0 }, { 0.075, 0.5 }, { 0.3, 1 }, { 1.0, 0.5 }, { 1.4, 0 }, { 2, 0 } };
    world().foxState.foxHearts.clear();
    for (const Case& c : cases) {
        FoxHeart heart;
        heart.x = 100;
        heart.y = 200;
        heart.size = 16;
        heart.age = c.age;
        world().foxState.foxHearts.push_back(heart);
    }
    ASSERT_EQ(write(), 4 + 6);
    for (int i = 0; i < 6; ++i) {
        const SpriteInstance& r = recordAt(4 + i);
        EXPECT_EQ(textureAt(4 + i), heartArt()->picture.texture);
        EXPECT_NEAR(r.tint.a, cases[i].alpha, 1e-5) << cases[i].age;
        EXPECT_NEAR(at(r, 32, 32).x, 100, 1e-4);
        // Position comes from the heart alone and age changes just the alpha: a 16 point heart
        // centred on y 200 has its top edge at 192 at each of these ages.
        EXPECT_NEAR(at(r, 0, 0).y, 192, 1e-4);
        EXPECT_NEAR(r.col0.x * 64, 16, 1e-4);
    }
}

TEST_F(FoxScene, ThirtyTwoSpritesAtMostTheLastHeartsDropped)
{
    fox().snowAmount = 0.5;
    FoxHeart heart;
    heart.size = 10;
    heart.age = 0.3;
    // Four rig parts and five blobs leave room for 23 of the 30 hearts. The odd x on the last
    // heart shows which end is cut: if it had been kept in record 31, the origin would be 999 - 5
    // = 994.
    world().foxState.foxHearts.assign(30, heart);
    world().foxState.foxHearts.back().x = 999;
    EXPECT_EQ(write(), FoxDrawing::capacity);
    EXPECT_EQ(textureAt(8), puffArt()->picture.texture);
    EXPECT_EQ(textureAt(31), heartArt()->picture.texture);
    EXPECT_NEAR(recordAt(31).origin.x, -5, 1e-4); // the 23rd heart, not the last
}

TEST_F(FoxScene, WithoutItsPicturesNothingIsWrittenAndEachSpriteIsDrawnOnItsOwn)
{
    FoxDrawing bare(gpu, ArtSlot<FoxAssets>(&noArt<FoxAssets>), ArtSlot<FoxPuffArt>(puffArt),
        ArtSlot<FoxHeartArt>(heartArt));
    EXPECT_FALSE(bare.hasArt());
    EXPECT_EQ(write(bare), 0);
    // Checked before the other drawer writes, since both share this GPU. A drawer without art does
    // not even make its buffers.
    EXPECT_TRUE(gpu.bufferSizes.empty());
    EXPECT_TRUE(drawing.hasArt());

    const int count = write();
    // Drops the calls recorded so far, so the count and the positions below concern the draw
    // alone.
    gpu.calls.clear();
    drawing.draw(DrawerPass::main, { count, 0, 0, 0, 0, 0 }, 0, gpu);
    EXPECT_EQ(std::count(gpu.calls.begin(), gpu.calls.end(), "quads 1"), count);
    EXPECT_EQ(gpu.calls[1], "pipeline sprite");
    EXPECT_EQ(gpu.calls[2], "texture 0 " + std::to_string(picture("fox-leg")));
    // The buffer is sized for the full capacity of 32 records, though just four were written.
    EXPECT_EQ(gpu.bufferSizes.front(), 32 * sizeof(SpriteInstance));
}

} // namespace
} // namespace kelvara::app
