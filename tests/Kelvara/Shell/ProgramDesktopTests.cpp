// The real kelvara program on a desktop of its own (Xvfb at 1600 × 1000, openbox, xcompmgr, an xterm):
// a change of the screen's size and a compositor that dies and comes back leave it running and snowing,
// the desktop never black, and the snow play saved at the end. Pictures of the screen go to the build's
// screenshot folder.

#include "tests/Kelvara/Overlay/OverlayDesktop.hpp"
#include "tests/Kelvara/Shell/ProgramRun.hpp"

#include <QDir>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <cmath>
#include <csignal>
#include <functional>
#include <memory>
#include <string>

namespace kelvara::app::testing {

extern std::string overlaySkipReason;

namespace {

using kelvara::testing::Home;
using kelvara::testing::ProgramRun;

// Generous: the program draws with a software renderer while the machine may be busy.
bool waitFor(const std::function<bool()>& condition, int milliseconds = 40000)
{
    return OverlayDesktop::processEventsUntil(condition, milliseconds);
}

int brightness(QRgb pixel)
{
    return (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
}

// Pixels whose brightness differs clearly between two pictures of the same screen.
int changedPixels(const QImage& before, const QImage& after)
{
    if (before.size() != after.size())
        return 0;
    int count = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            count += std::abs(brightness(after.pixel(x, y)) - brightness(before.pixel(x, y))) > 40 ? 1 : 0;
    return count;
}

// The share of the box's pixels that are black.
double blackShare(const QImage& screen, const QRect& box)
{
    const QRect inside = box.intersected(screen.rect());
    if (inside.isEmpty())
        return 1;
    int black = 0;
    for (int y = inside.top(); y <= inside.bottom(); ++y)
        for (int x = inside.left(); x <= inside.right(); ++x)
            black += brightness(screen.pixel(x, y)) < 16 ? 1 : 0;
    return static_cast<double>(black) / (inside.width() * inside.height());
}

void saveScreen(const QImage& screen, const char* name)
{
    QDir().mkpath(QStringLiteral(KELVARA_SCREENSHOT_DIR));
    screen.save(QDir(QStringLiteral(KELVARA_SCREENSHOT_DIR)).filePath(QString::fromLatin1(name)));
}

class ProgramOnDesktop : public ::testing::Test {
protected:
    void SetUp() override
    {
        const OverlayDesktop::Readiness ready = desktop.startUnlessMissing(overlaySkipReason);
        if (!ready.skip.empty())
            GTEST_SKIP() << ready.skip;
        ASSERT_TRUE(ready.failure.isEmpty()) << ready.failure.toStdString();
        xterm = desktop.openXterm(QStringLiteral("60x12+200+200"), QStringLiteral("kelvara-under-the-snow"));
        ASSERT_NE(xterm, 0u);
        const QProcessEnvironment& base = desktop.environment();
        run = std::make_unique<ProgramRun>(home.environment(base, base.value(QStringLiteral("DISPLAY")),
            base.value(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"))));
        ASSERT_TRUE(run->waitForLine(QStringLiteral("Kelvara started"))) << run->log();
    }

    // Whether snow moves on the screen: two pictures taken one after the other differ in many places.
    // The later one is kept in `screen`.
    bool snowFalls()
    {
        const QImage first = OverlayDesktop::grabScreen();
        screen = OverlayDesktop::grabScreen();
        return changedPixels(first, screen) > 40;
    }

    // Waits until snow is seen moving; false at once when the program has ended.
    bool snowKeepsFalling()
    {
        return waitFor([this] { return !run->running() || snowFalls(); }) && run->running();
    }

    // Ends the program the normal way and checks that it saved the snow play.
    void quitAndCheckTheSave()
    {
        run->signal(SIGTERM);
        ASSERT_TRUE(run->finishedWithin(20000)) << run->log();
        EXPECT_EQ(run->exitCode(), 0) << run->log();
        EXPECT_TRUE(QFile::exists(home.snowmenFile())) << run->log();
    }

    OverlayDesktop desktop;
    Home home;
    unsigned long xterm = 0;
    std::unique_ptr<ProgramRun> run;
    QImage screen;
};

TEST_F(ProgramOnDesktop, AScreenSizeChangeKeepsTheSnowFallingAndThePlay)
{
    if (!OverlayDesktop::hasTool(QStringLiteral("xrandr")))
        GTEST_SKIP() << "xrandr is not installed";
    ASSERT_TRUE(snowKeepsFalling()) << run->log();
    ASSERT_EQ(screen.size(), QSize(1600, 1000));

    // Xvfb's one output keeps its 1600 × 1000 mode, which no longer fits: the screen shrinks and the
    // output goes dark, and xrandr says it could not place the output again.
    OverlayDesktop::run(QStringLiteral("xrandr"), { QStringLiteral("--fb"), QStringLiteral("1280x800") });
    ASSERT_TRUE(run->waitForLine(QStringLiteral("the screens changed"))) << run->log();
    ASSERT_TRUE(waitFor([] { return OverlayDesktop::grabScreen().size() == QSize(1280, 800); }));

    // Every overlay the change made has drawn by the second time the snow is seen moving.
    for (int look = 0; look < 2; ++look)
        EXPECT_TRUE(snowKeepsFalling()) << run->log();
    saveScreen(screen, "program-after-screen-size-change.png");
    ASSERT_TRUE(run->running()) << run->log();
    quitAndCheckTheSave();
}

TEST_F(ProgramOnDesktop, ADyingCompositorUncoversTheDesktopAndARestartedOneBringsTheSnowBack)
{
    ASSERT_TRUE(snowKeepsFalling()) << run->log();
    const platform::DesktopRect frame = OverlayDesktop::clientFrame(xterm);
    const QRect xtermBox(static_cast<int>(frame.x), static_cast<int>(frame.y), static_cast<int>(frame.width),
        static_cast<int>(frame.height));
    ASSERT_LT(blackShare(screen, xtermBox), 0.2) << "the xterm shows under the snow";

    const QString killed = desktop.killCompositor();
    ASSERT_TRUE(killed.isEmpty()) << killed.toStdString();
    // Without a compositor the snow windows' clear pixels would be black over everything.
    EXPECT_TRUE(waitFor([&] {
        screen = OverlayDesktop::grabScreen();
        return blackShare(screen, xtermBox) < 0.2;
    })) << "the desktop stays black: "
        << run->log();
    saveScreen(screen, "program-without-compositor.png");
    EXPECT_TRUE(run->waitForLine(QStringLiteral("No compositing manager is running"))) << run->log();

    const QString restarted = desktop.startCompositor();
    ASSERT_TRUE(restarted.isEmpty()) << restarted.toStdString();
    EXPECT_TRUE(snowKeepsFalling()) << "no snow once a compositor is back: " << run->log();
    saveScreen(screen, "program-with-compositor-again.png");
    EXPECT_LT(blackShare(screen, xtermBox), 0.2);
    ASSERT_TRUE(run->running()) << run->log();
    quitAndCheckTheSave();
}

} // namespace
} // namespace kelvara::app::testing
