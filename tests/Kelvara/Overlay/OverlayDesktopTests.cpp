// One weather view over a real X11 desktop (Xvfb, openbox, xcompmgr, two xterms): snow shows over
// the desktop and settles on a scripted window list, clicks fall through to the xterm below, snow
// can be grabbed, and the windows carry their window-manager states.

#include "Engine/Weathers/Aurora.hpp"
#include "Engine/World/Simulation.hpp"
#include "Engine/World/SnowStore.hpp"
#include "Kelvara/Overlay/AuroraWindow.hpp"
#include "Kelvara/Overlay/OverlayWindow.hpp"
#include "Kelvara/Overlay/WindowSnapshot.hpp"
#include "Kelvara/View/WeatherView.hpp"
#include "Platform/X11/QtFrameClock.hpp"
#include "Platform/X11/XcbPointer.hpp"
#include "tests/Kelvara/Overlay/OverlayDesktop.hpp"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace kelvara::app::testing {

extern std::string overlaySkipReason;

namespace {

// Lets the event loop run (and the frame link tick) for a while.
void pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

Rect clientFrame(unsigned long window)
{
    const QString out = OverlayDesktop::run(QStringLiteral("xdotool"),
        { QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), QString::number(window) });
    Rect frame;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const QStringList pair = line.split(QLatin1Char('='));
        if (pair.size() != 2)
            continue;
        if (pair[0] == QLatin1String("X"))
            frame.x = pair[1].toDouble();
        if (pair[0] == QLatin1String("Y"))
            frame.y = pair[1].toDouble();
        if (pair[0] == QLatin1String("WIDTH"))
            frame.width = pair[1].toDouble();
        if (pair[0] == QLatin1String("HEIGHT"))
            frame.height = pair[1].toDouble();
    }
    return frame;
}

