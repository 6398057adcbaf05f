/*
 * Checks the triangle lists that the fallback drawings of snowmen, plough and fox write through
 * DecorShapes, with no GPU involved. Each test draws into a Decor and reads vertices back by
 * index, so the expectations depend on the order in which shapes are drawn and on their sizes: 6
 * vertices for a line, 42 for a disc, 48 for an ellipse. Adding or reordering a shape moves those
 * indices. Colours are expected premultiplied by alpha.
 */
#include "Kelvara/Gpu/FoxFallback.hpp"
#include "Kelvara/Gpu/ToyFallback.hpp"
#include "tests/Kelvara/Gpu/FakeWorld.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvara::app {
namespace {

using namespace testing;

// shapes writes through a span over vertices, so vertices must be declared first to exist when the
// span is taken. A copied Decor would still write into the source's vector. The span cannot grow:
// 8000 vertices is the limit for one drawing.
struct Decor {
    std::vector<PileVertex> vertices = std::vector<PileVertex>(8000);
    DecorShapes shapes { std::span(vertices) };
};

TEST(DecorShapes, LinesDiscsAndTheFitRule)
{
    Decor decor;
    // Both ends coincide, which leaves no direction to take a normal from, so nothing is added.
    decor.shapes.thickLine({ 5, 5 }, { 5, 5 }, 3, { 1, 1, 1, 1 });
    EXPECT_EQ(decor.shapes.count(), 0);
    decor.shapes.thickLine({ 0, 0 }, { 10, 0 }, 4, { 1, 1, 1, 1 });
    EXPECT_EQ(decor.shapes.count(), 6);
    EXPECT_FLOAT_EQ(decor.vertices[0].position.y, -2); // P − n with n = (0, 2)
    decor.shapes.disc({ 0, 0 }, 2, { 1, 0, 0, 1 });
    EXPECT_EQ(decor.shapes.count(), 6 + 42);

    // Room for two triangles and one spare vertex: the line takes 6, and another triangle would
    // need 9, so it is dropped whole.
    std::vector<PileVertex> small(7);
    DecorShapes tight { std::span(small) };
    tight.thickLine({ 0, 0 }, { 10, 0 }, 4, { 1, 1, 1, 1 });
    tight.triangle({ 0, 0 }, { 1, 0 }, { 0, 1 }, { 1, 1, 1, 1 });
    EXPECT_EQ(tight.count(), 6); // the second triangle of the line fitted, the next did not
}

TEST(DecorShapes, GradientEllipseIsTopColourAboveBottomColour)
{
    Decor decor;
    decor.shapes.ellipse({ 0, 0 }, 10, 5, 0, { 1, 0, 0, 1 }, { 0, 0, 1, 1 });
    // 48 vertices are 16 triangles of π/8 each, so the fourth ends at 4 × π/8 = π/2 and its last
    // corner is vertex 3 × 3 + 2 = 11.
    ASSERT_EQ(decor.shapes.count(), 48);
    EXPECT_FLOAT_EQ(decor.vertices[0].color.r, 0.5f); // the centre mixes both
    // Triangle 4 ends at θ = π/2: the bottom of the ellipse (y down) in the bottom colour.
    const PileVertex& bottom = decor.vertices[3 * 3 + 2];
    EXPECT_NEAR(bottom.position.y, 5, 1e-5);
    EXPECT_NEAR(bottom.color.b, 1, 1e-6);
}

std::vector<FakeBall> snowmanBalls(bool topHidden = false)
{
    return { { .id = 1, .x = 100, .y = 100, .radius = 20 },
        { .id = 2, .x = 100, .y = 70, .radius = 12, .hidden = topHidden } };
}

TEST(SnowmanFallback, ExtrasFadeInAndHatsLeanBack)
{
    Decor plain;
    // The snowman's fields are middle ball 1, top ball 2, age 0.2 and facing right. At that age
    // the extras are at half opacity, so red is 0.38 × 0.5 = 0.19.
    toy_fallback::snowmen(plain.shapes, std::vector<FakeSnowman> { { 1, 2, 0.2, 1 } }, snowmanBalls(), false);
    EXPECT_EQ(plain.shapes.count(), 4 * 2 * 6 + 3 * 6 + 6); // arms, scarf, nose
    EXPECT_FLOAT_EQ(plain.vertices[0].color.r, 0.38f * 0.5f);
    EXPECT_FLOAT_EQ(plain.vertices[0].color.a, 0.5f);

    Decor hats;
    toy_fallback::snowmen(hats.shapes, std::vector<FakeSnowman> { { 1, 2, 1.0, 1 } }, snowmanBalls(), true);
    // The hat follows the 72 vertices of arms, scarf and nose. Its cone is the first triangle,
    // vertices 72 to 74, with the tip last.
    ASSERT_EQ(hats.shapes.count(), 72 + 3 + 6 + 42);
    const PileVertex& coneTip = hats.vertices[74];
    EXPECT_LT(coneTip.position.x, 100); // faces right, leans left
    EXPECT_FLOAT_EQ(coneTip.color.r, 0.84f);

    Decor none;
    // Neither snowman can be drawn: the first one's top ball is hidden, and the second names ball
    // 9, which is not in the list.
    toy_fallback::snowmen(none.shapes, std::vector<FakeSnowman> { { 1, 2, 1.0, 1 }, { 1, 9, 1.0, 1 } },
        snowmanBalls(true), true);
    EXPECT_EQ(none.shapes.count(), 0);
}

TEST(PloughFallback, HeapNeedsALoadAndTheBeaconBlinks)
{
    Decor heap;
    toy_fallback::ploughHeap(heap.shapes, { .x = 100, .y = 500, .direction = 1, .loadSize = 0.5 });
    EXPECT_EQ(heap.shapes.count(), 0);
    toy_fallback::ploughHeap(
        heap.shapes, { .x = 100, .y = 500, .direction = -1, .collected = 100, .loadSize = 12 });
    EXPECT_EQ(heap.shapes.count(), 18 * 12);
    // The heap starts 25 left of the plough's x of 100, and its next corner must lie further out
    // in the driving direction.
    EXPECT_FLOAT_EQ(heap.vertices[0].position.x, 75.0f);
    EXPECT_LT(heap.vertices[1].position.x, 75.0f); // driving left, the heap lies left of the blade

    auto beacon = [](double age) {
        Decor body;
        toy_fallback::ploughBody(
            body.shapes, { .x = 0, .y = 0, .direction = 1, .age = age, .airborne = true });
        return body.vertices[static_cast<std::size_t>(3 * 2 + 6 * 4)]
            .color.r; // after blade and four rectangles
    };
    // Ages 0.1 and 0.6 are bright with 0.3 dim between them, so the beacon must come back on, not
    // just go out.
    EXPECT_FLOAT_EQ(beacon(0.1), 1.0f);
    EXPECT_FLOAT_EQ(beacon(0.3), 0.55f);
    EXPECT_FLOAT_EQ(beacon(0.6), 1.0f);
}

TEST(PloughFallback, AirborneDoesNotShudder)
{
    // Age 1/12 puts the shudder's sine at its peak, where the two cases differ by the full point.
    // Vertex 6 is the first after the blade's two triangles.
    auto bodyTop = [](bool airborne) {
        Decor body;
        toy_fallback::ploughBody(
            body.shapes, { .x = 0, .y = 0, .direction = 1, .age = 1.0 / 12, .airborne = airborne });
        return body.vertices[6].position.y; // the body rectangle's top-left
    };
    EXPECT_FLOAT_EQ(bodyTop(true), -17);
    EXPECT_FLOAT_EQ(bodyTop(false), -16); // sin(π/2) lifts it by a point
}

// Tests below rely on this position: the mirror axis is x = 300 and the ground is y = 400.
fox_fallback::FoxState fox(fox_fallback::Pose pose, double direction = 1)
{
    fox_fallback::FoxState state;
    state.x = 300;
    state.y = 400;
    state.direction = direction;
    state.pose = pose;
    return state;
}

TEST(FoxFallback, ShadowStaysOnTheGroundAndJumpsHaveNone)
{
    Decor lifted;
    auto state = fox(fox_fallback::Pose::standing);
    state.lift = 18;
    fox_fallback::drawFox(lifted.shapes, state);
    // Vertex 0 is the centre of the shadow, drawn first. It stays 0.9 below y = 400 although the
    // fox is lifted by 18.
    EXPECT_FLOAT_EQ(lifted.vertices[0].position.y, 400.9f);
    EXPECT_FLOAT_EQ(lifted.vertices[0].color.a, 0.1f);

    Decor jumping;
    // Only the shadow flag changes from the drawing above, so the counts differ by exactly one
    // ellipse.
    state.shadow = false;
    fox_fallback::drawFox(jumping.shapes, state);
    EXPECT_EQ(lifted.shapes.count() - jumping.shapes.count(), 48);
}

TEST(FoxFallback, FacingLeftMirrorsEveryShape)
{
    for (auto pose : { fox_fallback::Pose::standing, fox_fallback::Pose::sitting }) {
        Decor right;
        Decor left;
        fox_fallback::drawFox(right.shapes, fox(pose, 1));
        fox_fallback::drawFox(left.shapes, fox(pose, -1));
        ASSERT_EQ(right.shapes.count(), left.shapes.count());
        // The same corners, mirrored about the fox's x (shapes list their corners in other orders).
        int mismatches = 0;
        for (int i = 0; i < left.shapes.count(); ++i) {
            // Mirroring about x = 300 maps x to 600 − x, so a corner at 310 must have a partner at
            // 290. The search ends at the drawn count, because the rest of the vector was never
            // written.
            const Float2 l = left.vertices[static_cast<std::size_t>(i)].position;
            const bool found = std::any_of(right.vertices.begin(),
                right.vertices.begin() + right.shapes.count(), [&](const PileVertex& r) {
                    return std::abs(600 - r.position.x - l.x) < 1e-3 && std::abs(r.position.y - l.y) < 1e-3;
                });
            mismatches += found ? 0 : 1;
        }
        EXPECT_EQ(mismatches, 0);
    }
}

TEST(FoxFallback, TrotSwingsPawsWithDistanceWalked)
{
    auto firstPaw = [](bool trot, double walked) {
        Decor decor;
        auto state = fox(fox_fallback::Pose::standing);
        state.trot = trot;
        state.walked = walked;
        fox_fallback::drawFox(decor.shapes, state);
        // Shadow and tail (48 + 11 × 48), then the far hind leg: two lines, then the paw ellipse.
        return decor.vertices[static_cast<std::size_t>(48 + 11 * 48 + 12)].position.x;
    };
    // Distance walked must have no effect unless the fox trots.
    EXPECT_FLOAT_EQ(firstPaw(false, 0), firstPaw(false, 20));
    EXPECT_NE(firstPaw(true, 0), firstPaw(true, 20));
}

TEST(FoxFallback, SleepLettersFadeInTurn)
{
    Decor decor;
    auto state = fox(fox_fallback::Pose::napping);
    state.age = 1 / 0.35; // 0.35 × age is whole: the first letter is invisible
    fox_fallback::drawFox(decor.shapes, state);
    // Two letters of three lines, 6 vertices each, end the list: the first begins 36 from the end,
    // the second 18.
    const int letters = 2 * 3 * 6;
    const auto& first = decor.vertices[static_cast<std::size_t>(decor.shapes.count() - letters)];
    const auto& second = decor.vertices[static_cast<std::size_t>(decor.shapes.count() - letters / 2)];
    EXPECT_FLOAT_EQ(first.color.a, 0);
    EXPECT_FLOAT_EQ(second.color.a, 0.425f);
    EXPECT_FLOAT_EQ(second.color.r, 0.99f * 0.425f);
}

} // namespace
} // namespace kelvara::app
