// The weather drawers on the recording GPU: which records each writes for a scene set by hand, in
// what order and ranges, where their caps cut, and what the passes bind and draw.

#include "Engine/Weathers/Fireflies.hpp"
#include "Engine/Weathers/Fireworks.hpp"
#include "Engine/Weathers/Rain.hpp"
#include "Engine/Weathers/Starfall.hpp"
#include "Engine/World/WindowMask.hpp"
#include "Kelvara/Drawers/FairyLightsDrawing.hpp"
#include "Kelvara/Drawers/FireflyDrawing.hpp"
#include "Kelvara/Drawers/FireworksDrawing.hpp"
#include "Kelvara/Drawers/RainDrawing.hpp"
#include "Kelvara/Drawers/StarfallDrawing.hpp"
#include "Kelvara/Drawers/WeatherDrawers.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"
#include "support/Scenario.hpp"
#include "tests/Kelvara/Gpu/RecordingGpuCommands.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <string_view>

namespace kelvara::app {
namespace {

using testing::RecordingGpuCommands;

// Each scene sets particles by hand, has a drawer write them into its buffers' staging records and
// checks counts, order and values; the draw tests then compare the recorded GPU calls with byte
// offsets that follow from those counts. The counts a write returns are what draw needs to find
// its ranges, so the two go together, with the same slot. Buffers come with the first write that
// has a live scene, and calls are cleared before a draw so that their creation does not show.
// Window masks built here let a scene lie under a window or in front of it.
WindowMask windowMask(bool behindWindows, double x, double y, double w, double h)
{
    WindowMask mask;
    // With false the same rectangle hides nothing, so one window can serve both sides of a
    // comparison.
    mask.behindWindows = behindWindows;
    const std::vector<WindowMask::Rect> windows { WindowMask::Rect::make(x, y, w, h) };
    mask.update(windows, 1440, 900);
    return mask;
}

// ---- Fireworks

FireworkSpark star(double x, double y, int trailCount)
{
    FireworkSpark spark;
    spark.kind = FireworkSpark::Kind::star;
    spark.x = x;
    spark.y = y;
    spark.age = 0.5; // past its white heat, not yet cooling
    spark.life = 2;
    spark.color = Fireworks::redTint;
    spark.size = 1;
    // Slot 0 is the stretch of trailPoints that the scene's SetUp fills, 36 points to match
    // trailMax. Every star made here shares it.
    spark.trailSlot = 0;
    spark.trailMax = 36;
    spark.trailCount = static_cast<std::int16_t>(trailCount);
    spark.trailHead = static_cast<std::int16_t>(trailCount);
    return spark;
}

class FireworksScene : public ::testing::Test {
protected:
    RecordingGpuCommands gpu;
    FireworksDrawing drawing { gpu };
    Fireworks fireworks;
    void SetUp() override
    {
        // The loop below writes into this storage, so it has to be prepared first.
        fireworks.prepareStorage();
        for (int i = 0; i < 36; ++i)
            fireworks.trailPoints[static_cast<std::size_t>(i)] = PointF { 100.0f + i, 300.0f - 2.0f * i };
    }
    FireworksDrawing::Counts write(const WindowMask* mask = nullptr, double now = 5)
    {
        return drawing.write(fireworks, mask, 0, now, 1440, 900);
    }
    // Smoke and lights share these records with the smoke first, so the first light is at index
    // counts.smoke.
    const GlowInstance& light(int i) const
    {
        return drawing.glowRecords().staged()[static_cast<std::size_t>(i)];
    }
};

TEST_F(FireworksScene, NothingAliveWritesNothingAndMakesNoBuffer)
{
    const auto counts = write();
    EXPECT_EQ(counts.smoke + counts.trails + counts.glows, 0);
    EXPECT_TRUE(gpu.bufferSizes.empty());
    // A write with nothing alive is not counted as a frame.
    EXPECT_EQ(drawing.frame(), 0u);
}

TEST_F(FireworksScene, SmokeStopsAtItsCapAndTheLightsFollowIt)
{
    // Ten puffs more than the cap. They all lie on one spot, so the area of the soft layer can be
    // worked out from a single puff.
    fireworks.smoke.assign(150, SmokePuff { 500, 400, 0, 0, 20, 60, 0.2, 1, 4 });
    fireworks.sparks.push_back(star(700, 300, 0));
    const auto counts = write();
    EXPECT_EQ(counts.smoke, 140);
    EXPECT_EQ(counts.glows, 1); // the star's body
    EXPECT_FLOAT_EQ(light(140).center.x, 700);
    // Three buffers for the glows and three for the trails are made together, though this scene
    // has no trail.
    EXPECT_EQ(
        gpu.bufferSizes, (std::vector<std::size_t> { 486016, 486016, 486016, 1382400, 1382400, 1382400 }));
    EXPECT_EQ(drawing.frame(), 1u);

    gpu.calls.clear();
    // The smoke goes through a soft layer laid over the cells of 64 points its puffs touch: a radius of
    // 20 + 40 (1 - e^-0.5) around (500, 400).
    drawing.draw(DrawerPass::main, { counts.smoke, counts.trails, counts.glows, 0, 0, 0 }, 0, gpu);
    // A glow record takes 32 bytes: 141 × 32 = 4512 go up, and the star starts at 140 × 32 = 4480.
    // The puffs' radius of 35.7 spans x 464 to 536 and y 364 to 436, which widens to the cells 448
    // to 576 and 320 to 448.
    EXPECT_EQ(gpu.calls,
        (std::vector<std::string> { "upload 1 4512", "soft layer 1/4", "pipeline smoke", "buffer 1 @0",
            "quads 140", "soft layer over [448 320 576 448]", "pipeline glow", "buffer 1 @4480",
            "quads 1" }));
}

TEST_F(FireworksScene, StarTrailsGrowWithTheirPoints)
{
    struct Case {
        int points, segments;
    };
    // Fewer than 3 points draw nothing, and up to 12 points each neighbouring pair makes a
    // segment. Beyond that the segments span two steps: 13 points have 12 steps and so 6 segments.
    for (const Case& c : { Case { 2, 0 }, Case { 3, 2 }, Case { 12, 11 }, Case { 13, 6 } }) {
        fireworks.sparks = { star(700, 300, c.points) };
        EXPECT_EQ(write().trails, c.segments) << c.points << " points";
    }
    // Towards the star the segments widen and brighten.
    const auto& trails = drawing.trailRecords().staged();
    EXPECT_GT(trails[5].width, trails[0].width);
    EXPECT_GT(trails[5].color.a, trails[0].color.a);
}

TEST_F(FireworksScene, FlashCoreEndsAtAThirdOfItsLifeAndReducedFlashingDims)
{
    fireworks.flashes = { FireworkFlash { 600, 300, Fireworks::goldTint, 0.05, 0.32, 60 } };
    ASSERT_EQ(write().glows, 2);
    // Copied out, because the next write overwrites the staged records.
    const float halo = light(0).color.a;
    const float core = light(1).color.a;
    fireworks.reduceFlashing = true;
    ASSERT_EQ(write().glows, 2);
    EXPECT_NEAR(light(0).color.a, 0.4 * halo, 1e-6);
    EXPECT_NEAR(light(1).color.a, 0.4 * core, 1e-6);
    // The core lasts 0.3 × 0.32 = 0.096 s. At 0.05 s it was still there, at 0.1 s only the halo is
    // left.
    fireworks.flashes[0].age = 0.1; // past 0.3 of 0.32 s
    EXPECT_EQ(write().glows, 1);
}

TEST_F(FireworksScene, SparksAtTheEndOfTheirLifeWriteNothing)
{
    FireworkSpark pop;
    pop.kind = FireworkSpark::Kind::pop;
    // Age equal to life is the very end: a pop and a spark have faded out by then, while a shell
    // is drawn regardless of its age.
    pop.age = pop.life = 0.2;
    FireworkSpark spark = pop;
    spark.kind = FireworkSpark::Kind::spark;
    FireworkSpark shell = pop;
    shell.kind = FireworkSpark::Kind::shell;
    fireworks.sparks = { pop, spark, shell };
    EXPECT_EQ(write().glows, 1); // only the rising shell
    EXPECT_FLOAT_EQ(light(0).size, 10);
}

TEST_F(FireworksScene, BehindWindowsOnlySmokeAndTrailsRemainOverAWindow)
{
    fireworks.smoke = { SmokePuff { 600, 300, 0, 0, 20, 60, 0.2, 1, 4 } };
    fireworks.sparks = { star(600, 300, 5) };
    // The whole trail is moved under the window as well; the line from SetUp would lie beside it.
    for (std::size_t i = 0; i < 36; ++i)
        fireworks.trailPoints[i] = PointF { 600.0f, 300.0f };
    fireworks.flashes = { FireworkFlash { 600, 300, Fireworks::goldTint, 0.01, 0.32, 60 } };
    // The window covers x 400 to 800 and y 200 to 500, so everything at (600, 300) is well inside.
    const WindowMask off = windowMask(false, 400, 200, 400, 300);
    const auto seen = write(&off);
    EXPECT_EQ(seen.glows, 3); // halo, core, star body: "Behind windows" off draws them in front
    const WindowMask behind = windowMask(true, 400, 200, 400, 300);
    const auto hidden = write(&behind);
    EXPECT_EQ(hidden.smoke, 1);
    EXPECT_EQ(hidden.trails, 4);
    EXPECT_EQ(hidden.glows, 0);
    // Hidden trail segments keep their records and count but get alpha 0, unlike the lights, which
    // are left out altogether.
    EXPECT_EQ(drawing.trailRecords().staged()[0].color.a, 0);
}

TEST_F(FireworksScene, LargeBurstFlashesKeepToThreeASecond)
{
    // A finale: five wide bursts within half a second. Their small white cores keep their rhythm.
    for (int i = 0; i < 5; ++i)
        fireworks.flashes.push_back(
            FireworkFlash { 200.0 + 200 * i, 300, Fireworks::goldTint, 0.02 * i, 0.32, 240 });
    int halos = 0;
    int cores = 0;
    // The same moment is written twice. A burst already let through must not be counted again or
    // lose its halo on the next write.
    write();
    const auto counts = write();
    for (int i = 0; i < counts.glows; ++i)
        (light(i).size > 100 ? halos : cores) += 1;
    EXPECT_EQ(halos, 3);
    EXPECT_EQ(cores, 5);
}

// ---- Rain

class RainScene : public ::testing::Test {
protected:
    RecordingGpuCommands gpu;
    RainDrawing drawing { gpu };
    Rain rain;
    // Kept as a member so that a test can change the clock or the mask between two writes.
    RainDrawing::Scene scene { nullptr, 25, 10, 1440, 900 };

