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
    // 30 was enrolled between 20 and 21, yet those two stand together: the tier decides first,
    // then arrival.
    const std::vector<StackEntry> expected { { 20, Tier::overlay, Kind::managed },
        { 21, Tier::overlay, Kind::managed }, { 10, Tier::panel, Kind::overrideRedirect },
        { 30, Tier::bubble, Kind::overrideRedirect } };
    EXPECT_EQ(stack.order(), expected);
    // Five calls but four applications, as window 0 changes nothing.
    ASSERT_EQ(stack.applied.size(), 4u);
    EXPECT_EQ(stack.applied.back(), expected);

    // Enrolled again: last of its (new) tier; withdrawn: gone, the rest unmoved and not reapplied.
    stack.enroll(20, Tier::overlay, Kind::managed);
    // The order is now 21, 20, 10, 30: enrolling again in the same tier also gives up the old
    // place.
    EXPECT_EQ(stack.order()[1].window, 20u);
    stack.enroll(21, Tier::bubble, Kind::overrideRedirect);
    // The order is now 20, 10, 30, 21, with 21 behind the bubble that was there before it.
    EXPECT_EQ(stack.order().back().window, 21u);
    stack.withdraw(30);
    EXPECT_EQ(stack.order().size(), 3u);
    // Counted after the withdrawal, to show that restack applies the order once more even though
    // nothing in it changed.
    const std::size_t applications = stack.applied.size();
    stack.restack();
    EXPECT_EQ(stack.applied.size(), applications + 1);
    EXPECT_EQ(stack.applied.back(), stack.order());
}

// The children of the root, bottom to top, for the placement rules: frames of other programs (F), the
// program's frames holding a tier (held), and override-redirect windows (O-R), mapped unless said.
TopLevel frame(std::uintptr_t window, std::optional<Tier> holds = std::nullopt)
{
    // Mapped and not override-redirect; `holds` stays empty for another program's frame.
    return TopLevel { window, true, false, holds };
}

TopLevel overrideRedirect(std::uintptr_t window, bool mapped = true)
{
    return TopLevel { window, mapped, true, std::nullopt };
}

// The order shared by the tests below: 5 is the settings window, 1 the snow, 2 the letter, 3 the
// tree panel and 4 the bubble. The managed windows 5 and 2 appear among the root's children as
// frames 105 and 102 holding their tiers; 1, 3 and 4 appear as themselves.
const std::vector<StackEntry> snowLetterBubble { { 5, Tier::normal, Kind::managed },
    { 1, Tier::overlay, Kind::overrideRedirect }, { 2, Tier::panel, Kind::managed },
    { 3, Tier::panel, Kind::overrideRedirect }, { 4, Tier::bubble, Kind::overrideRedirect } };

// Placements build on one another: in { 1, 101 }, { 3, 1 }, { 4, 3 } each window goes above the
// one just placed, so the list has to be carried out from first to last.
TEST(WindowStackTest, OverrideRedirectWindowsGoAboveTheFramesThatStayUnderThemAndBelowTheLetter)
{
    struct Case {
        const char* what;
        std::vector<TopLevel> children;
        // A placement names a window and the sibling it goes just above. A third value of true
        // puts it just below that sibling instead, and sibling 0 means the top of everything.
        std::vector<Placement> placements;
    };
    // In the second case the snow goes above 101, the highest frame that must stay under it, and
    // so remains below the letter's 102. The tree panel shares the letter's tier but comes after
    // it in the order, so it goes above 102. The menus 900 and 901 are override-redirect and serve
    // as no anchor.
    const std::vector<Case> cases {
        { "an xterm raised over everything: all three just above it, in order",
            { frame(100), overrideRedirect(1), overrideRedirect(3), overrideRedirect(4), frame(101) },
            { { 1, 101 }, { 3, 1 }, { 4, 3 } } },
        { "the letter's frame above the xterms: the snow under it, the tree panel and the bubble over it",
            { frame(100), frame(105, Tier::normal), frame(101), frame(102, Tier::panel), overrideRedirect(1),
                overrideRedirect(3), overrideRedirect(4) },
            { { 1, 101 }, { 3, 102 }, { 4, 3 } } },
        { "another program's menu above every frame stays above ours",
            { frame(100), overrideRedirect(900), overrideRedirect(1), frame(101), overrideRedirect(901),
                overrideRedirect(3), overrideRedirect(4) },
            { { 1, 101 }, { 3, 1 }, { 4, 3 } } },
        { "an unmapped frame is no anchor; a window that is no child of the root is left out",
            { frame(100), overrideRedirect(1), overrideRedirect(4),
                TopLevel { 101, false, false, std::nullopt } },
            { { 1, 100 }, { 4, 1 } } },
        { "no frame under the snow but the letter's: the snow just below it",
            { frame(102, Tier::panel), overrideRedirect(1), overrideRedirect(3), overrideRedirect(4) },
            { { 1, 102, true }, { 3, 102 }, { 4, 3 } } },
        { "no frame at all: each on top in turn",
            { overrideRedirect(1), overrideRedirect(3), overrideRedirect(4) },
            { { 1, 0 }, { 3, 0 }, { 4, 0 } } },
    };
    for (const Case& c : cases)
        EXPECT_EQ(overrideRedirectPlacements(snowLetterBubble, c.children), c.placements) << c.what;
}

