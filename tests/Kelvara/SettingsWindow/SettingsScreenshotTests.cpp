// The settings window on a real X server, photographed on its General page. The pictures are kept for a
// person to look at; the tests check what can be checked in pixels and geometry: the window's size, the
// selected sidebar row, the dark banner and the updates section in view.

#include "Kelvara/Kit/DoubleSlider.hpp"
#include "Kelvara/Kit/ValueText.hpp"
#include "Kelvara/SettingsWindow/EffectBanner.hpp"
#include "Kelvara/SettingsWindow/KeptWishes.hpp"
#include "Kelvara/SettingsWindow/SettingsPageInfo.hpp"
#include "Kelvara/SettingsWindow/WallpaperGrid.hpp"
#include "Kelvara/State/SantaDiary.hpp"
#include "Kelvara/Updates/UpdateWindow.hpp"
#include "Kelvara/Updates/Updater.hpp"
#include "Kelvara/Updates/UpdatesSection.hpp"
#include "Kelvara/Wallpapers/WallpaperManager.hpp"
#include "Platform/Fakes/FakeDesktop.hpp"
#include "Platform/Fakes/FakeDesktopPicture.hpp"
#include "Platform/Fakes/FakeProcessLauncher.hpp"
#include "Platform/Fakes/FakeSessionNotices.hpp"
#include "tests/Desktop/ScreenshotTestMain.hpp"
#include "tests/Desktop/WindowPhotograph.hpp"
#include "tests/Kelvara/SettingsWindow/PageProbe.hpp"
#include "tests/Kelvara/SettingsWindow/SettingsWindowFixture.hpp"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <cstdlib>

namespace kelvara::app::testing {

namespace {
// Generous: the suite runs beside parallel builds, where a first paint can take many seconds.
constexpr int kDeadlineMs = 60000;
} // namespace

TEST_F(SettingsWindowTest, TheGeneralPageOnAnX11Desktop)
{
    if (!haveDisplay)
        GTEST_SKIP() << "Xvfb is not installed: no X11 desktop for the screenshot";
    SettingsWindow& shown = openWindow();
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown, kDeadlineMs));
    // Painted once the screen shows the page as the window draws it, outside the banner's moving sky,
    // and the banner is dark on the whole: one flake or star of the sketch may sit on any single pixel.
    const auto* banner = shown.findChild<EffectBanner*>();
    ASSERT_NE(banner, nullptr);
    const QRect bannerArea(banner->mapTo(&shown, QPoint()), banner->size());
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shown.repaint();
            shot = shown.screen()->grabWindow(shown.winId()).toImage();
            return shot.size() == QSize(860, 700) && shownAsDrawn(shown, shot, { bannerArea })
                && meanGray(shot, bannerArea.adjusted(24, 24, -24, -24)) < 110;
        },
        kDeadlineMs))
        << "banner at " << bannerArea.x() << "," << bannerArea.y() << " " << bannerArea.width() << "x"
        << bannerArea.height() << ", window " << shown.width() << "x" << shown.height();

    const QString folder = QStringLiteral(KELVARA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/settings-general.png")));

    // The General row is marked (in the accent, or grey while the window is not active); Snow's is not.
    const QColor general(shot.pixel(185, 15));
    const QColor snow(shot.pixel(185, 73));
    EXPECT_GT(std::abs(general.red() - snow.red()) + std::abs(general.green() - snow.green())
            + std::abs(general.blue() - snow.blue()),
        20)
        << general.name().toStdString() << " against " << snow.name().toStdString();
    // The banner's rounded corner lets the page show through; its middle is the dark sky.
    EXPECT_GT(qGray(shot.pixel(222, 21)), 150) << "outside the banner's corner";
    EXPECT_LT(meanGray(shot, bannerArea.adjusted(24, 24, -24, -24)), 110) << "inside the banner";

    // Switched off: the banner's switch keeps a visible track on the dark sky.
    settings->setIsOn(false);
    const auto* onSwitch = banner->trailing();
    ASSERT_NE(onSwitch, nullptr);
    const QRect track(onSwitch->mapTo(&shown, QPoint()), onSwitch->size());
    const QPoint trackEnd(track.right() - 6, track.center().y());
    // Painted after the change: the white knob has left the track's right end.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shown.repaint();
            shot = shown.screen()->grabWindow(shown.winId()).toImage();
            return shot.size() == QSize(860, 700) && shownAsDrawn(shown, shot, { bannerArea })
                && qGray(shot.pixel(trackEnd)) < 200;
        },
        kDeadlineMs));
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/settings-general-off.png")));
    // A wide patch of sky: a flake of the sketch crossing a small one would lighten it past the track.
    const QRect skyBeside(track.left() - 90, track.top(), 80, track.height());
    EXPECT_GT(qGray(shot.pixel(trackEnd)) - meanGray(shot, skyBeside), 25) << "the off track on the sky";
}

