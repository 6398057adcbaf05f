/*
 * Checks how wires and bulbs are strung along the visible spans of windows, the dock and light
 * edges. layBulbs walks the spans of a world and hands each wire segment and bulb to one of two
 * callbacks, which the tests collect into lists. A bulb's place follows from the edge's origin and
 * its own index, and its colour from a hash of window ID and index, so covering part of a window
 * leaves the other bulbs as they were. Brightness comes from the same hash and the time.
 */
#include "Engine/Christmas/FairyLights.hpp"

#include "tests/Engine/World/WorldFixtures.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kelvara {
namespace {

using testing::addVisiblePile;
using testing::makeWorld;

// Both lists keep the order of the callbacks, which the checks on joined segments rely on.
struct Lights {
    std::vector<std::pair<Vec2, Vec2>> wires;
    std::vector<FairyBulb> bulbs;
};

// The fixed default time makes two calls comparable down to the exact brightness.
Lights lay(const Simulation& world, bool steady = false, double time = 3)
{
    Lights lights;
    FairyLights::layBulbs(
        world, steady,
        [&](Vec2 from, Vec2 to) {
            lights.wires.push_back({ from, to });
        },
        [&](const FairyBulb& bulb) { lights.bulbs.push_back(bulb); }, time);
    return lights;
}

// The bulb index of a bulb on a window whose first bulb sits 14 pt from originX.
std::uint32_t indexOf(const FairyBulb& bulb, double originX)
{
    // Inverts x = originX + 14 + 28k; with an origin of 8, x = 50 gives 1. It holds only from the
    // first bulb rightwards, as a negative index would wrap to a huge unsigned number.
    return static_cast<std::uint32_t>(std::lround((bulb.x - originX - 14) / 28));
}

TEST(FairyLightsTest, HashesAndTwinklesAreFixed)
{
    // Pinned because a changed hash would recolour the bulbs and shift their blinking.
    EXPECT_EQ(FairyLights::bulbHash(1, 0), 0x205f0435u);
    EXPECT_EQ(FairyLights::bulbHash(42, 3), 0x13dae65bu);
    EXPECT_EQ(FairyLights::bulbHash(0xFFFFFFFFu, 7), 0xa6c64fc5u);
    EXPECT_EQ(FairyLights::twinkle(0x13dae65bu, 2.5), 0.4404793083667755f);
    EXPECT_EQ(FairyLights::twinkle(0x12345678u, 100.25), 0.44487908482551575f);
}

TEST(FairyLightsTest, TheWireSagsBetweenHooksAndDropsAtRoundedCorners)
{
    Pile pile(7, std::make_shared<PileSnow>());
    pile.originX = 100;
    pile.edgeY = 200;
    pile.windowMinX = 40;
    pile.windowMaxX = 600;
    pile.cornerRadius = 18;
    EXPECT_DOUBLE_EQ(FairyLights::wireY(pile, 184), 201.5); // a hook
    EXPECT_DOUBLE_EQ(FairyLights::wireY(pile, 142), 205.5); // half way: 4 pt sag
    // The place between two hooks must wrap to 0.5 here. A plain remainder of -42 / 84 = -0.5
    // would give a sag of 16 × -0.5 × 1.5 = -12 and lift the wire.
    EXPECT_DOUBLE_EQ(FairyLights::wireY(pile, 100 - 42), 205.5); // left of the origin too
    // At the window's side the line has dropped by the whole corner radius.
    EXPECT_DOUBLE_EQ(FairyLights::wireY(pile, 40), 200 + 18 + 1.5 + 16 * (24.0 / 84) * (60.0 / 84));
}

TEST(FairyLightsTest, WindowsAndTheDockGetLightsButNotTheGround)
{
    auto world = makeWorld();
    testing::showGround(*world);
    auto window = addVisiblePile(*world, { 42, 200, 300, 400, 300 });
    auto dock = addVisiblePile(*world, { dockWindowID, 400, 880, 600, 76 });
    const Lights lights = lay(*world);
    ASSERT_FALSE(lights.bulbs.empty());
    for (const FairyBulb& bulb : lights.bulbs) {
        EXPECT_LT(bulb.y, world->height - 20) << "no bulb on the ground";
        // The two tops lie at 300 and 880, so a height of 500 tells their bulbs apart.
        const Pile& pile = bulb.y < 500 ? *window : *dock;
        const std::uint32_t k = indexOf(bulb, pile.originX);
        EXPECT_DOUBLE_EQ(bulb.x, pile.originX + 14 + 28.0 * k);
        EXPECT_DOUBLE_EQ(bulb.y, FairyLights::wireY(pile, bulb.x) + 3.5);
        // Bulb 3 of window 42 hashes to 0x13dae65b, which leaves 3 when divided by 6 and so takes
        // palette[3].
        EXPECT_EQ(bulb.color, FairyLights::palette[FairyLights::bulbHash(pile.windowID, k) % 6]);
        EXPECT_GE(bulb.x, pile.spans[0].minX + 4);
        EXPECT_LE(bulb.x, pile.spans[0].maxX - 4);
    }
    // Wires run the whole span in 7-pt segments, joined end to end.
    const Span span = window->spans[0];
    // The window's wires must come before the dock's, since the first windowSegments entries are
    // read as the window's.
    EXPECT_EQ(lights.wires.front().first.x, span.minX);
    std::size_t windowSegments = 0;
    for (const auto& wire : lights.wires) {
        if (wire.first.y < 500)
            ++windowSegments;
    }
    // A remainder gets a shorter last segment: a 400 pt span would need 57 whole ones and one of 1
    // pt.
    EXPECT_EQ(windowSegments, static_cast<std::size_t>(std::ceil(span.width() / 7)));
    EXPECT_EQ(lights.wires[windowSegments - 1].second.x, span.maxX);
    for (std::size_t i = 1; i < windowSegments; ++i)
        EXPECT_EQ(lights.wires[i].first, lights.wires[i - 1].second);
}

TEST(FairyLightsTest, ACoveredWindowKeepsItsVisibleBulbsInPlace)
{
    auto world = makeWorld();
    auto window = addVisiblePile(*world, { 42, 200, 300, 500, 300 });
    const Lights whole = lay(*world);
    // The gap stands for a covering window. Counting bulbs from the span's start instead of the
    // origin would make them jump here.
    window->spans.assign({ { 350, 420 }, { 500, window->maxX() } });
    const Lights covered = lay(*world);
    ASSERT_FALSE(covered.bulbs.empty());
    for (const FairyBulb& bulb : covered.bulbs) {
        EXPECT_TRUE((bulb.x >= 354 && bulb.x <= 416) || bulb.x >= 504);
        bool found = false;
        for (const FairyBulb& before : whole.bulbs) {
            if (before.x == bulb.x && before.y == bulb.y && before.color == bulb.color
                && before.brightness == bulb.brightness)
                found = true;
        }
        EXPECT_TRUE(found) << bulb.x;
    }
}

TEST(FairyLightsTest, ShortAndEmptySpans)
{
    auto world = makeWorld();
    auto window = addVisiblePile(*world, { 42, 200, 300, 500, 300 });
    const double origin = window->originX;
    // The 4 pt margins leave nothing of a 7 pt span for bulbs, yet it still gets its one wire
    // segment.
    window->spans.assign({ { origin + 20, origin + 27 } }); // no bulb spot 4 pt inside
    Lights lights = lay(*world);
    EXPECT_EQ(lights.wires.size(), 1u);
    EXPECT_TRUE(lights.bulbs.empty());
    // One span has no width and the other runs backwards; neither may produce anything.
    window->spans.assign({ { origin + 50, origin + 50 }, { origin + 60, origin + 40 } });
    lights = lay(*world);
    EXPECT_TRUE(lights.wires.empty());
    EXPECT_TRUE(lights.bulbs.empty());
}

TEST(FairyLightsTest, LightEdgesHangWithoutCornerDrops)
{
    auto world = makeWorld();
    LightEdge edge;
    edge.windowID = 9;
    edge.originX = 8;
    edge.y = 25;
    edge.spans.count = 2;
    edge.spans[0] = { 0, 100 };
    edge.spans[1] = { 300, 400 };
    world->lightEdges.push_back(edge);
    const Lights lights = lay(*world, true);
    ASSERT_FALSE(lights.bulbs.empty());
    EXPECT_EQ(lights.bulbs.front().x, 22);
    // 22 is 14 past the hook at 8, a sixth of the way to the next, so the sag is 16 × 5 / 36,
    // about 2.22.
    EXPECT_DOUBLE_EQ(lights.bulbs.front().y, 25 + 1.5 + 16 * (1.0 / 6) * (5.0 / 6) + 3.5);
    EXPECT_EQ(lights.wires.front().first.y, 25 + 1.5 + 16 * (8.0 / 84) * (76.0 / 84));
    for (const FairyBulb& bulb : lights.bulbs) {
        EXPECT_TRUE(bulb.x <= 96 || (bulb.x >= 304 && bulb.x <= 396)) << bulb.x;
        EXPECT_EQ(bulb.brightness, 0.85f);
        EXPECT_EQ(bulb.color, FairyLights::palette[FairyLights::bulbHash(9, indexOf(bulb, 8)) % 6]);
    }
}

TEST(FairyLightsTest, BulbsGlowSteadilyAndBlinkOncePerPeriod)
{
    for (std::uint32_t k = 0; k < 40; ++k) {
        const std::uint32_t hash = FairyLights::bulbHash(1234, k);
        // Two bytes of the hash spread the bulbs out: one sets the phase, the other a period from
        // 6 s (byte 0) to 12 s (byte 255).
        const double phase = 2 * std::numbers::pi * ((hash >> 16) & 255u) / 255.0;
        const double period = 6 + 6 * (hash >> 24) / 255.0;
        int blinkStarts = 0;
        bool blinking = false;
        for (int frame = 0; frame < 60 * 36; ++frame) {
            const double t = frame / 60.0;
            const float b = FairyLights::twinkle(hash, t);
            EXPECT_LE(b, 1.0f);
            const bool inBlink = std::fmod(phase + t, period) < 0.35;
            // A blink may dim the bulb to 35% of its usual floor, about 0.154; the small allowance
            // covers float rounding.
            if (!inBlink)
                EXPECT_GE(b, 0.44f);
            else
                EXPECT_GE(b, 0.44f * 0.35f - 1e-6f);
            // Counts only the first frame of a blink, which lasts about 21 frames.
            if (inBlink && !blinking)
                ++blinkStarts;
            blinking = inBlink;
        }
        // 36 / 12 = 3 and 36 / 6 = 6, plus one for a blink already running at the first frame.
        EXPECT_GE(blinkStarts, 3); // 36 s at one blink per 6 to 12 s
        EXPECT_LE(blinkStarts, 7);
    }
}

} // namespace
} // namespace kelvara
