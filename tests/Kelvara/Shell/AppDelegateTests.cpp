// The application's start-up road, its shortcuts, bringing it forward and its quit, on fakes.

#include "Kelvara/Shell/AppDelegate.hpp"
#include "Kelvara/Updates/Updater.hpp"
#include "Kelvara/Wallpapers/WallpaperManager.hpp"
#include "Platform/Fakes/FakeDesktopPicture.hpp"
#include "tests/Kelvara/Shell/AppDelegateFixture.hpp"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace kelvara::app::testing {

// Walks the table of move verdict, onboarding state and which windows are built. With a move
// wanted, no onboarding done and neither window built, the row expects the overlay: a missing
// window must never hold up the start.
TEST(FirstWindowChoice, FollowsTheMoveVerdictAndTheOnboardingWhereTheyExist)
{
    using W = FirstWindow;
    struct Case {
        bool shouldMove, hasOnboarded, moveWindowBuilt, onboardingBuilt;
        W expected;
    };
    const Case cases[] = {
        // every window built
        { false, true, true, true, W::overlay },
        { false, false, true, true, W::onboarding },
        { true, true, true, true, W::moveToApplications },
        { true, false, true, true, W::onboarding }, // the onboarding's own page offers the move
        // no onboarding yet: treated as done
        { false, false, true, false, W::overlay },
        { true, false, true, false, W::overlay },
        // no move window yet: the copy counts as well placed
        { true, true, false, true, W::overlay },
        { true, false, false, true, W::onboarding },
        // neither: the snow starts
        { true, false, false, false, W::overlay },
        { false, true, false, false, W::overlay },
    };
    for (const Case& c : cases) {
        // Names the failing row's inputs, as all rows share one EXPECT.
        SCOPED_TRACE(::testing::Message()
            << "move " << c.shouldMove << " onboarded " << c.hasOnboarded << " move window "
            << c.moveWindowBuilt << " onboarding " << c.onboardingBuilt);
        EXPECT_EQ(chooseFirstWindow({ c.shouldMove, c.hasOnboarded, c.moveWindowBuilt, c.onboardingBuilt }),
            c.expected);
    }
}

namespace {

// The default chords as the tests expect them. They are spelled out here so that a changed default
// shows up as a failure.
const platform::KeyChord fireworkChord {
    platform::modifierControl | platform::modifierAlt | platform::modifierSuper, "F"
};
const platform::KeyChord toggleChord {
    platform::modifierControl | platform::modifierAlt | platform::modifierSuper, "S"
};

} // namespace

// Checking for updates must be harmless when there is no updater to ask.
TEST_F(AppDelegateTest, WithoutProcessesThereIsNoUpdaterAndChecksDoNothing)
{
    AppDelegate& app = makeDelegate();
    ASSERT_TRUE(app.finishLaunching());
    EXPECT_EQ(app.updater(), nullptr);
    app.checkForUpdates();
}

// The test program is no portable folder: it counts as well placed, the snow starts, and the updater
// does not update this copy. (Its notices are windows, which these widget-less tests cannot show.)
TEST_F(AppDelegateTest, TheUpdaterStartsButNeverUpdatesACopyThatIsNoPortableFolder)
{
    AppDelegate& app = makeDelegate(true);
    ASSERT_TRUE(app.finishLaunching());
    EXPECT_EQ(app.firstWindow(), FirstWindow::overlay);
    ASSERT_NE(app.updater(), nullptr);
    EXPECT_NE(app.updater()->status(), UpdateStatus::running);
    // Two full check intervals pass on the fake clock, so a repeated check has its chance to start
    // a process; the empty launcher shows none did.
    scheduler.advance(Updater::checkEvery * 2);
    EXPECT_TRUE(launcher.starts.empty());
}

// Follows the start from no controller at all to one running overlay for each of the two screens.
TEST_F(AppDelegateTest, TheFirstCopyStartsEverythingAndTheSnow)
{
    AppDelegate& app = makeDelegate();
    EXPECT_EQ(app.overlayController(), nullptr);
    ASSERT_TRUE(app.finishLaunching());
    EXPECT_EQ(instance.claims, 1);
    EXPECT_TRUE(app.power().isStarted());
    EXPECT_EQ(shortcuts.bound.at(AppShortcuts::launchFirework), fireworkChord);
    EXPECT_EQ(shortcuts.bound.at(AppShortcuts::toggleKelvara), toggleChord);
    // The stored text form is checked beside the bound chord, since the grab and the settings
    // store are separate results.
    EXPECT_EQ(defaults.stringValue(AppShortcuts::toggleKelvara), "Ctrl+Alt+Super+S")
        << "the shortcuts are stored under their names";
    EXPECT_EQ(app.firstWindow(), FirstWindow::overlay) << "an onboarded user goes straight to the snow";
    ASSERT_NE(app.overlayController(), nullptr);
    EXPECT_TRUE(app.overlayController()->isStarted());
    EXPECT_EQ(factory.made.size(), 2u) << "one overlay per screen";
    EXPECT_EQ(app.onboarding(), nullptr);

    // The address is kept to show that a second startOverlay leaves the same controller in place
    // and makes no further overlays.
    OverlayController* first = app.overlayController();
    app.startOverlay();
    EXPECT_EQ(app.overlayController(), first) << "the overlay starts once";
    EXPECT_EQ(factory.made.size(), 2u);
}

