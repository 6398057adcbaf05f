/*
 * Checks the parts of Visitor that turn its state into something to draw: art chooses a fixed pose
 * or a moving rig, lift raises the fox, and petLean tilts it. All of them work from the fields of
 * a single Visitor, so the tests set phase, phaseTime, timer or walked by hand and need no world
 * or stepping. The rest covers when two looks count as the same, the sizes of the boxes and the
 * fading of hearts.
 */
#include "Engine/Fox/Visitor.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string_view>

using namespace kelvara;
using Phase = Visitor::Phase;

namespace {

Visitor foxIn(Phase phase, double phaseTime = 0)
{
    Visitor fox;
    fox.phase = phase;
    fox.phaseTime = phaseTime;
    // Half of the 29 points in a stride, so a trotting fox is at phase pi.
    fox.walked = 14.5;
    return fox;
}

std::string_view poseOf(const Visitor& fox)
{
    const FoxArt art = fox.art();
    return art.kind == FoxArt::Kind::pose ? art.name : std::string_view("(rig)");
}

} // namespace

TEST(FoxPoses, EveryPhaseMapsToItsLook)
{
    struct Case {
        Phase phase;
        std::string_view pose;
    };
    // Being hit by snow and flicking are left out because their look changes with time; they have
    // tests of their own below.
    const Case cases[] = {
        { Phase::walkingIn, "(rig)" },
        { Phase::jumping, "pounce" },
        { Phase::celebrating, "happy" },
        { Phase::walkingOut, "(rig)" },
        { Phase::wandering, "(rig)" },
        { Phase::sitting, "sit" },
        { Phase::napping, "sleep" },
        { Phase::sniffing, "sniff" },
        { Phase::catching, "sit" },
        { Phase::petted, "pet" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(poseOf(foxIn(c.phase, 1)), c.pose) << static_cast<int>(c.phase);

    Visitor sitting = foxIn(Phase::sitting);
    // Alertness and a carried star change the look without a change of phase.
    sitting.alert = true;
    EXPECT_EQ(poseOf(sitting), "startled");
    Visitor carrying = foxIn(Phase::walkingOut);
    carrying.carryingStar = true;
    EXPECT_EQ(poseOf(carrying), "star");
}

TEST(FoxPoses, TheTrotCompletesOneCyclePerStride)
{
    const FoxArt art = foxIn(Phase::walkingIn).art();
    ASSERT_EQ(art.kind, FoxArt::Kind::trot);
    EXPECT_DOUBLE_EQ(art.phase, 14.5 / 29 * 2 * std::numbers::pi);
}

TEST(FoxPoses, AWanderingFoxRunsAndLeapsOnlyAboveTheWalkSpeed)
{
    Visitor fox = foxIn(Phase::wandering, 0.2);
    fox.walkSpeed = 90;
    EXPECT_EQ(fox.art().kind, FoxArt::Kind::trot);
    EXPECT_EQ(fox.lift(), 0);

    fox.walkSpeed = 90.5;
    EXPECT_EQ(poseOf(fox), "run");
    // A leap lasts 0.35 s and rises to 24 points at its middle; at 0.2 s it is just past that, at
    // about 23.4.
    EXPECT_NEAR(fox.lift(), 24 * std::sin(0.2 / 0.35 * std::numbers::pi), 1e-12);
    fox.phaseTime = 0.4; // still running, no longer leaping
    EXPECT_EQ(poseOf(fox), "run");
    EXPECT_EQ(fox.lift(), 0);
    fox.phaseTime = 0.5;
    EXPECT_EQ(fox.art().kind, FoxArt::Kind::trot);
}

TEST(FoxPoses, AHitFoxIsStartledThenShakesWithFadingStrength)
{
    Visitor fox = foxIn(Phase::hitBySnow, 0.2);
    EXPECT_EQ(poseOf(fox), "startled");
    EXPECT_NEAR(fox.lift(), 15 * std::sin(0.2 / 0.35 * std::numbers::pi), 1e-12);

    struct Case {
        double phaseTime;
        double strength;
    };
    // The shake starts at 0.35 s and fades over 0.75 s, so at 0.725 s half of it is left. After
    // 1.1 s the strength stays at 0 and does not turn negative.
    for (const Case c : { Case { 0.35, 1.0 }, Case { 0.725, 0.5 }, Case { 1.1, 0.0 }, Case { 3.0, 0.0 } }) {
        fox.phaseTime = c.phaseTime;
        const FoxArt art = fox.art();
        ASSERT_EQ(art.kind, FoxArt::Kind::shake) << c.phaseTime;
        // The shake has its own clock, which starts at 0 when the fox lands.
        EXPECT_NEAR(art.t, c.phaseTime - 0.35, 1e-12);
        EXPECT_NEAR(art.strength, c.strength, 1e-12) << c.phaseTime;
        EXPECT_EQ(fox.lift(), 0);
    }
}

TEST(FoxPoses, AFlickingFoxPouncesForTheFirstFifthOfASecondAfterAFlick)
{
    Visitor fox = foxIn(Phase::flicking);
    fox.timer = 0.8;
    EXPECT_EQ(poseOf(fox), "pounce");
    fox.timer = 0.6;
    EXPECT_EQ(poseOf(fox), "crouch");
    // The next double above 0.6 still gives a crouch, so rounding in the countdown cannot bring
    // the pounce back for a frame. A plain test for more than 0.6 would fail here.
    fox.timer = std::nextafter(0.6, 1.0);
    EXPECT_EQ(poseOf(fox), "crouch");
    fox.timer = 0.61;
    EXPECT_EQ(poseOf(fox), "pounce");
}

TEST(FoxPoses, LiftsOfCelebrationAndACarriedStar)
{
    Visitor fox = foxIn(Phase::celebrating, 0.1625); // a quarter of 0.65 s: the top of a hop
    EXPECT_NEAR(fox.lift(), 18, 1e-9);
    fox.phaseTime = 0.325;
    EXPECT_NEAR(fox.lift(), 0, 1e-9);

    Visitor out = foxIn(Phase::walkingOut);
    // With a star the bob depends on the distance walked and not on time, and 23 points is one of
    // its peaks.
    out.walked = 23;
    EXPECT_EQ(out.lift(), 0);
    out.carryingStar = true;
    EXPECT_NEAR(out.lift(), 9, 1e-12);
    // Steps of 3.7 points meet the bob at many different places, so a lift below the ground or
    // above the peak would show.
    for (double walked = 0; walked < 200; walked += 3.7) {
        out.walked = walked;
        EXPECT_LE(out.lift(), 9);
        EXPECT_GE(out.lift(), 0);
    }
}

TEST(FoxPoses, PetLeanGrowsIntoTheHandAndWobblesOnlyWhileStroked)
{
    Visitor fox = foxIn(Phase::petted, 0.175);
    fox.petHeld = false;
    fox.timer = 2.5;
    // The lean grows to 0.07 over 0.35 s, so half of it is reached at 0.175 s.
    EXPECT_NEAR(fox.petLean(), 0.035, 1e-12);
    fox.phaseTime = 2;
    EXPECT_NEAR(fox.petLean(), 0.07, 1e-12); // released with 2.5 s or less left: no wobble

    fox.petHeld = true;
    const double held = fox.petLean();
    // The wobble is added to the full lean. Here its sine is negative, which leaves about 0.044.
    EXPECT_NEAR(held, 0.07 + 0.03 * std::sin(5.2), 1e-12);
    fox.petSide = -1;
    EXPECT_DOUBLE_EQ(fox.petLean(), -held);

    fox.petHeld = false;
    // Just over 2.5 s left means that the hearts after a short press are still coming, so the fox
    // wobbles on although the hand is gone.
    fox.timer = 2.6;
    EXPECT_DOUBLE_EQ(fox.petLean(), -held);
    EXPECT_EQ(foxIn(Phase::sitting, 1).petLean(), 0);
}

TEST(FoxPoses, SameLookTellsWhenTheDrawingCrossFades)
{
    const FoxArt trot = FoxArt::trot(0.1);
    const FoxArt shake = FoxArt::shake(0.3, 0.6);
    const FoxArt sit = FoxArt::pose(FoxArt::PoseName::sit);
    // Both use the rig, so going from a trot to a shake needs no cross-fade. Poses must also agree
    // in name.
    EXPECT_TRUE(trot.sameLook(shake));
    EXPECT_TRUE(trot.sameLook(FoxArt::trot(2)));
    EXPECT_TRUE(sit.sameLook(FoxArt::pose("sit")));
    EXPECT_FALSE(sit.sameLook(FoxArt::pose(FoxArt::PoseName::sleep)));
    EXPECT_FALSE(sit.sameLook(trot));
    EXPECT_FALSE(shake.sameLook(sit));

    // Equality is stricter than sameLook: kind, phase and strength count too.
    EXPECT_NE(trot, shake);
    EXPECT_NE(trot, FoxArt::trot(0.2));
    EXPECT_EQ(shake, FoxArt::shake(0.3, 0.6));
}

TEST(FoxPoses, BodyAndPointerBoxes)
{
    const Visitor::BodyBox sitting = Visitor::pointerBox(Phase::sitting);
    // Front and top are negative: the box is given for a fox facing left with its feet at the
    // origin and y pointing down.
    EXPECT_DOUBLE_EQ(sitting.front, -28);
    EXPECT_NEAR(sitting.back, 220.0 / 7, 1e-12);
    EXPECT_NEAR(sitting.top, -786.0 / 7, 1e-12);
    const Visitor::BodyBox napping = Visitor::pointerBox(Phase::napping);
    EXPECT_NEAR(napping.front, -232.0 / 7, 1e-12);
    EXPECT_NEAR(napping.top, -366.0 / 7, 1e-12);
    EXPECT_NEAR(Visitor::pointerBox(Phase::wandering).top, -642.0 / 7, 1e-12);
}

TEST(FoxPoses, HeartsFadeInAndOut)
{
    FoxHeart heart;
    EXPECT_EQ(heart.opacity(), 0);
    // A heart fades in over 0.15 s, so it is half visible at 0.075 s. It fades out from 0.6 to 1.4
    // s and is half gone at 1.0 s.
    heart.age = 0.075;
    EXPECT_NEAR(heart.opacity(), 0.5, 1e-12);
    heart.age = 0.6;
    EXPECT_NEAR(heart.opacity(), 1, 1e-12);
    heart.age = 1.0;
    EXPECT_NEAR(heart.opacity(), 0.5, 1e-12);
    heart.age = 1.4;
    EXPECT_NEAR(heart.opacity(), 0, 1e-12);
}
