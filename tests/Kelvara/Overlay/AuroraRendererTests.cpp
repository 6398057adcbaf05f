// The aurora window's uniforms and its one pass, on a recording GPU.
#include "Engine/Weathers/Aurora.hpp"
#include "Engine/Weathers/SnowEffect.hpp"
#include "Engine/World/Simulation.hpp"
#include "Engine/World/SnowStore.hpp"
#include "Kelvara/Overlay/AuroraWindow.hpp"
#include "tests/Kelvara/Gpu/RecordingGpuCommands.hpp"

#include <gtest/gtest.h>

namespace kelvara::app::testing {
namespace {

TEST(AuroraUniforms, FollowTheAuroraAndTheView)
{
    Aurora aurora;
    aurora.isOn = true;
    aurora.brightness = 0.8;
    aurora.level = 0.5;
    aurora.surge = 1;
    aurora.nightSky = true;
    aurora.time = 86400 + 12.5;
    aurora.rayClock = 3;
    const AuroraUniforms u = AuroraRenderer::auroraUniforms(aurora, 1470, 956, 24);
    EXPECT_FLOAT_EQ(u.viewSize.x, 1470);
    EXPECT_FLOAT_EQ(u.viewSize.y, 956);
    EXPECT_FLOAT_EQ(u.designScale, 1);
    EXPECT_FLOAT_EQ(u.time, 12.5);
    EXPECT_FLOAT_EQ(u.rayClock, 3);
    EXPECT_FLOAT_EQ(u.strength, 1.75f * 0.8f * 0.5f); // a full surge raises it by 75 %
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

TEST(AuroraUniforms, NoSkyWithoutTheNightSkyNoStrengthWhenDark)
{
    Aurora aurora;
    aurora.level = 1;
    aurora.nightSky = false;
    aurora.brightness = 0;
    const AuroraUniforms u = AuroraRenderer::auroraUniforms(aurora, 100, 0, 0);
    EXPECT_FLOAT_EQ(u.sky, 0);
    EXPECT_FLOAT_EQ(u.strength, 0);
    EXPECT_FLOAT_EQ(u.designScale, 1.0f / 956); // a view of height 0
}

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
    EXPECT_EQ(gpu.calls,
        (std::vector<std::string> { "acquire", "begin", "pipeline aurora", "full 128", "pipeline fog",
            "full 32", "end", "commit 0" }));
    const FogUniforms fog = AuroraRenderer::fogUniforms(world, 800, 600);
    EXPECT_FLOAT_EQ(fog.level, 0.4f);
    EXPECT_FLOAT_EQ(fog.drift, 7);
    EXPECT_FLOAT_EQ(fog.surge, 0.2f);
    EXPECT_FLOAT_EQ(fog.topInset, 10);
}

TEST_F(AuroraPass, FogAloneAndFadingAurora)
{
    world.fogLevel = 0.1;
    renderer.drawFrame(world, 800, 600);
    EXPECT_EQ(gpu.calls,
        (std::vector<std::string> { "acquire", "begin", "pipeline fog", "full 32", "end", "commit 0" }));
    gpu.calls.clear();
    world.fogLevel = 0;
    world.aurora().level = 0.2; // switched off, still fading
    renderer.drawFrame(world, 800, 600);
    EXPECT_EQ(gpu.calls,
        (std::vector<std::string> { "acquire", "begin", "pipeline aurora", "full 128", "end", "commit 0" }));
}

TEST_F(AuroraPass, NothingLitStillClearsBusyGpuSkips)
{
    renderer.drawFrame(world, 800, 600);
    EXPECT_EQ(gpu.calls, (std::vector<std::string> { "acquire", "begin", "end", "commit 0" }));
    gpu.calls.clear();
    gpu.busySlots.insert(0);
    world.aurora().isOn = true;
    renderer.drawFrame(world, 800, 600);
    EXPECT_TRUE(gpu.calls.empty());
    gpu.busySlots.clear();
    gpu.targetMissing = true;
    renderer.drawFrame(world, 800, 600);
    EXPECT_EQ(gpu.calls, (std::vector<std::string> { "acquire" }));
}

} // namespace
} // namespace kelvara::app::testing