// The one wallpaper manager runs from launch: a chosen picture goes back on the screens that show
// weather after a workspace switch, never on a screen switched off for weather.
TEST_F(AppDelegateTest, TheWallpaperManagerFollowsTheWeatherScreensFromLaunch)
{
    // This delegate is made before desktopPicture is set; the one below replaces it.
    EXPECT_EQ(makeDelegate().wallpaperManager(), nullptr) << "no desktop picture, no manager";

    platform::FakeDesktopPicture pictures;
    desktopPicture = &pictures;
    AppDelegate& app = makeDelegate();
    // An empty file is enough: the test compares paths and never looks at the picture.
    const QString chosen = wallpapers.filePath(QStringLiteral("w4-cabin-0123456789ab.png"));
    QFile file(chosen);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // Also in the wallpaper folder, but not the chosen picture; both screens start on it, so a
    // change on either can be seen.
    const std::string older = wallpapers.filePath(QStringLiteral("snow-80x50-v1.png")).toStdString();
    pictures.shown = { { "A", { older, std::nullopt } }, { "B", { older, std::nullopt } } };
    // Only B is switched off, before the launch.
    app.settings().setScreensOff({ QStringLiteral("B") });
    ASSERT_TRUE(app.finishLaunching());
    WallpaperManager* manager = app.wallpaperManager();
    ASSERT_NE(manager, nullptr);
    // The choice names both screens, so B keeping its older picture can come only from being
    // switched off.
    manager->storeChosen(ChosenWallpaper { chosen.toStdString(), std::nullopt, { "A", "B" } });

    notices.post(platform::SessionNotice::activeWorkspaceDidChange);
    // The fake scheduler runs nothing until time moves, so the work that follows the notice needs
    // this step.
    scheduler.advance(1);
    EXPECT_EQ(pictures.picture("A"), chosen.toStdString());
    EXPECT_EQ(pictures.picture("B"), older);
}

// The role is set before the launch, which asks for it and returns false. Everything checked here
// must then still be untouched, and no first window is chosen.
TEST_F(AppDelegateTest, ASecondCopyStopsBeforeStartingAnything)
{
    instance.role = platform::InstanceRole::secondary;
    AppDelegate& app = makeDelegate();
    EXPECT_FALSE(app.finishLaunching());
    EXPECT_EQ(app.overlayController(), nullptr);
    EXPECT_FALSE(app.power().isStarted());
    EXPECT_TRUE(shortcuts.bound.empty());
    EXPECT_FALSE(app.firstWindow().has_value());
}

// Pressed twice to go off and on again. Each press must change the setting, reach the store and
// signal exactly once.
TEST_F(AppDelegateTest, TheToggleShortcutFlipsTheStoredSwitchAndFollowsEveryChange)
{
    AppDelegate& app = makeDelegate();
    ASSERT_TRUE(app.finishLaunching());
    QSignalSpy changes(&app.settings(), &Settings::isOnChanged);
    ASSERT_TRUE(app.settings().isOn());
    shortcuts.press(toggleChord);
    EXPECT_FALSE(app.settings().isOn());
    EXPECT_EQ(defaults.storedObject("isOn"), platform::DefaultsValue(false)) << "written through the setter";
    EXPECT_EQ(changes.count(), 1);
    shortcuts.press(toggleChord);
    EXPECT_TRUE(app.settings().isOn());
    EXPECT_EQ(defaults.storedObject("isOn"), platform::DefaultsValue(true));
    EXPECT_EQ(changes.count(), 2);
}

// The shortcut fake belongs to the fixture and outlives the delegate, so a press after the reset
// would reach a destroyed object if a grab were left behind.
TEST_F(AppDelegateTest, ShortcutsAfterTheApplicationIsGoneDoNothing)
{
    makeDelegate();
    ASSERT_TRUE(delegate->finishLaunching());
    delegate.reset();
    shortcuts.press(toggleChord);
    shortcuts.press(fireworkChord);
    EXPECT_TRUE(shortcuts.bound.empty()) << "the grabs go with the application";
}

