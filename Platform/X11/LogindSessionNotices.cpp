/*
 * Turns D-Bus signals from logind and the screen saver into SessionNotice values, handed to one
 * callback. The constructor subscribes, takes the sleep delay and reads the session's starting
 * state; after that the slots do the work as signals arrive. For a sleep, willSleep is posted
 * while the delay's descriptor is still open, allowSleep() closes it, and the signal after the
 * sleep posts didWake and takes a new one. Session properties pass through sessionValue(), which
 * compares them with the last known value.
 */
#include "Platform/X11/LogindSessionNotices.hpp"

#include "Platform/X11/DBusProperty.hpp"

#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QLoggingCategory>

#include <fcntl.h>
#include <unistd.h>

namespace kelvara::platform {

namespace {

Q_LOGGING_CATEGORY(logNotices, "kelvara.notices")

const QString logind = QStringLiteral("org.freedesktop.login1");
const QString managerPath = QStringLiteral("/org/freedesktop/login1");
const QString managerInterface = QStringLiteral("org.freedesktop.login1.Manager");
const QString sessionInterface = QStringLiteral("org.freedesktop.login1.Session");
const QString propertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString activeProperty = QStringLiteral("Active");
const QString lockedProperty = QStringLiteral("LockedHint");

// Serves as both the service name and the interface name in the calls below.
const QString screenSaver = QStringLiteral("org.freedesktop.ScreenSaver");
// Desktops serve the screen saver under either path.
const QString screenSaverPaths[]
    = { QStringLiteral("/org/freedesktop/ScreenSaver"), QStringLiteral("/ScreenSaver") };

// How long after a screen-saver change the same change under the other path counts as its echo.
constexpr qint64 echoMilliseconds = 2000;

// A system service that hangs must not freeze the program for D-Bus's default 25 s.
constexpr int callTimeoutMilliseconds = 2000;

// Blocks the calling thread until an answer or the timeout. A closed bus yields an error message
// just as a failed call does, so callers need one test only: whether the type is ReplyMessage.
QDBusMessage call(const QDBusConnection& bus, const QDBusMessage& message)
{
    if (!bus.isConnected())
        return message.createErrorReply(QDBusError::Disconnected, QStringLiteral("no bus"));
    return bus.call(message, QDBus::Block, callTimeoutMilliseconds);
}

// Strict about the type, since toBool() would turn an invalid value into false and a number or
// text into some bool. An empty result means "not known", which callers keep apart from false.
std::optional<bool> boolOf(const QVariant& value)
{
    if (value.typeId() != QMetaType::Bool)
        return std::nullopt;
    return value.toBool();
}

} // namespace

LogindSessionNotices::LogindSessionNotices(const QDBusConnection& systemBus,
    const QDBusConnection& sessionBus, std::function<void(SessionNotice)> post, QObject* parent)
    : QObject(parent)
    , systemBus_(systemBus)
    , sessionBus_(sessionBus)
    , post_(std::move(post))
{
    // The two buses are handled apart: without one of them, the notices of the other still work.
    if (systemBus_.isConnected()) {
        // Listen before taking the delay, so that no sleep can slip in between unheard.
        systemBus_.connect(logind, managerPath, managerInterface, QStringLiteral("PrepareForSleep"), this,
            SLOT(prepareForSleep(bool)));
        takeSleepDelay();
        followSession();
    }
    if (sessionBus_.isConnected()) {
        for (const QString& path : screenSaverPaths)
            sessionBus_.connect(screenSaver, path, screenSaver, QStringLiteral("ActiveChanged"), this,
                SLOT(screenSaverActiveChanged(bool)));
    }
}

// The descriptor is a plain int that nothing else closes; left open, it would go on delaying sleep
// after this object is gone.
LogindSessionNotices::~LogindSessionNotices()
{
    allowSleep();
}

// Asks each path in turn, and the first bool wins; an error, an empty reply or another type moves
// on to the next path. If both calls time out, this blocks for 2 x 2000 ms = 4 s.
std::optional<bool> LogindSessionNotices::screenSaverActive()
{
    for (const QString& path : screenSaverPaths) {
        const QDBusMessage reply = call(sessionBus_,
            QDBusMessage::createMethodCall(screenSaver, path, screenSaver, QStringLiteral("GetActive")));
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            if (const auto active = boolOf(reply.arguments().constFirst()))
                return active;
        }
    }
    return std::nullopt;
}

// Resetting to -1 makes a second call do nothing. Closing the old number twice could close an
// unrelated file that had been given the same number since.
void LogindSessionNotices::allowSleep()
{
    if (sleepDelay_ < 0)
        return;
    ::close(sleepDelay_);
    sleepDelay_ = -1;
}

