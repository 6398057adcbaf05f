/*
 * Gets one painting into the folder and reports the result through a single signal. fetch()
 * answers from a verified copy on disk when it can, otherwise it starts a request whose end
 * arrives in received(), where the body is checked, the folder made and the file written. Both
 * routes leave through finish(). The entry, folder and target path set by fetch() are still needed
 * when the answer comes, so one object must carry one fetch at a time.
 */
#include "Kelvara/Wallpapers/WallpaperDownload.hpp"

#include "Platform/SafeFiles.hpp"

#include <QDir>
#include <QFile>
#include <QStorageInfo>
#include <QUrl>

#include <cerrno>

namespace kelvara::app {

WallpaperDownload::WallpaperDownload(QSslConfiguration tls, QObject* parent)
    : QObject(parent)
    , fetch_(std::move(tls))
{
    connect(&fetch_, &UpdateFetch::finished, this, &WallpaperDownload::received);
}

void WallpaperDownload::fetch(const PaintedWallpaper& entry, const QString& folder)
{
    entry_ = entry;
    folder_ = folder;
    const std::optional<std::string> name = entry.downloadFileName();
    const std::optional<std::string> url = entry.downloadURL();
    if (!name || !url || !entry.bytes) {
        finish(std::nullopt, Failure::badFile);
        return;
    }
    local_ = QDir(folder).filePath(QString::fromStdString(*name));
    // The smaller limit counts: an entry of 5,000,000 bytes is capped at 5,000,000, one of 30 MiB
    // at 20,971,520. The same cap bounds the disk read and the network body.
    const qint64 cap = std::min<qint64>(*entry.bytes, maxBytes);
    // Only a regular file of the expected size is read, without waiting: a FIFO or a huge file at the name
    // must not hold the interface. Anything else there is replaced by the download.
    const platform::FileRead existing = platform::readRegularFile(local_, cap);
    if (existing.ok()
        && entry.verify(std::string_view(existing.bytes.constData(), std::size_t(existing.bytes.size())))) {
        finish(local_, std::nullopt);
        return;
    }
    if (existing.kind != platform::FileRead::Kind::absent)
        QFile::remove(local_);
    fetch_.get(QUrl(QString::fromStdString(*url)), cap, nullptr, *entry.bytes);
}

void WallpaperDownload::received(const QString& error)
{
    if (!error.isEmpty()) {
        switch (fetch_.failure()) {
        case UpdateFetch::Failure::unreachable:
        case UpdateFetch::Failure::timedOut:
            return finish(std::nullopt, Failure::offline);
        case UpdateFetch::Failure::insecure:
        case UpdateFetch::Failure::certificate:
            return finish(std::nullopt, Failure::insecure);
        default:
            return finish(std::nullopt, Failure::badFile);
        }
    }
    // The body is checked in memory before the disk is touched, so bytes that fail verification
    // never reach the folder.
    const QByteArray& data = fetch_.body();
    if (!entry_.verify(std::string_view(data.constData(), static_cast<std::size_t>(data.size()))))
        return finish(std::nullopt, Failure::badFile);
    if (!QDir().mkpath(folder_))
        return finish(std::nullopt, Failure::badFile);
    // Looked up after mkpath, since a folder that does not exist has no volume to ask. Unknown
    // free space does not block the save; the write itself then decides.
    const QStorageInfo disk(folder_);
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < data.size())
        return finish(std::nullopt, Failure::noSpace);
    const platform::FileWrite written = platform::writeFileAtomically(local_, data);
    if (!written)
        return finish(std::nullopt, saveFailure(written.error));
    finish(local_, std::nullopt);
}

void WallpaperDownload::finish(std::optional<QString> file, std::optional<Failure> failure)
{
    // Always after the caller's own bookkeeping, as a network answer would be.
    QMetaObject::invokeMethod(
        this, [this, file = std::move(file), failure] { emit finished(file, failure); },
        Qt::QueuedConnection);
}

QString WallpaperDownload::message(Failure failure, const QString& title)
{
    switch (failure) {
    case Failure::offline:
        return QStringLiteral("Couldn't download %1. Check your internet connection, then try again.")
            .arg(title);
    case Failure::badFile:
        return QStringLiteral("%1 didn't download properly. Please try again in a little while.").arg(title);
    case Failure::noSpace:
        return QStringLiteral("There isn't enough free space on your computer to save %1.").arg(title);
    case Failure::insecure:
        return QStringLiteral("Couldn't download %1 safely: its server's connection could not be trusted.")
            .arg(title);
    }
    // Reached only by a value outside the enum. With no default above, a compiler can point out an
    // enumerator that lacks a message.
    return {};
}

// EDQUOT and EFBIG are limits on the user or the file, yet they get the same message about space.
// Another errno, such as EACCES, becomes badFile.
WallpaperDownload::Failure WallpaperDownload::saveFailure(int error)
{
    return error == ENOSPC || error == EDQUOT || error == EFBIG ? Failure::noSpace : Failure::badFile;
}

} // namespace kelvara::app