// Quitting has three duties here: saving the snowmen, remembering an open wish slip and clearing
// the snow card folder.
TEST_F(AppDelegateTest, QuitSavesTheSnowPlayAndRemovesTheSnowCardsOnce)
{
    AppDelegate& app = makeDelegate();
    ASSERT_TRUE(app.finishLaunching());
    EXPECT_EQ(snowCardLeftoversCleared, 1) << "an earlier run's cards go at start";
    EXPECT_EQ(snowCardFolderCleared, 0);
    OverlayController& overlay = *app.overlayController();
    // The key matches neither screen A nor B, so this shows that snowmen waiting for a display
    // that is not connected are saved too.
    overlay.pendingSnowmen["elsewhere"] = { savedSnowman(300) };
    panels.wishSlip = true;
    // No file yet, so the one read below must come from the quit.
    EXPECT_FALSE(QFile::exists(filePath()));

    app.prepareToQuit();
    EXPECT_EQ(savedFile().displays.count("elsewhere"), 1u) << "snowmen.json is written at quit";
    EXPECT_TRUE(defaults.boolValue("wish.scrollWaiting")) << "an open wish slip is owed again";
    EXPECT_EQ(snowCardFolderCleared, 1);

    // Quit may be asked for more than once; the counter staying at 1 shows the second call clears
    // nothing.
    app.prepareToQuit();
    EXPECT_EQ(snowCardFolderCleared, 1) << "the quit path runs once";
}

// A second copy has no overlay controller, so quitting must manage without one and write no
// snowmen file.
TEST_F(AppDelegateTest, QuitBeforeTheOverlayOnlyRemovesTheSnowCards)
{
    instance.role = platform::InstanceRole::secondary;
    AppDelegate& app = makeDelegate();
    ASSERT_FALSE(app.finishLaunching());
    EXPECT_EQ(snowCardLeftoversCleared, 0) << "the first copy's cards are its own";
    app.prepareToQuit();
    EXPECT_EQ(snowCardFolderCleared, 1);
    EXPECT_FALSE(QFile::exists(filePath()));
}

// The actions are made before the start and used again after it, so they must find the overlay
// when called and not when made.
TEST_F(AppDelegateTest, CommandsReachTheOverlayOnceItRunsAndUseThePointer)
{
    AppDelegate& app = makeDelegate();
    AppActions actions = app.makeActions();
    actions.sendSnowmen(); // before the start: nothing
    ASSERT_TRUE(app.finishLaunching());
    EXPECT_FALSE(app.pointerLocation().has_value()) << "an unknown pointer is no location";
    // An x of 1280 + 300 = 1580 lies on screen B, so the snowmen must arrive there and A must stay
    // empty.
    pointer.moveTo(1280 + 300, 400);
    ASSERT_EQ(app.pointerLocation(), (Vec2 { 1280 + 300, 400 }));

    Overlay& b = appOverlay("B");
    fake(b).sync();
    actions.sendSnowmen();
    EXPECT_FALSE(b.view->world().toys.arrivals.empty());
    EXPECT_TRUE(appOverlay("A").view->world().toys.arrivals.empty());
}

// The chord is marked as taken before the launch that tries to bind it. The failure cannot be
// shown at that moment, so it has to be kept until a notice can appear.
TEST_F(AppDelegateTest, AShortcutAnotherProgramOwnsIsToldOnceWhereTheUserSeesIt)
{
    shortcuts.takenChords = { toggleChord };
    userNotices.showable = false; // no notification service and no tray yet
    AppDelegate& app = makeDelegate();
    ASSERT_TRUE(app.finishLaunching());
    EXPECT_TRUE(userNotices.shown.empty());

    userNotices.showable = true;
    app.tellShortcutFailures();
    // Asserted before front() is read. The count of 1 must also hold after the second call below.
    ASSERT_EQ(userNotices.shown.size(), 1u) << "the message still owed is shown once it can be";
    EXPECT_NE(userNotices.shown.front().body.find("Ctrl+Alt+Super+S"), std::string::npos)
        << userNotices.shown.front().body;
    EXPECT_NE(userNotices.shown.front().body.find("another program"), std::string::npos);
    app.tellShortcutFailures();
    EXPECT_EQ(userNotices.shown.size(), 1u) << "once a run";
}

// Each failed save reports its result to the caller, but the user hears of it only once.
TEST_F(AppDelegateTest, SnowmenThatCannotBeSavedAreToldOnce)
{
    // A file where the data folder should be: nothing can be written there, not even by root.
    {
        // Opening the data folder's own path as a file creates the obstacle, and it stays on disk
        // after the block closes the file.
        QFile blocker(folder());
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    AppDelegate& app = makeDelegate();
    ASSERT_TRUE(app.finishLaunching());
    EXPECT_TRUE(userNotices.shown.empty()) << "nothing is told before a save fails";
    // Both saves must return failed: the notice being shown once does not turn the second attempt
    // into a success.
    EXPECT_EQ(app.overlayController()->saveSnowmen(), SnowmenFile::WriteResult::failed);
    EXPECT_EQ(app.overlayController()->saveSnowmen(), SnowmenFile::WriteResult::failed);
    ASSERT_EQ(userNotices.shown.size(), 1u);
    EXPECT_NE(userNotices.shown.front().body.find("cannot be written"), std::string::npos);
}

} // namespace kelvara::app::testing
