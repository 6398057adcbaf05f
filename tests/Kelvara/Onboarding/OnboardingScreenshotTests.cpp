// The welcome window on a real X server, photographed on each page. The pictures are kept for a person
// to look at; the test checks what pixels can tell: the window's size, the live snow moving in the
// pictures that have it, and the painting on the wallpaper page.

#include "Kelvara/Commands/LoginItem.hpp"
#include "Kelvara/Kit/KelvaraIcon.hpp"
#include "Kelvara/Onboarding/OnboardingModel.hpp"
#include "Kelvara/Onboarding/OnboardingPictures.hpp"
#include "Kelvara/Onboarding/OnboardingWindow.hpp"
#include "Kelvara/Previews/PaintingThumbnails.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Kelvara/Wallpapers/WallpaperManager.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/Fakes/FakeDesktopPicture.hpp"
#include "Platform/Fakes/FakeLoginItemService.hpp"
#include "Platform/Fakes/FakeScheduler.hpp"
#include "tests/Desktop/ScreenshotTestMain.hpp"

#include <QDir>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace kelvara::app::testing {

namespace {

// One minute for each wait on the screen or on decoding. The waits poll and return as soon as
// their condition holds, so the length costs time only when something fails.
constexpr int deadlineMs = 60'000;

// A test opens the window with shownWindow, walks the model to a page, lets shotWhen poll the
// screen until a grabbed picture meets a condition, and files the result with keep. Settings,
// login item, wallpapers and scheduler stand on fakes, so the window and the display are the real
// parts.
class OnboardingScreenshotTest : public ::testing::Test {
protected:
    OnboardingWindow& shownWindow(AppLocation::Verdict verdict)
    {
        auto* walk = new OnboardingModel(
            settings, loginItem, &wallpapers, { verdict, false, AppLocation::Leftover::trash }, scheduler);
        OnboardingWindow::Services services;
        services.pages.toggleShortcut = [] { return QStringLiteral("Ctrl+Alt+Super+S"); };
        services.pages.inSeason = [] { return true; };
        // Read from the fixture at the time of the call, so a test has to set trayAtBottom before
        // the ready page asks for it.
        services.pages.trayAtBottom = [this] { return trayAtBottom; };
        services.motion = &motion;
        window = std::make_unique<OnboardingWindow>(walk, services);
        window->show();
        window->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get(), deadlineMs));
        // Exposure alone is not enough: the snow falls while the window is active, and EachPage
        // waits for a moving picture.
        EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), deadlineMs));
        return *window;
    }

    // The window as the screen shows it, once `ready` holds for a picture.
    QImage shotWhen(const std::function<bool(const QImage&)>& ready)
    {
        QImage shot;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                // Grabbed from the screen by window id, so it holds what the X server shows and
                // not what Qt would paint. The size is compared first, so `ready` sees only full
                // 600 by 540 pictures. After a timeout the last grab is still returned, with the
                // failure recorded.
                shot = window->screen()->grabWindow(window->winId()).toImage();
                return shot.size() == QSize(600, 540) && ready(shot);
            },
            deadlineMs));
        return shot;
    }

    // The part of the window is on the screen as the window draws it now.
    std::function<bool(const QImage&)> drawnIn(QRect part)
    {
        // The window is looked up when the predicate runs, which lets `drawn` be built before a
        // window exists. The fresh rendering takes on the shot's format first, because QImages of
        // different formats do not compare equal.
        return [this, part](const QImage& shot) {
            return shot.copy(part) == window->grab().toImage().convertToFormat(shot.format()).copy(part);
        };
    }
    // The page below the picture (the live snow above it never stands still).
    const std::function<bool(const QImage&)> drawn = drawnIn(QRect(0, 250, 600, 280));

    static void keep(const QImage& shot, const QString& name)
    {
        const QString folder = QStringLiteral(KELVARA_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + name));
    }

    // Members are built in this order: settings need the defaults and the motion preference, and
    // the wallpaper manager needs the temporary folder's path.
    platform::FakeDefaults defaults;
    platform::FakeMotionPreference motion;
    Settings settings { defaults, motion };
    platform::FakeLoginItemService loginService;
    LoginItem loginItem { loginService };
    platform::FakeScreenSource screens;
    platform::FakeDesktopPicture desktop;
    QTemporaryDir folder;
    WallpaperManager wallpapers { defaults, screens, desktop,
        { folder.path(), KelvaraIcon::resourceFolder() } };
    platform::FakeScheduler scheduler;
    std::optional<bool> trayAtBottom;
    // Last, so destroyed first, while the settings, the login item, the wallpapers and the
    // scheduler given to its model still exist.
    std::unique_ptr<OnboardingWindow> window;
};

} // namespace

