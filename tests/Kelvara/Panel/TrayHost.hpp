#pragma once
// What the tray tests run beside the application on their own Xvfb: helper programs (a tray host, a
// window manager) stopped with their object, and xdotool for the pointer and the keys.

#include <QGuiApplication>
#include <QProcess>
#include <QRect>
#include <QScreen>
#include <QStandardPaths>
#include <QSystemTrayIcon>
#include <QTest>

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

} // namespace kelvara::app::testing
