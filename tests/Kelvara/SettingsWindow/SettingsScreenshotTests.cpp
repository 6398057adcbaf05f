// The settings window on a real X server, photographed on its General page. The picture is kept for a
// person to look at; the test checks what can be checked in pixels: the window's size, the selected
// sidebar row and the dark banner.

#include "tests/Desktop/XvfbServer.hpp"
#include "tests/Kelvara/SettingsWindow/SettingsWindowFixture.hpp"

#include <QApplication>
#include <QDir>
#include <QScreen>
#include <QTest>

#include <cstdlib>

namespace kelvara::app::testing {

namespace {
bool haveDisplay = false;
}

TEST_F(SettingsWindowTest, TheGeneralPageOnAnX11Desktop)
{
    if (!haveDisplay)
        GTEST_SKIP() << "Xvfb is not installed: no X11 desktop for the screenshot";
    SettingsWindow& shown = openWindow();
    shown.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&shown, 10000));
    // Painted once the page's banner has its size.
    QImage shot;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            shot = shown.screen()->grabWindow(shown.winId()).toImage();
            return shot.size() == QSize(860, 700) && qGray(shot.pixel(500, 60)) < 110;
        },
        10000));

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
    EXPECT_LT(qGray(shot.pixel(500, 60)), 110) << "inside the banner";
}

} // namespace kelvara::app::testing

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    kelvara::app::testing::XvfbServer xvfb("1024x768x24");
    kelvara::app::testing::haveDisplay = xvfb.running();
    setenv("QT_QPA_PLATFORM", xvfb.running() ? "xcb" : "offscreen", 1);
    QApplication app(argc, argv);
    QApplication::setFont(QFont(QStringLiteral("DejaVu Sans")));
    return RUN_ALL_TESTS();
}