// The answer is for all the program's override-redirect windows together: a single frame above a
// window it belongs under is enough.
TEST(WindowStackTest, AnOverrideRedirectWindowIsCoveredOnlyByAFrameThatMustStayUnderIt)
{
    struct Case {
        const char* what;
        std::vector<TopLevel> children;
        bool covered;
    };
    // Frame 102 shows both sides of the rule: above the snow it is in its place, since the letter
    // comes later in the order, but above the tree panel it covers a window that belongs over it.
    // Menus are not frames, and a hidden window cannot be covered.
    const std::vector<Case> cases {
        { "every frame under the snow", { frame(100), overrideRedirect(1), overrideRedirect(3) }, false },
        { "an xterm raised above the snow", { overrideRedirect(1), frame(100), overrideRedirect(3) }, true },
        { "our settings window above the tree panel",
            { overrideRedirect(1), overrideRedirect(3), frame(105, Tier::normal) }, true },
        { "the letter above the snow", { overrideRedirect(1), frame(102, Tier::panel), overrideRedirect(3) },
            false },
        { "the letter above the tree panel",
            { overrideRedirect(1), overrideRedirect(3), frame(102, Tier::panel) }, true },
        { "the letter under the snow", { frame(102, Tier::panel), overrideRedirect(1) }, false },
        { "another program's menu above the snow", { overrideRedirect(1), overrideRedirect(900) }, false },
        { "a frame above the hidden snow window", { overrideRedirect(1, false), frame(100) }, false },
    };
    for (const Case& c : cases)
        EXPECT_EQ(overrideRedirectCovered(snowLetterBubble, c.children), c.covered) << c.what;
}

TEST(WindowStackTest, TheLetterUnderTheSnowIsAnOverlapOfTheSnowAlone)
{
    // As mutter leaves it: every override-redirect window above the managed ones, the letter among them.
    const std::vector<TopLevel> children { frame(100), frame(102, Tier::panel), frame(105, Tier::normal),
        overrideRedirect(1), overrideRedirect(3), overrideRedirect(4, false) };
    // Each entry pairs a window with the frames that belong above it but lie under it. For the
    // snow that is 102 alone, as 100 and 105 belong below it. Window 3 keeps an entry with an
    // empty list, while the unmapped window 4 has none.
    const std::vector<Overlap> expected { { 1, { 102 } }, { 3, {} } };
    EXPECT_EQ(higherFramesUnder(snowLetterBubble, children), expected);
}

TEST(WindowStackTest, TheRestackBudgetAllowsAFewASecond)
{
    RestackBudget budget;
    // Uses up the whole budget in steps of a hundredth of a second, beginning at 10.
    for (int i = 0; i < RestackBudget::perSecond; ++i)
        EXPECT_TRUE(budget.spend(10 + i * 0.01));
    EXPECT_FALSE(budget.spend(10.5));
    // One second after the oldest spend: 10 + 1 = 11.
    EXPECT_DOUBLE_EQ(budget.nextAllowed(10.5), 11);
    EXPECT_TRUE(budget.spend(11.0));
    // The budget slides instead of starting afresh each second: at 11.0 only the spend made at 10
    // was a full second old, and the call above took the one place this opened.
    EXPECT_FALSE(budget.spend(11.005));
    EXPECT_TRUE(budget.spend(12));
}

} // namespace
} // namespace kelvara::platform
