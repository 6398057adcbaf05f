#include "tests/Kelvara/Overlay/OverlayDesktop.hpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QStandardPaths>
#include <QThread>

#include <functional>

namespace kelvara::app::testing {

namespace {

bool waitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < timeoutMs) {
        if (condition())
            return true;
        QThread::msleep(50);
    }
    return condition();
}

} // namespace

OverlayDesktop::~OverlayDesktop()
{
    for (auto it = processes_.rbegin(); it != processes_.rend(); ++it) {
        (*it)->terminate();
        if (!(*it)->waitForFinished(3000)) {
            (*it)->kill();
            (*it)->waitForFinished(1000);
        }
    }
}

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

QString OverlayDesktop::start(bool withCompositor)
{
    for (const char* tool : { "openbox", "xcompmgr", "xterm", "xdotool", "xprop", "import" }) {
        if (!hasTool(QString::fromLatin1(tool)))
            return QStringLiteral("%1 is not installed").arg(QLatin1String(tool));
    }
    auto openbox = std::make_unique<QProcess>();
    openbox->start(QStringLiteral("openbox"), { QStringLiteral("--sm-disable") });
    if (!openbox->waitForStarted(5000))
        return QStringLiteral("openbox did not start");
    processes_.push_back(std::move(openbox));
    // The window manager is up once it names itself on the root window.
    if (!waitFor(
            [] {
                return run(QStringLiteral("xprop"),
                    { QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK") })
                    .contains(QStringLiteral("window id"));
            },
            10000))
        return QStringLiteral("openbox did not take the screen");
    if (!withCompositor)
        return {};
    auto compositor = std::make_unique<QProcess>();
    compositor->start(QStringLiteral("xcompmgr"), {});
    if (!compositor->waitForStarted(5000))
        return QStringLiteral("xcompmgr did not start");
    processes_.push_back(std::move(compositor));
    if (!waitFor([] { return !run(QStringLiteral("xprop"), { QStringLiteral("-root") }).isEmpty(); }, 2000))
        return QStringLiteral("the X server does not answer");
    QThread::msleep(500); // xcompmgr takes its selection
    return {};
}

unsigned long OverlayDesktop::openXterm(const QString& geometry, const QString& title)
{
    auto xterm = std::make_unique<QProcess>();
    xterm->start(QStringLiteral("xterm"),
        { QStringLiteral("-geometry"), geometry, QStringLiteral("-T"), title, QStringLiteral("-bg"),
            QStringLiteral("gray30") });
    if (!xterm->waitForStarted(5000))
        return 0;
    processes_.push_back(std::move(xterm));
    unsigned long id = 0;
    waitFor(
        [&] {
            const QString out = run(QStringLiteral("xdotool"),
                { QStringLiteral("search"), QStringLiteral("--name"),
                    QStringLiteral("^") + title + QStringLiteral("$") });
            id = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts).value(0).toULong();
            return id != 0;
        },
        10000);
    return id;
}

QImage OverlayDesktop::grabScreen()
{
    QProcess process;
    process.start(QStringLiteral("import"),
        { QStringLiteral("-window"), QStringLiteral("root"), QStringLiteral("png:-") });
    if (!process.waitForFinished(20000))
        return {};
    return QImage::fromData(process.readAllStandardOutput(), "PNG");
}

QString OverlayDesktop::windowStates(unsigned long window)
{
    return run(QStringLiteral("xprop"),
        { QStringLiteral("-id"), QString::number(window), QStringLiteral("_NET_WM_STATE") });
}

} // namespace kelvara::app::testing
