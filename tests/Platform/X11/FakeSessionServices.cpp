/*
 * Plays logind and the screen saver on a test bus, so that session code can be driven by real
 * D-Bus traffic. Method calls go to a virtual object on a worker thread, which answers from state
 * guarded by a mutex; the test's thread changes that state and sends the signals. Where a method
 * does both, it stores the value first, so a client that asks again on hearing the signal gets the
 * new one. Sleep delays are real pipes whose read ends stay here and show whether the client still
 * holds its end.
 */
#include "tests/Platform/X11/FakeSessionServices.hpp"

#include <QDBusError>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDBusVirtualObject>
#include <QMap>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <poll.h>
#include <unistd.h>

#include <vector>

namespace kelvara::testing {

namespace {
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString saverPath = QStringLiteral("/org/freedesktop/ScreenSaver");
const QString saverInterface = QStringLiteral("org.freedesktop.ScreenSaver");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
} // namespace

// Answers on its own thread, so a client that makes a blocking call from the test's thread gets
// its reply instead of waiting on itself. The setters and queries come from other threads, which
// is why they take mutex_.
class SessionServicesResponder final : public QDBusVirtualObject {
public:
    ~SessionServicesResponder() override
    {
        // Only read ends are left to close here; inhibit() has already closed its own copy of each
        // write end.
        for (int fd : delayReadEnds_)
            ::close(fd);
    }

    QString introspect(const QString&) const override { return {}; }

    // Returning true marks the message as handled, so QtDBus adds no error of its own; answer()
    // makes the error reply for unknown calls. The mutex is already released when the reply is
    // sent.
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        connection.send(answer(message));
        return true;
    }

    void setSession(const QString& name, bool value)
    {
        const QMutexLocker lock(&mutex_);
        session_.insert(name, value);
    }
    void setSaver(bool active)
    {
        const QMutexLocker lock(&mutex_);
        saverActive_ = active;
    }
    int delays() const
    {
        const QMutexLocker lock(&mutex_);
        return static_cast<int>(delayReadEnds_.size());
    }
    bool newestHeld() const
    {
        const QMutexLocker lock(&mutex_);
        if (delayReadEnds_.empty())
            return false;
        // Once every write end is closed the read end hangs up.
        pollfd read { delayReadEnds_.back(), POLLIN, 0 };
        // A timeout of 0 makes poll return at once. A result of 0 means no event, so a write end
        // is still open and the delay is held; 1 means the pipe has hung up, so it was let go.
        return ::poll(&read, 1, 0) == 0;
    }

private:
    // Holds mutex_ throughout, inhibit() included. The mutex is not recursive, so neither may call
    // the locking methods above.
    QDBusMessage answer(const QDBusMessage& message)
    {
        const QString member = message.member();
        const QMutexLocker lock(&mutex_);
        if (message.path() == managerPath && message.interface() == managerInterface) {
            // The session id in the call is not looked at: each request gets the same path.
            if (member == QStringLiteral("GetSession"))
                return message.createReply(
                    QVariant::fromValue(QDBusObjectPath(FakeSessionServices::sessionPath)));
            // The arguments of Inhibit are what, who, why and mode. A mode other than "delay",
            // such as "block", falls through to the unknown method error.
            if (member == QStringLiteral("Inhibit") && message.arguments().size() == 4
                && message.arguments().at(3).toString() == QStringLiteral("delay"))
                return inhibit(message);
        }
        if (message.path() == FakeSessionServices::sessionPath && message.interface() == propertiesInterface
            && member == QStringLiteral("Get") && message.arguments().size() == 2
            && message.arguments().at(0).toString() == sessionInterface) {
            const QString name = message.arguments().at(1).toString();
            // A property that no test has set gives an error, not false, so a client can also be
            // tried against a missing property.
            if (session_.contains(name))
                return message.createReply(QVariant::fromValue(QDBusVariant(session_.value(name))));
            return message.createErrorReply(QDBusError::InvalidArgs, QStringLiteral("no such property"));
        }
        if (message.path() == saverPath && message.interface() == saverInterface
            && member == QStringLiteral("GetActive"))
            return message.createReply(saverActive_);
        return message.createErrorReply(QDBusError::UnknownMethod, QStringLiteral("not in the stand-in"));
    }

