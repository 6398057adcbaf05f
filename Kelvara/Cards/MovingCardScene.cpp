/*
 * Gathers what the moving layer needs from the card's model: design, size, the place of the
 * picture and, for the window-snow design, its warm lights. The lights come from a cache keyed by
 * wallpaper and card size. A caller that asks for rendering has a missing entry made on the spot;
 * one that does not gets only what is already there.
 */
#include "Kelvara/Cards/MovingCardScene.hpp"

#include "Kelvara/Cards/CardLayout.hpp"
#include "Kelvara/Cards/CardPictures.hpp"
#include "Kelvara/Cards/SnowCardFace.hpp"
#include "Kelvara/Cards/SnowCardModel.hpp"

#include <QPainter>

#include <cmath>

namespace kelvara::app {

namespace {

QString lightsKey(const QString& wallpaperID, SnowCardSize size)
{
    return wallpaperID + QLatin1Char('-') + QLatin1String(SnowCardSizes::toString(size));
}

} // namespace

CardLights::CardLights(CardPictures& pictures)
    : pictures_(pictures)
{
}

QImage CardLights::lights(const QString& wallpaperID, SnowCardSize size)
{
    const QString key = lightsKey(wallpaperID, size);
    if (const auto found = cache_.find(key); found != cache_.end())
        return found->second;
    // Counts the cache misses, not the calls.
    ++renders_;
    // The painting alone where it lies on the card: the card's dusk would dim its lit windows below
    // what counts as warm light.
    const QImage picture = pictures_.backdrop(wallpaperID);
    QImage small;
    if (!picture.isNull()) {
        constexpr double scale = 1.0 / 3.0;
        // The 1e-9 absorbs rounding noise before ceil: a product of 360.0000000001 gives 360 and
        // not 361.
        small = QImage(static_cast<int>(std::ceil(CardLayout::width * scale - 1e-9)),
            static_cast<int>(std::ceil(CardLayout::height(size) * scale - 1e-9)),
            QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, and the picture need not cover them all.
        small.fill(Qt::black);
        QPainter painter(&small);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Lets the picture be placed in card points, the units scenePictureRect returns.
        painter.scale(scale, scale);
        painter.drawImage(
            scenePictureRect(SnowCardDesign::windowSnow, size, wallpaperID, pictures_), picture);
    }
    const QImage found = small.isNull() ? QImage() : lightsMask(small);
    // A null result is stored too, so a wallpaper that is missing or has no warm lights is not
    // worked through again.
    cache_[key] = found;
    return found;
}

// Never renders. No value means the lights have not been made yet; a null image means they were
// made and there are none.
std::optional<QImage> CardLights::cached(const QString& wallpaperID, SnowCardSize size) const
{
    if (const auto found = cache_.find(lightsKey(wallpaperID, size)); found != cache_.end())
        return found->second;
    return std::nullopt;
}

QRectF scenePictureRect(
    SnowCardDesign design, SnowCardSize size, const QString& wallpaperID, CardPictures& pictures)
{
    const QImage picture = design == SnowCardDesign::windowSnow
        ? pictures.backdrop(wallpaperID)
        : pictures.picture(CardPictures::designPictureName(design));
    // Without a picture the whole card stands in, so the stars and the glint still have a
    // rectangle to be placed in.
    if (picture.isNull())
        return QRectF(QPointF(0, 0), CardLayout::canvas(size));
    return CardLayout::pictureRect(design, size, QSizeF(picture.size()));
}

SnowCardMotionScene makeMotionScene(
    const SnowCardModel& model, bool render, CardPictures& pictures, CardLights& lights)
{
    SnowCardMotionScene scene;
    scene.design = model.design();
    scene.width = CardLayout::width;
    scene.height = CardLayout::height(model.size());
    scene.picture = scenePictureRect(model.design(), model.size(), model.wallpaperID(), pictures);
    if (model.design() == SnowCardDesign::windowSnow) {
        // Without render, lights that are not cached yet become a null image, and the scene is
        // drawn without that layer until someone has made them.
        if (render)
            scene.lights = lights.lights(model.wallpaperID(), model.size());
        else
            scene.lights = lights.cached(model.wallpaperID(), model.size()).value_or(QImage());
    }
    return scene;
}

} // namespace kelvara::app
