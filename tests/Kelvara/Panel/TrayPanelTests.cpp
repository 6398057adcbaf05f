// The tray panel behind a real tray: on its own Xvfb with trayer as the tray host, a click on the
// Kelvara tray icon opens the panel beside the icon and Escape closes it. The main page is
// photographed as it opens there.

#include "Kelvara/Panel/PanelPlacement.hpp"
#include "Kelvara/Panel/PanelView.hpp"
#include "Kelvara/Shell/AppTray.hpp"
#include "tests/Desktop/ScreenshotTestMain.hpp"
#include "tests/Kelvara/Shell/FakeApp.hpp"

#include <QApplication>
#include <QDir>
#include <QProcess>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

namespace kelvara::app::testing {

namespace {

// A helper program on the test's display, stopped with the object.
class Helper {
public:
    explicit Helper(const QString& program, const QStringList& arguments)
    {
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process_.start();
    }
    ~Helper()
    {
        process_.terminate();
        if (!process_.waitForFinished(5000))
            process_.kill();
        process_.waitForFinished(5000);
    }
    bool started() { return process_.waitForStarted(5000); }

private:
    QProcess process_;
};

bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

class TrayPanelTest : public ::testing::Test, protected FakeApp {
protected:
    TrayPanelTest() { makeDelegate(); }
};

} // namespace

TEST_F(TrayPanelTest, AClickOnTheTrayIconOpensThePanelBesideItAndEscapeClosesIt)
{
    if (!haveDisplay)
        GTEST_SKIP() << "Xvfb is not installed: no X11 desktop";
    if (QStandardPaths::findExecutable(QStringLiteral("trayer")).isEmpty()
        || QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
        GTEST_SKIP() << "trayer or xdotool is not installed (scripts/install-deps.sh)";
    // A tray along the top edge, at the right, as many desktops have it.
    Helper tray(QStringLiteral("trayer"),
        { QStringLiteral("--edge"), QStringLiteral("top"), QStringLiteral("--align"), QStringLiteral("right"),
            QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
            QStringLiteral("24"), QStringLiteral("--SetDockType"), QStringLiteral("true"),
            QStringLiteral("--transparent"), QStringLiteral("false") });
    ASSERT_TRUE(tray.started());
    ASSERT_TRUE(QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000))
        << "trayer owns no system tray selection";

    AppTray appTray(*delegate, QImage());
    ASSERT_TRUE(appTray.show());
    // Embedded once the icon sits in the tray at the top-right (it reports the origin until then).
    QRect icon;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            icon = appTray.icon().geometry();
            return !icon.isEmpty() && icon.center().x() > screen.center().x() && icon.top() < 100;
        },
        20000))
        << "the tray never embedded the icon";

    PanelView& panel = appTray.panel();
    ASSERT_TRUE(xdotool({ QStringLiteral("mousemove"), QString::number(icon.center().x()),
        QString::number(icon.center().y()), QStringLiteral("click"), QStringLiteral("1") }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return panel.isVisible(); }, 20000)) << "the click opened no panel";
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel, 20000));

    // Beside the icon: 4 px below it, centred on it as far as the work area's 6 px margin allows.
    const QRect work = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_EQ(panel.geometry().top(), icon.bottom() + 1 + 4);
    const int centred = icon.center().x() - panel.width() / 2;
    EXPECT_EQ(panel.geometry().left(), std::min(centred, work.right() + 1 - 6 - panel.width()));
    EXPECT_LE(std::abs(panel.geometry().right() - icon.center().x()), panel.width());

    // Photographed once its banner has drawn.
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = panel.screen()->grabWindow(panel.winId()).toImage();
            const auto* banner = panel.content()->findChild<QWidget*>("panelBanner");
            if (!banner || shot.size() != panel.size())
                return false;
            return QColor(shot.pixel(banner->mapTo(&panel, banner->rect().center())))
                != panel.palette().color(QPalette::Window);
        },
        10000));
    const QString folder = QStringLiteral(KELVARA_SCREENSHOT_DIR);
    QDir().mkpath(folder);
    EXPECT_TRUE(shot.save(folder + QStringLiteral("/tray-panel.png")));

    ASSERT_TRUE(xdotool({ QStringLiteral("key"), QStringLiteral("Escape") }));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.isVisible(); }, 20000)) << "Escape left the panel open";
}

} // namespace kelvara::app::testing
