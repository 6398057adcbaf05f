// The settings window on a real X server, photographed on pages whose banners show their weather live
// and on the Snow Play page with its stage. The pictures are kept for a person to look at; the test
// checks what pixels can tell: the banner moves while the window is active and the stage shows snow.

#include "Engine/Rules/PaintedWallpaper.hpp"
#include "Kelvara/Previews/PreviewBackgrounds.hpp"
#include "Kelvara/Previews/PreviewClock.hpp"
#include "Kelvara/Previews/SnowPlayStage.hpp"
#include "Kelvara/SettingsWindow/EffectBanner.hpp"
#include "Kelvara/SettingsWindow/SettingsPageInfo.hpp"
#include "tests/Desktop/ScreenshotTestMain.hpp"
#include "tests/Desktop/WindowPhotograph.hpp"
#include "tests/Kelvara/SettingsWindow/SettingsWindowFixture.hpp"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>

#include <cstdlib>

namespace kelvara::app::testing {

namespace {

class PreviewScreenshotTest : public SettingsWindowTest {
protected:
    SettingsWindow& shownWindow()
    {
        SettingsWindow& shown = openWindow();
        shown.show();
        shown.activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&shown, 60000));
        EXPECT_TRUE(QTest::qWaitForWindowActive(&shown, 60000));
        return shown;
    }

    // The window as the screen shows it, once `ready` holds for a picture.
    static QImage shotWhen(SettingsWindow& shown, const std::function<bool(const QImage&)>& ready)
    {
        QImage shot;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                shot = shown.screen()->grabWindow(shown.winId()).toImage();
                return shot.size() == QSize(860, 700) && ready(shot);
            },
            15000));
        return shot;
    }

    static void keep(const QImage& shot, const QString& name)
    {
        const QString folder = QStringLiteral(KELVARA_SCREENSHOT_DIR);
        QDir().mkpath(folder);
        EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + name));
    }
};

} // namespace

TEST_F(PreviewScreenshotTest, EachEffectBannerMoves)
{
    if (!haveDisplay)
        GTEST_SKIP() << "Xvfb is not installed: no X11 desktop for the screenshots";
    struct Case {
        SettingsPage page;
        const char* file;
    };
    for (const Case& c : { Case { SettingsPage::general, "preview-general.png" },
             Case { SettingsPage::snow, "preview-snow.png" },
             Case { SettingsPage::fireworks, "preview-fireworks.png" },
             Case { SettingsPage::rain, "preview-rain.png" },
             Case { SettingsPage::sakura, "preview-sakura.png" },
             Case { SettingsPage::leaves, "preview-leaves.png" },
             Case { SettingsPage::fireflies, "preview-fireflies.png" },
             Case { SettingsPage::starfall, "preview-starfall.png" },
             Case { SettingsPage::aurora, "preview-aurora.png" } }) {
        startNavigation().setPage(c.page);
        SettingsWindow& shown = shownWindow();
        const QRect banner(212, 12, 636, 120); // above the banner's title
        // The picture under the sketch has arrived: the effect's painting from the catalogue, or its
        // drawn scene when it has none (snow has neither: it stands on the evening sky).
        const WeatherEffect effect = pageEffect(c.page).value_or(WeatherEffect::snow);
        const QString scene = QStringLiteral("drawn-") + QString::fromLatin1(rawValue(effect));
        const auto arrived = [&] {
            for (const QString& key : PreviewBackgrounds::shared().cachedKeys()) {
                if (key == scene)
                    return true;
                for (const PaintedWallpaper& painting : PaintedWallpapers::forEffect(rawValue(effect)))
                    if (key.startsWith(QString::fromStdString(painting.id) + QLatin1Char('|')))
                        return true;
            }
            return false;
        };
        EXPECT_TRUE(QTest::qWaitFor([&] { return effect == WeatherEffect::snow || arrived(); }, 60000));
        // First the page as this window draws it (the moving banner aside), not what stood there before.
        const auto* live = shown.findChild<EffectBanner*>();
        ASSERT_NE(live, nullptr);
        const QRect liveArea(live->mapTo(&shown, QPoint()), live->size());
        const QImage first = shotWhen(shown, [&](const QImage& shot) {
            return shownAsDrawn(shown, shot, { liveArea });
        }).copy(banner);
        // A later frame differs: the weather is moving.
        const QImage later = shotWhen(shown, [&](const QImage& shot) { return shot.copy(banner) != first; });
        keep(later, QString::fromLatin1(c.file));
        auto* clock = shown.findChild<EffectBanner*>()->findChild<PreviewClock*>();
        ASSERT_NE(clock, nullptr);
        EXPECT_NE(later.copy(banner), first) << c.file << (clock->running() ? " running" : " stopped")
                                             << (shown.isActiveWindow() ? " active" : " inactive");
        window.reset();
    }
}

TEST_F(PreviewScreenshotTest, TheSnowPlayStage)
{
    if (!haveDisplay)
        GTEST_SKIP() << "Xvfb is not installed: no X11 desktop for the screenshots";
    start();
    settings->setSnowmenBuilt(3);
    settings->setFoxStays(false);
    startNavigation().setPage(SettingsPage::snowPlay);
    SettingsWindow& shown = shownWindow();
    auto* stage = shown.findChild<SnowPlayStage*>();
    ASSERT_NE(stage, nullptr);
    stage->setSeasonSource([] { return true; });
    stage->settle();
    const QPoint drift = stage->mapTo(&shown, QPoint(stage->width() - 30, stage->height() - 6));
    const QImage shot
        = shotWhen(shown, [&](const QImage& picture) { return qGray(picture.pixel(drift)) > 200; });
    keep(shot, QStringLiteral("preview-snow-play.png"));
    EXPECT_GT(qGray(shot.pixel(drift)), 200) << "the drift along the bottom";
}

} // namespace kelvara::app::testing
