// The wallpaper manager on the root window of Xorg's dummy driver: a second output switched on with
// xrandr gets the painted wallpaper too, the pixmap follows the desktop's new size, and restore takes
// the program's picture off. The whole program runs on one display, started by main.

#include "tests/Desktop/XvfbServer.hpp"

#include "Kelvara/Wallpapers/WallpaperManager.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"
#include "Platform/Fakes/FakeSessionNotices.hpp"
#include "Platform/X11/QtScheduler.hpp"
#include "Platform/X11/QtScreenSource.hpp"
#include "Platform/X11/RootPixmapPicture.hpp"

#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>

namespace {

using namespace kelvara;

// Set by main before the tests run; while it is null the test goes ahead, otherwise its text
// becomes the reason for the skip.
const char* skipReason = nullptr;
constexpr int deadlineMs = 60000;

// True only when xrandr started, ended by itself within 10 s and returned 0. Success does not mean
// that Qt has seen the change yet, so callers then wait on QGuiApplication::screens().
bool xrandr(const QStringList& arguments)
{
    QProcess process;
    process.start(QStringLiteral("xrandr"), arguments);
    return process.waitForFinished(10000) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// The root window as it is shown now, read over a connection of the test's own.
QImage rootPicture()
{
    // The setup data holds the root's size as it was when the connection was made, so each call
    // connects anew to get the size after an xrandr change.
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    QImage out(screen->width_in_pixels, screen->height_in_pixels, QImage::Format_RGB32);
    auto* reply = xcb_get_image_reply(c,
        xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, screen->width_in_pixels,
            screen->height_in_pixels, ~0U),
        nullptr);
    // The reply is null on an error. The length check keeps memcpy inside the reply: 1024x768 at 4
    // bytes a pixel needs 3145728 bytes. Anything less gives a null image, which painted() answers
    // with false.
    if (reply && xcb_get_image_data_length(reply) >= out.sizeInBytes())
        std::memcpy(out.bits(), xcb_get_image_data(reply), static_cast<std::size_t>(out.sizeInBytes()));
    else
        out = QImage();
    std::free(reply);
    xcb_disconnect(c);
    return out;
}

// Not black: a painting is there.
bool painted(const QImage& image, QPoint at)
{
    // The bounds test comes first because pixel() needs a point inside the image. value() is the
    // largest of red, green and blue, so (0, 0, 9) counts as painted and (8, 8, 8) does not.
    return image.rect().contains(at) && QColor(image.pixel(at)).value() > 8;
}

TEST(WallpaperScreens, ASecondOutputGetsThePaintedWallpaperAndRestoreTakesItOff)
{
    if (skipReason)
        GTEST_SKIP() << skipReason;
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::screens().size() == 1; }, deadlineMs));
    QTemporaryDir home;
    platform::QtScreenSource screens;
    platform::RootPixmapPicture root(screens);
    platform::FakeDefaults defaults;
    platform::FakeSessionNotices notices;
    platform::QtScheduler scheduler;
    // Declared after the objects it is given, so it is destroyed before them.
    app::WallpaperManager manager(defaults, screens, root,
        { home.filePath(QStringLiteral("Wallpapers")), home.filePath(QStringLiteral("resources")) });
    manager.start(scheduler, notices);

    manager.usePainted(WeatherEffect::aurora);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !manager.isWorking(); }, deadlineMs));
    ASSERT_EQ(manager.loadChosen()->displays.size(), 1U);
    EXPECT_TRUE(painted(rootPicture(), QPoint(512, 384)));

    ASSERT_TRUE(xrandr({ QStringLiteral("--output"), QStringLiteral("DUMMY1"), QStringLiteral("--mode"),
        QStringLiteral("800x600"), QStringLiteral("--right-of"), QStringLiteral("DUMMY0") }));
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::screens().size() == 2; }, deadlineMs));
    // About 2 s later the new screen is painted for its own size.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return manager.loadChosen() && manager.loadChosen()->displays.size() == 2; }, deadlineMs));
    const QImage both = rootPicture();
    // Side by side the outputs need 1024 + 800 = 1824 columns; the root may be wider.
    EXPECT_GE(both.width(), 1824);
    EXPECT_TRUE(painted(both, QPoint(512, 384)));
    // The second output begins at x = 1024, so its middle is (1024 + 400, 300).
    EXPECT_TRUE(painted(both, QPoint(1024 + 400, 300)));
    EXPECT_TRUE(QFile::exists(home.filePath(QStringLiteral("Wallpapers/aurora-800x600-v1.png"))));
    if (const QByteArray shots = qgetenv("KELVARA_SCREENSHOTS"); !shots.isEmpty())
        both.save(QString::fromLocal8Bit(shots) + QStringLiteral("/wallpaper-two-outputs.png"));

    // Off and on again: the pixmap is made for the desktop's size of the moment.
    ASSERT_TRUE(xrandr({ QStringLiteral("--output"), QStringLiteral("DUMMY1"), QStringLiteral("--off") }));
    // Without this wait the later one for two screens could pass at once on the old list.
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::screens().size() == 1; }, deadlineMs));
    ASSERT_TRUE(xrandr({ QStringLiteral("--output"), QStringLiteral("DUMMY1"), QStringLiteral("--mode"),
        QStringLiteral("800x600"), QStringLiteral("--below"), QStringLiteral("DUMMY0") }));
    ASSERT_TRUE(QTest::qWaitFor([] { return QGuiApplication::screens().size() == 2; }, deadlineMs));
    // Below the first output the second starts at y = 768, so its middle is (400, 1068). The root
    // is read again and again, since the point may lie outside the picture until the pixmap has
    // grown.
    ASSERT_TRUE(QTest::qWaitFor([] { return painted(rootPicture(), QPoint(400, 768 + 300)); }, deadlineMs));

    // No wait follows, so restore has to finish its work before it returns.
    manager.restore();
    EXPECT_EQ(manager.note(), QString::fromLatin1(app::WallpaperNotes::restoreUnknown));
    EXPECT_FALSE(manager.loadChosen().has_value());
    EXPECT_EQ(root.picture(screens.screens().front().key), std::nullopt);
    EXPECT_FALSE(painted(rootPicture(), QPoint(512, 384)));
}

} // namespace

// The order matters: Qt picks its platform and connects when QGuiApplication is constructed, so
// the server and the environment must be ready by then. On return the application goes first, then
// the server, then its folder.
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    QTemporaryDir folder;
    kelvara::app::testing::XvfbServer server(
        kelvara::app::testing::XvfbServer::DummyOutputs { folder.path().toStdString() });
    if (!server.running()) {
        skipReason
            = "Xorg with the dummy video driver could not start (it needs xserver-xorg-video-dummy and root)";
        // Lets QGuiApplication start without a display, so the test is reported as skipped.
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    } else if (std::system("xrandr --addmode DUMMY1 800x600 >/dev/null 2>&1") != 0) {
        skipReason = "xrandr could not give the second dummy output a mode";
    }
    QGuiApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
