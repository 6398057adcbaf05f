// The tray panel on a real X server with no tray: it opens at the top-right of the work area and is
// photographed on its main page, weather on and off. The pictures are kept for a person to look at.

#include "Kelvara/Panel/PanelPlacement.hpp"
#include "tests/Desktop/XvfbServer.hpp"
#include "tests/Kelvara/Panel/PanelFixture.hpp"

#include <QApplication>
#include <QDir>
#include <QScreen>

#include <cstdlib>

namespace kelvara::app::testing {

namespace {
bool haveDisplay = false;

QImage photograph(PanelView& view, const QString& name)
{
    QImage shot;
    // Painted once the banner's picture is in: its middle is no longer the window colour.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shot = view.screen()->grabWindow(view.winId()).toImage();
            const auto* banner = view.content()->findChild<PanelBanner*>("panelBanner");
            if (!banner || shot.isNull())
                return false;
            const QPoint middle = banner->mapTo(&view, banner->rect().center());
            return shot.size() == view.size()
                && QColor(shot.pixel(middle)) != view.palette().color(QPalette::Window);
        },
        10000));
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

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    kelvara::app::testing::XvfbServer xvfb("1280x1024x24");
    kelvara::app::testing::haveDisplay = xvfb.running();
    setenv("QT_QPA_PLATFORM", xvfb.running() ? "xcb" : "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    return RUN_ALL_TESTS();
}