    DrawerCounts write() { return drawing.write(rain, scene, 0); }
    const GlowInstance& glow(int i) const
    {
        return drawing.glowRecords().staged()[static_cast<std::size_t>(i)];
    }
    const TrailInstance& trail(int i) const
    {
        return drawing.trailRecords().staged()[static_cast<std::size_t>(i)];
    }
    void strike(double age)
    {
        LightningBolt bolt;
        bolt.points = { { 700, 25 }, { 690, 200 }, { 710, 400 }, { 650, 300 } };
        // The ranges are half open: points 0 to 2 form the main stroke with two pieces, points 2
        // and 3 a branch with one. The branch starts at point 2 so that it joins the stroke.
        bolt.ranges = { { 0, 3 }, { 2, 4 } };
        bolt.x = 700;
        bolt.age = age;
        rain.bolt = bolt;
    }
};

TEST_F(RainScene, IdleRainWritesNothingAndMakesNoBuffer)
{
    EXPECT_EQ(write(), DrawerCounts {});
    EXPECT_TRUE(gpu.bufferSizes.empty());
}

TEST_F(RainScene, DropsSplashesAndMistFillTheirRangesInOrder)
{
    // The depths are mixed on purpose and each drop has its own x, so the order of the records can
    // be read from x alone.
    rain.drops = { RainDrop { 100, 300, 300, 0, 700, Depth::far, 900, 0.1 },
        RainDrop { 200, 300, 300, 0, 900, Depth::middle, 900, 0.2 },
        RainDrop { 300, 300, 300, 0, 1200, Depth::close, 900, 0.3 },
        RainDrop { 400, 300, 300, 0, 700, Depth::far, 900, 0.4 } };
    rain.impacts = { RainImpact { 500, 880, 0.06 } };
    rain.droplets = { RainDroplet { 510, 870, 0, 0, 0.1, 0.4 } };
    // The second blob, at 0.001, is too faint to get a record.
    rain.mist = { MistBlob { 700, 880, 120, 0, 0.08 }, MistBlob { 900, 880, 120, 0, 0.001 } };
    const DrawerCounts counts = write();
    // The last two counts are the streaks of the back and front pass: two far drops behind, then
    // the middle drop, the ring and the close drop in front.
    EXPECT_EQ(counts, (DrawerCounts { 0, 1, 1, 0, 2, 3 }));
    EXPECT_EQ(gpu.bufferSizes, (std::vector<std::size_t> { 96288, 96288, 96288, 140256, 140256, 140256 }));
    // Far drops, then middle, the ring, then close.
    EXPECT_FLOAT_EQ(trail(0).p1.x, 100);
    EXPECT_FLOAT_EQ(trail(1).p1.x, 400);
    EXPECT_FLOAT_EQ(trail(2).p1.x, 200);
    EXPECT_FLOAT_EQ(trail(3).p0.x, 500 - 7.5f); // a ring half-way through its life: 3 + 9 × 0.5
    EXPECT_FLOAT_EQ(trail(4).p1.x, 300);
    // The streak is as long as the drop falls in that time, 700 / 42 = 16.7 points, so faster
    // drops draw longer ones.
    EXPECT_FLOAT_EQ(trail(0).p0.y, 300 - 700.0f / 42); // streak of 1/42 s
    EXPECT_FLOAT_EQ(trail(4).width, 2.4f);

    gpu.calls.clear();
    // The back pass uploads both buffers and the front pass relies on that, so back has to be
    // drawn first.
    drawing.draw(DrawerPass::back, counts, 0, gpu);
    drawing.draw(DrawerPass::front, counts, 0, gpu);
    // A trail record takes 48 bytes, so the front streaks begin at 2 × 48 = 96 and the second glow
    // at 32.
    EXPECT_EQ(gpu.calls,
        (std::vector<std::string> { "upload 1 64", "upload 4 240", "pipeline smoke", "buffer 1 @0", "quads 1",
            "pipeline wire", "buffer 4 @0", "quads 2", "pipeline wire", "buffer 4 @96", "quads 3",
            "pipeline smoke", "buffer 1 @32", "quads 1" }));
}

TEST_F(RainScene, FadedBoltKeepsItsSkyGlowWithoutSegments)
{
    rain.drops = { RainDrop { 100, 300, 300, 0, 700, Depth::far, 900, 0.1 } };
    strike(0.6); // strokes faded below 0.02, sky glow 0.22 e^−3.6 still above 0.003
    DrawerCounts counts = write();
    EXPECT_EQ(counts[RainDrawing::lightning], 2);
    EXPECT_EQ(counts[RainDrawing::bolt], 0);
    // The sky glow is 2.2 screen widths across and centred on the screen, so it reaches past every
    // edge.
    EXPECT_FLOAT_EQ(glow(0).size, 2.2f * 1440);
    EXPECT_FLOAT_EQ(glow(0).center.x, 720);
    EXPECT_FLOAT_EQ(glow(0).center.y, 450);
    EXPECT_FLOAT_EQ(glow(1).center.y, 85);

    // The sky flash is rationed by when bolts begin, so the new bolt gets a later moment of its
    // own.
    scene.now = 30; // well after the first bolt's strokes
    strike(0.0);
    counts = write();
    EXPECT_EQ(counts[RainDrawing::bolt], 6); // three pieces, halo and core each
    // The halo is four times as wide as the main stroke's 2.4. The last record is the core of the
    // branch, which is thinner at 1.1.
    EXPECT_FLOAT_EQ(trail(0).width, 4 * 2.4f);
    EXPECT_FLOAT_EQ(trail(5).width, 1.1f);
    const float full = glow(0).color.a;
    rain.reduceMotion = true;
    // Only the brightness changes, so the counts of the write before still hold for the draw
    // below.
    write();
    EXPECT_NEAR(glow(0).color.a, 0.3f * full, 1e-6);

    gpu.calls.clear();
    drawing.draw(DrawerPass::back, counts, 0, gpu);
    // Each kind of light has its own pipeline. The six bolt records come before the drops in the
    // trail buffer, so the far drop lies at 6 × 48 = 288.
    const std::vector<std::string> expected { "pipeline flash", "buffer 1 @0", "quads 1", "pipeline glow",
        "buffer 1 @32", "quads 1", "pipeline trail", "buffer 4 @0", "quads 6", "pipeline wire",
        "buffer 4 @288", "quads 1" };
    // The first two calls are the uploads of the two buffers and are skipped.
    EXPECT_EQ(std::vector<std::string>(gpu.calls.begin() + 2, gpu.calls.end()), expected);
}

TEST_F(RainScene, HiddenDropsAreSkippedButTheirRingsStay)
{
    // The window spans the full width down to y 600, so both the drop and the impact at y 300 lie
    // under it.
    const WindowMask mask = windowMask(true, 0, 0, 1440, 600);
    scene.mask = &mask;
    rain.drops = { RainDrop { 300, 300, 300, 0, 900, Depth::middle, 900, 0.2 } };
    rain.impacts = { RainImpact { 300, 300, 0 } };
    EXPECT_EQ(write(), (DrawerCounts { 0, 0, 0, 0, 0, 1 }));
}

TEST_F(RainScene, QuickBoltsKeepTheSkyFlashToThreeASecond)
{
    rain.drops = { RainDrop { 100, 300, 300, 0, 700, Depth::far, 900, 0.1 } };
    int lit = 0;
    // A bolt every 0.2 s (the command strikes at once, over and over): the sky flash shows for
    // three bolt onsets a second at most, the glows and thin bolts still show each stroke.
    for (int bolt = 0; bolt < 5; ++bolt) {
        // The five bolts begin between 20.0 and 20.8, all within one second.
        scene.now = 20 + 0.2 * bolt;
        strike(0);
        write();
        // A refused sky flash keeps its record at index 0 with alpha 0, so the brightness is what
        // tells.
        lit += glow(0).color.a > 0 ? 1 : 0;
    }
    EXPECT_LE(lit, 3);
}

// ---- Starfall

class StarfallScene : public ::testing::Test {
protected:
    RecordingGpuCommands gpu;
    StarfallDrawing drawing { gpu };
    Starfall starfall;
    void SetUp() override { starfall.prepareStorage(); }
    StarfallDrawing::Counts write(const WindowMask* mask = nullptr)
    {
        return drawing.write(starfall, mask, 0, 3, 1440, 900);
    }
    const GlowInstance& glow(int i) const
    {
        return drawing.glowRecords().staged()[static_cast<std::size_t>(i)];
    }
};

TEST_F(StarfallScene, NothingButDimStarsMakesBuffersYetWritesNothing)
{
    EXPECT_EQ(write().stars, 0);
    EXPECT_EQ(drawing.frame(), 0u);
    EXPECT_TRUE(gpu.bufferSizes.empty());
    starfall.starLevel = 0.5;
    starfall.stars.assign(3, Star {});
    // A star level above zero makes the scene live: the frame counts and the buffers are made even
    // though no star is bright enough to write.
    const auto counts = write();
    EXPECT_EQ(counts.stars + counts.trails + counts.glows, 0);
    EXPECT_EQ(drawing.frame(), 1u);
    EXPECT_EQ(gpu.bufferSizes, (std::vector<std::size_t> { 37632, 37632, 37632, 67584, 67584, 67584 }));
}

TEST_F(StarfallScene, TrainsMeteorsAndStarsInTheirPasses)
{
    starfall.starLevel = 1;
    Star bright;
    bright.x = 50;
    bright.y = 60;
    bright.size = 2;
    bright.tint = Starfall::whiteTint;
    bright.brightness = 0.8;
    // The second star has default values and adds no record, which leaves one.
    starfall.stars = { bright, Star {} };
    starfall.trains = { MeteorTrain { 0, 1, 0.5, 6, 10 }, MeteorTrain { 1, 2, 0.5, 6, 10 } };
    Meteor meteor;
    meteor.x = 800;
    meteor.y = 300;
    meteor.vx = -600;
    meteor.vy = 300;
    meteor.age = 0.5;
    meteor.life = 1;
    meteor.magnitude = 2;
    meteor.tint = Starfall::whiteTint;
    Meteor still = meteor;
    // A meteor that stands still has no direction to lay a tail along; it gets neither tail nor
    // head.
    still.vx = still.vy = 0;
    Meteor fireball = meteor;
    fireball.isFireball = true;
    starfall.meteors = { meteor, still, fireball };
    const auto counts = write();
    EXPECT_EQ(counts.stars, 1);
    // Every piece takes two records: 1 × 2 for the train and 2 × 8 × 2 for the tails of the two
    // moving meteors, 34 in all.
    EXPECT_EQ(counts.trails, 2 + 2 * 16); // one train piece, eight tail pieces of two meteors
    ASSERT_EQ(counts.glows, 2);
    // A head of brightness 2: 28 points wide at full alpha; a fireball's is pale green.
    EXPECT_FLOAT_EQ(glow(1).size, 28);
    EXPECT_FLOAT_EQ(glow(1).color.a, 1);
    EXPECT_FLOAT_EQ(glow(1).color.r, Starfall::whiteTint.red);
    EXPECT_FLOAT_EQ(glow(2).color.r, Starfall::paleGreenTint.red);

    gpu.calls.clear();
    drawing.draw(DrawerPass::main, { counts.stars, counts.trails, counts.glows, 0, 0, 0 }, 0, gpu);
    EXPECT_EQ(gpu.draws(), (std::vector<std::string> { "quads 1", "quads 34", "quads 2" }));
    EXPECT_EQ(gpu.calls[gpu.calls.size() - 3], "pipeline glowOver");
    // The heads are drawn last and start after the one star, at 1 × 32 bytes.
    EXPECT_EQ(gpu.calls[gpu.calls.size() - 2], "buffer 1 @32");
}

TEST_F(StarfallScene, FlashesOverAWindowStayAtFullStrength)
{
    // The flash lies well inside this window, and the mask is on; the same position would remove a
    // firework's lights.
    const WindowMask mask = windowMask(true, 400, 200, 400, 300);
    starfall.flashes = { MeteorFlash { 600, 300, Starfall::paleGreenTint, 0, 0.3, 40, 7u } };
    ASSERT_EQ(write(&mask).glows, 2);
    EXPECT_FLOAT_EQ(glow(0).color.a, 0.35f);
    EXPECT_FLOAT_EQ(glow(1).color.a, 1);
}

// ---- Fireflies

Firefly fly(double x, double depth, double glow = 1)
{
    Firefly f;
    f.x = x;
    f.y = 500;
    f.depth = depth;
    f.glow = glow;
    return f;
}

TEST(FireflyDrawing, CapsCountTwoRecordsPerFly)
{
    RecordingGpuCommands gpu;
    FireflyDrawing drawing(gpu);
    Fireflies fireflies;
    EXPECT_EQ(drawing.write(fireflies, nullptr, 0), 0);
    EXPECT_TRUE(gpu.bufferSizes.empty());

    fireflies.flies.assign(60, fly(300, 1));
    EXPECT_EQ(drawing.write(fireflies, nullptr, 0), 120);
    // 3840 bytes are 120 records of 32, exactly two for each of 60 flies.
    EXPECT_EQ(gpu.bufferSizes, (std::vector<std::size_t> { 3840, 3840, 3840 }));
    fireflies.flies.push_back(fly(300, 1));
    EXPECT_EQ(drawing.write(fireflies, nullptr, 0), 120);

    // 59 distant flies and a close one leave one record free: a further close fly is still skipped.
    fireflies.flies.assign(59, fly(300, 1));
    fireflies.flies.push_back(fly(300, 1.3));
    fireflies.flies.push_back(fly(300, 1.3));
    // 59 × 2 + 1 = 119. The room is checked for two records whatever the fly needs, so the last
    // free one stays unused.
    EXPECT_EQ(drawing.write(fireflies, nullptr, 0), 119);

    // Depth 1.1 is not close: halo and core. A dark fly writes nothing.
    fireflies.flies = { fly(300, 1.1), fly(400, 1.3), fly(500, 1, 0.005) };
    ASSERT_EQ(drawing.write(fireflies, nullptr, 0), 3);
    const auto& records = drawing.records().staged();
    EXPECT_FLOAT_EQ(records[0].size, (18 * 1.1f + 20) * 1.0f);
    EXPECT_FLOAT_EQ(records[1].size, 3);
    EXPECT_FLOAT_EQ(records[2].white, 1);
    // (18 × 1.3 + 20) × 1.6 = 69.4, against 39.8 for the halo at depth 1.1.
    EXPECT_FLOAT_EQ(records[2].size, static_cast<float>((18 * 1.3 + 20) * 1.6));
    EXPECT_FLOAT_EQ(records[2].color.a, 0.5f);
}

TEST(FireflyDrawing, AFlyBehindAWindowWritesNothing)
{
    RecordingGpuCommands gpu;
    FireflyDrawing drawing(gpu);
    Fireflies fireflies;
    fireflies.flies = { fly(600, 1), fly(1300, 1) };
    const WindowMask mask = windowMask(true, 400, 300, 400, 400);
    EXPECT_EQ(drawing.write(fireflies, &mask, 0), 2);
    // The first fly is under the window, so the second one's halo moves up to index 0.
    EXPECT_FLOAT_EQ(drawing.records().staged()[0].center.x, 1300);
}

// ---- Fairy lights

TEST(FairyLightsDrawing, BulbsWithSocketsAndTwoHalosEachAlongTheWindowTop)
{
    scenario::ScenarioDef def;
    def.width = 1000;
    def.height = 700;
    def.windows = { WindowRect { 1, 200, 300, 400, 250, true, true, true } };
    scenario::Scenario scene(def);
    scene.start(2);
    Simulation& world = scene.world();
    RecordingGpuCommands gpu;
    FairyLightsDrawing drawing(gpu);

    const DrawerCounts counts = drawing.write(world, 0, 1000, 700);
    const int bulbs = counts[FairyLightsDrawing::bulbs];
    // 400 / 28 gives about 14 bulbs; the lower limit leaves room for how the ends are spaced.
    ASSERT_GT(bulbs, 8); // a bulb every 28 points along a 400-point top
    EXPECT_EQ(counts[FairyLightsDrawing::halos], 2 * bulbs);
    EXPECT_GT(counts[FairyLightsDrawing::wires], bulbs); // wire pieces and one socket per bulb
    // This refers to the staged records themselves, so later writes change what it shows.
    const auto& glows = drawing.glowRecords().staged();
    for (int i = 0; i < bulbs; ++i) {
        const GlowInstance& glass = glows[static_cast<std::size_t>(i)];
        EXPECT_NEAR(glass.center.y, 300, 12) << i; // hanging just below the window's top edge
        EXPECT_GE(glass.center.x, 200);
        EXPECT_LE(glass.center.x, 600);
        // All bulbs come first, then the halos in pairs. With 14 bulbs the first halo of bulb 3 is
        // at 14 + 6 = 20.
        EXPECT_FLOAT_EQ(glows[static_cast<std::size_t>(bulbs + 2 * i)].size, 28); // halos right after
    }
    // Only the bulbs that exist and their halos go up, and the halos are drawn from where they lie.
    gpu.calls.clear();
    drawing.draw(DrawerPass::main, counts, 0, gpu);
    // Matches the start and end of a call and leaves the buffer's number in between open.
    const auto calls = [&](std::string_view start, const std::string& end) {
        return std::count_if(gpu.calls.begin(), gpu.calls.end(),
            [&](const std::string& call) { return call.starts_with(start) && call.ends_with(end); });
    };
    // One glass and two halos for each bulb make 3 × bulbs records; with 14 bulbs that is 42.
    EXPECT_EQ(calls("upload", " " + std::to_string(3 * bulbs * sizeof(GlowInstance))), 1)
        << ::testing::PrintToString(gpu.calls);
    EXPECT_EQ(calls("buffer", " @" + std::to_string(bulbs * sizeof(GlowInstance))), 1)
        << ::testing::PrintToString(gpu.calls);

    // Steady lights do not change from one moment to the next.
    drawing.setSteady(true);
    // Written once more after the switch, so that both moments compared are steady ones.
    drawing.write(world, 0, 1000, 700);
    // A copy, since the write below replaces the staged record.
    const GlowInstance before = glows[0];
    world.time += 3.7;
    drawing.write(world, 0, 1000, 700);
    EXPECT_FLOAT_EQ(glows[0].color.r, before.color.r);
    EXPECT_FLOAT_EQ(glows[0].color.g, before.color.g);

    // The lights hang along the visible piles, so without any there is nothing to write.
    world.visiblePiles.clear();
    EXPECT_EQ(drawing.write(world, 1, 1000, 700), DrawerCounts {});
    gpu.calls.clear();
    drawing.draw(DrawerPass::main, DrawerCounts {}, 1, gpu);
    EXPECT_TRUE(gpu.calls.empty());
}

// ---- In the renderer

TEST(WeatherDrawers, FillTheRenderersWeatherSlots)
{
    RecordingGpuCommands gpu;
    SnowRenderer renderer(100, gpu);
    installWeatherDrawers(renderer);
    for (DrawerKind kind : { DrawerKind::rain, DrawerKind::fireworks, DrawerKind::starfall,
             DrawerKind::fireflies, DrawerKind::lights })
        EXPECT_NE(renderer.drawer(kind), nullptr) << static_cast<int>(kind);
    // Installing the weather leaves slots that are not its own empty.
    EXPECT_EQ(renderer.drawer(DrawerKind::fox), nullptr);
}

} // namespace
} // namespace kelvara::app
