#pragma once
// The small pictures of the catalogue paintings for the wallpaper grid and the onboarding, and the one
// cache of them: the last 12 loaded, first in first out (a hit does not move a picture up, so the
// thirteenth load drops the oldest even if it was just shown). Files are decoded off the GUI thread;
// until a picture is there the caller shows its placeholder and redraws on `arrived`.
//
// A painting without a thumbnail file stores nothing, so the next call looks again (a download or an
// install may bring it); a file that does not decode is not tried again until filesChanged().

#include "Engine/Rules/PaintedWallpaper.hpp"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace kelvara::app {

class PaintingThumbnails final : public QObject {
    Q_OBJECT
public:
    static constexpr int capacity = 12;
    // Decoded pictures are at most this long on their longer side (twice the grid's largest tile).
    static constexpr int maxPixels = 640;

    // The file of a painting's small picture, or none.
    using Resolver = std::function<std::optional<QString>(const PaintedWallpaper& painting)>;
    // Decodes a file; runs on a worker thread.
    using Loader = std::function<QImage(const QString& file)>;

    explicit PaintingThumbnails(
        Resolver resolver = defaultResolver, Loader loader = load, QObject* parent = nullptr);
    ~PaintingThumbnails() override;

    // The process's cache, made on first use (GUI thread).
    static PaintingThumbnails& shared();

    // The painting's picture when it is cached; otherwise null, and its decoding starts (once) when it
    // has a file.
    QImage thumbnail(const PaintedWallpaper& painting);
    // Forgets the files that did not decode (a download or an install changed the files); the cache stays.
    void filesChanged();

    // Cached ids, oldest first.
    QStringList cachedIds() const;
    bool isLoading(const QString& id) const { return loading_.contains(id); }
    // How many decodes have started.
    int loadsStarted() const { return loadsStarted_; }

    // "<id>-thumb.jpg" in the resource folder's "wallpapers".
    static std::optional<QString> defaultResolver(const PaintedWallpaper& painting);
    static QImage load(const QString& file);

signals:
    // A painting's picture is now in the cache.
    void arrived(const QString& id);

private:
    void finished(const QString& id, const QString& file, QImage picture);

    Resolver resolver_;
    Loader loader_;
    int loadsStarted_ = 0;
    std::vector<std::pair<QString, QImage>> cache_;
    QSet<QString> loading_;
    QSet<QString> failed_; // files that did not decode
    std::vector<QFutureWatcher<QImage>*> watchers_;
};

// The shared cache's picture of the painting; null while it loads or when it has none.
QImage paintingThumbnail(const PaintedWallpaper& painting);

} // namespace kelvara::app