    QDBusMessage inhibit(const QDBusMessage& message)
    {
        int ends[2] = { -1, -1 };
        if (::pipe(ends) != 0)
            return message.createErrorReply(QDBusError::Failed, QStringLiteral("no pipe"));
        // The read end is kept until the responder is destroyed. The write end must not be: a copy
        // left open here would keep the pipe from hanging up, and newestHeld() would stay true
        // after the client let go.
        delayReadEnds_.push_back(ends[0]);
        // The descriptor object keeps a copy of its own until the reply has gone out.
        const QDBusMessage reply = message.createReply(QVariant::fromValue(QDBusUnixFileDescriptor(ends[1])));
        ::close(ends[1]);
        return reply;
    }

    mutable QMutex mutex_;
    QMap<QString, QVariant> session_;
    bool saverActive_ = false;
    // Released delays stay in the list, so delays() is a running total and the last entry is the
    // newest.
    std::vector<int> delayReadEnds_;
};

// QtDBus looks connections up by name, so the object's address in the name keeps two live
// instances from sharing one.
FakeSessionServices::FakeSessionServices(const QString& busAddress, Names names)
    : connectionName_(QStringLiteral("fake session services %1").arg(reinterpret_cast<quintptr>(this)))
    , connection_(QDBusConnection::connectToBus(busAddress, connectionName_))
    , responder_(new SessionServicesResponder)
{
    thread_.start();
    // Moved before it is registered, so that no call is ever handled on the constructing thread.
    responder_->moveToThread(&thread_);
    // Each later step is joined with &&, so the first failure skips the rest and leaves this
    // false. With both names turned off it tells only whether the bus was reached.
    registered_ = connection_.isConnected();
    if (names.logind) {
        registered_ = registered_ && connection_.registerService(QStringLiteral("org.freedesktop.login1"))
            && connection_.registerVirtualObject(managerPath, responder_)
            && connection_.registerVirtualObject(sessionPath, responder_);
    }
    if (names.screenSaver) {
        registered_ = registered_ && connection_.registerService(saverInterface)
            && connection_.registerVirtualObject(saverPath, responder_);
    }
}

FakeSessionServices::~FakeSessionServices()
{
    // The objects leave the bus first, so that no new call is passed to the responder while it is
    // being taken down.
    connection_.unregisterObject(managerPath);
    connection_.unregisterObject(sessionPath);
    connection_.unregisterObject(saverPath);
    QDBusConnection::disconnectFromBus(connectionName_);
    // The responder belongs to thread_ and is deleted there. The blocking call needs that thread's
    // event loop, so quit() has to come after it, and it would deadlock if made from thread_
    // itself.
    QMetaObject::invokeMethod(
        responder_, [responder = responder_] { delete responder; }, Qt::BlockingQueuedConnection);
    thread_.quit();
    thread_.wait();
}

// Only sends the signal. Unlike the real logind it does not wait for delays to be released; a test
// follows that through newestDelayHeld().
void FakeSessionServices::prepareForSleep(bool start)
{
    QDBusMessage signal
        = QDBusMessage::createSignal(managerPath, managerInterface, QStringLiteral("PrepareForSleep"));
    signal << start;
    connection_.send(signal);
}

int FakeSessionServices::delaysHandedOut() const
{
    return responder_->delays();
}

bool FakeSessionServices::newestDelayHeld() const
{
    return responder_->newestHeld();
}

void FakeSessionServices::setSessionProperty(const QString& name, bool value)
{
    responder_->setSession(name, value);
}

// Sends the new value inside the signal, in the map of changed properties, with the list of
// invalidated names empty.
void FakeSessionServices::changeSessionProperty(const QString& name, bool value)
{
    setSessionProperty(name, value);
    QDBusMessage signal
        = QDBusMessage::createSignal(sessionPath, propertiesInterface, QStringLiteral("PropertiesChanged"));
    signal << sessionInterface << QVariantMap { { name, value } } << QStringList();
    connection_.send(signal);
}

// Names the property as invalidated but leaves its value out, so a client must call Get to learn
// it.
void FakeSessionServices::invalidateSessionProperty(const QString& name, bool value)
{
    setSessionProperty(name, value);
    QDBusMessage signal
        = QDBusMessage::createSignal(sessionPath, propertiesInterface, QStringLiteral("PropertiesChanged"));
    signal << sessionInterface << QVariantMap() << QStringList { name };
    connection_.send(signal);
}

void FakeSessionServices::setScreenSaverActive(bool active)
{
    responder_->setSaver(active);
}

// The path sets only where the signal comes from; GetActive is still answered at saverPath alone.
void FakeSessionServices::announceScreenSaver(bool active, const QString& path)
{
    setScreenSaverActive(active);
    QDBusMessage signal = QDBusMessage::createSignal(path, saverInterface, QStringLiteral("ActiveChanged"));
    signal << active;
    connection_.send(signal);
}

} // namespace kelvara::testing
