#include "Platform/X11/SessionSingleInstance.hpp"

#include "Platform/SafeFiles.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>

namespace kelvara::platform {

namespace {

Q_LOGGING_CATEGORY(logInstance, "kelvara.instance")

// A later copy must quit quickly even when the first one does not answer.
constexpr int callTimeoutMs = 1500;
const char* const showMember = "ShowYourself";
const char* const lockName = "kelvara.lock";
const char* const socketName = "kelvara.socket";

} // namespace

// Answers ShowYourself on the bus; the handler runs later on the main thread, never inside the
// bus's own dispatch.
class SessionSingleInstance::BusObject final : public QDBusVirtualObject {
public:
    explicit BusObject(SessionSingleInstance& owner)
        : owner_(owner)
    {
    }

    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override
    {
        if (message.type() != QDBusMessage::MethodCallMessage
            || message.member() != QLatin1String(showMember))
            return false;
        if (!message.interface().isEmpty() && message.interface() != QLatin1String(interfaceName))
            return false;
        connection.send(message.createReply());
        QMetaObject::invokeMethod(
            this, [this] { owner_.showRequested(); }, Qt::QueuedConnection);
        return true;
    }

    QString introspect(const QString&) const override
    {
        return QStringLiteral("<interface name=\"%1\"><method name=\"%2\"/></interface>")
            .arg(QLatin1String(interfaceName), QLatin1String(showMember));
    }

private:
    SessionSingleInstance& owner_;
};

SessionSingleInstance::SessionSingleInstance(QString runtimeFolder)
    : runtimeFolder_(std::move(runtimeFolder))
{
    if (runtimeFolder_.isEmpty())
        runtimeFolder_ = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
}

SessionSingleInstance::~SessionSingleInstance()
{
    if (busObject_) {
        QDBusConnection bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QLatin1String(objectPath));
        bus.unregisterService(QLatin1String(serviceName));
    }
}

void SessionSingleInstance::setShowHandler(std::function<void()> handler)
{
    handler_ = std::move(handler);
}

void SessionSingleInstance::showRequested()
{
    if (handler_)
        handler_();
}

InstanceRole SessionSingleInstance::claim()
{
    InstanceRole role = InstanceRole::primary;
    if (claimOnBus(role))
        return role;
    return claimWithLockFile();
}

bool SessionSingleInstance::claimOnBus(InstanceRole& role)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected() || !bus.interface())
        return false;
    // The object is in place before the name is taken, so a copy that starts a moment later and
    // finds the name can always reach it.
    auto object = std::make_unique<BusObject>(*this);
    if (!bus.registerVirtualObject(QLatin1String(objectPath), object.get())) {
        qCWarning(logInstance) << "could not register on the session bus:" << bus.lastError().message();
        return false;
    }
    const QDBusReply<QDBusConnectionInterface::RegisterServiceReply> reply
        = bus.interface()->registerService(QLatin1String(serviceName),
            QDBusConnectionInterface::DontQueueService, QDBusConnectionInterface::DontAllowReplacement);
    if (reply.isValid() && reply.value() == QDBusConnectionInterface::ServiceRegistered) {
        busObject_ = std::move(object);
        channel_ = Channel::sessionBus;
        role = InstanceRole::primary;
        return true;
    }
    bus.unregisterObject(QLatin1String(objectPath));
    if (!reply.isValid()) {
        qCWarning(logInstance) << "could not take the bus name:" << reply.error().message();
        return false;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(serviceName), QLatin1String(objectPath),
        QLatin1String(interfaceName), QLatin1String(showMember));
    const QDBusMessage answer = bus.call(call, QDBus::Block, callTimeoutMs);
    if (answer.type() == QDBusMessage::ErrorMessage)
        qCWarning(logInstance) << "the running copy did not answer:" << answer.errorMessage();
    channel_ = Channel::sessionBus;
    role = InstanceRole::secondary;
    return true;
}

InstanceRole SessionSingleInstance::claimWithLockFile()
{
    if (runtimeFolder_.isEmpty() || !QDir().mkpath(runtimeFolder_)) {
        qCWarning(logInstance) << "no runtime folder; running without the one-copy check";
        return InstanceRole::primary;
    }
    const QString lockPath = runtimeFolder_ + u'/' + QLatin1String(lockName);
    const QString socketPath = runtimeFolder_ + u'/' + QLatin1String(socketName);
    // QLockFile reads what is at the name with a plain open: a FIFO there would hold start-up for good, and
    // a folder is no copy's lock. Anything but a file is moved aside first.
    if (const std::optional<OddNode> odd = moveOddNodeAside(lockPath, QStringLiteral("unusable"))) {
        if (!odd->movedTo) {
            qCWarning(logInstance) << lockPath << "is" << describeNode(odd->kind)
                                   << "and cannot be moved aside; running without the one-copy check";
            return InstanceRole::primary;
        }
        qCWarning(logInstance) << lockPath << "was" << describeNode(odd->kind) << "; moved aside to"
                               << *odd->movedTo;
    }
    auto lock = std::make_unique<QLockFile>(lockPath);
    if (lock->tryLock(0)) {
        // A socket file left by a copy that died would block listening.
        QLocalServer::removeServer(socketPath);
        auto server = std::make_unique<QLocalServer>();
        server->setSocketOptions(QLocalServer::UserAccessOption);
        if (!server->listen(socketPath))
            qCWarning(logInstance) << "could not listen on" << socketPath << ":" << server->errorString();
        QLocalServer* raw = server.get();
        QObject::connect(raw, &QLocalServer::newConnection, raw, [this, raw] {
            while (QLocalSocket* peer = raw->nextPendingConnection()) {
                QObject::connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
                // Any connection is the request; what it sends does not matter.
                showRequested();
            }
        });
        lock_ = std::move(lock);
        server_ = std::move(server);
        channel_ = Channel::lockFile;
        return InstanceRole::primary;
    }
    if (lock->error() != QLockFile::LockFailedError) {
        qCWarning(logInstance) << "could not use" << lockPath << "; running without the one-copy check";
        return InstanceRole::primary;
    }
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (socket.waitForConnected(callTimeoutMs)) {
        socket.write("show\n");
        socket.waitForBytesWritten(callTimeoutMs);
        socket.disconnectFromServer();
    } else {
        qCWarning(logInstance) << "the running copy did not answer:" << socket.errorString();
    }
    channel_ = Channel::lockFile;
    return InstanceRole::secondary;
}

} // namespace kelvara::platform