// Every page as the user sees it at the window's start size, and its whole form for a look below the
// fold. The Snow page is checked in pixels: its rows sit on the light card under the dark banner.
TEST_F(SettingsWindowTest, EveryPageOnAnX11Desktop)
{
    if (!haveDisplay)
        GTEST_SKIP() << "Xvfb is not installed: no X11 desktop for the screenshots";
    screens.list = { { "KEY-LAPTOP", "eDP-1", true, 0 }, { "KEY-DELL", "Dell U2720Q", false, 1 } };
    globalShortcuts.takenChords
        = { { platform::modifierControl | platform::modifierAlt | platform::modifierSuper, "F" } };
    shortcuts.registerShortcuts({});
    loginService.nextError = "the autostart folder is read-only";
    loginItem.setEnabled(true);
    SettingsWindow& shown = openWindow();
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown, kDeadlineMs));
    const QString folder = QStringLiteral(KELVARA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    for (SettingsPage page : allSettingsPages) {
        const QString name = modelText(rawValue(page));
        SCOPED_TRACE(name.toStdString());
        navigation->setPage(page);
        QWidget* form = shown.view().pageWidget();
        QImage shot;
        // On screen once the X server shows the page's own title strip as the widget draws it.
        const QRect titleStrip(220, 140, 400, 60);
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                if (!form->isVisible() || shown.windowTitle() != settingsWindowTitle(page))
                    return false;
                shot = shown.screen()
                           ->grabWindow(shown.winId())
                           .toImage()
                           .convertToFormat(QImage::Format_RGB32);
                const QImage drawn = shown.grab().toImage().convertToFormat(QImage::Format_RGB32);
                return shot.size() == QSize(860, 700) && shot.copy(titleStrip) == drawn.copy(titleStrip);
            },
            kDeadlineMs));
        ASSERT_TRUE(shot.save(folder + QStringLiteral("/settings-") + name + QStringLiteral(".png")));
        ASSERT_TRUE(
            form->grab().save(folder + QStringLiteral("/settings-") + name + QStringLiteral("-whole.png")));
        if (page != SettingsPage::snow)
            continue;
        DoubleSlider* amount = controlNamed<DoubleSlider>(shown.view(), QStringLiteral("Amount"));
        ASSERT_NE(amount, nullptr);
        const QPoint inCard = amount->mapTo(&shown, QPoint(-8, amount->height() / 2));
        // Wait for the card itself, not for time: the form may still be painting its first frame.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                shot = shown.screen()->grabWindow(shown.winId()).toImage();
                return qGray(shot.pixel(inCard)) > 200;
            },
            kDeadlineMs))
            << "the Snowfall card is light behind its rows";
        shot.save(folder + QStringLiteral("/settings-snow.png"));
        const auto* banner = form->findChild<EffectBanner*>();
        ASSERT_NE(banner, nullptr);
        const QRect sky = QRect(banner->mapTo(&shown, QPoint()), banner->size()).adjusted(24, 24, -24, -24);
        EXPECT_LT(meanGray(shot, sky), 110) << "the banner above it";
        EXPECT_LT(inCard.y(), 700) << "the first row shows without scrolling";
    }
}

