#pragma once

#include <QDBusConnection>
#include <QList>
#include <QThread>
#include <QVariant>

#include <functional>
#include <optional>

namespace kelvara::testing {

class StandInResponder;

// A small stand-in for a system service on a private bus: one object whose properties answer
// org.freedesktop.DBus.Properties.Get and whose changes are announced with PropertiesChanged. It answers
// on a thread of its own, so the code under test may make blocking calls from the main thread.
class StandInService {
public:
    StandInService(
        const QString& busAddress, const QString& service, const QString& path, const QString& interface);
    ~StandInService();
    StandInService(const StandInService&) = delete;
    StandInService& operator=(const StandInService&) = delete;

    bool isRegistered() const { return registered_; }
    void setProperty(const QString& name, const QVariant& value);
    // Answers calls of a method of the interface with `reply`, and keeps their arguments.
    void answerMethod(const QString& member, const QVariant& reply);
    // Answers calls of a method with what `answer` makes of their arguments (on the service's thread),
    // and keeps their arguments; no answer is an error reply.
    void answerWith(
        const QString& member, std::function<std::optional<QVariantList>(const QVariantList&)> answer);
    QList<QVariantList> callsOf(const QString& member) const;
    // Changes a property and announces it to the bus.
    void changeProperty(const QString& name, const QVariant& value);

private:
    QString connectionName_;
    QDBusConnection connection_;
    QString path_;
    QString interface_;
    QThread thread_;
    StandInResponder* responder_;
    bool registered_ = false;
};

// A connection of its own to a private bus, closed when it goes.
class PrivateBusConnection {
public:
    PrivateBusConnection(const QString& address, const QString& name);
    ~PrivateBusConnection();
    const QDBusConnection& connection() const { return connection_; }

private:
    QString name_;
    QDBusConnection connection_;
};

} // namespace kelvara::testing
