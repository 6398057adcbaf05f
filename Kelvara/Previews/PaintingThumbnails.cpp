/*
 * Serves thumbnails from a small cache and fills it in the background. A miss resolves the file
 * and starts a decode on the thread pool; a watcher brings the result back to this object, where
 * it is either cached and announced or its file is noted as failed. The loading set is keyed by
 * painting id, the failed set by file path.
 */
#include "Kelvara/Previews/PaintingThumbnails.hpp"

#include "Kelvara/Kit/KelvaraIcon.hpp"
#include "Kelvara/Previews/PictureDecoding.hpp"

#include <QDir>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace kelvara::app {

PaintingThumbnails::PaintingThumbnails(Resolver resolver, Loader loader, QObject* parent)
    : QObject(parent)
    , resolver_(std::move(resolver))
    , loader_(std::move(loader))
{
    // One spare place, as a new picture is added before the oldest is dropped.
    cache_.reserve(capacity + 1);
}

PaintingThumbnails::~PaintingThumbnails()
{
    // A decode still running finishes on its worker; its result is dropped.
    for (QFutureWatcher<QImage>* watcher : watchers_)
        watcher->disconnect(this);
}

PaintingThumbnails& PaintingThumbnails::shared()
{
    // Never deleted, so nothing is torn down after the application object at exit.
    static PaintingThumbnails* cache = new PaintingThumbnails;
    return *cache;
}

std::optional<QString> PaintingThumbnails::defaultResolver(const PaintedWallpaper& painting)
{
    if (painting.id.empty())
        return std::nullopt;
    const QString path = QDir(KelvaraIcon::resourceFolder() + QStringLiteral("/wallpapers"))
                             .filePath(QString::fromStdString(painting.thumbnailName()));
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

QImage PaintingThumbnails::load(const QString& file)
{
    return decodePicture(file, maxPixels);
}

QImage PaintingThumbnails::thumbnail(const PaintedWallpaper& painting)
{
    const QString id = QString::fromStdString(painting.id);
    const auto hit
        = std::find_if(cache_.begin(), cache_.end(), [&](const auto& entry) { return entry.first == id; });
    if (hit != cache_.end())
        return hit->second;
    if (loading_.contains(id))
        return {};
    const std::optional<QString> file = resolver_ ? resolver_(painting) : std::nullopt;
    if (!file || failed_.contains(*file))
        return {};

    // Marked before the decode starts, so repeated calls while it runs, such as from repaints, do
    // not start another.
    loading_.insert(id);
    ++loadsStarted_;
    auto* watcher = new QFutureWatcher<QImage>(this);
    watchers_.push_back(watcher);
    // Connected before the future is set, so that a quick decode cannot finish unnoticed.
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, id, path = *file] {
        watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), watcher), watchers_.end());
        // Deleted later because this runs inside the watcher's own signal and its result is still
        // read below.
        watcher->deleteLater();
        finished(id, path, watcher->result());
    });
    // The worker gets its own copies of loader and path, so it can outlast this object.
    watcher->setFuture(QtConcurrent::run([loader = loader_, path = *file] { return loader(path); }));
    return {};
}

void PaintingThumbnails::finished(const QString& id, const QString& file, QImage picture)
{
    loading_.remove(id);
    if (picture.isNull()) {
        // No signal is sent for a failure; callers keep their placeholder.
        failed_.insert(file);
        return;
    }
    cache_.emplace_back(id, std::move(picture));
    if (static_cast<int>(cache_.size()) > capacity)
        cache_.erase(cache_.begin());
    // Sent last, so a slot that calls thumbnail() at once finds the picture.
    emit arrived(id);
}

void PaintingThumbnails::filesChanged()
{
    failed_.clear();
}

QStringList PaintingThumbnails::cachedIds() const
{
    QStringList ids;
    for (const auto& entry : cache_)
        ids.append(entry.first);
    return ids;
}

QImage paintingThumbnail(const PaintedWallpaper& painting)
{
    return PaintingThumbnails::shared().thumbnail(painting);
}

} // namespace kelvara::app
