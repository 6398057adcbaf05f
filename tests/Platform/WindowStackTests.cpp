// The one window stack: tiers bottom to top, arrival order within a tier, a window moved to another tier
// goes last there, and every change is applied as one whole order.
#include "Platform/Fakes/FakeWindowStack.hpp"

#include <gtest/gtest.h>

namespace kelvara::platform {
namespace {

using Tier = StackTier;
using Kind = StackKind;

TEST(WindowStackTest, KeepsTiersInOrderAndAppliesTheWholeOrder)
{
    FakeWindowStack stack;
    stack.enroll(10, Tier::panel, Kind::overrideRedirect);
    stack.enroll(20, Tier::overlay, Kind::managed);
    stack.enroll(30, Tier::bubble, Kind::overrideRedirect);
    stack.enroll(21, Tier::overlay, Kind::managed);
    stack.enroll(0, Tier::panel, Kind::overrideRedirect); // no window: ignored
    const std::vector<StackEntry> expected { { 20, Tier::overlay, Kind::managed },
        { 21, Tier::overlay, Kind::managed }, { 10, Tier::panel, Kind::overrideRedirect },
        { 30, Tier::bubble, Kind::overrideRedirect } };
    EXPECT_EQ(stack.order(), expected);
    ASSERT_EQ(stack.applied.size(), 4u);
    EXPECT_EQ(stack.applied.back(), expected);

    // Enrolled again: last of its (new) tier; withdrawn: gone, the rest unmoved and not reapplied.
    stack.enroll(20, Tier::overlay, Kind::managed);
    EXPECT_EQ(stack.order()[1].window, 20u);
    stack.enroll(21, Tier::bubble, Kind::overrideRedirect);
    EXPECT_EQ(stack.order().back().window, 21u);
    stack.withdraw(30);
    EXPECT_EQ(stack.order().size(), 3u);
    const std::size_t applications = stack.applied.size();
    stack.restack();
    EXPECT_EQ(stack.applied.size(), applications + 1);
    EXPECT_EQ(stack.applied.back(), stack.order());
}

} // namespace
} // namespace kelvara::platform
