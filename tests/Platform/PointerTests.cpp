// The pointer as the views and the controller read it: a position that is not a number never gets through.
#include "Platform/Fakes/FakePointer.hpp"

#include <gtest/gtest.h>

#include <limits>

namespace kelvara::platform {
namespace {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// A position with at least one coordinate that is not finite.
struct BadPosition {
    double x;
    double y;
};

class PointerBadPosition : public ::testing::TestWithParam<BadPosition> { };

TEST_P(PointerBadPosition, IsNoPositionButKeepsTheButtons)
{
    FakePointer mouse;
    mouse.moveTo(GetParam().x, GetParam().y);
    mouse.setLeftDown(true);

    // One bad coordinate spoils the pair: the good 10 comes back as 0 too, while the button state
    // survives.
    const PointerState asked = askPointer(mouse);
    EXPECT_FALSE(asked.known);
    EXPECT_EQ(asked.x, 0);
    EXPECT_EQ(asked.y, 0);
    EXPECT_TRUE(asked.leftDown());

    SharedPointer shared(mouse);
    EXPECT_FALSE(shared.sample(1).known);
    mouse.moveTo(10, 20);
    // Called with the same argument as the sample above, so refresh has to ask the pointer again
    // instead of handing back the unknown position kept for it.
    const PointerState& fresh = shared.refresh(1);
    EXPECT_TRUE(fresh.known);
    EXPECT_EQ(fresh.x, 10);
    EXPECT_EQ(fresh.y, 20);
}

// Each coordinate is bad on its own once as not-a-number and once as an infinity; the last pair is
// bad in both.
INSTANTIATE_TEST_SUITE_P(Positions, PointerBadPosition,
    ::testing::Values(BadPosition { notANumber, 10 }, BadPosition { 10, notANumber },
        BadPosition { infinity, 10 }, BadPosition { 10, -infinity }, BadPosition { notANumber, infinity }));

} // namespace
} // namespace kelvara::platform
