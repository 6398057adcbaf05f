#include "Platform/X11/SessionSingleInstance.hpp"

#include "Platform/SafeFiles.hpp"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QPointer>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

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
    if (lockFd_ >= 0)
        ::close(lockFd_); // lets go of the lock; the file stays, for the next copy to lock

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
        qCWarning(logInstance) << "another copy holds the bus name but did not answer:"
                               << answer.errorMessage();
    else
        qCInfo(logInstance) << "another copy holds the bus name; it was asked to show itself";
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
    // An advisory lock held for the life of the process: the system lets go of it when the process ends,
    // however it ends, so what the file holds, and how old it is, says nothing. An empty lock left by a copy
    // that died, or one another program made, is simply taken. (QLockFile, which older copies used, holds the
    // same lock on its file, so those are seen too.)
    const int fd = ::open(QFile::encodeName(lockPath).constData(),
        O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
    struct stat info { };
    if (fd < 0 || ::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        qCWarning(logInstance) << "could not open" << lockPath << "(" << strerror(fd < 0 ? errno : EINVAL)
                               << "); running without the one-copy check";
        if (fd >= 0)
            ::close(fd);
        return InstanceRole::primary;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const int error = errno;
        ::close(fd);
        if (error != EWOULDBLOCK) {
            qCWarning(logInstance) << "could not lock" << lockPath << "(" << strerror(error)
                                   << "); running without the one-copy check";
            return InstanceRole::primary;
        }
        askRunningCopyToShow(lockPath, socketPath);
        channel_ = Channel::lockFile;
        return InstanceRole::secondary;
    }
    // The process id, for a person looking: the lock itself is what counts.
    const QByteArray pid = QByteArray::number(::getpid()) + '\n';
    if (::ftruncate(fd, 0) != 0 || ::write(fd, pid.constData(), std::size_t(pid.size())) != pid.size())
        qCInfo(logInstance) << "could not write the process id into" << lockPath;
    lockFd_ = fd;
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
    server_ = std::move(server);
    channel_ = Channel::lockFile;
    return InstanceRole::primary;
}

void SessionSingleInstance::askRunningCopyToShow(const QString& lockPath, const QString& socketPath)
{
    QLocalSocket socket;
    socket.connectToServer(socketPath);
    if (socket.waitForConnected(callTimeoutMs)) {
        socket.write("show\n");
        socket.waitForBytesWritten(callTimeoutMs);
        socket.disconnectFromServer();
        qCInfo(logInstance) << "another copy holds" << lockPath << "; it was asked to show itself";
    } else {
        qCWarning(logInstance) << "another copy holds" << lockPath
                               << "but could not be asked to show itself:" << socket.errorString();
    }
}

} // namespace kelvara::platform
