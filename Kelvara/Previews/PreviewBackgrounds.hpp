#pragma once
// The one store of the pictures the previews stand on: for each effect the painting the user chose
// (its full picture when it is here, else the small preview copy), or the effect's painted scene.
// Files are resolved once per painting; pictures are decoded off the GUI thread (as QImage, which may
// cross threads), the last four are kept, and `arrived` tells the previews to redraw.
//
// Unlike a plain "key → picture or nothing" cache, a key whose load brought nothing is remembered
// until filesChanged(), so a background that can never be had (snow without a usable painting) is not
// asked for again every frame. A painting without a usable file is keyed by the scene it falls back to
// ("drawn-" + effect), so an empty choice of one effect never shows another effect's scene.

#include "Engine/Rules/WeatherEffect.hpp"

#include <QFutureWatcher>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <optional>
#include <utility>
#include <vector>

namespace kelvara::app {

class PreviewBackgrounds final : public QObject {
    Q_OBJECT
public:
    static constexpr int cacheSize = 4;
    // Decoded pictures are at most this long on their longer side; painted scenes are this wide.
    static constexpr int maxPixels = 1100;
    static constexpr int sceneHeight = 407;

    // Painting id → the file its preview picture comes from, or none.
    using Resolver = std::function<std::optional<QString>(const QString& id)>;
    // Decodes a file, or paints the effect's scene when there is none; runs on a worker thread.
    using Loader = std::function<QImage(WeatherEffect effect, const std::optional<QString>& file)>;

    explicit PreviewBackgrounds(
        Resolver resolver = defaultResolver, Loader loader = load, QObject* parent = nullptr);
    ~PreviewBackgrounds() override;

    // The process's store, made on first use (GUI thread).
    static PreviewBackgrounds& shared();

    // The background of an effect standing on a painting id (none for an effect without paintings),
    // or a null picture while it loads or when none can be had.
    QImage image(WeatherEffect effect, const std::optional<QString>& name);
    // The file a painting's picture comes from, resolved once until filesChanged().
    std::optional<QString> file(const std::optional<QString>& name);
    // Forgets every resolved file and every failed load (a download has added a file); the cache stays.
    void filesChanged();

    int arrivals() const { return arrivals_; }
    // Cached keys, least recently used first.
    QStringList cachedKeys() const;
    bool isLoading(const QString& key) const { return loading_.contains(key); }

    static QString key(
        WeatherEffect effect, const std::optional<QString>& name, const std::optional<QString>& file);
    // The full picture in the resource folder's "wallpapers", else a download in the user's wallpaper
    // folder, else the small preview copy in the resource folder; none for an id not in the catalogue.
    static std::optional<QString> defaultResolver(const QString& id);
    static QImage load(WeatherEffect effect, const std::optional<QString>& file);

signals:
    // A picture has arrived or the files changed: previews redraw.
    void arrived();

private:
    void finished(const QString& key, const std::optional<QString>& name, QImage picture);

    Resolver resolver_;
    Loader loader_;
    int arrivals_ = 0;
    std::vector<std::pair<QString, QImage>> cache_;
    QSet<QString> loading_;
    QSet<QString> failed_;
    std::map<QString, std::optional<QString>> files_;
    std::vector<QFutureWatcher<QImage>*> watchers_;
};

} // namespace kelvara::app