// Returns early while a delay is held, as overwriting the descriptor would leak it and keep the
// old delay open. On failure sleepDelay_ stays -1 and sleep is not held back; the next attempt
// comes with the next wake.
void LogindSessionNotices::takeSleepDelay()
{
    if (sleepDelay_ >= 0)
        return;
    QDBusMessage inhibit
        = QDBusMessage::createMethodCall(logind, managerPath, managerInterface, QStringLiteral("Inhibit"));
    // The arguments are what to hold back, who asks, why, and the mode. "delay" only postpones a
    // sleep, up to logind's own time limit, where "block" would forbid it.
    inhibit << QStringLiteral("sleep") << QStringLiteral("Kelvara")
            << QStringLiteral("Saving the snowmen and trees before sleep") << QStringLiteral("delay");
    const QDBusMessage reply = call(systemBus_, inhibit);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        qCInfo(logNotices) << "no sleep delay:" << reply.errorMessage();
        return;
    }
    // This object closes its own descriptor when it goes out of scope, hence the duplicate. The
    // close-on-exec flag keeps launched programs from inheriting it and prolonging the delay. A
    // failed fcntl gives -1, which already means that no delay is held.
    const auto descriptor = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
    if (!descriptor.isValid())
        return;
    // Our own copy: logind holds the sleep back until every copy of it is closed.
    sleepDelay_ = ::fcntl(descriptor.fileDescriptor(), F_DUPFD_CLOEXEC, 0);
}

void LogindSessionNotices::followSession()
{
    QDBusMessage getSession
        = QDBusMessage::createMethodCall(logind, managerPath, managerInterface, QStringLiteral("GetSession"));
    getSession << QStringLiteral("auto");
    const QDBusMessage reply = call(systemBus_, getSession);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return;
    const QString path = qvariant_cast<QDBusObjectPath>(reply.arguments().constFirst()).path();
    if (path.isEmpty())
        return;
    // The session's own path: logind announces changes there, not under "auto".
    sessionPath_ = path;
    // Subscribed before the values are read, so that a change in between is still announced. If
    // the read already saw it, sessionValue() finds nothing new and drops it.
    systemBus_.connect(logind, sessionPath_, propertiesInterface, QStringLiteral("PropertiesChanged"), this,
        SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
    const auto read = [this](const QString& property) -> std::optional<bool> {
        const auto value = readDBusProperty(systemBus_, logind, sessionPath_, sessionInterface, property);
        return value ? boolOf(*value) : std::nullopt;
    };
    // The starting values are stored without a notice. One that cannot be read stays empty, so the
    // first value announced later is told whatever it is.
    active_ = read(activeProperty);
    locked_ = read(lockedProperty);
}

void LogindSessionNotices::prepareForSleep(bool start)
{
    if (start) {
        post_(SessionNotice::willSleep);
        return;
    }
    // A sleep that was called off also ends here: the delay is taken again either way.
    allowSleep();
    // Posted before the delay is taken again, because that bus call can block for up to two
    // seconds.
    post_(SessionNotice::didWake);
    takeSleepDelay();
}

void LogindSessionNotices::sessionPropertiesChanged(
    const QString& interface, const QVariantMap& changed, const QStringList& invalidated)
{
    // PropertiesChanged is one signal for all interfaces of the object and names the one
    // concerned.
    if (interface != sessionInterface)
        return;
    // A property under changed comes with its new value; one under invalidated comes by name only
    // and has to be read. When one signal carries both properties, Active is told before
    // LockedHint.
    for (const QString& property : { activeProperty, lockedProperty }) {
        if (changed.contains(property)) {
            sessionValue(property, boolOf(changed.value(property)));
        } else if (invalidated.contains(property)) {
            const auto value = readDBusProperty(systemBus_, logind, sessionPath_, sessionInterface, property);
            sessionValue(property, value ? boolOf(*value) : std::nullopt);
        }
    }
}

// An empty value means it could not be read: the last known one stays and nothing is told. With
// active_ true, another true is silent, while false posts sessionDidResignActive.
void LogindSessionNotices::sessionValue(const QString& property, std::optional<bool> value)
{
    if (!value)
        return;
    const bool isActive = property == activeProperty;
    std::optional<bool>& known = isActive ? active_ : locked_;
    if (known == value)
        return;
    // Stored before posting, so a callback that leads back here already meets the new value.
    known = value;
    if (isActive)
        post_(*value ? SessionNotice::sessionDidBecomeActive : SessionNotice::sessionDidResignActive);
    else
        post_(*value ? SessionNotice::screenIsLocked : SessionNotice::screenIsUnlocked);
}

void LogindSessionNotices::screenSaverActiveChanged(bool active)
{
    // Some desktops announce one change under both paths. Only that echo is dropped: the same news again
    // from the same path is told again, as a start after a stop that went unheard must not be lost.
    const QString path = calledFromDBus() ? message().path() : QString();
    // A start under one path at 0 ms and under the other at 300 ms is an echo; had the second come
    // at 2500 ms, it would be told. A stop after a start is no echo, however quick.
    const bool echo = lastSaverChange_ && lastSaverChange_->active == active && lastSaverChange_->path != path
        && !lastSaverChange_->since.hasExpired(echoMilliseconds);
    lastSaverChange_ = SaverChange { active, path, {} };
    lastSaverChange_->since.start();
    if (echo)
        return;
    post_(active ? SessionNotice::screenSaverDidStart : SessionNotice::screenSaverDidStop);
}

} // namespace kelvara::platform
