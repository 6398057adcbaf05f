// Following screen and workspace changes on fake screens, notices and a hand-advanced clock.
#include "WallpaperFixture.hpp"

#include "Platform/Fakes/FakeScheduler.hpp"
#include "Platform/Fakes/FakeSessionNotices.hpp"

namespace {

using kelvara::FullScreenSpaces;
using kelvara::app::ChosenWallpaper;
using kelvara::app::SavedWallpaper;
using kelvara::platform::SessionNotice;

class WallpaperFollowTest : public kelvara::test::WallpaperFixture {
protected:
    // The manager goes first: it stops watching the notices and cancels its timer.
    ~WallpaperFollowTest() override { remake(); }

    // A catalogue picture in the folder, chosen and set on the screens given.
    std::string chooseCatalogue(const std::vector<std::string>& shownOn)
    {
        QDir().mkpath(folder());
        const std::string path = (folder() + QStringLiteral("/w4-cabin-0123456789ab.png")).toStdString();
        writeFile(QString::fromStdString(path), "catalogue picture");
        manager().storeChosen(ChosenWallpaper { path, std::nullopt, shownOn });
        for (const std::string& key : shownOn)
            desktop.shown[key] = { path, std::nullopt };
        return path;
    }
    void start() { manager().start(scheduler, notices); }
    // Runs every pass that is due by then.
    void after(double seconds) { scheduler.advance(seconds); }

