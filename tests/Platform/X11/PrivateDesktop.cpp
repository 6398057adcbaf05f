#include "tests/Platform/X11/PrivateDesktop.hpp"

#include "tests/Desktop/Selections.hpp"

#include <QProcessEnvironment>
#include <QStandardPaths>

#include <xcb/xcb.h>

namespace kelvara::testing {

namespace {
constexpr int startMilliseconds = 30000; // generous: the machine may be busy

QString firstLine(QProcess& process)
{
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(startMilliseconds))
            return {};
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

void stop(std::unique_ptr<QProcess>& process)
{
    if (!process)
        return;
    process->terminate();
    if (!process->waitForFinished(5000)) {
        process->kill();
        process->waitForFinished(5000);
    }
    process.reset();
}
} // namespace

PrivateDesktop::~PrivateDesktop()
{
    stopAll();
}

void PrivateDesktop::stopAll()
{
    stop(bus_);
    stop(windowManager_);
    stop(xvfb_);
}

bool PrivateDesktop::installed(const char* program)
{
    return !QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty();
}

PrivateDesktop& PrivateDesktop::shared()
{
    static PrivateDesktop desktop;
    return desktop;
}

QString PrivateDesktop::startDisplay()
{
    if (QStandardPaths::findExecutable(QStringLiteral("Xvfb")).isEmpty())
        return {};
    xvfb_ = std::make_unique<QProcess>();
    xvfb_->setProcessChannelMode(QProcess::SeparateChannels);
    xvfb_->setStandardErrorFile(QProcess::nullDevice());
    // -displayfd picks a free display and writes its number to stdout once the server is ready;
    // -noreset keeps a short-lived tool that closes the last connection from resetting the server
    // under the next client.
    xvfb_->start(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp"),
            QStringLiteral("-noreset") });
    const QString number = firstLine(*xvfb_);
    if (number.isEmpty()) {
        stop(xvfb_);
        return {};
    }
    display_ = QLatin1Char(':') + number;
    return display_;
}

bool PrivateDesktop::startWindowManager()
{
    if (display_.isEmpty() || QStandardPaths::findExecutable(QStringLiteral("openbox")).isEmpty())
        return false;
    // Watched over one connection that stays open while openbox starts.
    xcb_connection_t* connection = xcb_connect(display_.toLocal8Bit().constData(), nullptr);
    const std::uint32_t before = kelvara::testing::selectionOwner(connection, "WM_S0");
    windowManager_ = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), display_);
    windowManager_->setProcessEnvironment(environment);
    windowManager_->setStandardErrorFile(QProcess::nullDevice());
    // openbox runs the --startup command once it has set up the screen and taken the windows: until
    // then it may still write the workspace over a switch asked of it.
    windowManager_->start(QStringLiteral("openbox"),
        { QStringLiteral("--sm-disable"), QStringLiteral("--startup"),
            QStringLiteral("xprop -root -f _TEST_WM_STARTED 32c -set _TEST_WM_STARTED 1") });
    QProcess* started = windowManager_.get();
    const bool owned
        = kelvara::testing::waitForNewOwner(connection, "WM_S0", before, startMilliseconds / 1000.0,
              [started] { return started->state() != QProcess::NotRunning; })
            != 0
        && kelvara::testing::waitForRootProperty(connection, "_TEST_WM_STARTED", startMilliseconds / 1000.0);
    xcb_disconnect(connection);
    if (!owned)
        stop(windowManager_);
    return owned;
}

QString PrivateDesktop::startBus()
{
    if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
        return {};
    bus_ = std::make_unique<QProcess>();
    bus_->setStandardErrorFile(QProcess::nullDevice());
    bus_->start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1") });
    busAddress_ = firstLine(*bus_);
    if (busAddress_.isEmpty())
        stop(bus_);
    return busAddress_;
}

} // namespace kelvara::testing
