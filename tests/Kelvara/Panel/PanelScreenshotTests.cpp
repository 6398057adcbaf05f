// The tray panel on a real X server with no tray: it opens at the top-right of the work area and is
// photographed on its main page, weather on and off. The pictures are kept for a person to look at.

#include "Kelvara/Panel/PanelPlacement.hpp"
#include "tests/Desktop/ScreenshotTestMain.hpp"
#include "tests/Desktop/WindowPhotograph.hpp"
#include "tests/Kelvara/Panel/PanelFixture.hpp"

#include <QApplication>
#include <QDir>
#include <QMenu>
#include <QScreen>

#include <cstdlib>

namespace kelvara::app::testing {

namespace {
// Taken once the screen shows the page as the panel draws it now (its live banner aside) and `marker`,
// a part of the asked-for page, is in: the previous page's pixels cannot pass.
QImage photograph(PanelView& view, const QString& name, const char* marker = "panelBanner")
{
    QImage shot;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            if (!view.content()->findChild<QWidget*>(marker) || view.findChild<QWidget*>("pageSlide"))
                return false;
            view.repaint();
            shot = view.screen()->grabWindow(view.winId()).toImage();
            QList<QRect> live;
            if (const auto* banner = view.content()->findChild<QWidget*>("panelBanner"))
                live.append(QRect(banner->mapTo(&view, QPoint()), banner->size()));
            return shot.size() == view.size() && shownAsDrawn(view, shot, live);
        },
        10000))
        << name.toStdString();
    const QString folder = QStringLiteral(KELVARA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QLatin1Char('/') + name));
    return shot;
}
} // namespace

TEST_F(PanelViewTest, TheMainPageOnAnX11Desktop)
{
    if (!haveDisplay)
        GTEST_SKIP() << "Xvfb is not installed: no X11 desktop for the screenshot";
    PanelView& view = makePanel(QStringLiteral("Ctrl+Alt+Super+S"));
    view.adjustSize();
    const QPoint place = panelPosition(view.sizeHint(), QRect(), currentPanelScreens());
    view.openAt(place);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view, 10000));
    EXPECT_EQ(view.geometry().topLeft(), QPoint(1280 - 8 - PanelView::columnWidth, 8));
    photograph(view, QStringLiteral("panel-main.png"));

    // The More menu in the program's look: a rounded card, cut to its shape, photographed open over the
    // panel.
    auto* menu = view.content()->findChild<QMenu*>(QStringLiteral("panelMoreMenu"));
    ASSERT_NE(menu, nullptr);
    auto* more = view.content()->findChild<QWidget*>(QStringLiteral("panelMore"));
    menu->popup(more->mapToGlobal(QPoint(0, more->height())));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu, 10000));
    EXPECT_FALSE(menu->mask().isEmpty()) << "the menu is not cut to its rounded shape";
    EXPECT_FALSE(menu->mask().contains(QPoint(0, 0))) << "a square corner";
    QImage menuShot;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            menuShot = menu->screen()->grabWindow(menu->winId()).toImage();
            return menuShot.size() == menu->size();
        },
        10000));
    EXPECT_TRUE(
        menuShot.save(QStringLiteral(KELVARA_SCREENSHOT_DIR) + QStringLiteral("/panel-more-menu.png")));
    menu->hide();

    for (const auto& [page, file] : { std::pair { PanelPage::fox, "panel-fox.png" },
             { PanelPage::santa, "panel-santa.png" }, { PanelPage::snowmen, "panel-snowmen.png" } }) {
        view.setPage(page);
        photograph(view, QString::fromLatin1(file), "characterCard");
    }
    view.setPage(std::nullopt);

    settings->setEffect(WeatherEffect::fireworks);
    settle();
    ASSERT_TRUE(QTest::qWaitFor([&] { return view.content()->findChild<QWidget*>("effectCommand"); }, 5000));
    photograph(view, QStringLiteral("panel-fireworks.png"));

    settings->setIsOn(false);
    settle();
    const QImage off = photograph(view, QStringLiteral("panel-off.png"));
    EXPECT_EQ(off.width(), PanelView::columnWidth);
}

} // namespace kelvara::app::testing