int brightness(QRgb pixel)
{
    return (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3;
}

// Pixels in the band that became clearly brighter between the two pictures.
int brightened(const QImage& before, const QImage& after, int top, int bottom)
{
    int count = 0;
    for (int y = top; y < std::min(bottom, after.height()); ++y) {
        for (int x = 0; x < after.width(); ++x) {
            if (brightness(after.pixel(x, y)) > brightness(before.pixel(x, y)) + 40)
                ++count;
        }
    }
    return count;
}

// Warnings of the "kelvara.overlay" category while it lives.
class OverlayWarnings {
public:
    OverlayWarnings()
    {
        lines().clear();
        previous_ = qInstallMessageHandler(&OverlayWarnings::handle);
    }
    ~OverlayWarnings() { qInstallMessageHandler(previous_); }
    static std::vector<std::string>& lines()
    {
        static std::vector<std::string> stored;
        return stored;
    }

private:
    static void handle(QtMsgType, const QMessageLogContext& context, const QString& message)
    {
        if (context.category != nullptr && std::string(context.category) == "kelvara.overlay")
            lines().push_back(message.toStdString());
    }
    QtMessageHandler previous_ = nullptr;
};

TEST(OverlayDesktop, WithoutACompositorNothingIsMappedAndTheUserIsToldOnce)
{
    if (!overlaySkipReason.empty())
        GTEST_SKIP() << overlaySkipReason;
    OverlayDesktop desktop;
    const QString why = desktop.start(false);
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    OverlayWarnings warnings;
    const QRect box = QGuiApplication::primaryScreen()->geometry();
    const platform::DesktopRect screen { 0, 0, static_cast<double>(box.width()),
        static_cast<double>(box.height()) };
    OverlayWindow snowWindow(screen, OverlayWindow::Layer::above);
    AuroraWindow auroraWindow(screen);
    snowWindow.showOverlay();
    auroraWindow.orderFront();
    pump(200);
    EXPECT_FALSE(snowWindow.isVisible());
    EXPECT_FALSE(auroraWindow.isVisible());
    ASSERT_EQ(OverlayWarnings::lines().size(), 1u);
    EXPECT_NE(OverlayWarnings::lines()[0].find("No compositing manager"), std::string::npos);
}

TEST(OverlayDesktop, SnowOverARealDesktop)
{
    if (!overlaySkipReason.empty())
        GTEST_SKIP() << overlaySkipReason;
    OverlayDesktop desktop;
    const QString why = desktop.start();
    if (!why.isEmpty())
        GTEST_SKIP() << why.toStdString();
    const unsigned long first
        = desktop.openXterm(QStringLiteral("30x6+20+60"), QStringLiteral("kelvara-first"));
    const unsigned long second
        = desktop.openXterm(QStringLiteral("30x6+340+60"), QStringLiteral("kelvara-second"));
    ASSERT_NE(first, 0u);
    ASSERT_NE(second, 0u);
    pump(500);
    ASSERT_TRUE(OverlayWindow::compositorPresent());

    const QRect screenBox = QGuiApplication::primaryScreen()->geometry();
    const Rect screen { 0, 0, static_cast<double>(screenBox.width()),
        static_cast<double>(screenBox.height()) };
    const QImage before = OverlayDesktop::grabScreen();
    ASSERT_FALSE(before.isNull());

    OverlayWindow snowWindow(screen, OverlayWindow::Layer::above);
    AuroraWindow auroraWindow(screen);
    platform::QtFrameClock clock;
    platform::XcbPointer mouse;
    platform::SharedPointer pointer(mouse);
    WeatherViewServices services { clock, pointer, snowWindow.gpu(), ViewDefaults {}, nullptr, nullptr };
    WeatherView view(1, std::nullopt, std::make_shared<SnowStore>(), screen, 0, services);
    view.auroraPanel = &auroraWindow;
    view.simulation().aurora().isOn = true; // brings the aurora window in
    snowWindow.setView(&view);
    snowWindow.showOverlay();
    view.moveToWindow(&snowWindow);

    // The scripted window list: the two xterms, front to back.
    std::vector<TrackedWindow> windows;
    for (const unsigned long id : { second, first }) {
        TrackedWindow window;
        window.id = static_cast<std::uint32_t>(id);
        window.frame = clientFrame(id);
        window.holdsSnow = true;
        windows.push_back(window);
    }
    const std::vector<Rect> content { windows[0].frame, windows[1].frame };

    // Snow for a while (a second's worth of ticks, however slow the machine), with window polls ten
    // times a second.
    int ticks = 0;
    view.onFrame = [&ticks](double) { ++ticks; };
    QElapsedTimer elapsed;
    elapsed.start();
    while ((ticks < 60 || elapsed.elapsed() < 2000) && elapsed.elapsed() < 60000) {
        view.update(windows, false, false, {}, content, 0, clock.now());
        pump(100);
    }
    const double seconds = elapsed.elapsed() / 1000.0;
    std::printf("overlay: %d ticks in %.2f s (%.1f per second)\n", ticks, seconds, ticks / seconds);
    EXPECT_GE(ticks, 60) << "the frame link does not tick";

    // Flakes over the desktop below the xterms.
    const QImage after = OverlayDesktop::grabScreen();
    ASSERT_FALSE(after.isNull());
    const int flakes = brightened(before, after, 200, after.height() - 40);
    EXPECT_GT(flakes, 30) << "no snow visible over the desktop";
    if (!qgetenv("KELVARA_SAVE_RENDERS").isEmpty())
        after.save(
            QString::fromLocal8Bit(qgetenv("KELVARA_SAVE_RENDERS")) + QStringLiteral("/overlay-desktop.png"));

    // Snow settles on the scripted windows.
    ASSERT_EQ(view.simulation().piles.count(static_cast<std::uint32_t>(first)), 1u);

    // The window-manager states.
    const QString snowStates = OverlayDesktop::windowStates(snowWindow.winId());
    EXPECT_TRUE(snowStates.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << snowStates.toStdString();
    // Sticky: the state where the window manager keeps it, else every workspace (openbox keeps no
    // sticky state of its own).
    const QString workspace = OverlayDesktop::run(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(snowWindow.winId()), QStringLiteral("_NET_WM_DESKTOP") });
    EXPECT_TRUE(snowStates.contains(QStringLiteral("_NET_WM_STATE_STICKY"))
        || workspace.contains(QStringLiteral("= 4294967295")))
        << snowStates.toStdString() << workspace.toStdString();
    ASSERT_TRUE(auroraWindow.isVisible());
    const QString auroraStates = OverlayDesktop::windowStates(auroraWindow.winId());
    EXPECT_TRUE(auroraStates.contains(QStringLiteral("_NET_WM_STATE_BELOW"))) << auroraStates.toStdString();

    // A click over the first xterm falls through the overlay and focuses it.
    OverlayDesktop::run(QStringLiteral("xdotool"),
        { QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(second) });
    const Rect target = windows[1].frame;
    OverlayDesktop::run(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QString::number(static_cast<int>(target.x + target.width / 2)),
            QString::number(static_cast<int>(target.y + target.height / 2)) });
    pump(300);
    EXPECT_FALSE(view.catching());
    OverlayDesktop::run(QStringLiteral("xdotool"), { QStringLiteral("click"), QStringLiteral("1") });
    // The window manager may take a while to move the focus on a loaded machine.
    unsigned long active = 0;
    for (int i = 0; i < 100 && active != first; ++i) {
        pump(100);
        active = OverlayDesktop::run(QStringLiteral("xdotool"), { QStringLiteral("getactivewindow") })
                     .trimmed()
                     .toULong();
    }
    EXPECT_EQ(active, first);

    // Over the snow along the bottom the overlay takes the press and scoops a ball.
    Simulation& world = view.simulation();
    std::fill(world.ground->heights().begin(), world.ground->heights().end(), 15.0);
    OverlayDesktop::run(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("300"),
            QString::number(static_cast<int>(world.height - 13)) });
    pump(300);
    EXPECT_TRUE(view.catching());
    EXPECT_FALSE(snowWindow.ignoresMouseEvents());
    OverlayDesktop::run(QStringLiteral("xdotool"), { QStringLiteral("mousedown"), QStringLiteral("1") });
    pump(300);
    EXPECT_TRUE(view.grabbing());
    EXPECT_TRUE(world.heldBallID);
    OverlayDesktop::run(QStringLiteral("xdotool"), { QStringLiteral("mouseup"), QStringLiteral("1") });
    pump(300);
    EXPECT_FALSE(view.grabbing());

    view.auroraPanel = nullptr;
    view.moveToWindow(nullptr);
    snowWindow.setView(nullptr);
}

} // namespace
} // namespace kelvara::app::testing
