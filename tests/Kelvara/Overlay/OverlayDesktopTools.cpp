// The desktop's tools: running them, driving and reading windows through them, pictures of the screen.

#include "tests/Kelvara/Overlay/OverlayDesktop.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <optional>

namespace kelvara::app::testing {

bool OverlayDesktop::hasTool(const QString& program)
{
    return !QStandardPaths::findExecutable(program).isEmpty();
}

bool OverlayDesktop::processEventsUntil(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QString OverlayDesktop::run(const QString& program, const QStringList& arguments, int timeoutMs)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(1000);
        return {};
    }
    return QString::fromLocal8Bit(process.readAllStandardOutput());
}

const char* managerName(WindowManager manager)
{
    switch (manager) {
    case WindowManager::openbox:
        return "openbox";
    case WindowManager::xfwm4:
        return "xfwm4";
    case WindowManager::kwin:
        return "kwin";
    case WindowManager::mutter:
        return "mutter";
    }
    return "?";
}

namespace {

std::optional<int> rootCardinal(const char* property)
{
    const QString out = OverlayDesktop::run(
        QStringLiteral("xprop"), { QStringLiteral("-root"), QString::fromLatin1(property) });
    bool ok = false;
    const int value = out.section(QLatin1Char('='), 1).trimmed().toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

} // namespace

bool OverlayDesktop::switchWorkspace(int index)
{
    constexpr int wait = 30000; // generous: the machine may be busy
    if (rootCardinal("_NET_NUMBER_OF_DESKTOPS").value_or(0) <= index) {
        run(QStringLiteral("wmctrl"), { QStringLiteral("-n"), QString::number(index + 1) });
        if (!processEventsUntil(
                [index] { return rootCardinal("_NET_NUMBER_OF_DESKTOPS").value_or(0) > index; }, wait))
            return false;
    }
    run(QStringLiteral("wmctrl"), { QStringLiteral("-s"), QString::number(index) });
    return processEventsUntil([index] { return rootCardinal("_NET_CURRENT_DESKTOP") == index; }, wait);
}

QImage OverlayDesktop::grabScreen()
{
    // import gives up when a window goes while it reads the screen, and a window manager holding the
    // server while it starts keeps it waiting: on a busy machine both happen, so it is asked again
    // until a picture comes or a minute has passed.
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 60000) {
        QProcess process;
        process.start(QStringLiteral("import"),
            { QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-") });
        if (!process.waitForFinished(static_cast<int>(std::max<qint64>(1000, 60000 - clock.elapsed())))) {
            process.kill();
            process.waitForFinished(1000);
            return {};
        }
        QImage picture = QImage::fromData(process.readAllStandardOutput(), "PNG");
        if (!picture.isNull())
            return picture;
    }
    return {};
}

QString OverlayDesktop::windowStates(unsigned long window)
{
    return run(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_STATE") });
}

void OverlayDesktop::pump(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

platform::DesktopRect OverlayDesktop::clientFrame(unsigned long window)
{
    // xwininfo's absolute corner, not xdotool's: xdotool adds the frame's offset twice under managers
    // whose frames carry invisible borders (mutter).
    const QString info = run(QStringLiteral("xwininfo"), { QStringLiteral("-id"), QString::number(window) });
    const auto value = [&info](const char* label) {
        const QRegularExpressionMatch match
            = QRegularExpression(QString::fromLatin1(label) + QStringLiteral(":\\s*(-?\\d+)")).match(info);
        return match.hasMatch() ? match.captured(1).toDouble() : 0.0;
    };
    return { value("Absolute upper-left X"), value("Absolute upper-left Y"), value("Width"),
        value("Height") };
}

unsigned long OverlayDesktop::activeWindow()
{
    return run(QStringLiteral("xdotool"), { QStringLiteral("getactivewindow") }).trimmed().toULong();
}

bool OverlayDesktop::clickReaches(
    unsigned long target, unsigned long other, const std::function<void()>& hovering)
{
    return whyClickMissed(target, other, hovering).isEmpty();
}

QString OverlayDesktop::whyClickMissed(
    unsigned long target, unsigned long other, const std::function<void()>& hovering)
{
    // Generous: the whole suite may be running beside this on a software renderer.
    constexpr int deadline = 20000;
    // Only a change shows that the manager has carried out a request. When `other` is active already (a
    // newly opened window takes the focus), asking again is left out: a busy mutter handles input ahead
    // of queued client messages, so it ran such a request after the click that follows, and the request's
    // zero timestamp, read as "now", took the focus back from the clicked window.
    if (activeWindow() != other) {
        run(QStringLiteral("xdotool"),
            { QStringLiteral("windowactivate"), QStringLiteral("--sync"), QString::number(other) });
        if (!processEventsUntil([other] { return activeWindow() == other; }, deadline))
            return QStringLiteral("the other window could not be made active first (active: %1)")
                .arg(activeWindow(), 0, 16);
    }
    const platform::DesktopRect frame = clientFrame(target);
    run(QStringLiteral("xdotool"),
        { QStringLiteral("mousemove"), QStringLiteral("--sync"),
            QString::number(static_cast<int>(frame.x + frame.width / 2)),
            QString::number(static_cast<int>(frame.y + frame.height / 2)) });
    if (hovering) {
        pump(300); // long enough for a view that would wrongly catch the pointer to have done so
        hovering();
    }
    const QString pointer = run(QStringLiteral("xdotool"), { QStringLiteral("getmouselocation") }).trimmed();
    run(QStringLiteral("xdotool"), { QStringLiteral("click"), QStringLiteral("1") });
    if (processEventsUntil([target] { return activeWindow() == target; }, deadline))
        return {};
    return QStringLiteral("after the click at %1 the active window is %2, not %3")
        .arg(pointer)
        .arg(activeWindow(), 0, 16)
        .arg(target, 0, 16);
}

void OverlayDesktop::syncWithServer()
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* connection = x11->connection();
    std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

int OverlayDesktop::brightened(const QImage& before, const QImage& after, int top, int bottom)
{
    const auto brightness = [](QRgb pixel) { return (qRed(pixel) + qGreen(pixel) + qBlue(pixel)) / 3; };
    int count = 0;
    for (int y = std::max(top, 0); y < std::min({ bottom, after.height(), before.height() }); ++y) {
        for (int x = 0; x < std::min(after.width(), before.width()); ++x) {
            if (brightness(after.pixel(x, y)) > brightness(before.pixel(x, y)) + 40)
                ++count;
        }
    }
    return count;
}

} // namespace kelvara::app::testing
