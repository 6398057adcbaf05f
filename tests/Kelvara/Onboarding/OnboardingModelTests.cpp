// The walk's pages, its choices and the move into Applications, headless on fakes.

#include "tests/Kelvara/Onboarding/OnboardingFixture.hpp"

#include <QSignalSpy>
#include <QTest>

namespace kelvara::app::testing {

using AppLocation::Leftover;
using Level = QuickPresets::SnowLevel;

// Checks which pages a walk has: a place that is not fine puts install in front, and offered
// paintings put wallpaper before ready.
TEST_F(OnboardingTest, PagesFollowThePlaceAndTheWallpapers)
{
    struct Case {
        Place place;
        Wallpapers wallpapers;
        std::vector<Page> expected;
    };
    const Case cases[] = {
        { fine(), Wallpapers::offered, { Page::hello, Page::yours, Page::wallpaper, Page::ready } },
        { fine(), Wallpapers::none, { Page::hello, Page::yours, Page::ready } },
        { inDownloads(), Wallpapers::offered,
            { Page::install, Page::hello, Page::yours, Page::wallpaper, Page::ready } },
        { inDownloads(), Wallpapers::none, { Page::install, Page::hello, Page::yours, Page::ready } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "fine " << c.place.verdict.isFine() << " wallpapers "
                                          << (c.wallpapers == Wallpapers::offered));
        // makeModel replaces the fixture's model, so this reference is good for one round only.
        // With Wallpapers::none the model gets a null manager, which drops the wallpaper page even
        // though an earlier round bundled pictures.
        const OnboardingModel& walk = makeModel(c.place, c.wallpapers);
        EXPECT_EQ(walk.pages(), c.expected);
        EXPECT_EQ(walk.index(), 0);
        EXPECT_EQ(walk.inGoodPlace(), c.place.verdict.isFine());
    }
}

// Catalogue paintings this copy neither has nor can download would only fail to be set.
TEST_F(OnboardingTest, OnlyPaintingsTheManagerCanSetAreOffered)
{
    screens.list = { screen("A") };
    // Built directly, because makeModel would bundle six paintings first.
    OnboardingModel bare(settings, loginItem(), &manager(), fine(), scheduler);
    EXPECT_TRUE(bare.paintings().empty());
    EXPECT_EQ(bare.pages(), (std::vector<Page> { Page::hello, Page::yours, Page::ready }));

    bundle(QStringLiteral("w4-cabin.png"));
    // A second model is built after the picture is added; its four pages are the three above plus
    // the wallpaper page.
    OnboardingModel one(settings, loginItem(), &manager(), fine(), scheduler);
    ASSERT_EQ(one.paintings().size(), 1u);
    EXPECT_EQ(one.paintings().front().id, "w4-cabin");
    EXPECT_EQ(one.pages().size(), 4u);
}

TEST_F(OnboardingTest, TheLeftoverPromiseIsLeaveInAGoodPlace)
{
    // Away from a good place the leftover passes through unchanged. In a fine place trash goes in
    // and leave comes out, as that walk has no install page to move anything.
    EXPECT_EQ(makeModel(inDownloads(Leftover::trash)).leftover(), Leftover::trash);
    EXPECT_EQ(
        makeModel(Place { AppLocation::Verdict::fine(), true, Leftover::trash }).leftover(), Leftover::leave);
}

TEST_F(OnboardingTest, NextAndBackStayInsideTheWalk)
{
    // Without wallpapers the walk has three pages: hello at 0, yours at 1 and ready at 2.
    OnboardingModel& walk = makeModel(fine(), Wallpapers::none);
    QSignalSpy moved(&walk, &OnboardingModel::indexChanged);
    walk.back();
    EXPECT_EQ(walk.index(), 0);
    EXPECT_EQ(moved.count(), 0) << "an index that stays is no change";
    EXPECT_FALSE(walk.sawYours());
    walk.next();
    EXPECT_EQ(walk.page(), Page::yours);
    EXPECT_TRUE(walk.sawYours()) << "reaching the page counts as seeing it";
    walk.back();
    EXPECT_EQ(walk.page(), Page::hello);
    EXPECT_TRUE(walk.sawYours()) << "going back undoes nothing";
    walk.next();
    walk.next();
    EXPECT_TRUE(walk.isLastPage());
    walk.next();
    EXPECT_EQ(walk.page(), Page::ready);
    // The four real moves are 0 to 1, 1 to 0, 0 to 1 and 1 to 2. Going back at the first page and
    // on at the last add nothing.
    EXPECT_EQ(moved.count(), 4);
}

TEST_F(OnboardingTest, LeavingTheWallpaperPageWithoutAPickAppliesNothing)
{
    OnboardingModel& walk = makeModel();
    // Taken after the model is built, so only writes made by the walk itself would show below.
    const int writes = defaults.writesOf("snowWallpaper");
    walkTo(Page::wallpaper);
    // Both ways of applying a pick are tried, leaving the page and finishing, and neither may act
    // without one.
    walk.next();
    walk.finish();
    EXPECT_FALSE(walk.wallpaperSet());
    EXPECT_FALSE(manager().isWorking());
    EXPECT_EQ(defaults.writesOf("snowWallpaper"), writes);
    EXPECT_TRUE(desktop.sets.empty());
}

TEST_F(OnboardingTest, APickedPaintingIsSetOnceHoweverOftenThePageIsLeft)
{
    OnboardingModel& walk = makeModel();
    walkTo(Page::wallpaper);
    walk.setPickedWallpaper(QStringLiteral("w2-market"));
    walk.next();
    EXPECT_TRUE(walk.wallpaperSet());
    // The setting is written as soon as the page is left, while the desktop picture follows later,
    // so the test waits for the manager before it counts the sets.
    EXPECT_EQ(settings.snowWallpaper(), QStringLiteral("w2-market"));
    ASSERT_TRUE(waitIdle());
    ASSERT_EQ(desktop.sets.size(), 1u);

    // Going back returns from ready to the wallpaper page, and next leaves it with the same pick.
    // With the two finishes that makes three more chances to set the picture again.
    walk.back();
    walk.next();
    walk.finish();
    walk.finish();
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(desktop.sets.size(), 1u) << "set once, never again";
}

TEST_F(OnboardingTest, ClosingOnTheWallpaperPageAppliesThePick)
{
    OnboardingModel& walk = makeModel();
    walkTo(Page::wallpaper);
    walk.setPickedWallpaper(QStringLiteral("w4-cabin"));
    // Finishes with the wallpaper page still open, so the pick is applied without next having been
    // called.
    walk.finish();
    EXPECT_TRUE(walk.wallpaperSet());
    ASSERT_TRUE(waitIdle());
    EXPECT_EQ(desktop.sets.size(), 1u);
}

// The manager cannot set a painting it does not have, and ignores one while it is busy: the first pick is
// not marked as set, so the walk's last finish can still set it; the second waits for the manager and
// goes in once it is free, on its own.
TEST_F(OnboardingTest, APickIsMarkedSetOnlyWhenTheManagerTookIt)
{
    OnboardingModel& walk = makeModel();
    walkTo(Page::wallpaper);

    walk.setPickedWallpaper(QStringLiteral("w8-glow-snowman")); // in the catalogue, not in the resources
    walk.finish();
    EXPECT_FALSE(walk.wallpaperSet());
    EXPECT_EQ(manager().note(), QString::fromLatin1(WallpaperNotes::catalogueMissing));

    // Given straight to the manager, past the walk, to keep it busy. The work needs the event
    // loop, so it is still going on when the next pick is made.
    manager().useCatalogue(*PaintedWallpapers::wallpaper("w3-village"), false);
    ASSERT_TRUE(manager().isWorking());
    walk.setPickedWallpaper(QStringLiteral("w5-forest"));
    walk.next();
    EXPECT_FALSE(walk.wallpaperSet()) << "the busy manager did not take it yet";
    EXPECT_TRUE(walk.wallpaperWaiting());
    // Turns the event loop and touches nothing else: the waiting pick has to go in without another
    // call on the walk.
    ASSERT_TRUE(QTest::qWaitFor([&] { return walk.wallpaperSet(); }, deadlineMs));
    EXPECT_FALSE(walk.wallpaperWaiting());
    EXPECT_EQ(settings.snowWallpaper(), QStringLiteral("w5-forest"));
    ASSERT_TRUE(waitIdle());
    ASSERT_FALSE(desktop.sets.empty());
    // The painting that kept the manager busy may have been set first, so only the last set is
    // checked.
    EXPECT_NE(desktop.sets.back().path.find("w5-forest"), std::string::npos) << desktop.sets.back().path;
}

// Closing the welcome while the manager is busy: the walk goes, its pick still goes in afterwards.
TEST_F(OnboardingTest, APickWaitingForTheManagerOutlivesTheWalk)
{
    OnboardingModel& walk = makeModel();
    walkTo(Page::wallpaper);
    manager().useCatalogue(*PaintedWallpapers::wallpaper("w3-village"), false);
    ASSERT_TRUE(manager().isWorking());
    walk.setPickedWallpaper(QStringLiteral("w2-market"));
    walk.finish();
    // The later pick replaces the waiting one: w4-cabin must end up on the desktop, not w2-market.
    walk.setPickedWallpaper(QStringLiteral("w4-cabin")); // changed again before the window went
    walk.finish();
    // Destroys the model, so walk must not be used from here on; the checks read the settings and
    // the desktop instead.
    model.reset();

    ASSERT_TRUE(
        QTest::qWaitFor([&] { return settings.snowWallpaper() == QStringLiteral("w4-cabin"); }, deadlineMs));
    ASSERT_TRUE(waitIdle());
    ASSERT_FALSE(desktop.sets.empty());
    EXPECT_NE(desktop.sets.back().path.find("w4-cabin"), std::string::npos) << desktop.sets.back().path;
}

TEST_F(OnboardingTest, AnUnknownPickIsIgnoredAndTheStageShowsTheFirstPainting)
{
    OnboardingModel& walk = makeModel();
    const QString before = settings.snowWallpaper();
    walkTo(Page::wallpaper);
    // An id that names no painting leaves the stage on the first one and gives next nothing to
    // apply.
    walk.setPickedWallpaper(QStringLiteral("no-such-painting"));
    ASSERT_NE(walk.shownPainting(), nullptr);
    EXPECT_EQ(walk.shownPainting()->id, walk.paintings().front().id);
    walk.next();
    EXPECT_FALSE(walk.wallpaperSet());
    EXPECT_EQ(settings.snowWallpaper(), before);
    // The walk has moved on to the ready page by now, and a known id still changes the painting
    // shown.
    walk.setPickedWallpaper(QStringLiteral("w9-sledding"));
    EXPECT_EQ(walk.shownPainting()->id, "w9-sledding");
}

TEST_F(OnboardingTest, OpenAtLoginStartsFromThePlaceAndTheLoginItem)
{
    using S = platform::LoginItemStatus;
    struct Case {
        bool fine;
        S status;
        bool expected;
    };
    // In a fine place the choice starts as on even with nothing registered. Elsewhere it is on
    // only if the login item is already enabled or awaits approval.
    for (const Case& c : { Case { true, S::notRegistered, true }, Case { false, S::notRegistered, false },
             Case { false, S::enabled, true }, Case { false, S::requiresApproval, true },
             Case { false, S::notFound, false } }) {
        SCOPED_TRACE(::testing::Message() << "fine " << c.fine << " status " << static_cast<int>(c.status));
        loginService.currentStatus = c.status;
        // One LoginItem serves every round, so it has to read the fake's new status before the
        // model is built.
        loginItem().refresh();
        EXPECT_EQ(makeModel(c.fine ? fine() : inDownloads()).openAtLogin(), c.expected);
    }
}

// The login item changes only for a choice the user saw, in a place it can be applied, and only when it
// differs from what the login item already is.
TEST_F(OnboardingTest, FinishAppliesOpenAtLoginOnlyWhenSeenAllowedAndDifferent)
{
    using S = platform::LoginItemStatus;
    // The last two fields are the calls expected after two finishes, so a 1 also means that the
    // second finish did not repeat the call.
    struct Case {
        const char* name;
        bool fine;
        S status;
        bool reachYours;
        bool choice;
        int registers;
        int unregisters;
    };
    // Each row that expects no calls fails one condition: the choice equals the current state, the
    // page was not reached, or the place is not good. The last two would otherwise register, since
    // their choice is on and nothing is registered.
    const Case cases[] = {
        { "seen and on", true, S::notRegistered, true, true, 1, 0 },
        { "seen and turned off", true, S::enabled, true, false, 0, 1 },
        { "already on", true, S::enabled, true, true, 0, 0 },
        { "awaiting approval counts as on", true, S::requiresApproval, true, true, 0, 0 },
        { "never seen", true, S::notRegistered, false, true, 0, 0 },
        { "not in a good place", false, S::notRegistered, true, true, 0, 0 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigning to the existing fake clears its call counts and keeps the object that the
        // login item was built on.
        loginService = {};
        loginService.currentStatus = c.status;
        loginItem().refresh();
        OnboardingModel& walk = makeModel(c.fine ? fine() : inDownloads(), Wallpapers::none);
        if (c.reachYours)
            walkTo(Page::yours);
        // Set even in the row that stays on the first page, to show that a choice alone is not
        // enough.
        walk.setOpenAtLogin(c.choice);
        walk.finish();
        walk.finish();
        EXPECT_EQ(loginService.registerCalls, c.registers);
        EXPECT_EQ(loginService.unregisterCalls, c.unregisters);
    }
}

TEST_F(OnboardingTest, TheSnowPickerReadsAndWritesThePresetSettings)
{
    OnboardingModel& walk = makeModel();
    QSignalSpy levels(&walk, &OnboardingModel::snowLevelChanged);
    // 0.7 is the amount of none of the presets below, so with both switches off the level falls
    // back to snow.
    settings.setAmount(0.7);
    settings.setHeavySnow(false);
    settings.setBlizzard(false);
    EXPECT_EQ(walk.snowLevel(), Level::snow) << "no preset matches";
    // Three setters ran and each may have announced a change, so only the minimum is fixed.
    EXPECT_GE(levels.count(), 1);

    struct Case {
        Level level;
        double amount;
        bool heavy, blizzard;
    };
    for (const Case& c : { Case { Level::light, 0.35, false, false }, Case { Level::snow, 1.0, false, false },
             Case { Level::heavy, 1.0, true, false }, Case { Level::blizzard, 1.0, true, true } }) {
        SCOPED_TRACE(std::string(QuickPresets::rawValue(c.level)));
        // One level writes the amount and both switches together. The rows run on the same
        // settings, so each has to overwrite what the one before it left.
        walk.setSnowLevel(c.level);
        EXPECT_DOUBLE_EQ(settings.amount(), c.amount);
        EXPECT_EQ(settings.heavySnow(), c.heavy);
        EXPECT_EQ(settings.blizzard(), c.blizzard);
        EXPECT_EQ(walk.snowLevel(), c.level);
    }
    // The loop ended on blizzard, so the amount is 1.0 and the blizzard switch is on. Amount and
    // heavy switch alone would now read as snow.
    settings.setHeavySnow(false);
    EXPECT_EQ(walk.snowLevel(), Level::blizzard) << "the blizzard switch is looked at first";
}

TEST_F(OnboardingTest, TwoQuickPressesStartOneMoveAndAFailureCanBeRetried)
{
    OnboardingModel& walk = makeModel(inDownloads());
    int moves = 0;
    // Keeps the callback, so the test decides when the move ends and with what outcome.
    std::function<void(MoveOutcome)> pending;
    walk.setMove([&](std::function<void(MoveOutcome)> done) {
        ++moves;
        pending = std::move(done);
    });
    walk.startMove();
    walk.startMove();
    EXPECT_TRUE(walk.moving());
    EXPECT_EQ(moves, 0) << "the move waits one turn, so the moving state is drawn first";
    // Runs what is due now without letting time pass.
    scheduler.advance(0);
    EXPECT_EQ(moves, 1);
    // A third press, made while the move runs and has not reported back, must not start another
    // either.
    walk.startMove();
    scheduler.advance(0);
    EXPECT_EQ(moves, 1);

    // A failure ends the moving state and keeps the walk on the install page, which is what allows
    // the retry below.
    pending(MoveOutcome::failed(QStringLiteral("The disk is full.")));
    EXPECT_FALSE(walk.moving());
    EXPECT_EQ(walk.moveFailure(), QStringLiteral("The disk is full."));
    EXPECT_EQ(walk.page(), Page::install);

    walk.startMove();
    EXPECT_FALSE(walk.moveFailure().has_value()) << "a new try clears the old message";
    scheduler.advance(0);
    EXPECT_EQ(moves, 2);
    // An outcome without a failure leaves the walk in its moving state, so presses stay blocked.
    pending(MoveOutcome {});
    EXPECT_TRUE(walk.moving()) << "the moved copy opens and this one quits: nothing changes";
}

TEST_F(OnboardingTest, WithoutAMoveActionTheMoveFailsAtOnce)
{
    // setMove is not called here, so the walk has no action to run and falls back to its default
    // message.
    OnboardingModel& walk = makeModel(inDownloads());
    walk.startMove();
    scheduler.advance(0);
    EXPECT_FALSE(walk.moving());
    EXPECT_EQ(walk.moveFailure(), QString::fromLatin1(OnboardingModel::defaultMoveFailure));
    walk.next();
    EXPECT_EQ(walk.page(), Page::hello) << "\"Not now\" goes on without moving";
}

} // namespace kelvara::app::testing
