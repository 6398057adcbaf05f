#include "tests/Platform/X11/PrivateDesktop.hpp"

#include <QStandardPaths>

namespace kelvara::testing {

namespace {
constexpr int startMilliseconds = 15000;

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
    stop(xvfb_);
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
    // -displayfd picks a free display and writes its number to stdout once the server is ready.
    xvfb_->start(QStringLiteral("Xvfb"),
        { QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
            QStringLiteral("1280x800x24"), QStringLiteral("-nolisten"), QStringLiteral("tcp") });
    const QString number = firstLine(*xvfb_);
    if (number.isEmpty()) {
        stop(xvfb_);
        return {};
    }
    display_ = QLatin1Char(':') + number;
    return display_;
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
