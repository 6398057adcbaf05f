/*
 * Checks the numbers that the snow writers put into GPU records, without any GPU. Each test builds
 * fake flakes, splats, piles or balls, hands them to a writer together with a vector sized
 * beforehand, and compares the returned position or count and chosen fields with values worked out
 * by hand. Several checks address records by fixed index, so they also pin the order in which a
 * writer emits its parts. Limits are tested from two sides: the room the caller gives and the
 * writers' own quotas.
 */
#include "Kelvara/Gpu/SnowBuffers.hpp"
#include "tests/Kelvara/Gpu/FakeWorld.hpp"

#include <gtest/gtest.h>

#include <vector>

namespace kelvara::app {
namespace {

using namespace testing;
using snow_buffers::FlakeFrame;
using snow_buffers::flakeLayers;

// The mask returns two factors, the first for a flake's alpha and the second for its size; 1 and 1
// leave both as they are.
auto noMask = [](int, bool, double, double, double) { return std::pair { 1.0, 1.0 }; };

TEST(ColumnJitter, IsAFixedHashOfColumnAndWindow)
{
    struct Case {
        int column;
        std::uint32_t window;
        double jitter;
    };
    // The expected values are exact, so any change to the hash shows up here. Two cases sit at the
    // top of the 32-bit window range, where adding to the window number would wrap around.
    for (const Case& c :
        { Case { 0, 0, -1.0 }, Case { 1, 0, -0.5513847562371252 }, Case { 5, 7, 0.22627603570611132 },
            Case { 12, 0xFFFFFFFE, -0.8445105668726635 }, Case { 3, 0xFFFFFFFF, 0.043381399252307995 } })
        EXPECT_DOUBLE_EQ(snow_buffers::columnJitter(c.column, c.window), c.jitter);
}

TEST(ColumnJitter, SmoothsNeighboursAndNeverGoesNegative)
{
    const std::vector<double> heights { 0, 8, 0 };
    // 0.25 × 0 + 0.5 × 8 + 0.25 × 0 = 4, jittered by at most 0.7 × min(1, 1).
    EXPECT_NEAR(snow_buffers::jitteredHeight(heights, 1, 9), 4, 0.7);
    // The same column and window must give the same height on each call; otherwise the surface
    // would flicker between frames.
    EXPECT_DOUBLE_EQ(
        snow_buffers::jitteredHeight(heights, 1, 9), snow_buffers::jitteredHeight(heights, 1, 9));
    EXPECT_GE(snow_buffers::jitteredHeight(std::vector<double> { 0, 0 }, 0, 0), 0.0);
    // A lone column stands in for its missing neighbours, so the smoothed height stays 2. Column 0
    // in window 0 has jitter −1, and the swing of 0.7 is halved at this height: 2 − 0.35 = 1.65.
    EXPECT_DOUBLE_EQ(snow_buffers::jitteredHeight(std::vector<double> { 2 }, 0, 0), 2 - 0.7 * 0.5);
}

TEST(SplatParts, FadeSlideAndQuota)
{
    FakeSplat splat {
        .offsetX = 5, .offsetY = 6, .windowX = 100, .windowY = 200, .radius = 10, .age = 2.0, .slide = 8
    };
    splat.parts = { { 1, 2, 4 }, { 0, 0, 1 } };
    std::vector<SnowInstance> records(300);
    ASSERT_EQ(snow_buffers::writeSplatParts(std::vector { splat }, std::span(records), 0, 300), 2);
    EXPECT_FLOAT_EQ(records[0].alpha, float(0.55 * 0.6 / 1.4));
    // Window, splat offset and part offset add up: 100 + 5 + 1 = 106 across and 200 + 6 + 2 = 208
    // down, plus the slide of 8 below.
    EXPECT_FLOAT_EQ(records[0].position.x, 106);
    EXPECT_FLOAT_EQ(records[0].position.y, 216); // slid all the way after 2 s
    EXPECT_FLOAT_EQ(records[0].size, float(4 * 2.6));

    FakeSplat many = splat;
    // 200 parts are more than the quota of 192 but fewer than the 300 records, so the quota is
    // what stops the writer. The hidden splat before them adds nothing.
    many.parts.assign(200, { 0, 0, 3 });
    FakeSplat hidden = splat;
    hidden.hidden = true;
    const std::vector splats { hidden, many };
    EXPECT_EQ(snow_buffers::writeSplatParts(splats, std::span(records), 0, 300), 192);
    EXPECT_EQ(snow_buffers::writeSplatParts(splats, std::span(records), 0, 100), 100); // capacity first
    std::vector<BallInstance> shadows(287);
    EXPECT_EQ(snow_buffers::writeSplatShadows(splats, std::span(shadows)), 192);
}

TEST(SplatShadows, SmallPartsSpreadWiderAndFainter)
{
    FakeSplat splat { .radius = 10, .age = 0 };
    splat.parts = { { 0, 0, 2 }, { 3, 4, 5 } };
    std::vector<BallInstance> shadows(287);
    ASSERT_EQ(snow_buffers::writeSplatShadows(std::vector { splat }, std::span(shadows)), 2);
    // A part of size 2 gets 1.6 times its size, 3.2, at 0.3 of the full strength. The part of size
    // 5 gets only 1.3 times, 6.5, but at 0.9.
    EXPECT_FLOAT_EQ(shadows[0].halfSize.x, 3.2f);
    EXPECT_FLOAT_EQ(shadows[0].alpha, 0.55f * 0.3f);
    EXPECT_FLOAT_EQ(shadows[1].halfSize.x, 6.5f);
    EXPECT_FLOAT_EQ(shadows[1].alpha, 0.55f * 0.9f);
    // The shadow lies a little to the right of and below its part: 3 + 0.6 across and 4 + 1 down.
    EXPECT_FLOAT_EQ(shadows[1].center.x, 3.6f);
    EXPECT_FLOAT_EQ(shadows[1].center.y, 5.0f);
    EXPECT_EQ(shadows[1].kind, 1);
}

TEST(FlakeLayers, StreakLengthsBySpeedAndLayer)
{
    struct Case {
        double speed;
        double length;
    };
    for (const auto& layer : flakeLayers) {
        // At 90 there is no streak yet, at 101 it is 1 long and at 600 it is 36, each then scaled
        // by the layer's own factor.
        for (const Case& c : { Case { 0, 0 }, Case { 90, 0 }, Case { 101, 1 }, Case { 600, 36 } }) {
            const FakeParticle flake { .vx = 0, .vy = c.speed, .radius = 1 };
            std::vector<SnowInstance> records(4);
            snow_buffers::writeFlakeLayer(std::span(&flake, 1), std::span(records), 0, 4, layer,
                FlakeFrame { .blizzard = true }, noMask);
            EXPECT_NEAR(records[0].streak.y, c.length * layer.streakFactor, 1e-4) << c.speed;
            EXPECT_EQ(records[0].streak.x, 0);
            // Writes into the same record again, so a streak left over from the blizzard call
            // would show if the writer did not reset it.
            snow_buffers::writeFlakeLayer(
                std::span(&flake, 1), std::span(records), 0, 4, layer, FlakeFrame {}, noMask);
            EXPECT_EQ(records[0].streak.y, 0) << "no streaks without a blizzard";
        }
    }
}

TEST(FlakeLayers, BlizzardDimmingNeverNegative)
{
    // Negative keys are the hard case: a remainder in C++ keeps the sign of its operand, which
    // could pull the result below the floor of 0.45.
    for (double key : { -3.7, -0.001, 0.0, 0.42, 12.9 }) {
        const double dim = snow_buffers::blizzardDimming(key);
        EXPECT_GE(dim, 0.45);
        EXPECT_LT(dim, 1.0);
    }
}

TEST(FlakeLayers, MaskCutsFaintFlakesWithoutUsingAnIndex)
{
    const std::vector<FakeParticle> flakes { { .x = 1, .radius = 2 }, { .x = 2, .radius = 2 },
        { .x = 3, .radius = 2 } };
    auto mask = [](int layer, bool, double x, double, double) {
        // Doubles as the check that an inactive mask is not called: the last call of this test
        // uses layer 0, so asking this mask there would fail here.
        EXPECT_EQ(layer, 1);
        return x == 2 ? std::pair { 0.002, 1.0 } : std::pair { 0.5, 0.8 };
    };
    std::vector<SnowInstance> records(8);
    const int end = snow_buffers::writeFlakeLayer(std::span<const FakeParticle>(flakes), std::span(records),
        3, 8, flakeLayers[1], FlakeFrame { .maskActive = true }, mask);
    // The result is the index after the last record, not a count: starting at 3, two flakes
    // survive and the third, at alpha 0.002, leaves no gap.
    EXPECT_EQ(end, 5);
    EXPECT_FLOAT_EQ(records[3].position.x, 1);
    EXPECT_FLOAT_EQ(records[4].position.x, 3);
    EXPECT_FLOAT_EQ(records[4].alpha, 0.5f);
    EXPECT_FLOAT_EQ(records[4].size, float(2 * 3.4 * 0.8));
    // An inactive mask is never asked, and the limit stops the layer.
    EXPECT_EQ(snow_buffers::writeFlakeLayer(std::span<const FakeParticle>(flakes), std::span(records), 0, 2,
                  flakeLayers[0], FlakeFrame { .flakeLead = 0.5 }, mask),
        2);
}

TEST(FlakeLayers, LeadMovesFlakesAlongTheirVelocity)
{
    const FakeParticle flake { .x = 10, .y = 20, .vx = 4, .vy = 60, .radius = 1.5 };
    std::vector<SnowInstance> records(1);
    snow_buffers::writeFlakeLayer(std::span(&flake, 1), std::span(records), 0, 1, flakeLayers[2],
        FlakeFrame { .flakeLead = 0.25 }, noMask);
    // A lead of 0.25 s moves the flake by a quarter of its velocity: 10 + 4 × 0.25 = 11 and 20 +
    // 60 × 0.25 = 35.
    EXPECT_FLOAT_EQ(records[0].position.x, 11);
    EXPECT_FLOAT_EQ(records[0].position.y, 35);
    EXPECT_FLOAT_EQ(records[0].size, 3);
}

TEST(PileFlakes, AgeIsClampedAndOnlyVisibleSpansShow)
{
    FakePile pile = FakePile::flat(100, 10, 0);
    pile.spans = { { 100, 120 } };
    // The last two numbers are age and life. The second flake has age 5 for a life of 1, so its
    // progress is held at 1 instead of 5; the last has no life at all, where age over life would
    // be 0 / 0.
    pile.settled = { { 2, 1, 0, 1 }, { 2, 1, 5, 1 }, { 30, 1, 0, 1 }, { -5, 1, 0, 1 }, { 2, 1, 0, 0 } };
    std::vector<SnowInstance> records(10);
    const int end = snow_buffers::writePileFlakes(std::vector { pile }, std::span(records), 0, 10);
    ASSERT_EQ(end, 3); // the flake outside the span and the one outside the columns are skipped
    EXPECT_FLOAT_EQ(records[0].alpha, 1);
    EXPECT_FLOAT_EQ(records[0].size, 3.4f);
    EXPECT_FLOAT_EQ(records[0].position.y, float(100 - 0.35));
    // Past its life it stays at f = 1: gone, sunk in, never negative or larger.
    EXPECT_FLOAT_EQ(records[1].alpha, 0);
    EXPECT_FLOAT_EQ(records[1].size, float(0.7 * 3.4));
    EXPECT_FLOAT_EQ(records[1].position.y, float(100 + 0.25));
    EXPECT_FLOAT_EQ(records[2].alpha, 0); // no life: treated as over
}

TEST(Glints, ClampedAlphaAndPileColumns)
{
    // The phase is 4π times the glint value, so 0.125 gives sin(π/2) = 1 and 0.375 gives −1. A
    // value of 0 marks a flake that does not glint and gets no record.
    const std::vector<FakeParticle> middle { { .x = 5, .glint = 0.125 }, { .x = 6, .glint = 0.375 },
        { .x = 7, .glint = 0 } };
    FakePile pile = FakePile::flat(0, 4, 0);
    // Columns are 4 points wide, so column 1 has its centre at 1.5 × 4 = 6. Column 9 is beyond the
    // four columns and is skipped, while a glint past its life still takes a record.
    pile.glints = { { 1, 0.5, 1 }, { 9, 0.5, 1 }, { 2, 2, 1 } };
    std::vector<SnowInstance> records(10);
    const int end = snow_buffers::writeGlints(std::span<const FakeParticle>(middle), std::vector { pile },
        std::span(records), 0, 10, FlakeFrame {}, noMask);
    ASSERT_EQ(end, 4);
    EXPECT_FLOAT_EQ(records[0].alpha, 1);
    EXPECT_FLOAT_EQ(records[1].alpha, 0); // sin(1.5π) = −1, clamped
    EXPECT_FLOAT_EQ(records[0].size, 9);
    EXPECT_FLOAT_EQ(records[2].position.x, 6);
    EXPECT_FLOAT_EQ(records[2].size, 7);
    EXPECT_FLOAT_EQ(records[3].alpha, 0); // past its life
}

TEST(PileMesh, VertexCountPerSpan)
{
    // Three columns: samples at minX, the three centres and maxX.
    FakePile first = FakePile::flat(0, 3, 5);
    FakePile second = FakePile::flat(100, 3, 5);
    FakePile bare = FakePile::flat(200, 3, 0.2);
    std::vector<PileVertex> vertices(48000);
    std::vector<SurfaceSample> samples(2100);
    // Three strips (shadow, body, highlight) of two vertices for each of the 5 samples make 30,
    // and two joins of two repeated vertices make 34. A later span needs one more join in front,
    // hence 36; the bare pile is too low to be drawn.
    EXPECT_EQ(snow_buffers::writePileMesh(std::vector { first }, std::span(vertices), std::span(samples)),
        6 * 5 + 4);
    EXPECT_EQ(snow_buffers::writePileMesh(
                  std::vector { first, bare, second }, std::span(vertices), std::span(samples)),
        (6 * 5 + 4) + (6 * 5 + 6));
    // The first span starts cleanly; the second is joined by a repeated vertex.
    EXPECT_FLOAT_EQ(vertices[0].position.x, 0);
    EXPECT_FLOAT_EQ(vertices[34].position.x, vertices[33].position.x);
    EXPECT_FLOAT_EQ(vertices[35].position.x, 100);
}

TEST(PileMesh, ColoursAndEndsOfTheStrips)
{
    FakePile pile = FakePile::flat(0, 3, 10);
    std::vector<PileVertex> vertices(100);
    std::vector<SurfaceSample> samples(2100);
    ASSERT_EQ(snow_buffers::writePileMesh(std::vector { pile }, std::span(vertices), std::span(samples)), 34);
    // Shadow under the base line, fading to nothing 3.5 points down.
    EXPECT_FLOAT_EQ(vertices[0].position.y, 100);
    EXPECT_FLOAT_EQ(vertices[0].color.a, 0.32f);
    EXPECT_FLOAT_EQ(vertices[1].position.y, 103.5f);
    EXPECT_FLOAT_EQ(vertices[1].color.a, 0);
    // Body: the span's ends are lowered to 0.55 of their height.
    const PileVertex& top = vertices[12];
    // Index 12 is the first body vertex: ten shadow vertices and two joining ones come before it.
    // In the body, even indices are the top edge and odd ones the foot.
    EXPECT_FLOAT_EQ(top.color.r, 1);
    // y grows downwards, so height is taken away from the base line at 100.
    EXPECT_NEAR(top.position.y, 100 - 0.55 * snow_buffers::jitteredHeight(pile.columns, 0, 7), 1e-4);
    EXPECT_LT(vertices[13].color.r, 1); // deep snow is bluer at its foot
    // Highlight rim line, premultiplied at 0.55.
    EXPECT_FLOAT_EQ(vertices[33].color.a, 0.55f);
}

TEST(PileMesh, BudgetDropsTheRestOfTheFrame)
{
    FakePile pile = FakePile::flat(0, 3, 5);
    // A span is written whole or not at all, so the strip never ends in the middle of a pile.
    std::vector<PileVertex> vertices(64);
    std::vector<SurfaceSample> samples(2100);
    // 34 vertices fit; the next span needs 36 more and would pass 64.
    EXPECT_EQ(snow_buffers::writePileMesh(
                  std::vector { pile, pile, pile }, std::span(vertices), std::span(samples)),
        34);
}

TEST(PileMesh, SpansOutsideTheColumnsAreSkipped)
{
    FakePile pile = FakePile::flat(0, 3, 5);
    // The columns cover 0 to 12. Both spans overlap them in part, yet they are dropped whole and
    // not clipped.
    pile.spans = { { -10, 4 }, { 4, 20 } };
    std::vector<PileVertex> vertices(100);
    std::vector<SurfaceSample> samples(2100);
    EXPECT_EQ(snow_buffers::writePileMesh(std::vector { pile }, std::span(vertices), std::span(samples)), 0);
}

TEST(Balls, ShadowsOnlyUnderRollingAndRestingBalls)
{
    // Ball 4 names no state and so rests by default; with the rolling ball it makes the two
    // shadows expected below.
    std::vector<FakeBall> balls { { .id = 1, .state = FakeBallState::held },
        { .id = 2, .state = FakeBallState::flying }, { .id = 3, .state = FakeBallState::rolling },
        { .id = 4, .x = 50, .y = 60, .radius = 10 }, { .id = 5, .hidden = true } };
    std::vector<BallInstance> records(95);
    const std::vector<FakeFightBall> none;
    const std::vector<FakeSnowman> noSnowmen;
    EXPECT_EQ(snow_buffers::writeBalls(balls, none, noSnowmen, true, std::span(records)), 2);
    // The shadow follows the radius of 10: its centre is 9.2 below the ball's, and it is 9.5 by 3
    // in half size.
    EXPECT_FLOAT_EQ(records[1].center.y, 69.2f);
    EXPECT_FLOAT_EQ(records[1].halfSize.x, 9.5f);
    EXPECT_FLOAT_EQ(records[1].halfSize.y, 3);
    // Without snowman pictures every shown ball and fight ball is drawn too.
    EXPECT_EQ(snow_buffers::writeBalls(
                  balls, std::vector<FakeFightBall> { { 1, 2 } }, noSnowmen, false, std::span(records)),
        2 + 4 + 1);
    // Shadows come first, then the four shown balls, then the fight ball, which puts it at index
    // 6.
    EXPECT_EQ(records[6].kind, 0);
    EXPECT_FLOAT_EQ(records[6].halfSize.x, 3.2f);
}

TEST(Balls, SnowmanFacesFadeInAndNeedBothBalls)
{
    // Held balls cast no shadow, so the two balls take records 0 and 1 and the five face records
    // start at 2.
    std::vector<FakeBall> balls { { .id = 1, .x = 100, .y = 100, .radius = 20, .state = FakeBallState::held },
        { .id = 2, .x = 100, .y = 70, .radius = 10, .state = FakeBallState::held } };
    std::vector<BallInstance> records(95);
    const std::vector<FakeFightBall> none;
    EXPECT_EQ(snow_buffers::writeBalls(
                  balls, none, std::vector<FakeSnowman> { { 1, 2, 0.2, 1 } }, false, std::span(records)),
        2 + 5);
    EXPECT_FLOAT_EQ(records[2].alpha, 1.65f);
    EXPECT_FLOAT_EQ(records[2].center.x, float(100 + 1.2 - 2.4));
    EXPECT_FLOAT_EQ(records[2].center.y, float(70 - 1.8));
    EXPECT_FLOAT_EQ(records[2].halfSize.x, float(1.4 * 1.6)); // max(0.1R, 1.4)
    // This record is placed from the lower ball at y = 100, while the one at index 2 is placed
    // from the head at y = 70.
    EXPECT_FLOAT_EQ(records[4].center.y, float(100 - 6.6));
    // With the head hidden, only the lower ball is left: no part of the face is drawn, not even
    // those that sit on the visible ball.
    balls[1].hidden = true;
    EXPECT_EQ(snow_buffers::writeBalls(
                  balls, none, std::vector<FakeSnowman> { { 1, 2, 0.2, 1 } }, false, std::span(records)),
        1);
    // The cap holds at 95 records.
    std::vector<FakeBall> many(120, FakeBall { .id = 9 });
    EXPECT_EQ(
        snow_buffers::writeBalls(many, none, std::vector<FakeSnowman> {}, false, std::span(records)), 95);
}

} // namespace
} // namespace kelvara::app
