#pragma once
// What the desktop tests run beside the application on their own Xvfb: helper programs (a tray host, a
// stock openbox) stopped with their object, and xdotool for the pointer and the keys.

#include "tests/Desktop/Pointer.hpp"
#include "tests/Desktop/Selections.hpp"

#include <QGuiApplication>
#include <QPoint>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace kelvara::app::testing {

// A helper program on the test's display, stopped with the object.
class Helper {
public:
    explicit Helper(const QString& program, const QStringList& arguments,
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment())
    {
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.setProcessEnvironment(environment);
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
    Helper(const Helper&) = delete;
    Helper& operator=(const Helper&) = delete;
    bool started() { return process_.waitForStarted(5000); }

private:
    QProcess process_;
};

inline bool xdotool(const QStringList& arguments)
{
    return QProcess::execute(QStringLiteral("xdotool"), arguments) == 0;
}

inline bool installed(const char* program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

// openbox with its stock settings (its home of its own holds none); up once it owns the manager
// selection on `connection`'s display.
class StockOpenbox {
public:
    explicit StockOpenbox(xcb_connection_t* connection)
    {
        if (!home_.isValid())
            return;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("HOME"), home_.path());
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), home_.filePath(QStringLiteral("config")));
        manager_ = std::make_unique<Helper>(
            QStringLiteral("openbox"), QStringList { QStringLiteral("--sm-disable") }, environment);
        running_ = manager_->started() && kelvara::testing::waitForNewOwner(connection, "WM_S0", 0, 20) != 0;
    }
    bool running() const { return running_; }

private:
    QTemporaryDir home_;
    std::unique_ptr<Helper> manager_;
    bool running_ = false;
};

// trayer along the `edge` ("top" or "bottom") at the right, as a dock-type window of 24 px.
inline QStringList trayerAlong(const QString& edge)
{
    return { QStringLiteral("--edge"), edge, QStringLiteral("--align"), QStringLiteral("right"),
        QStringLiteral("--widthtype"), QStringLiteral("request"), QStringLiteral("--height"),
        QStringLiteral("24"), QStringLiteral("--SetDockType"), QStringLiteral("true"),
        QStringLiteral("--transparent"), QStringLiteral("false") };
}

// The icon's place once the tray has embedded it along its edge (it reports the origin until then);
// empty when it never did. An icon that asked to dock while Qt still knew the last test's tray asks again.
inline QRect embeddedIcon(QSystemTrayIcon& icon, bool atBottom)
{
    QRect place;
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    const auto embedded = [&] {
        place = icon.geometry();
        const bool alongEdge = atBottom ? place.bottom() > screen.bottom() - 100 : place.top() < 100;
        return !place.isEmpty() && place.center().x() > screen.center().x() && alongEdge;
    };
    for (int attempt = 0; attempt < 4; ++attempt) {
        if (QTest::qWaitFor(embedded, 5000))
            return place;
        icon.hide();
        icon.show();
    }
    return QRect();
}

// Whether the X server gives the pointer, where it is now, to a window of this program: the deepest
// window under it, input shapes counted, is one of ours (the tray icon's, once the tray has embedded and
// mapped it there).
inline bool pointerOnOwnWindow()
{
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const auto windows = xcb_connection_has_error(connection) == 0
        ? kelvara::testing::windowsUnderPointer(connection)
        : std::vector<std::uint32_t> {};
    xcb_disconnect(connection);
    if (windows.empty())
        return false;
    for (QWindow* each : QGuiApplication::allWindows())
        if (each->handle() != nullptr && each->winId() == windows.back())
            return true;
    return false;
}

// Clicks the icon where the tray shows it, once the pointer there is the icon's as the X server sees it
// (a tray still settling moves and maps its icons); false when the pointer never got there.
inline bool clickTrayIcon(QSystemTrayIcon& icon)
{
    const bool pointed = QTest::qWaitFor(
        [&] {
            const QPoint spot = icon.geometry().center();
            return xdotool({ QStringLiteral("mousemove"), QStringLiteral("--sync"), QString::number(spot.x()),
                       QString::number(spot.y()) })
                && pointerOnOwnWindow();
        },
        20000);
    return pointed && xdotool({ QStringLiteral("click"), QStringLiteral("1") });
}

// A stock openbox and trayer along an edge on the test's display, the tray selection owned and seen by
// Qt. Stopped (the application's own icon first, by the caller) with both selections let go, so the next
// test's tray and manager start on a display the last ones have left.
class TrayDesktop {
public:
    ~TrayDesktop() { stop(); }

    // Empty once up; else what failed.
    QString start(const QString& edge)
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_) != 0)
            return QStringLiteral("no connection to the display");
        manager_ = std::make_unique<StockOpenbox>(connection_);
        if (!manager_->running())
            return QStringLiteral("openbox did not start");
        tray_ = std::make_unique<Helper>(QStringLiteral("trayer"), trayerAlong(edge));
        if (!tray_->started())
            return QStringLiteral("trayer did not start");
        if (kelvara::testing::waitForNewOwner(connection_, selection, 0, 20) == 0)
            return QStringLiteral("trayer owns no system tray selection");
        if (!QTest::qWaitFor([] { return QSystemTrayIcon::isSystemTrayAvailable(); }, 20000))
            return QStringLiteral("Qt sees no system tray");
        return {};
    }

    void stop()
    {
        tray_.reset();
        manager_.reset();
        if (connection_ == nullptr)
            return;
        for (const char* each : { selection, "WM_S0" })
            EXPECT_TRUE(kelvara::testing::waitUntil(
                [&] { return kelvara::testing::selectionOwner(connection_, each) == 0; }, 10))
                << each;
        xcb_disconnect(connection_);
        connection_ = nullptr;
    }

    static constexpr const char* selection = "_NET_SYSTEM_TRAY_S0";

private:
    xcb_connection_t* connection_ = nullptr;
    std::unique_ptr<StockOpenbox> manager_;
    std::unique_ptr<Helper> tray_;
};

} // namespace kelvara::app::testing
