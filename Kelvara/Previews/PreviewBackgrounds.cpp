/*
 * Hands out background pictures without making the caller wait for a decode. image() resolves the
 * painting to a file, builds a cache key from the result and returns the cached picture, or starts
 * the loader on a worker thread and returns a null picture. When the worker is done, finished()
 * files the result under its key and emits arrived(), after which a repeated image() call finds
 * it. The worker gets its own copies of the loader, effect and file, so the maps, sets and cache
 * stay with the store's thread and need no lock.
 */
#include "Kelvara/Previews/PreviewBackgrounds.hpp"

#include "Engine/Rules/PaintedWallpaper.hpp"
#include "Kelvara/Kit/KelvaraIcon.hpp"
#include "Kelvara/Previews/PaintedScene.hpp"
#include "Kelvara/Previews/PictureDecoding.hpp"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace kelvara::app {

namespace {

std::optional<QString> existing(const QString& path)
{
    if (QFileInfo(path).isFile())
        return path;
    return std::nullopt;
}

} // namespace

PreviewBackgrounds::PreviewBackgrounds(Resolver resolver, Loader loader, QObject* parent)
    : QObject(parent)
    , resolver_(std::move(resolver))
    , loader_(std::move(loader))
{
    cache_.reserve(cacheSize + 1);
}

PreviewBackgrounds::~PreviewBackgrounds()
{
    // A load still running finishes on its worker; its result is dropped.
    for (QFutureWatcher<QImage>* watcher : watchers_)
        watcher->disconnect(this);
}

PreviewBackgrounds& PreviewBackgrounds::shared()
{
    // Created with new and not deleted, so no destructor runs during static teardown, when the Qt
    // application may already be gone.
    static PreviewBackgrounds* store = new PreviewBackgrounds;
    return *store;
}

// A painting with id "a" resolved to /x/b.jpg gives "a|b.jpg". The file name is part of the key so
// that a preview copy and a later full picture with another name are separate entries, and the new
// one gets loaded.
QString PreviewBackgrounds::key(
    WeatherEffect effect, const std::optional<QString>& name, const std::optional<QString>& file)
{
    if (name && file)
        return *name + QLatin1Char('|') + QFileInfo(*file).fileName();
    return QStringLiteral("drawn-") + QString::fromLatin1(rawValue(effect));
}

std::optional<QString> PreviewBackgrounds::defaultResolver(const QString& id)
{
    const PaintedWallpaper* painting = PaintedWallpapers::wallpaper(id.toStdString());
    if (!painting)
        return std::nullopt;
    const QDir bundled(KelvaraIcon::resourceFolder() + QStringLiteral("/wallpapers"));
    if (auto full = existing(bundled.filePath(QString::fromStdString(painting->fileName()))))
        return full;
    if (const std::optional<std::string> download = painting->downloadFileName()) {
        const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
        if (!data.isEmpty()) {
            if (auto file = existing(QDir(data).filePath(
                    QStringLiteral("Kelvara/Wallpapers/") + QString::fromStdString(*download))))
                return file;
        }
    }
    return existing(bundled.filePath(QString::fromStdString(painting->previewName())));
}

QImage PreviewBackgrounds::load(WeatherEffect effect, const std::optional<QString>& file)
{
    if (!file)
        return paintedScene(effect, maxPixels, sceneHeight);
    return decodePicture(*file, maxPixels);
}

std::optional<QString> PreviewBackgrounds::file(const std::optional<QString>& name)
{
    if (!name)
        return std::nullopt;
    // find() tells a painting not asked about yet from one already resolved to no file; the second
    // case returns its stored nullopt without running the resolver again.
    if (const auto known = files_.find(*name); known != files_.end())
        return known->second;
    std::optional<QString> resolved = resolver_ ? resolver_(*name) : std::nullopt;
    files_[*name] = resolved;
    return resolved;
}

QImage PreviewBackgrounds::image(WeatherEffect effect, const std::optional<QString>& name)
{
    const std::optional<QString> url = file(name);
    const QString cacheKey = key(effect, name, url);
    const auto hit = std::find_if(
        cache_.begin(), cache_.end(), [&](const auto& entry) { return entry.first == cacheKey; });
    if (hit != cache_.end()) {
        // Most recently used last.
        std::rotate(hit, hit + 1, cache_.end());
        // The rotation moved the hit to the back: with A, B, C, D cached, a hit on B leaves A, C,
        // D, B, so A is the next to be evicted.
        return cache_.back().second;
    }
    // Previews ask again on each redraw; without this check a slow or failed load would be started
    // anew every time.
    if (loading_.contains(cacheKey) || failed_.contains(cacheKey))
        return {};

    loading_.insert(cacheKey);
    auto* watcher = new QFutureWatcher<QImage>(this);
    watchers_.push_back(watcher);
    // Connected before setFuture() so that the end of even a very quick load is not missed. The
    // result can still be read after deleteLater(), since the watcher is deleted later by the
    // event loop.
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, cacheKey, name] {
        watchers_.erase(std::remove(watchers_.begin(), watchers_.end(), watcher), watchers_.end());
        watcher->deleteLater();
        finished(cacheKey, name, watcher->result());
    });
    watcher->setFuture(QtConcurrent::run([loader = loader_, effect, url] { return loader(effect, url); }));
    return {};
}

void PreviewBackgrounds::finished(const QString& key, const std::optional<QString>& name, QImage picture)
{
    loading_.remove(key);
    if (picture.isNull()) {
        // The failed key is the one with the file name. Clearing the file entry below makes the
        // next image() call build the "drawn-" key instead, which has not failed yet and starts a
        // load of the scene.
        failed_.insert(key);
        // The painting's file cannot be read: from now on it stands on the effect's scene.
        if (name)
            files_[*name] = std::nullopt;
        ++arrivals_;
        emit arrived();
        return;
    }
    // The front entry is the least recently used one. Evicting before the insertion keeps the
    // cache at cacheSize pictures at most.
    if (static_cast<int>(cache_.size()) >= cacheSize)
        cache_.erase(cache_.begin());
    cache_.emplace_back(key, std::move(picture));
    ++arrivals_;
    emit arrived();
}

void PreviewBackgrounds::filesChanged()
{
    // Cached pictures may stay: if a painting now resolves to a file with another name its key
    // changes, and the old entry ages out.
    files_.clear();
    failed_.clear();
    ++arrivals_;
    emit arrived();
}

QStringList PreviewBackgrounds::cachedKeys() const
{
    QStringList keys;
    for (const auto& entry : cache_)
        keys.append(entry.first);
    return keys;
}

} // namespace kelvara::app
