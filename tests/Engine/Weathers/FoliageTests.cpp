/*
 * Checks how light falling items are drawn and moved: an attitude becomes screen axes, high speeds
 * are softened, a plate is integrated through its fall, and a landed item slides, turns over and
 * settles. Expected values are either written as numbers or rebuilt by a second route through the
 * same types. Exact equality is used where both routes must do the same arithmetic or a value is
 * assigned outright, and a tolerance where rounding may differ. The tests share no state, so their
 * order does not matter.
 */
#include "Engine/Weathers/Foliage.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace kelvara;

namespace {

constexpr double pi = 3.141592653589793;

// Starts with the landing blend finished (settled 1), so a following advance has only the slide
// and the roll to work on.
Lying restingAt(double slide, double roll, double rollTarget)
{
    Lying place;
    place.settled = 1;
    place.age = 5;
    place.slide = slide;
    place.roll = roll;
    place.rollTarget = rollTarget;
    return place;
}

} // namespace

// The view values are the viewing direction measured along the item's own axes. A viewX of 1
// therefore means the across axis points at the viewer, which leaves it no length on screen, and a
// viewZ of 0 means the face is edge-on.
TEST(FoliagePose, LevelItemIsSeenEdgeOnWithItsAcrossAxisTowardTheViewer)
{
    const FoliagePose pose(0, 0, 0, 0);
    EXPECT_NEAR(pose.acrossX, 0, 1e-15);
    EXPECT_NEAR(pose.acrossY, 0, 1e-15);
    EXPECT_DOUBLE_EQ(pose.tipX, 1);
    EXPECT_NEAR(pose.tipY, 0, 1e-15);
    EXPECT_NEAR(pose.normalX, 0, 1e-15);
    EXPECT_DOUBLE_EQ(pose.normalY, -1);
    EXPECT_DOUBLE_EQ(pose.lightX, 0.5534700659692904);
    EXPECT_DOUBLE_EQ(pose.lightY, -0.3522082237986393);
    EXPECT_DOUBLE_EQ(pose.lightZ, 0.7547319081399414);
    EXPECT_DOUBLE_EQ(pose.viewX, 1);
    EXPECT_NEAR(pose.viewY, 0, 1e-15);
    EXPECT_NEAR(pose.viewZ, 0, 1e-15);
}

TEST(FoliagePose, TurnedUpByAQuarterItIsSeenFromAboveShowingItsFront)
{
    // The cosine of this rounded quarter turn is about 6e-17 rather than 0, so the checks below
    // need a tolerance.
    const FoliagePose pose(0, 0, 0, pi / 2);
    EXPECT_NEAR(pose.acrossX, 0, 1e-15);
    EXPECT_NEAR(pose.acrossY, 1, 1e-15);
    EXPECT_NEAR(pose.tipX, 1, 1e-15);
    EXPECT_NEAR(pose.tipY, 0, 1e-15);
    EXPECT_NEAR(pose.viewX, 0, 1e-15);
    EXPECT_NEAR(pose.viewY, 0, 1e-15);
    EXPECT_NEAR(pose.viewZ, 1, 1e-15);
    EXPECT_TRUE(pose.showsFront());
    // Lying flat, seen from above: half-extent comes from the across axis only.
    EXPECT_NEAR(pose.verticalReach(0.5, 0.3), 0.5, 1e-15);
}

TEST(FoliagePose, SineFormMatchesTheAngleFormAndKeepsTheAxesOrthonormal)
{
    const double angles[][4] = { { 0.3, -1.1, 2.0, 0.8 }, { -2.5, 0.7, -0.4, 1.0 }, { 1.2, 3.0, 0.1, 0.55 } };
    for (const auto& a : angles) {
        const FoliagePose pose(a[0], a[1], a[2], a[3]);
        // Each angle is passed as its cosine and then its sine, in the constructor's order. All
        // eight are plain doubles, so a swapped pair would still compile.
        const FoliagePose same = FoliagePose::fromSines(std::cos(a[0]), std::sin(a[0]), std::cos(a[1]),
            std::sin(a[1]), std::cos(a[2]), std::sin(a[2]), std::cos(a[3]), std::sin(a[3]));
        // Exact on purpose: callers may switch between the two forms without changing a single bit
        // of the pose.
        EXPECT_EQ(pose, same);
        // Each axis is a unit vector: its screen part and its view part together have length 1.
        EXPECT_NEAR(pose.tipX * pose.tipX + pose.tipY * pose.tipY + pose.viewY * pose.viewY, 1, 1e-12);
        EXPECT_NEAR(
            pose.acrossX * pose.acrossX + pose.acrossY * pose.acrossY + pose.viewX * pose.viewX, 1, 1e-12);
        // The light is a unit vector in the item's frame too.
        EXPECT_NEAR(
            pose.lightX * pose.lightX + pose.lightY * pose.lightY + pose.lightZ * pose.lightZ, 1, 1e-12);
    }
}

