/*
 * Checks the plain values that a Visitor derives from its phase and a FoxHeart from its age. No
 * world is needed, as each record is built, given one field and asked.
 */
#include "Engine/Fox/Visitor.hpp"

#include <gtest/gtest.h>

namespace kelvara {
namespace {

using Phase = Visitor::Phase;

TEST(VisitorRecord, TheBodyBoxFollowsThePhase)
{
    const struct {
        Phase phase;
        Visitor::BodyBox box;
    } cases[] = {
        { Phase::sitting, { -24, 192.0 / 7, -744.0 / 7 } },
        { Phase::petted, { -24, 192.0 / 7, -744.0 / 7 } },
        { Phase::napping, { -204.0 / 7, 204.0 / 7, -324.0 / 7 } },
        { Phase::walkingIn, { -312.0 / 7, 360.0 / 7, -600.0 / 7 } },
        { Phase::jumping, { -312.0 / 7, 360.0 / 7, -600.0 / 7 } },
        { Phase::catching, { -312.0 / 7, 360.0 / 7, -600.0 / 7 } },
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.phase));
        Visitor fox;
        fox.phase = c.phase;
        // Compared exactly, so the box has to come out as the same doubles as these sevenths.
        EXPECT_EQ(fox.bodyBox(), c.box);
    }
}

TEST(VisitorRecord, OnlyTheThreeWalkingPhasesWalk)
{
    // Runs through the phases by number, which relies on petted being the last one. A phase
    // inserted earlier shifts the numbers 3 and 4 below.
    for (int raw = 0; raw <= static_cast<int>(Phase::petted); ++raw) {
        Visitor fox;
        fox.phase = static_cast<Phase>(raw);
        const bool walks = raw == 0 || raw == 3 || raw == 4; // walkingIn, walkingOut, wandering
        EXPECT_EQ(fox.isWalking(), walks) << raw;
    }
}

TEST(VisitorRecord, AHeartFadesInQuicklyAndOutOverItsLastPart)
{
    const struct {
        double age;
        double opacity;
    } cases[] = { { 0, 0 }, { 0.075, 0.5 }, { 0.15, 1 }, { 0.6, 1 }, { 1.0, 0.5 }, { 1.4, 0 }, { 2, 0 } };
    for (const auto& c : cases) {
        FoxHeart heart;
        heart.age = c.age;
        // Half the fade-in of 0.15 s gives 0.5; so does age 1.0, halfway from 0.6 to the end at
        // 1.4.
        EXPECT_NEAR(heart.opacity(), c.opacity, 1e-12) << c.age;
    }
    EXPECT_EQ(FoxHeart::lifetime, 1.4);
}

} // namespace
} // namespace kelvara
