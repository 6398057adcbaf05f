/*
 * Runs dbus-daemon as a child process and takes its first printed line as the bus address; an
 * empty address marks failure, with the reason kept beside it.
 */
#include "tests/Desktop/PrivateSessionBus.hpp"

#include <QStandardPaths>

namespace kelvara::testing {

QString firstLineOf(QProcess& process, const QString& program, const QStringList& arguments, int timeoutMs)
{
    // Errors must stay out of the line that is read as the answer, and remain readable apart from
    // it.
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(timeoutMs))
        return {};
    // The timeout starts anew with each wait, so output that arrives in pieces may take longer in
    // all.
    while (!process.canReadLine()) {
        if (!process.waitForReadyRead(timeoutMs))
            return {};
    }
    return QString::fromUtf8(process.readLine()).trimmed();
}

void stopProcess(std::unique_ptr<QProcess>& process)
{
    if (!process || process->state() == QProcess::NotRunning)
        return;
    process->terminate();
    if (!process->waitForFinished(3000)) {
        process->kill();
        process->waitForFinished(3000);
    }
}

PrivateSessionBus::PrivateSessionBus(const QProcessEnvironment& environment)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        whyNot_ = QStringLiteral("dbus-daemon is not installed");
        return;
    }
    daemon_ = std::make_unique<QProcess>();
    daemon_->setProcessEnvironment(environment);
    // --nofork keeps the daemon our direct child, so stopProcess can end it.
    address_ = firstLineOf(*daemon_, program, { "--session", "--nofork", "--print-address=1" }, 30000);
    if (address_.isEmpty())
        whyNot_ = QStringLiteral("dbus-daemon did not start: ")
            + QString::fromUtf8(daemon_->readAllStandardError());
}

PrivateSessionBus::~PrivateSessionBus()
{
    stopProcess(daemon_);
}

} // namespace kelvara::testing
