/*
 * Answers D-Bus calls to one object from tables that a test fills. A call reaches handleMessage on
 * the service's own thread, which looks for a computed answer, then a fixed one, then a property,
 * and otherwise replies with an error. The test fills the tables and reads the recorded calls from
 * its own thread, so one mutex guards them all. The responder is moved to its running thread
 * before it is registered on the bus, and is deleted on that thread once the bus can no longer
 * reach it.
 */
#include "tests/Platform/X11/StandInService.hpp"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

namespace kelvara::testing {

class StandInResponder final : public QDBusVirtualObject {
public:
    explicit StandInResponder(QString interface)
        : interface_(std::move(interface))
    {
    }

    void setProperty(const QString& name, const QVariant& value)
    {
        const QMutexLocker lock(&mutex_);
        properties_.insert(name, value);
    }

    // The type inside the variant becomes the D-Bus type of the reply, so it must be the one the
    // caller expects: uint(7) goes out as an unsigned integer, a plain 7 as a signed one.
    void answerMethod(const QString& member, const QVariant& reply)
    {
        const QMutexLocker lock(&mutex_);
        answers_.insert(member, reply);
    }

    void answerWith(
        const QString& member, std::function<std::optional<QVariantList>(const QVariantList&)> answer)
    {
        const QMutexLocker lock(&mutex_);
        computed_.insert(member, std::move(answer));
    }

    // Returns a copy, so the caller can look through it while more calls come in. A member never
    // called gives an empty list.
    QList<QVariantList> callsOf(const QString& member)
    {
        const QMutexLocker lock(&mutex_);
        return calls_.value(member);
    }

    QString introspect(const QString&) const override { return {}; }

    // Returns true on every path, as an error reply also counts as handled; false would leave the
    // reply to Qt.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        {
            const QMutexLocker lock(&mutex_);
            // Computed answers are tried first, so they win when a member has both kinds. The
            // interface must match, so a call that names none falls through to the error below.
            if (message.interface() == interface_ && computed_.contains(message.member())) {
                // Recorded before the answer is worked out, so refused calls are kept too. The
                // answer runs with the mutex held and must not call back into this service: the
                // mutex is not recursive and would deadlock.
                calls_[message.member()].append(message.arguments());
                const std::optional<QVariantList> answer
                    = computed_.value(message.member())(message.arguments());
                connection.send(answer ? message.createReply(*answer)
                                       : message.createErrorReply(QDBusError::InvalidArgs,
                                           QStringLiteral("refused by the stand-in")));
                return true;
            }
            if (message.interface() == interface_ && answers_.contains(message.member())) {
                calls_[message.member()].append(message.arguments());
                connection.send(message.createReply(answers_.value(message.member())));
                return true;
            }
        }
        const bool isGet = message.interface() == QStringLiteral("org.freedesktop.DBus.Properties")
            && message.member() == QStringLiteral("Get") && message.arguments().size() == 2;
        // Set and GetAll end here as well: only Get is answered.
        if (!isGet) {
            connection.send(
                message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("not in the stand-in")));
            return true;
        }
        const QString interface = message.arguments().at(0).toString();
        const QString name = message.arguments().at(1).toString();
        // The lock above ended with its block; taking this one while still holding it would
        // deadlock.
        const QMutexLocker lock(&mutex_);
        if (interface != interface_ || !properties_.contains(name)) {
            connection.send(
                message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such property")));
            return true;
        }
        // Get is declared to return a variant, so the value is wrapped in a QDBusVariant.
        // Unwrapped, it would go out as its bare type.
        connection.send(message.createReply(QVariant::fromValue(QDBusVariant(properties_.value(name)))));
        return true;
    }

private:
    QString interface_;
    QMutex mutex_;
    QMap<QString, QVariant> properties_;
    QMap<QString, QVariant> answers_;
    QMap<QString, std::function<std::optional<QVariantList>(const QVariantList&)>> computed_;
    QMap<QString, QList<QVariantList>> calls_;
};

StandInService::StandInService(
    const QString& busAddress, const QString& service, const QString& path, const QString& interface)
    : connectionName_(QStringLiteral("stand-in ") + service)
    , connection_(QDBusConnection::connectToBus(busAddress, connectionName_))
    , path_(path)
    , interface_(interface)
    , responder_(new StandInResponder(interface))
{
    // Qt delivers calls on the thread the object lives in. Were that the main thread, a blocking
    // call made there would wait for a reply that only the same thread could send.
    thread_.start();
    responder_->moveToThread(&thread_);
    registered_ = connection_.isConnected() && connection_.registerService(service)
        && connection_.registerVirtualObject(path, responder_);
}

StandInService::~StandInService()
{
    // No new call can arrive after these two lines. The responder is then deleted on its own
    // thread, as a QObject should be, and the blocking call makes sure this is done before quit
    // ends the event loop that runs it.
    connection_.unregisterObject(path_);
    QDBusConnection::disconnectFromBus(connectionName_);
    QMetaObject::invokeMethod(
        responder_, [responder = responder_] { delete responder; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

void StandInService::setProperty(const QString& name, const QVariant& value)
{
    responder_->setProperty(name, value);
}

void StandInService::answerMethod(const QString& member, const QVariant& reply)
{
    responder_->answerMethod(member, reply);
}

void StandInService::answerWith(
    const QString& member, std::function<std::optional<QVariantList>(const QVariantList&)> answer)
{
    responder_->answerWith(member, std::move(answer));
}

QList<QVariantList> StandInService::callsOf(const QString& member) const
{
    return responder_->callsOf(member);
}

void StandInService::changeProperty(const QString& name, const QVariant& value)
{
    // Stored before it is announced, so that a client which reads the property on hearing the
    // signal gets the new value.
    setProperty(name, value);
    QDBusMessage signal = QDBusMessage::createSignal(
        path_, QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
    signal << interface_ << QVariantMap { { name, value } } << QStringList();
    connection_.send(signal);
}

PrivateBusConnection::PrivateBusConnection(const QString& address, const QString& name)
    : name_(name)
    , connection_(QDBusConnection::connectToBus(address, name))
{
}

PrivateBusConnection::~PrivateBusConnection()
{
    // This also frees the name, so a later connection can use it again.
    QDBusConnection::disconnectFromBus(name_);
}

} // namespace kelvara::testing