// Each case gets a new window and reaches its page by calling next() `steps` times. With a fine
// verdict the walk starts at hello, so 2 steps lead over yours to wallpaper and 3 to ready; a move
// verdict starts at install.
TEST_F(OnboardingScreenshotTest, EachPage)
{
    if (!haveDisplay)
        GTEST_SKIP() << "Xvfb is not installed: no X11 desktop for the screenshots";
    // Covers y 40 to 220, which ends above the 250 where `drawn` starts comparing, so moving snow
    // cannot disturb that comparison.
    const QRect stage(0, 40, 600, 180); // below the tray strip of the last page
    struct Case {
        const char* file;
        bool fine;
        int steps;
        bool liveSnow;
        std::optional<bool> trayAtBottom = std::nullopt;
    };
    for (const Case& c : { Case { "onboarding-install.png", false, 0, true },
             Case { "onboarding-hello.png", true, 0, true }, Case { "onboarding-yours.png", true, 1, true },
             Case { "onboarding-wallpaper.png", true, 2, false },
             Case { "onboarding-ready.png", true, 3, true, false },
             Case { "onboarding-ready-bottom-tray.png", true, 3, true, true } }) {
        SCOPED_TRACE(c.file);
        trayAtBottom = c.trayAtBottom;
        OnboardingWindow& shown
            = shownWindow(c.fine ? AppLocation::Verdict::fine()
                                 : AppLocation::Verdict::move(AppLocation::Reason::downloads));
        for (int i = 0; i < c.steps; ++i)
            shown.model().next();
        if (shown.model().page() == OnboardingPage::wallpaper) {
            // The second painting, so the picture shows a tile picked by hand; at() throws if
            // there are fewer than two.
            shown.model().setPickedWallpaper(QString::fromStdString(shown.model().paintings().at(1).id));
            // Every tile's small picture has been decoded.
            EXPECT_TRUE(QTest::qWaitFor(
                [&shown] {
                    const auto& paintings = shown.model().paintings();
                    // The page offers at most five tiles; the smaller number keeps the iterator
                    // range inside a shorter list.
                    const auto tiles
                        = static_cast<std::ptrdiff_t>(std::min<std::size_t>(5, paintings.size()));
                    return std::all_of(
                        paintings.begin(), paintings.begin() + tiles, [](const PaintedWallpaper& painting) {
                            return !paintingThumbnail(painting).isNull();
                        });
                },
                deadlineMs));
        }
        shown.settle();
        // With live snow only the page below is compared, since the snow changes between grab and
        // rendering; without it the whole window must match. The second shot then waits until the
        // stage differs from this one, or is taken at once when nothing moves.
        const QImage first = shotWhen(c.liveSnow ? drawn : drawnIn(QRect(0, 0, 600, 540))).copy(stage);
        const QImage shot
            = shotWhen([&](const QImage& picture) { return !c.liveSnow || picture.copy(stage) != first; });
        keep(shot, QString::fromLatin1(c.file));
        if (c.liveSnow) {
            EXPECT_NE(shot.copy(stage), first) << "the snow falls while the window is active";
        }
        // Closes this window before the next pass builds one; otherwise the old one would live
        // until the new one was assigned.
        window.reset();
    }
}

TEST_F(OnboardingScreenshotTest, TheInstallPageAfterAFailedMove)
{
    if (!haveDisplay)
        GTEST_SKIP() << "Xvfb is not installed: no X11 desktop for the screenshots";
    OnboardingWindow& shown = shownWindow(AppLocation::Verdict::move(AppLocation::Reason::downloads));
    // Reports the failure from within the call, so the move is over before startMove's caller goes
    // on.
    shown.model().setMove([](std::function<void(MoveOutcome)> done) {
        done(MoveOutcome::failed(
            QStringLiteral("Kelvara couldn't copy itself into Applications (No space left on device).")));
    });
    shown.model().startMove();
    // Runs what is due now, without letting time pass, before the failure is read.
    scheduler.advance(0);
    ASSERT_TRUE(shown.model().moveFailure().has_value());
    keep(shotWhen(drawn), QStringLiteral("onboarding-install-failed.png"));
}

} // namespace kelvara::app::testing
