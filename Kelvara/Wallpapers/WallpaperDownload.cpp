#include "Kelvara/Wallpapers/WallpaperDownload.hpp"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStorageInfo>
#include <QUrl>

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
    QFile existing(local_);
    if (existing.open(QIODevice::ReadOnly)) {
        const QByteArray data = existing.readAll();
        existing.close();
        if (entry.verify(std::string_view(data.constData(), static_cast<std::size_t>(data.size())))) {
            finish(local_, std::nullopt);
            return;
        }
        QFile::remove(local_);
    }
    const qint64 cap = std::min<qint64>(*entry.bytes, maxBytes);
    fetch_.get(QUrl(QString::fromStdString(*url)), cap, nullptr, *entry.bytes);
}

void WallpaperDownload::received(const QString& error)
{
    if (!error.isEmpty()) {
        switch (fetch_.failure()) {
        case UpdateFetch::Failure::unreachable:
            return finish(std::nullopt, Failure::offline);
        case UpdateFetch::Failure::insecure:
        case UpdateFetch::Failure::certificate:
            return finish(std::nullopt, Failure::insecure);
        default:
            return finish(std::nullopt, Failure::badFile);
        }
    }
    const QByteArray& data = fetch_.body();
    if (!entry_.verify(std::string_view(data.constData(), static_cast<std::size_t>(data.size()))))
        return finish(std::nullopt, Failure::badFile);
    if (!QDir().mkpath(folder_))
        return finish(std::nullopt, Failure::badFile);
    const QStorageInfo disk(folder_);
    if (disk.isValid() && disk.bytesAvailable() >= 0 && disk.bytesAvailable() < data.size())
        return finish(std::nullopt, Failure::noSpace);
    QSaveFile file(local_);
    if (!file.open(QIODevice::WriteOnly))
        return finish(std::nullopt, saveFailure(file.error()));
    if (file.write(data) != data.size() || !file.commit())
        return finish(std::nullopt, saveFailure(file.error()));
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
    return {};
}

WallpaperDownload::Failure WallpaperDownload::saveFailure(QFileDevice::FileError error)
{
    // Qt reports a full disk (ENOSPC) as a resource error.
    return error == QFileDevice::ResourceError ? Failure::noSpace : Failure::badFile;
}

} // namespace kelvara::app
