#pragma once
// The moving scene of the open card, assembled from its model: where the design's picture lies, and for
// window snow the light layer found in the card's wallpaper. The editor's preview asks only for what is
// already worked out; the video job asks for the whole scene. Main thread only.

#include "Kelvara/Cards/MotionScene.hpp"

#include <QImage>
#include <QString>

#include <map>
#include <optional>

namespace kelvara::app {

class CardPictures;
class SnowCardModel;

// The light layers per wallpaper and size; a wallpaper without warm lights is remembered as such.
class CardLights {
public:
    explicit CardLights(CardPictures& pictures);

    // Found on the card's painting alone, drawn where it lies at a third of the card's size, and cached.
    QImage lights(const QString& wallpaperID, SnowCardSize size);
    // The cached entry only: none when nothing is cached, a null picture for a cached absence.
    std::optional<QImage> cached(const QString& wallpaperID, SnowCardSize size) const;
    // How many light layers were rendered (each wallpaper and size once while cached).
    int renders() const { return renders_; }

    void clear() { cache_.clear(); }

private:
    CardPictures& pictures_;
    std::map<QString, QImage> cache_;
    int renders_ = 0;
};

// The rectangle of the design's picture on the card; the whole card when the picture is missing.
QRectF scenePictureRect(
    SnowCardDesign design, SnowCardSize size, const QString& wallpaperID, CardPictures& pictures);

// The scene of the model's card; `render` works out a missing light layer, otherwise only a cached one
// is used.
SnowCardMotionScene makeMotionScene(
    const SnowCardModel& model, bool render, CardPictures& pictures, CardLights& lights);

} // namespace kelvara::app
