// The aurora window's uniforms, its one pass on a recording GPU, and when a frame is drawn again.
#include "Engine/Weathers/Aurora.hpp"
#include "Engine/Weathers/SnowEffect.hpp"
#include "Engine/World/Simulation.hpp"
#include "Engine/World/SnowStore.hpp"
#include "Kelvara/Overlay/AuroraWindow.hpp"
#include "tests/Kelvara/Gpu/RecordingGpuCommands.hpp"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace kelvara::app::testing {
namespace {

// Sets the fields by hand and reads back the uniforms that auroraUniforms makes from them, with no
// GPU involved. The view is 956 points high, the curtains' design height, so the design scale
// comes out as 956 / 956 = 1.
TEST(AuroraUniforms, FollowTheAuroraAndTheView)
{
    Aurora aurora;
    aurora.isOn = true;
    aurora.brightness = 0.8;
    aurora.level = 0.5;
    aurora.surge = 1;
    aurora.nightSky = true;
    // A day and 12.5 seconds has to come back as 12.5: whole days are dropped before the time
    // becomes a float. Near 86400 a float moves in steps of 1/128 second, too coarse for smooth
    // motion.
    aurora.time = 86400 + 12.5;
    aurora.rayClock = 3;
    const AuroraUniforms u = AuroraRenderer::auroraUniforms(aurora, 1470, 956, 24);
    EXPECT_FLOAT_EQ(u.viewSize.x, 1470);
    EXPECT_FLOAT_EQ(u.viewSize.y, 956);
    EXPECT_FLOAT_EQ(u.designScale, 1);
    EXPECT_FLOAT_EQ(u.time, 12.5);
    EXPECT_FLOAT_EQ(u.rayClock, 3);
    // The product is 1.75 × 0.8 × 0.5 = 0.7, so brightness and level both scale the light.
    EXPECT_FLOAT_EQ(u.strength, 1.75f * 0.8f * 0.5f); // a full surge raises it by 75 %
    // The sky follows the level alone: with the brightness it would be 0.4, and with the surge
    // higher still.
    EXPECT_FLOAT_EQ(u.sky, 0.5);
    EXPECT_FLOAT_EQ(u.topInset, 24);
    // The curtain presets, in order.
    EXPECT_FLOAT_EQ(u.shape[0].r, 290);
    EXPECT_FLOAT_EQ(u.shape[1].a, -0.05f);
    EXPECT_FLOAT_EQ(u.shape[2].b, 0.0029f);
    EXPECT_FLOAT_EQ(u.look[0].r, 250);
    EXPECT_FLOAT_EQ(u.look[1].b, 11);
    EXPECT_FLOAT_EQ(u.look[2].g, 0.35f);
    EXPECT_FLOAT_EQ(u.look[2].a, 0);
}

// The level is full here, so each zero has its own cause: the sky is off because nightSky is
// false, and the strength is 0 because the brightness is.
TEST(AuroraUniforms, NoSkyWithoutTheNightSkyNoStrengthWhenDark)
{
    Aurora aurora;
    aurora.level = 1;
    aurora.nightSky = false;
    aurora.brightness = 0;
    const AuroraUniforms u = AuroraRenderer::auroraUniforms(aurora, 100, 0, 0);
    EXPECT_FLOAT_EQ(u.sky, 0);
    EXPECT_FLOAT_EQ(u.strength, 0);
    // Height 0 gives the same scale as a height of one point, so the scale stays above zero.
    EXPECT_FLOAT_EQ(u.designScale, 1.0f / 956); // a view of height 0
}

// GoogleTest builds a fresh fixture for each test, so the renderer starts with no picture
// remembered and its first frame is not skipped as unchanged. The recorder is declared before the
// renderer because the renderer is constructed from it.
class AuroraPass : public ::testing::Test {
protected:
    AuroraPass()
        : world(1500, 3000, std::make_shared<SnowEffect>(), std::make_shared<SnowStore>(), 800, 600, 10)
    {
    }
    Simulation world;
    RecordingGpuCommands gpu;
    AuroraRenderer renderer { gpu };
};

TEST_F(AuroraPass, AuroraThenFogInOnePass)
{
    world.aurora().isOn = true;
    world.fogLevel = 0.4;
    world.fogDrift = 7;
    world.blizzardSurge = 0.2;
    renderer.drawFrame(world, 800, 600);
    // Comparing the whole list pins the order as well as the contents: the fog comes after the
    // aurora, so it lies over it, and a second begin would fail the test.
    EXPECT_EQ(gpu.calls,
        (std::vector<std::string> { "acquire", "begin", "pipeline aurora", "full 128", "pipeline fog",
            "full 32", "end", "commit 0" }));
    const FogUniforms fog = AuroraRenderer::fogUniforms(world, 800, 600);
    EXPECT_FLOAT_EQ(fog.level, 0.4f);
    EXPECT_FLOAT_EQ(fog.drift, 7);
    EXPECT_FLOAT_EQ(fog.surge, 0.2f);
    // The inset is the last argument given to the world in the fixture, not something drawFrame is
    // passed.
    EXPECT_FLOAT_EQ(fog.topInset, 10);
}

TEST_F(AuroraPass, FogAloneAndFadingAurora)
{
    world.fogLevel = 0.1;
    renderer.drawFrame(world, 800, 600);
    EXPECT_EQ(gpu.calls,
        (std::vector<std::string> { "acquire", "begin", "pipeline fog", "full 32", "end", "commit 0" }));
    // The recorder keeps adding to its list, so it is emptied before the next frame is compared.
    gpu.calls.clear();
    world.fogLevel = 0;
    // A level above zero is enough to draw the aurora. With the fog back at 0, its pipeline must
    // vanish from the pass.
    world.aurora().level = 0.2; // switched off, still fading
    renderer.drawFrame(world, 800, 600);
    EXPECT_EQ(gpu.calls,
        (std::vector<std::string> { "acquire", "begin", "pipeline aurora", "full 128", "end", "commit 0" }));
}

TEST_F(AuroraPass, NothingLitStillClearsBusyGpuSkips)
{
    renderer.drawFrame(world, 800, 600);
    // An empty pass is still committed; without it the window would go on showing whatever was
    // drawn last.
    EXPECT_EQ(gpu.calls, (std::vector<std::string> { "acquire", "begin", "end", "commit 0" }));
    gpu.calls.clear();
    gpu.busySlots.insert(0);
    // Turning the aurora on makes the next picture differ from the empty one just drawn, so the
    // missing calls below come from the busy slot and not from the check for an unchanged picture.
    world.aurora().isOn = true;
    renderer.drawFrame(world, 800, 600);
    // Not even "acquire" is recorded, so the busy check comes before a target is asked for.
    EXPECT_TRUE(gpu.calls.empty());
    gpu.busySlots.clear();
    gpu.targetMissing = true;
    renderer.drawFrame(world, 800, 600);
    // With no target the frame ends there: no pass is begun and nothing is committed.
    EXPECT_EQ(gpu.calls, (std::vector<std::string> { "acquire" }));
}

TEST_F(AuroraPass, AFrameThatLooksTheSameIsSkipped)
{
    world.aurora().isOn = true;
    world.aurora().level = 1;
    world.aurora().brightness = 1;
    renderer.drawFrame(world, 800, 600);
    ASSERT_EQ(gpu.calls.back(), "commit 0");
    gpu.calls.clear();
    // A thirtieth of a second later nothing has moved by a point: the window keeps its picture.
    world.aurora().time += 1.0 / 30;
    world.aurora().rayClock += 1.0 / 30;
    renderer.drawFrame(world, 800, 600);
    EXPECT_TRUE(gpu.calls.empty());
    // The aurora's time is now 1/30 + 0.25, about 0.283 seconds past the drawn picture, which is
    // enough to show.
    world.aurora().time += 0.25;
    renderer.drawFrame(world, 800, 600);
    EXPECT_EQ(gpu.calls.back(), "commit 0");
    gpu.calls.clear();
    // The fog coming in is drawn at once, and a busy frame is drawn when next asked.
    world.fogLevel = 0.3;
    gpu.busySlots.insert(0);
    renderer.drawFrame(world, 800, 600);
    EXPECT_TRUE(gpu.calls.empty());
    gpu.busySlots.clear();
    // Nothing in the world has changed since the busy attempt. Had that attempt been remembered as
    // shown, this frame would be skipped and the fog would stay missing.
    renderer.drawFrame(world, 800, 600);
    EXPECT_EQ(gpu.calls.back(), "commit 0");
    gpu.calls.clear();
    // A window that lost its pixels is drawn again though nothing moved.
    renderer.drawFrame(world, 800, 600);
    EXPECT_TRUE(gpu.calls.empty());
    // The same call just recorded nothing; forgetting the shown picture is what makes the next one
    // draw.
    renderer.forget();
    renderer.drawFrame(world, 800, 600);
    EXPECT_EQ(gpu.calls.back(), "commit 0");
}

TEST_F(AuroraPass, OnlyTheRowsThePictureCanLightAreStretched)
{
    const double height = 956; // the curtains' design height: a point is a design point
    EXPECT_DOUBLE_EQ(AuroraRenderer::litShare(world, height), 0); // nothing to show
    world.aurora().isOn = true;
    world.aurora().nightSky = false;
    // The lowest edge: the third curtain at 345 swinging 1.4 × 28 down, lit 4 below it, 8 for the filter.
    EXPECT_NEAR(AuroraRenderer::litShare(world, height), (345 + 1.4 * 28 + 4 + 8) / height, 1e-9);
    // The share becomes 0.7 + 8 / 956, about 0.708, against about 0.414 for the curtains alone, so
    // the sky now sets the lowest lit row.
    world.aurora().nightSky = true;
    EXPECT_NEAR(AuroraRenderer::litShare(world, height), 0.7 + 8 / height, 1e-9); // the sky's fade
    world.aurora().isOn = false;
    // A faint aurora reaches as far down as a full one, so the share must not shrink with the
    // level while it fades.
    world.aurora().level = 0.1; // still fading
    EXPECT_GT(AuroraRenderer::litShare(world, height), 0.7);
    world.fogLevel = 0.01;
    EXPECT_DOUBLE_EQ(AuroraRenderer::litShare(world, height), 1); // mist everywhere
}

// A picture with both the aurora and the fog present, so the cases below can reach into either
// optional. Fields not set here, such as the insets, are zero.
SkyPicture litSky()
{
    SkyPicture picture;
    AuroraUniforms aurora {};
    aurora.viewSize = { 1440, 900 };
    aurora.designScale = 900.0f / 956;
    aurora.time = 100;
    aurora.rayClock = 80;
    aurora.strength = 0.8f;
    aurora.sky = 1;
    picture.aurora = aurora;
    FogUniforms fog {};
    fog.viewSize = { 1440, 900 };
    fog.time = 100;
    fog.drift = 40;
    fog.level = 0.5f;
    fog.surge = 0.2f;
    picture.fog = fog;
    return picture;
}

// The cases bracket how far a value may drift before a redraw: the aurora's time between 1/30 and
// 0.26, the ray clock between 0.3 and 0.55, the fog's drift between 0.2 and 0.6. A looser limit
// would make the motion jerk, a tighter one would redraw for nothing.
TEST(SkyPictureChange, OnlyWhatShows)
{
    struct Case {
        const char* what;
        std::function<void(SkyPicture&)> change;
        bool shows;
    };
    const std::vector<Case> cases {
        { "nothing", [](SkyPicture&) {}, false },
        { "a frame's time",
            [](SkyPicture& p) {
                p.aurora->time += 1.0f / 30;
                p.fog->time += 1.0f / 30;
            },
            false },
        { "a quarter of a second", [](SkyPicture& p) { p.aurora->time += 0.26f; }, true },
        { "rays a few frames", [](SkyPicture& p) { p.aurora->rayClock += 0.3f; }, false },
        { "rays by a point and a half", [](SkyPicture& p) { p.aurora->rayClock += 0.55f; }, true },
        { "light by 1 %", [](SkyPicture& p) { p.aurora->strength += 0.01f; }, false },
        { "a surge", [](SkyPicture& p) { p.aurora->strength *= 1.75f; }, true },
        { "the sky fading", [](SkyPicture& p) { p.aurora->sky -= 0.05f; }, true },
        { "the view",
            [](SkyPicture& p) {
                p.aurora->viewSize.x = 1280;
                p.fog->viewSize.x = 1280;
            },
            true },
        { "the inset", [](SkyPicture& p) { p.aurora->topInset = 24; }, true },
        { "the aurora gone", [](SkyPicture& p) { p.aurora.reset(); }, true },
        { "mist drifting a little", [](SkyPicture& p) { p.fog->drift += 0.2f; }, false },
        { "mist drifting a point", [](SkyPicture& p) { p.fog->drift -= 0.6f; }, true },
        { "mist thickening", [](SkyPicture& p) { p.fog->level += 0.05f; }, true },
        { "a blizzard surge", [](SkyPicture& p) { p.fog->surge = 1; }, true },
        { "the fog gone", [](SkyPicture& p) { p.fog.reset(); }, true },
    };
    for (const Case& c : cases) {
        // Each case starts from a new picture, so changes don't add up and a case that removes the
        // aurora or fog leaves nothing empty for the next.
        const SkyPicture shown = litSky();
        SkyPicture next = shown;
        c.change(next);
        EXPECT_EQ(changesVisibly(shown, next), c.shows) << c.what;
        // Swapping the two tests a change of the opposite sign, and turns "gone" into "appearing".
        EXPECT_EQ(changesVisibly(next, shown), c.shows) << c.what << ", the other way";
    }
    // Two dark pictures count as the same, so a window already cleared need not be cleared again.
    EXPECT_FALSE(changesVisibly(SkyPicture {}, SkyPicture {}));
    EXPECT_TRUE(changesVisibly(SkyPicture {}, litSky()));
}

} // namespace
} // namespace kelvara::app::testing