// The Snow Play page with three kept wishes shown, and the Wallpaper page over a manager on a fake
// desktop picture with the catalogue's thumbnails from the build, photographed whole for a look.
TEST_F(SettingsWindowTest, TheSnowPlayAndWallpaperPagesOnAnX11Desktop)
{
    if (!haveDisplay)
        GTEST_SKIP() << "Xvfb is not installed: no X11 desktop for the screenshots";
    start();
    defaults.setObject(SantaDiary::savedWishesKey,
        std::string(
            R"([{"day":"2026-12-16","text":"A red sled for my little brother"},)"
            R"({"day":"2026-12-12","text":"Snow on Christmas morning"},{"day":"2026-12-03","text":"A fox friend"}])"));
    settings->setSantaName(QStringLiteral("Zoë"));
    settings->setWallpaper(QStringLiteral("w4-cabin"), WeatherEffect::snow);
    QTemporaryDir home;
    platform::FakeDesktopPicture desktop;
    WallpaperManager wallpapers(defaults, screens, desktop,
        WallpaperManager::Places { home.filePath(QStringLiteral("Wallpapers")),
            QCoreApplication::applicationDirPath() + QStringLiteral("/../share/kelvara") });
    SettingsModels made = models();
    made.wallpaper = &wallpapers;
    window = std::make_unique<SettingsWindow>(made);
    SettingsWindow& shown = *window;
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown, kDeadlineMs));
    const QString folder = QStringLiteral(KELVARA_SCREENSHOT_DIR);
    QDir().mkpath(folder);

    navigation->setPage(SettingsPage::snowPlay);
    auto* wishes = shown.view().pageWidget()->findChild<KeptWishes*>();
    ASSERT_NE(wishes, nullptr);
    wishes->disclosure().click();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return wishes->list().isVisible() && wishes->list().height() > 40; }, kDeadlineMs));
    ASSERT_TRUE(
        shown.view().pageWidget()->grab().save(folder + QStringLiteral("/settings-snowPlay-wishes.png")));

    navigation->setPage(SettingsPage::wallpaper);
    // Every weather with paintings ships all of them, so no tile is left as a grey placeholder; each
    // grid is photographed once its thumbnails have arrived, snow last for the window below.
    auto* picker = shown.view().pageWidget()->findChild<QComboBox*>(QStringLiteral("wallpaperFor"));
    ASSERT_NE(picker, nullptr);
    for (const WeatherEffect effect : { WeatherEffect::fireworks, WeatherEffect::rain, WeatherEffect::sakura,
             WeatherEffect::leaves, WeatherEffect::snow }) {
        const int index = picker->findData(QString::fromLatin1(rawValue(effect)));
        ASSERT_GE(index, 0) << rawValue(effect);
        picker->setCurrentIndex(index);
        emit picker->activated(index);
        WallpaperGrid* grid = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                grid = shown.view().pageWidget()->findChild<WallpaperGrid*>();
                if (grid == nullptr || grid->tiles().empty()
                    || grid->tiles().front()->painting().effect != rawValue(effect))
                    return false;
                for (PaintingTile* tile : grid->tiles())
                    if (!tile->hasPicture())
                        return false;
                return true;
            },
            kDeadlineMs))
            << rawValue(effect) << ": a tile stayed a placeholder";
        EXPECT_EQ(grid->tiles().size(), effect == WeatherEffect::snow ? 10U : 3U) << rawValue(effect);
        const QString name = effect == WeatherEffect::snow
            ? QStringLiteral("/settings-wallpaper-grid.png")
            : QStringLiteral("/settings-wallpaper-grid-%1.png").arg(QString::fromLatin1(rawValue(effect)));
        ASSERT_TRUE(shown.view().pageWidget()->grab().save(folder + name));
    }
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = shown.screen()->grabWindow(shown.winId()).toImage();
            return shot.size() == QSize(860, 700);
        },
        10000));
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/settings-wallpaper-window.png")));

    // The open list: every entry whole ("Fireworks", not "Fir…rks"), the list grown to the widest.
    picker->showPopup();
    QAbstractItemView* list = picker->view();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return list->isVisible() && list->window()->isVisible(); }, kDeadlineMs));
    EXPECT_GE(list->viewport()->width(), list->sizeHintForColumn(0)) << "an entry is cut short";
    // Photographed once the screen shows the list as it draws itself.
    QWidget& popup = *list->window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&popup, kDeadlineMs));
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = popup.screen()->grabWindow(popup.winId()).toImage();
            return shot.size() == popup.size() && shownAsDrawn(popup, shot);
        },
        10000));
    ASSERT_TRUE(shot.save(folder + QStringLiteral("/settings-wallpaper-for-list.png")));
    picker->hidePopup();
}