    kelvara::platform::FakeScheduler scheduler;
    kelvara::platform::FakeSessionNotices notices;
};

TEST_F(WallpaperFollowTest, WithoutAChoiceOnlyTheLayoutIsKept)
{
    screens.list = { screen("A") };
    start();
    screens.list.push_back(screen("B"));
    screens.changed();
    EXPECT_EQ(manager().layout(), (std::vector<std::string> { "A", "B" }));
    EXPECT_EQ(manager().displayChanges(), 0);
    EXPECT_FALSE(manager().isFollowing());
    EXPECT_EQ(scheduler.pending(), 0U);
}

// A new screen gets the chosen picture about 2 s after it came, unless the user has put a picture of
// their own on a screen the choice was set on.
TEST_F(WallpaperFollowTest, AnAttachedScreenGetsTheChosenPicture)
{
    for (const bool userChangedA : { false, true }) {
        SCOPED_TRACE(userChangedA ? "the user changed A" : "A shows the choice");
        desktop.shown.clear();
        desktop.sets.clear();
        screens.list = { screen("A") };
        const std::string chosen = chooseCatalogue({ "A" });
        if (userChangedA)
            showOwn("A", QStringLiteral("new-own.jpg"));
        remake();
        start();
        after(1); // the start's own workspace pass
        desktop.sets.clear();

        screens.list.push_back(screen("B"));
        showOwn("B", QStringLiteral("b.jpg"));
        screens.changed();
        EXPECT_EQ(manager().displayChanges(), 1);
        after(1.9);
        EXPECT_TRUE(desktop.sets.empty());
        after(0.2);
        if (userChangedA) {
            EXPECT_TRUE(desktop.sets.empty());
            continue;
        }
        EXPECT_EQ(shownOn("B"), chosen);
        EXPECT_EQ(manager().loadChosen()->displays, (std::vector<std::string> { "A", "B" }));
        EXPECT_EQ(manager().loadSaved().count("B"), 1U);
        after(4.1); // the second look finds everything in place
        EXPECT_EQ(desktop.sets.size(), 1U);
        EXPECT_FALSE(manager().isFollowing());
    }
}

// After a workspace switch one pass 0.6 s later: an older picture of the program's is replaced, the
// user's own is left alone, a full-screen display and a screen without weather are not touched.
TEST_F(WallpaperFollowTest, AWorkspaceSwitchPutsTheChoiceBackOnlyOverOurOwnPictures)
{
    screens.list = { screen("A"), screen("B"), screen("C"), screen("D") };
    for (std::uint32_t n = 0; n < 4; ++n)
        screens.list[n].displayNumber = n + 1;
    const std::string chosen = chooseCatalogue({ "A", "B", "C", "D" });
    manager().setWeatherScreens([this] {
        return std::vector { screens.list[0], screens.list[1], screens.list[2] };
    });
    manager().setFullScreenSpaces([] {
        FullScreenSpaces spaces;
        spaces.byDisplay = { { 1, false }, { 3, true } };
        return spaces;
    });
    start();
    after(1);
    // The workspace switched to shows other pictures.
    const std::string older = (folder() + QStringLiteral("/snow-80x50-v1.png")).toStdString();
    for (const char* key : { "A", "C", "D" })
        desktop.shown[key] = { older, std::nullopt };
    const std::string ownB = showOwn("B", QStringLiteral("b.jpg"));
    manager().storeSaved({ { "B", SavedWallpaper { ownB, {}, {}, {} } } });
    desktop.sets.clear();

    notices.post(SessionNotice::activeWorkspaceDidChange);
    after(0.5);
    EXPECT_TRUE(desktop.sets.empty());
    after(0.2);
    EXPECT_EQ(shownOn("A"), chosen);
    EXPECT_EQ(shownOn("B"), ownB);
    EXPECT_EQ(shownOn("C"), older); // full screen
    EXPECT_EQ(shownOn("D"), older); // no weather there
    EXPECT_EQ(desktop.sets.size(), 1U);
}

// A change while a run looks is followed by another cycle, even one that comes during the last cycle a
// run may have: it starts the next run rather than being lost.
TEST_F(WallpaperFollowTest, ChangesDuringACycleAreNeverDropped)
{
    screens.list = { screen("A") };
    const std::string chosen = chooseCatalogue({ "A" });
    start();
    for (int cycle = 0; cycle < 6; ++cycle) {
        SCOPED_TRACE(cycle);
        // Each cycle's pass comes 0.6 s after it began: the switch comes half-way, the look just after.
        after(0.3);
        ASSERT_TRUE(manager().isFollowing());
        desktop.shown["A"] = { (folder() + QStringLiteral("/older-1x1-v1.png")).toStdString(), std::nullopt };
        notices.post(SessionNotice::activeWorkspaceDidChange);
        after(0.35);
        EXPECT_EQ(shownOn("A"), chosen);
    }
    after(0.6);
    EXPECT_FALSE(manager().isFollowing());
    EXPECT_EQ(scheduler.pending(), 0U);
}

// A painted choice on a screen whose resolution changed: the render for the new size is painted and set,
// unless another choice was made while it was painting.
TEST_F(WallpaperFollowTest, ANewResolutionGetsItsOwnRender)
{
    for (const bool choiceChanged : { false, true }) {
        SCOPED_TRACE(choiceChanged ? "another choice while painting" : "same choice");
        screens.list = { screen("A", 40, 30) };
        const std::string old = (folder() + QStringLiteral("/aurora-40x30-v1.png")).toStdString();
        desktop.shown["A"] = { old, std::nullopt };
        manager().storeChosen(ChosenWallpaper { std::nullopt, "aurora", { "A" } });
        remake();
        start();
        after(1);
        screens.list = { screen("A", 48, 32) };
        screens.changed();
        after(0.7);
        ASSERT_TRUE(manager().isWorking());
        if (choiceChanged)
            manager().storeChosen(ChosenWallpaper { std::nullopt, "rain", { "A" } });
        ASSERT_TRUE(waitIdle());
        const std::string fresh = (folder() + QStringLiteral("/aurora-48x32-v1.png")).toStdString();
        EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(fresh)));
        EXPECT_EQ(shownOn("A"), choiceChanged ? old : fresh);
    }
}

// Where the desktop cannot say which picture the user had, restore takes the program's off and says so.
TEST_F(WallpaperFollowTest, RestoreWithoutTheUsersPictureSaysSo)
{
    desktop.readsOwn = false;
    screens.list = { screen("A") };
    EXPECT_FALSE(manager().canRestore());
    chooseCatalogue({ "A" });
    EXPECT_TRUE(manager().canRestore());
    manager().restore();
    EXPECT_EQ(desktop.removals, 1);
    EXPECT_FALSE(manager().loadChosen().has_value());
    EXPECT_FALSE(manager().canRestore());
    EXPECT_EQ(manager().note(), QString::fromLatin1(kelvara::app::WallpaperNotes::restoreUnknown));
}

} // namespace
