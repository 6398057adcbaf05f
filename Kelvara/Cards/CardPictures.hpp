#pragma once
// The pictures the card faces and the editor's tiles use, read once by name and kept until the card
// panel closes. A picture that cannot be read is not remembered and is tried again next time. Main
// thread only.

#include "Engine/Texts/SnowCardText.hpp"

#include <QImage>
#include <QString>

#include <functional>
#include <map>

namespace kelvara::app {

class CardPictures {
public:
    // The wallpaper shown when the card's own wallpaper has no picture.
    static constexpr const char* fallbackWallpaper = "w4-cabin";
    static constexpr int smallSide = 240;
    static constexpr int backdropSide = 3072;

    // resourceFolder holds the card pictures (<name>.png or .heic) and the paintings (wallpapers/).
    explicit CardPictures(QString resourceFolder);

    // A card picture at full size; null when neither <name>.png nor <name>.heic can be read.
    QImage picture(const QString& name);
    // The same picture at most 240 pixels on its longer side, for the design tiles.
    QImage smallPicture(const QString& name);
    // The picture on a design's tile: the design's small picture, or the wallpaper's thumbnail
    // (<id>-thumb.jpg, else the fallback wallpaper's).
    QImage designTile(SnowCardDesign design, const QString& wallpaperID);
    // The painting behind the window-snow design, at most 3072 pixels on its longer side; the fallback
    // wallpaper's when the id has none, cached under the id asked for.
    QImage backdrop(const QString& wallpaperID);

    // A picture made from others (the frost layer of a size), made once under its key while the card is
    // open; a null result is not kept.
    QImage derived(const QString& key, const std::function<QImage()>& make);

    // Forgets every picture (the card panel closed).
    void clear() { cache_.clear(); }
    std::size_t cachedCount() const { return cache_.size(); }
    const QString& folder() const { return folder_; }

    // The background picture's name of a design ("card-kraft", …); empty for window snow.
    static QString designPictureName(SnowCardDesign design);

private:
    QString pictureFile(const QString& name) const;
    QString wallpaperFile(const QString& id) const;
    QImage remembered(const QString& key, const QString& file, int maxSide);

    QString folder_;
    std::map<QString, QImage> cache_;
};

} // namespace kelvara::app