// The notice the updater shows in a build with no update feed: a title short enough for a plain window
// manager's title bar, and its OK button in the program's style with no stock symbol.
TEST_F(SettingsWindowTest, TheUpdateNoticeInTheProgramsStyle)
{
    if (!haveDisplay)
        GTEST_SKIP() << "Xvfb is not installed: no X11 desktop for the screenshot";
    QTemporaryDir folder;
    platform::FakeSessionNotices notices;
    platform::FakeSessionSource session;
    platform::FakeProcessLauncher launcher;
    Updater updater(UpdateConfig {},
        RunningCopy {
            folder.path() + QStringLiteral("/Kelvara"), true, QStringLiteral("1.4.0"), QStringLiteral("27") },
        {}, UpdaterServices { scheduler, notices, session, launcher, defaults });
    updater.start();
    UpdateWindows windows(updater);
    updater.checkByHand();
    QMessageBox* box = windows.notice();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box, kDeadlineMs));
    EXPECT_EQ(box->text(), QStringLiteral("Updates are off in this test build"));
    EXPECT_LE(box->windowTitle().size(), 12) << box->windowTitle().toStdString();
    const QList<QAbstractButton*> buttons = box->buttons();
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_TRUE(buttons.front()->icon().isNull()) << "the style's stock symbol is on the button";
    EXPECT_FALSE(buttons.front()->styleSheet().isEmpty()) << "not in the program's style";
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = box->screen()->grabWindow(box->winId()).toImage();
            return shot.size() == box->size();
        },
        10000));
    const QString pictures = QStringLiteral(KELVARA_SCREENSHOT_DIR);
    QDir().mkpath(pictures);
    ASSERT_TRUE(shot.save(pictures + QStringLiteral("/update-notice.png")));
    box->close();
}

// A portable copy in a good place whose updater runs and last looked two hours ago.
TEST_F(SettingsWindowTest, TheUpdatesSectionOnTheGeneralPage)
{
    if (!haveDisplay)
        GTEST_SKIP() << "Xvfb is not installed: no X11 desktop for the screenshot";
    QTemporaryDir folder;
    platform::FakeSessionNotices notices;
    platform::FakeSessionSource session;
    platform::FakeProcessLauncher launcher;
    defaults.setObject("updates.lastChecked",
        QDateTime::currentDateTimeUtc().addSecs(-2 * 3600).toString(Qt::ISODate).toStdString());
    UpdateConfig config;
    config.feedUrl = QUrl(QStringLiteral("https://updates.invalid/feed.json"));
    config.publicKey = QByteArray(32, 'k');
    Updater updater(config,
        RunningCopy {
            folder.path() + QStringLiteral("/Kelvara"), true, QStringLiteral("1.4.0"), QStringLiteral("27") },
        {}, UpdaterServices { scheduler, notices, session, launcher, defaults });
    updater.start();
    ASSERT_EQ(updater.status(), UpdateStatus::running);

    SettingsModels withUpdater = models();
    withUpdater.updater = &updater;
    window = std::make_unique<SettingsWindow>(withUpdater);
    SettingsWindow& shown = *window;
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown, kDeadlineMs));
    auto* section = shown.findChild<UpdatesSection*>();
    ASSERT_NE(section, nullptr);
    EXPECT_EQ(section->versionTitleLabel()->text(), QStringLiteral("Kelvara 1.4.0 (27)"));
    EXPECT_EQ(section->versionSubtitleLabel()->text(), QStringLiteral("Last checked 2 hours ago"));

    // Below the notes on battery and privacy; scrolled to, it lies whole inside the page's visible part.
    QScrollArea* detail = shown.findChild<QScrollArea*>();
    QWidget* viewport = detail->viewport();
    ASSERT_TRUE(QTest::qWaitFor([&] { return section->isVisible() && section->height() > 60; }, kDeadlineMs));
    detail->ensureWidgetVisible(section, 0, 0);
    const auto inView = [&] {
        const QRect place(section->mapTo(viewport, QPoint(0, 0)), section->size());
        return section->isVisible() && section->height() > 60 && viewport->rect().contains(place);
    };
    ASSERT_TRUE(QTest::qWaitFor(inView, kDeadlineMs));
    const QPoint button = section->button()->mapTo(&shown, section->button()->rect().center());
    EXPECT_EQ(shown.childAt(button), section->button()) << "the button is covered";

    // Photographed once the X server shows the scrolled section as the widget draws it.
    const QRect place(section->mapTo(&shown, QPoint(0, 0)), section->size());
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = shown.screen()->grabWindow(shown.winId()).toImage().convertToFormat(QImage::Format_RGB32);
            const QImage drawn = shown.grab().toImage().convertToFormat(QImage::Format_RGB32);
            return shot.size() == QSize(860, 700) && shot.copy(place) == drawn.copy(place);
        },
        kDeadlineMs));
    const QString pictures = QStringLiteral(KELVARA_SCREENSHOT_DIR);
    QDir().mkpath(pictures);
    ASSERT_TRUE(shot.save(pictures + QStringLiteral("/settings-general-updates.png")));
}

} // namespace kelvara::app::testing
