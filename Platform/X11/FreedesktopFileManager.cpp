/*
 * Asks the desktop's file manager to show a file, or opens a folder with the program the desktop
 * has set for it. Showing a file is asynchronous and answers through Done, while opening a folder
 * answers at once.
 */
#include "Platform/X11/FreedesktopFileManager.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDesktopServices>
#include <QDir>
#include <QLoggingCategory>
#include <QUrl>

#include <memory>
#include <utility>

namespace kelvara::platform {

namespace {
Q_LOGGING_CATEGORY(logFiles, "kelvara.files")
}

FreedesktopFileManager::FreedesktopFileManager(const QDBusConnection& bus)
    : bus_(bus)
{
}

void FreedesktopFileManager::showItem(const std::string& path, Done done)
{
    const QString file = QString::fromStdString(path);
    // Here Done runs before showItem returns; otherwise it runs later, from the event loop.
    if (!bus_.isConnected() || !QDir::isAbsolutePath(file)) {
        done(false);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("/org/freedesktop/FileManager1"), QStringLiteral("org.freedesktop.FileManager1"),
        QStringLiteral("ShowItems"));
    // ShowItems takes URIs, not paths, so a space is sent as %20. The second argument is a startup
    // id, left empty.
    call << QStringList { QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded) } << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus_.asyncCall(call, answerWithinMs));
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
        [done = std::move(done)](QDBusPendingCallWatcher* answered) {
            // The watcher has no parent and must free itself, but not while its own signal is
            // still being delivered.
            answered->deleteLater();
            if (answered->isError())
                qCInfo(logFiles) << "no file manager showed the file:" << answered->error().message();
            done(!answered->isError());
        });
}

bool FreedesktopFileManager::openFolder(const std::string& path)
{
    const QString folder = QString::fromStdString(path);
    return QDir::isAbsolutePath(folder) && QDesktopServices::openUrl(QUrl::fromLocalFile(folder));
}

} // namespace kelvara::platform
