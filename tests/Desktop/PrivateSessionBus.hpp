#pragma once
// A private D-Bus session daemon for one test, stopped when its holder goes, and the two process
// helpers the desktop fixtures share. `available()` is false (with a reason) when dbus-daemon is not
// installed or does not start.

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <memory>

namespace kelvara::testing {

class PrivateSessionBus {
public:
    // `environment`: what the daemon and the services it starts on demand see.
    explicit PrivateSessionBus(
        const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());
    ~PrivateSessionBus();
    PrivateSessionBus(const PrivateSessionBus&) = delete;
    PrivateSessionBus& operator=(const PrivateSessionBus&) = delete;
    bool available() const { return !address_.isEmpty(); }
    const QString& whyNot() const { return whyNot_; }
    const QString& address() const { return address_; }

private:
    std::unique_ptr<QProcess> daemon_;
    QString address_;
    QString whyNot_;
};

// Starts `program` and returns the first line it prints, or an empty string after `timeoutMs`.
QString firstLineOf(QProcess& process, const QString& program, const QStringList& arguments, int timeoutMs);
// Asks the process to end, and kills it when it does not within three seconds.
void stopProcess(std::unique_ptr<QProcess>& process);

} // namespace kelvara::testing
