/*
 * Checks how a rig definition becomes one affine transform per part, and how the gait functions
 * fill the channel values that drive those transforms. The helpers write a minimal definition,
 * build turns it into a CharacterRig, and a test then passes a channel buffer to solve and reads
 * the transforms back. Parts of equal z keep the order in which they are written, and the tests
 * count on this when they read a part by its index. The gait tests need no rig: they call trot or
 * shake on a buffer and compare single channels.
 */
#include "Engine/Core/Affine.hpp"
#include "Engine/Fox/CharacterRig.hpp"
#include "Engine/Fox/FoxGait.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>

namespace kelvara {
namespace {

constexpr double tolerance = 1e-9;

void expectNear(const Affine& actual, const Affine& expected)
{
    EXPECT_NEAR(actual.a, expected.a, tolerance);
    EXPECT_NEAR(actual.b, expected.b, tolerance);
    EXPECT_NEAR(actual.c, expected.c, tolerance);
    EXPECT_NEAR(actual.d, expected.d, tolerance);
    EXPECT_NEAR(actual.tx, expected.tx, tolerance);
    EXPECT_NEAR(actual.ty, expected.ty, tolerance);
}

void expectNear(Vec2 actual, Vec2 expected)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
}

// Makes a 10 × 10 part whose anchor is its top left corner, so `at` alone decides where it rests.
// `at` is a vector and not a pair so that a test can pass too few numbers.
RigDefinition::Part part(
    std::string name, std::vector<double> at, std::optional<std::string> parent = std::nullopt, int z = 0)
{
    RigDefinition::Part made;
    made.name = std::move(name);
    made.image = made.name;
    made.size = { 10, 10 };
    made.anchor = { 0, 0 };
    made.at = std::move(at);
    made.z = z;
    made.parent = std::move(parent);
    return made;
}

// With the ground at (0, 0) and one pixel per point, solved positions equal the numbers written in
// the definition, unless a test changes either.
RigDefinition rigOf(std::vector<RigDefinition::Part> parts, double pixelsPerPoint = 1)
{
    RigDefinition definition;
    definition.ground = { 0, 0 };
    definition.rigPixelsPerPoint = pixelsPerPoint;
    definition.parts = std::move(parts);
    return definition;
}

CharacterRig build(RigDefinition definition)
{
    // build returns nothing for a definition it refuses. ASSERT_TRUE cannot be used in a function
    // that returns a value, so a failure is recorded here and the test goes on with an empty rig
    // instead of reading an empty optional.
    std::optional<CharacterRig> rig = CharacterRig::build(std::move(definition));
    EXPECT_TRUE(rig.has_value());
    return rig ? std::move(*rig) : *CharacterRig::build(rigOf({}));
}

// The rest pose: every channel is zero.
std::array<double, MotionChannels::count> channels()
{
    return {};
}

TEST(Affine, ConcatenatingAppliesSelfFirst)
{
    // Scaling first takes (1, 1) to (2, 3) and then to (12, 23). In the other order it moves to
    // (11, 21) and then scales to (22, 63).
    const Affine scaleThenMove = Affine::scale(2, 3).concatenating(Affine::translation(10, 20));
    expectNear(scaleThenMove.apply(1, 1), { 12, 23 });
    const Affine moveThenScale = Affine::translation(10, 20).concatenating(Affine::scale(2, 3));
    expectNear(moveThenScale.apply(1, 1), { 22, 63 });
}

TEST(Affine, RotationTurnsClockwiseOnAScreenWithYDown)
{
    expectNear(Affine::rotation(90).apply(1, 0), { 0, 1 });
}

TEST(Affine, InvertedUndoesTheTransform)
{
    const Affine transform
        = Affine::rotation(30).concatenating(Affine::scale(2, 0.5)).concatenating(Affine::translation(-4, 7));
    expectNear(transform.concatenating(transform.inverted()), Affine::identity());
    EXPECT_EQ(Affine::scale(0, 5).inverted(), Affine::identity());
    // The determinant is 1e-7 × 1e-6 = 1e-13. It is not zero, yet too small to divide by, so the
    // result is the identity as for a scale of 0.
    EXPECT_EQ((Affine { 1e-7, 0, 0, 1e-6, 3, 4 }).inverted(), Affine::identity())
        << "determinant at most 1e-12";
}

TEST(CharacterRig, DrawsByZThenDocumentOrder)
{
    // The two parts with z 1 stand on either side of the one with z 0, so an unstable sort or a
    // sort by name could not be relied on to give this order.
    const CharacterRig rig = build(rigOf(
        { part("first", { 0, 0 }, {}, 1), part("second", { 0, 0 }, {}, 0), part("third", { 0, 0 }, {}, 1) }));
    ASSERT_EQ(rig.parts().size(), 3u);
    EXPECT_EQ(rig.parts()[0].name, "second");
    EXPECT_EQ(rig.parts()[1].name, "first");
    EXPECT_EQ(rig.parts()[2].name, "third");
}

TEST(CharacterRig, WithoutPartsSolvesToNothing)
{
    CharacterRig rig = build(rigOf({}));
    rig.solve(channels());
    EXPECT_TRUE(rig.transforms().empty());
}

TEST(CharacterRig, RootTransformPutsTheGroundAtTheOriginInPoints)
{
    RigDefinition definition = rigOf({ part("root", { 30, 40 }) }, 2);
    definition.ground = { 30, 40 };
    CharacterRig rig = build(definition);
    EXPECT_EQ(rig.transforms()[0], Affine::identity()) << "identity until the first solve";
    auto values = channels();
    rig.solve(values);
    // The part's place equals the ground, so no offset is left, and 2 pixels per point give a
    // scale of 0.5.
    expectNear(rig.transforms()[0], { 0.5, 0, 0, 0.5, 0, 0 });
    values[MotionChannels::index(MotionChannel::bob)] = 4;
    rig.solve(values);
    // Bob is given in rig pixels and lifts the figure: 4 pixels are 2 points, negative because y
    // points down.
    expectNear(rig.transforms()[0], { 0.5, 0, 0, 0.5, 0, -2 });
}

TEST(CharacterRig, ChildHangsAtItsPlaceAndTurnsWithItsParent)
{
    // The two anchors differ from each other and from the corner, so a mix-up of anchor, place or
    // parent would shift one of the checked pivots.
    RigDefinition::Part body = part("body", { 50, 50 });
    body.anchor = { 20, 10 };
    body.motion = MotionChannel::body;
    RigDefinition::Part head = part("head", { 80, 40 }, "body");
    head.anchor = { 5, 5 };
    head.scale = 0.5;
    head.motion = MotionChannel::head;
    CharacterRig rig = build(rigOf({ body, head }));
    EXPECT_EQ(rig.parentIndex(), (std::vector<int> { -1, 0 }));
    EXPECT_EQ(rig.localScale()[1], 0.5);

    auto values = channels();
    rig.solve(values);
    // At rest, pivots sit where `at` puts them.
    expectNear(rig.transforms()[0].apply(20, 10), { 50, 50 });
    expectNear(rig.transforms()[1].apply(5, 5), { 80, 40 });

    // Turning the body by 90 degrees swings the head's pivot around the body's pivot.
    values[MotionChannels::index(MotionChannel::body)] = 90;
    rig.solve(values);
    // At rest the head's pivot is (30, -10) from the body's. A clockwise quarter turn makes (x, y)
    // into (-y, x), here (10, 30), and 50 + 10 and 50 + 30 give (60, 80).
    expectNear(rig.transforms()[1].apply(5, 5), { 60, 80 });
    // The head keeps its own scale: one picture pixel still spans half a point.
    const Vec2 origin = rig.transforms()[1].apply(5, 5);
    const Vec2 step = rig.transforms()[1].apply(6, 5);
    EXPECT_NEAR(std::hypot(step.x - origin.x, step.y - origin.y), 0.5, tolerance);
}

TEST(CharacterRig, ShortChannelBufferReadsMissingChannelsAsZero)
{
    RigDefinition::Part tail = part("tail", { 0, 0 });
    tail.motion = MotionChannel::tail3;
    RigDefinition::Part leg = part("leg", { 0, 0 });
    leg.motion = MotionChannel::frontNearUpper;
    CharacterRig rig = build(rigOf({ tail, leg }));
    // The buffer ends after index 4, the tail's channel. The leg's channel is not in it and must
    // leave the leg unturned rather than be read past the end.
    const std::array<double, 5> values = { 0, 0, 0, 0, 90 };
    rig.solve(values);
    expectNear(rig.transforms()[0], { 0, 1, -1, 0, 0, 0 });
    expectNear(rig.transforms()[1], Affine::identity());

    // This copy compiles only while MotionChannels::count is 14, so a new channel shows up here
    // first.
    std::array<double, 14> withBob = channels();
    withBob[13] = 6;
    // The 6 is really there in memory just behind the span, so a read past the end would lift the
    // part and fail the check.
    rig.solve(std::span<const double>(withBob).first(13));
    EXPECT_NEAR(rig.transforms()[1].ty, 0, tolerance) << "bob beyond the buffer reads as 0";
}

TEST(CharacterRig, PartsInACycleComeLastInIndexOrder)
{
    CharacterRig rig = build(rigOf({ part("a", { 0, 0 }, "b"), part("root", { 0, 0 }),
        part("b", { 0, 0 }, "a"), part("child", { 0, 0 }, "root") }));
    // The root and its child can be put parent first. Parts 0 and 2 are each other's parent, so no
    // such order exists for them and they follow by index.
    EXPECT_EQ(rig.order(), (std::vector<int> { 1, 3, 0, 2 }));
    EXPECT_EQ(rig.parentIndex(), (std::vector<int> { 2, -1, 0, 1 }));
    rig.solve(channels());
    // Part 0 comes before its parent in the order. A second solve starts from the results of the
    // first, so it is repeated to show that the values stay finite.
    rig.solve(channels());
    for (const Affine& transform : rig.transforms())
        EXPECT_TRUE(std::isfinite(transform.a) && std::isfinite(transform.tx));
}

TEST(CharacterRig, SingularParentLeavesTheChildsPlaceAsWritten)
{
    RigDefinition::Part flat = part("flat", { 10, 10 });
    flat.scale = 0;
    CharacterRig rig = build(rigOf({ flat, part("child", { 3, 4 }, "flat") }));
    // A scale of 0 cannot be inverted, so the child's place cannot be expressed in its parent's
    // coordinates. It stays (3, 4), not even reduced by the parent's (10, 10).
    expectNear(rig.localAt()[1], { 3, 4 });
}

TEST(CharacterRig, RefusesDefinitionsThatBreakTheStructure)
{
    // Each definition breaks one rule: the ground needs two numbers, a place needs two numbers,
    // names must be unique, and the pixels per point must not be 0.
    RigDefinition shortGround = rigOf({ part("a", { 0, 0 }) });
    shortGround.ground = { 1 };
    EXPECT_FALSE(CharacterRig::build(shortGround).has_value());
    EXPECT_FALSE(CharacterRig::build(rigOf({ part("a", { 0 }) })).has_value());
    EXPECT_FALSE(CharacterRig::build(rigOf({ part("a", { 0, 0 }), part("a", { 1, 1 }) })).has_value());
    EXPECT_FALSE(CharacterRig::build(rigOf({ part("a", { 0, 0 }) }, 0)).has_value());
}

TEST(CharacterRig, SolvingReusesItsStorage)
{
    CharacterRig rig = build(rigOf({ part("a", { 0, 0 }), part("b", { 1, 1 }, "a") }));
    // The transforms exist from build on, so their address can be taken before the first solve. A
    // solve that allocated a new buffer would normally change it.
    const Affine* storage = rig.transforms().data();
    rig.solve(channels());
    rig.solve(channels());
    EXPECT_EQ(rig.transforms().data(), storage);
}

TEST(RigPose, TransformPutsTheAnchorAtTheOrigin)
{
    const RigDefinition::Pose pose { "sit", "fox-sit", { 80, 90 }, { 40, 88 }, 0.5 };
    const Affine transform = pose.transform(2);
    // The pose's own scale and the pixels per point combine to 0.5 / 2 = 0.25. The anchor (40, 88)
    // then lands on (10, 22), which the translation takes away again.
    expectNear(transform, { 0.25, 0, 0, 0.25, -10, -22 });
    expectNear(transform.apply(40, 88), { 0, 0 });
}

TEST(FoxGait, TrotAtPhaseZero)
{
    auto values = channels();
    FoxGait::trot(values, 0, 1);
    const auto at = [&](MotionChannel channel) {
        return values[static_cast<std::size_t>(MotionChannels::index(channel))];
    };
    // At phase 0 one front and one back lower leg are bent and the other two are straight. The
    // head and tail sines have phase offsets of their own, so they are not zero here.
    EXPECT_NEAR(at(MotionChannel::frontNearLower), -28, tolerance);
    EXPECT_NEAR(at(MotionChannel::backFarLower), 0, tolerance);
    EXPECT_NEAR(at(MotionChannel::frontFarLower), 0, tolerance);
    EXPECT_NEAR(at(MotionChannel::backNearLower), 26, tolerance);
    EXPECT_NEAR(at(MotionChannel::bob), 0, tolerance);
    EXPECT_NEAR(at(MotionChannel::head), 2.5 * std::sin(0.6), tolerance);
    EXPECT_NEAR(at(MotionChannel::tail3), 9 * std::sin(-2.0), tolerance);
}

TEST(FoxGait, TrotAtAQuarterCycleWithHalfStrength)
{
    auto values = channels();
    FoxGait::trot(values, std::numbers::pi / 2, 0.5);
    const auto at = [&](MotionChannel channel) {
        return values[static_cast<std::size_t>(MotionChannels::index(channel))];
    };
    // Strength scales the whole swing, so these are half of the full values, for example 11 of 22.
    // The near and far leg of a pair swing by the same amount in opposite directions.
    EXPECT_NEAR(at(MotionChannel::frontNearUpper), 11, tolerance);
    EXPECT_NEAR(at(MotionChannel::frontFarUpper), -11, tolerance);
    EXPECT_NEAR(at(MotionChannel::backNearUpper), 10, tolerance);
    EXPECT_NEAR(at(MotionChannel::backFarUpper), -10, tolerance);
    EXPECT_NEAR(at(MotionChannel::bob), 13, tolerance);
    EXPECT_NEAR(at(MotionChannel::body), 0, tolerance);
}

TEST(FoxGait, NoStrengthOrAShortBufferGivesZeros)
{
    // NaN is neither above nor below 0, so a guard that only looks for strength <= 0 would let it
    // through and fill the buffer with NaN.
    for (double strength : { 0.0, -1.0, std::nan("") }) {
        auto values = channels();
        // The buffer starts with fives so that the zeros prove that it was cleared and not merely
        // left alone.
        values.fill(5);
        FoxGait::trot(values, 1.0, strength);
        for (double value : values)
            EXPECT_EQ(value, 0);
        values.fill(5);
        FoxGait::shake(values, 0.1, strength);
        for (double value : values)
            EXPECT_EQ(value, 0);
    }
    // One value short of a full set. Nothing may be written in part: the values that do fit become
    // 0 as well.
    std::array<double, 13> shortBuffer {};
    shortBuffer.fill(5);
    FoxGait::trot(shortBuffer, 1.0, 1);
    for (double value : shortBuffer)
        EXPECT_EQ(value, 0);
    // Nothing can be compared in an empty span; the call just has to return without touching
    // memory.
    FoxGait::trot(std::span<double>(), 1.0, 1);
}

TEST(FoxGait, ShakeAtTheStartMovesOnlyTheTail)
{
    auto values = channels();
    FoxGait::shake(values, 0, 0.75);
    for (int i = 0; i < MotionChannels::count; ++i) {
        // At time 0 the plain sines are 0. The tail lags by 0.8 radians, so it alone is already
        // off its rest position, at about -8.6.
        const double expected
            = i == MotionChannels::index(MotionChannel::tail1) ? 16 * std::sin(-0.8) * 0.75 : 0;
        EXPECT_NEAR(values[static_cast<std::size_t>(i)], expected, tolerance) << i;
    }
}

TEST(FoxGait, ShakeAtItsPeak)
{
    auto values = channels();
    FoxGait::shake(values, 1.0 / 36, 1); // a quarter of a 9 Hz cycle: sin w = 1
    const auto at = [&](MotionChannel channel) {
        return values[static_cast<std::size_t>(MotionChannels::index(channel))];
    };
    // Head and body turn in opposite directions, as do the near and far legs of each pair, while
    // the lower legs stay still.
    EXPECT_NEAR(at(MotionChannel::body), 7, tolerance);
    EXPECT_NEAR(at(MotionChannel::head), -9, tolerance);
    EXPECT_NEAR(at(MotionChannel::frontNearUpper), -4, tolerance);
    EXPECT_NEAR(at(MotionChannel::frontFarUpper), 4, tolerance);
    EXPECT_NEAR(at(MotionChannel::backNearUpper), 3, tolerance);
    EXPECT_NEAR(at(MotionChannel::backFarUpper), -3, tolerance);
    EXPECT_NEAR(at(MotionChannel::bob), 10, tolerance);
    EXPECT_NEAR(at(MotionChannel::frontNearLower), 0, tolerance);
}

} // namespace
} // namespace kelvara