TEST(FoliagePace, LeavesSlowSpeedsAloneAndNeverReachesTheCeiling)
{
    struct Case {
        double speed, cruise, factor;
    };
    // With a cruise of 100, speeds up to 130 keep the factor 1. Above that the result bends
    // towards 190: a speed of 190 becomes 160, halfway between the two. A zero or negative cruise
    // turns the limit off.
    const Case cases[] = {
        { 0, 100, 1 },
        { 130, 100, 1 },
        { 500, 0, 1 },
        { 500, -3, 1 },
        { 190, 100, 160.0 / 190 },
    };
    for (const Case& c : cases)
        EXPECT_NEAR(FoliagePace::scale(c.speed, c.cruise), c.factor, 1e-12) << c.speed << " " << c.cruise;
    EXPECT_NEAR(FoliagePace::scale(190, 100), 0.8421, 1e-4);

    double previous = 0;
    // The product must keep rising, so a faster item still looks faster, while staying under 190
    // even for speeds near 100000.
    for (double s = 131; s < 100000; s *= 1.5) {
        const double scaled = s * FoliagePace::scale(s, 100);
        EXPECT_GT(scaled, previous);
        EXPECT_LT(scaled, 190);
        previous = scaled;
    }
}

TEST(FallingPlate, CreationDerivesTheAddedMassesAndInertia)
{
    const FallingPlate plate(2, 2, 0, 0, 0, -0.5);
    EXPECT_DOUBLE_EQ(plate.massAlong, 2.015625);
    // Motion across the plate carries one extra unit of mass, 2 + 1, while motion along it carries
    // just 0.015625.
    EXPECT_DOUBLE_EQ(plate.massAcross, 3);
    EXPECT_DOUBLE_EQ(plate.inertia, 1.136749267578125);
    EXPECT_DOUBLE_EQ(plate.angle(), 0);
    EXPECT_EQ(plate, FallingPlate {});
}

TEST(FallingPlate, AdvanceSubdividesIntoStepsOfAtMostATenth)
{
    FallingPlate plate(1.9, 2.5, 0.4, 0.2, 0, -0.5);
    const FallingPlate before = plate;
    const Vec2 none = plate.advance(0);
    // Zero, negative and NaN times must all return no movement and leave the plate untouched.
    EXPECT_EQ(none, Vec2 {});
    EXPECT_EQ(plate, before);
    EXPECT_EQ(plate.advance(-1), Vec2 {});
    EXPECT_EQ(plate.advance(std::numeric_limits<double>::quiet_NaN()), Vec2 {});
    EXPECT_EQ(plate, before);

    FallingPlate manual = before;
    Vec2 expected;
    // 0.25 is split into three equal steps, since two would be 0.125 each and exceed a tenth. The
    // velocity is read after each step, so the movement uses the updated speed; reading it before
    // would give a different sum.
    for (int i = 0; i < 3; ++i) {
        manual.step(0.25 / 3);
        expected.x += 0.25 / 3 * manual.velocity().x;
        expected.y += 0.25 / 3 * manual.velocity().y;
    }
    const Vec2 moved = plate.advance(0.25);
    EXPECT_EQ(plate, manual);
    EXPECT_EQ(moved, expected);
}

TEST(FallingPlate, BlownUpMotionResetsToACalmFall)
{
    struct Case {
        double u, v, spin;
    };
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // The speed limit is on |u| + |v|: 20 and -21 each pass alone but add up to 41, above 40. NaN
    // needs its own cases because it compares false with every limit.
    const Case cases[]
        = { { 41, 0, 0 }, { 20, -21, 0 }, { 0, -0.5, 45 }, { nan, -0.5, 0 }, { 0, -0.5, nan } };
    for (const Case& c : cases) {
        FallingPlate plate(2.1, 3, 0.5, c.spin, c.u, c.v);
        // The step is tiny so that the outcome depends on the starting values and not on the
        // integration. The reset replaces motion and angle but keeps the plate's own mass.
        plate.step(1e-9);
        EXPECT_EQ(plate.u, 0);
        EXPECT_EQ(plate.v, -0.5);
        EXPECT_EQ(plate.spin, 0);
        EXPECT_EQ(plate.cos, 1);
        EXPECT_EQ(plate.sin, 0);
        EXPECT_EQ(plate.mass, 2.1);
        EXPECT_EQ(plate.massAcross, 3.1);
    }
}

