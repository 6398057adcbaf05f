/*
 * Opens a mail draft in the user's mail program, through the desktop portal or the xdg-email
 * command, and opens mailto links. Each route keeps the caller's Done in a place that is emptied
 * on first use, because a reply, an error and a timer may each try to answer. Silence until the
 * timer fires counts as opened. Failures found before anything is started are answered before
 * compose returns.
 */
#include "Platform/X11/FreedesktopMail.hpp"

#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QDesktopServices>
#include <QFile>
#include <QLoggingCategory>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QUrl>

#include "Engine/Texts/SnowCardEmail.hpp"

#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <utility>

namespace kelvara::platform {

namespace {

Q_LOGGING_CATEGORY(logMail, "kelvara.mail")

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");

// The request object the portal will answer on, known before the call so no answer is missed.
QString requestPath(const QDBusConnection& bus, const QString& token)
{
    // The portal builds the path from the caller's bus name without its colon and with dots made
    // underscores: :1.42 becomes 1_42, followed by the token.
    QString sender = bus.baseService();
    sender.remove(0, sender.startsWith(QLatin1Char(':')) ? 1 : 0).replace(QLatin1Char('.'), QLatin1Char('_'));
    return portalPath + QStringLiteral("/request/") + sender + QLatin1Char('/') + token;
}

QStringList toStrings(const std::vector<std::string>& list)
{
    QStringList strings;
    for (const std::string& each : list)
        strings << QString::fromStdString(each);
    return strings;
}

} // namespace

PortalRequest::PortalRequest(MailComposer::Done done)
    : done_(std::move(done))
{
    deadline_.setSingleShot(true);
    // A user may leave the portal's dialog open for long, so no answer by the deadline is reported
    // as success.
    connect(&deadline_, &QTimer::timeout, this, [this] { finish(true); });
    deadline_.start(FreedesktopMail::portalAnswerMs);
}

void PortalRequest::finish(bool opened)
{
    // Emptying done_ before the call means that a later or nested finish finds nothing left to
    // run.
    if (MailComposer::Done done = std::exchange(done_, nullptr))
        done(opened);
    deadline_.stop();
    // Deletion is deferred because finish can be running inside a signal of the deadline timer or
    // of the child watcher.
    deleteLater();
}

// Called through the SLOT text in composeWithPortal, so its name and parameter types must match
// that text.
void PortalRequest::response(uint code, const QVariantMap&)
{
    // 1: the user cancelled in the portal's own dialog, which is an answer too, not a failure.
    finish(code == 0 || code == 1);
}

FreedesktopMail::FreedesktopMail(const QDBusConnection& bus)
    : bus_(bus)
{
    // Qt can only put a list of file descriptors into a D-Bus message once its type is registered.
    qDBusRegisterMetaType<QList<QDBusUnixFileDescriptor>>();
}

void FreedesktopMail::compose(MailRoute route, const MailDraft& draft, Done done)
{
    if (route == MailRoute::portal)
        composeWithPortal(draft, std::move(done));
    else
        composeWithCommand(draft, std::move(done));
}

void FreedesktopMail::composeWithPortal(const MailDraft& draft, Done done)
{
    if (!bus_.isConnected()) {
        done(false);
        return;
    }
    QVariantMap options;
    if (!draft.attachment.empty()) {
        // A bus that cannot carry file descriptors fails the route, so the message is not opened
        // without its attachment.
        if (!(bus_.connectionCapabilities() & QDBusConnection::UnixFileDescriptorPassing)) {
            done(false);
            return;
        }
        // The portal gets an open file, not a path. O_NOFOLLOW makes a symbolic link as the last
        // part of the path fail, and O_CLOEXEC keeps child processes from inheriting the
        // descriptor.
        const int fd = ::open(QFile::encodeName(QString::fromStdString(draft.attachment)).constData(),
            O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            done(false);
            return;
        }
        const QDBusUnixFileDescriptor attachment(fd); // holds its own duplicate
        ::close(fd);
        options.insert(QStringLiteral("attachment_fds"),
            QVariant::fromValue(QList<QDBusUnixFileDescriptor> { attachment }));
    }
    // Older portals know only the single address; newer ones take the list.
    if (draft.recipients.size() == 1)
        options.insert(QStringLiteral("address"), QString::fromStdString(draft.recipients.front()));
    else if (!draft.recipients.empty())
        options.insert(QStringLiteral("addresses"), toStrings(draft.recipients));
    options.insert(QStringLiteral("subject"), QString::fromStdString(draft.subject));
    options.insert(QStringLiteral("body"), QString::fromStdString(draft.body));
    // A fresh token for each message gives its request a path of its own, so answers to two drafts
    // do not mix.
    const QString token = QStringLiteral("kelvara%1").arg(QRandomGenerator::global()->generate());
    options.insert(QStringLiteral("handle_token"), token);

    // The request has no parent and lives until finish frees it. Its subscription to Response has
    // to stand before the asynchronous call below.
    auto* request = new PortalRequest(std::move(done));
    bus_.connect(portalService, requestPath(bus_, token), QStringLiteral("org.freedesktop.portal.Request"),
        QStringLiteral("Response"), request, SLOT(response(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath,
        QStringLiteral("org.freedesktop.portal.Email"), QStringLiteral("ComposeEmail"));
    call << QString() << options;
    // As a child of the request, the watcher goes when the request does, so its callback cannot
    // meet a deleted request. A call that succeeds only means the portal took it; the outcome
    // comes with Response or the deadline.
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call), request);
    QObject::connect(
        watcher, &QDBusPendingCallWatcher::finished, request, [request](QDBusPendingCallWatcher* w) {
            w->deleteLater();
            if (w->isError()) {
                qCInfo(logMail) << "the e-mail portal did not take the message:" << w->error().message();
                request->finish(false);
            }
        });
}

QStringList FreedesktopMail::mailCommandArguments(const MailDraft& draft)
{
    QStringList arguments { QStringLiteral("--utf8") };
    if (!draft.attachment.empty())
        arguments << QStringLiteral("--attach") << QString::fromStdString(draft.attachment);
    arguments << QStringLiteral("--subject") << QString::fromStdString(draft.subject);
    arguments << QStringLiteral("--body") << QString::fromStdString(draft.body);
    if (!draft.recipients.empty()) {
        // The link's recipients only: subject and body go as options above.
        const std::optional<std::string> link = SnowCardEmail::mailtoURL(draft.recipients, "", "");
        if (link) {
            // Cuts the link at the question mark, leaving the scheme and the recipients. Without
            // one, indexOf gives -1 and left returns the whole text.
            const QString text = QString::fromStdString(*link);
            arguments << text.left(text.indexOf(QLatin1Char('?')));
        }
    }
    return arguments;
}

void FreedesktopMail::composeWithCommand(const MailDraft& draft, Done done)
{
    const QString program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (program.isEmpty()) {
        done(false);
        return;
    }
    auto* process = new QProcess();
    // The callbacks below share one Done through this pointer; the first to settle empties it and
    // the others then do nothing.
    auto answer = std::make_shared<Done>(std::move(done));
    auto settle = [answer](bool opened) {
        if (Done once = std::exchange(*answer, nullptr))
            once(opened);
    };
    QObject::connect(
        process, &QProcess::finished, process, [process, settle](int code, QProcess::ExitStatus status) {
            settle(status == QProcess::NormalExit && code == 0);
            process->deleteLater();
        });
    // A process that fails to start never emits finished, so it is answered and freed here. After
    // a crash finished does follow, and reports false.
    QObject::connect(
        process, &QProcess::errorOccurred, process, [process, settle](QProcess::ProcessError error) {
            if (error == QProcess::FailedToStart) {
                settle(false);
                process->deleteLater();
            }
        });
    // A command still running by then counts as opened. It is not stopped, and finished frees it
    // later; if the process object is deleted first, this timer does nothing.
    QTimer::singleShot(commandSettlesMs, process, [settle] { settle(true); });
    process->setProgram(program);
    process->setArguments(mailCommandArguments(draft));
    // With the null device as input, the command cannot wait for text from the terminal the
    // program was started in.
    process->setStandardInputFile(QProcess::nullDevice());
    process->start();
}

bool FreedesktopMail::openLink(const std::string& url)
{
    // Strict parsing rejects a malformed link where Qt would otherwise try to repair it, and any
    // scheme but mailto is refused before the desktop sees it.
    const QUrl link(QString::fromStdString(url), QUrl::StrictMode);
    return link.isValid() && link.scheme() == QStringLiteral("mailto") && QDesktopServices::openUrl(link);
}

} // namespace kelvara::platform