TEST(FallingPlate, FallsFlutteringWithoutBlowingUp)
{
    FallingPlate plate(2, 2.5, 0.5, 0.1, 0, -0.5);
    double lowest = 0;
    double sideways = 0;
    double turned = 0;
    Vec2 at;
    // Covers 500 units of the plate's own time. Here y points up, so falling makes it negative,
    // unlike the screen coordinates of the leaves.
    for (int i = 0; i < 2000; ++i) {
        const Vec2 moved = plate.advance(0.25);
        at.x += moved.x;
        at.y += moved.y;
        lowest = std::min(lowest, at.y);
        sideways = std::max(sideways, std::fabs(at.x));
        turned = std::max(turned, std::fabs(plate.angle()));
        ASSERT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
        ASSERT_NEAR(plate.cos * plate.cos + plate.sin * plate.sin, 1, 1e-12);
        ASSERT_LE(std::fabs(plate.u) + std::fabs(plate.v), 40);
    }
    EXPECT_LT(at.y, -100); // it keeps falling
    EXPECT_GT(sideways, 2); // and glides from side to side on the way
    EXPECT_GT(turned, 0.3);
}

TEST(FallingPlate, NudgeKeepsTheSpinWithinSix)
{
    // The limit applies to the sum: 3 + 10 is cut to 6, then 6 - 20 to -6, and -6 + 1.5 stays at
    // -4.5 because it is within range.
    FallingPlate plate(2, 2, 0, 3, 0, -0.5);
    plate.nudge(10);
    EXPECT_EQ(plate.spin, 6);
    plate.nudge(-20);
    EXPECT_EQ(plate.spin, -6);
    plate.nudge(1.5);
    EXPECT_EQ(plate.spin, -4.5);
}

TEST(Lying, AnItemAtRestDoesNotChange)
{
    Lying place = restingAt(0, 1, 1);
    // A value no real pose can have, so any recomputation would overwrite it and fail the
    // comparison.
    place.pose.tipX = 123; // not recomputed
    const Lying before = place;
    place.advance(1.0 / 60);
    EXPECT_EQ(place, before);
    EXPECT_FALSE(place.isSettling());
    EXPECT_FALSE(place.isShifting());
}

TEST(Lying, SlideBrakesToAStop)
{
    Lying place = restingAt(50, 0, 0);
    place.advance(1.0 / 60);
    // The item moves by the old speed first and brakes afterwards: 50 / 60 of travel, then 50 -
    // 110 / 60 = 48.17.
    EXPECT_NEAR(place.offset, 50.0 / 60, 1e-12);
    EXPECT_NEAR(place.slide, 48.1666666666667, 1e-9);
    EXPECT_TRUE(place.isShifting());

    // One step of braking takes 1.83, more than the speed of 1, so the slide must stop at exactly
    // 0 and not reverse.
    Lying slow = restingAt(1, 0, 0);
    slow.advance(1.0 / 60);
    EXPECT_EQ(slow.slide, 0);
    EXPECT_FALSE(slow.isSettling());

    Lying left = restingAt(-50, 0, 0);
    left.advance(1.0 / 60);
    EXPECT_NEAR(left.slide, -48.1666666666667, 1e-9);
}

TEST(Lying, FlipTurnsOverInTwentyOneSteps)
{
    Lying place = restingAt(0, 0.2, 0.2 + pi);
    int steps = 0;
    // Ends on exact equality, so the roll has to land on its target and not step past it. The
    // limit of 100 keeps a failure from looping forever.
    while (place.roll != place.rollTarget && steps < 100) {
        place.advance(1.0 / 60);
        ++steps;
    }
    EXPECT_EQ(steps, 21);
    // Turned over: the face shown is the other one.
    const Lying flat = restingAt(0, 0, 0);
    Lying shown = flat;
    // A resting item keeps its old pose, so settled is put just below 1 to make advance compute a
    // new one for both items.
    shown.settled = 0.99;
    shown.elevation = 0.5;
    shown.fromElevation = 0.5;
    shown.advance(0.01);
    place.elevation = 0.5;
    place.fromElevation = 0.5;
    place.settled = 0.99;
    place.advance(0.01);
    EXPECT_NE(shown.showsFront(), place.showsFront());
}

TEST(Lying, LandingBlendsToTheRestingAttitudeAndStopsRocking)
{
    Lying place;
    place.fromPitch = 0.6;
    place.pitch = 0;
    place.fromElevation = 0.9;
    place.elevation = 0.5;
    place.rock = 0.3;
    place.yaw = 0.4;
    int steps = 0;
    while (place.isSettling() && steps < 1000) {
        place.advance(1.0 / 60);
        ++steps;
    }
    // The blend and the rocking must both be over before settling ends; here the rocking decides.
    EXPECT_EQ(steps, 72); // 1.2 s of rocking
    EXPECT_EQ(place.settled, 1);
    // Exact, so no trace of the starting angles or of the rocking may remain.
    EXPECT_EQ(place.pose, FoliagePose(0.4, 0, 0, 0.5));
}
