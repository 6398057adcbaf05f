/*
 * Paints the snow puff and the heart in code, and loads a character's rig with the pictures it
 * names. The rig is read, decoded and checked in that order, and pictures are fetched only once
 * the check has passed, so a rejected rig comes back with no textures. Decoding and structural
 * problems are reported to the loader under the name of the rig's file.
 */
#include "Kelvara/Drawers/FoxArt.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <functional>
#include <set>

namespace kelvara::app {
namespace {

// A clear 64 × 64 picture painted in bitmap coordinates: origin at the bottom left, y up.
QImage paintedUpward(const std::function<void(QPainter&)>& paint)
{
    QImage image(64, 64, QImage::Format_RGBA8888_Premultiplied);
    // A new image holds undefined pixels, so it must be cleared before anything is blended onto
    // it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    // The scale acts on a point first and the shift second: y = 6 becomes -6 and then 58, near the
    // bottom row. In the opposite order the drawing would land outside the image.
    painter.translate(0, 64);
    painter.scale(1, -1);
    paint(painter);
    return image;
}

QColor rgba(double r, double g, double b, double a)
{
    return QColor::fromRgbF(
        static_cast<float>(r), static_cast<float>(g), static_cast<float>(b), static_cast<float>(a));
}

} // namespace

namespace drawn_art {

QImage foxPuff()
{
    return paintedUpward([](QPainter& painter) {
        // From a point at (26, 38) out to the circle of radius 32 about the centre.
        QRadialGradient gradient(QPointF(32, 32), 32, QPointF(26, 38), 0);
        gradient.setColorAt(0, rgba(1, 1, 1, 1));
        gradient.setColorAt(0.55, rgba(0.93, 0.96, 1, 0.9));
        // The colour is fully clear at the radius, where the disc ends, so the rim shows no hard
        // edge.
        gradient.setColorAt(1, rgba(0.85, 0.9, 1, 0));
        QPainterPath disc;
        disc.addEllipse(QPointF(32, 32), 32, 32);
        painter.fillPath(disc, gradient);
    });
}

QImage foxHeart()
{
    return paintedUpward([](QPainter& painter) {
        // The outline runs from the point at the bottom up the left side, over the left lobe to
        // the notch at (32, 50), and back down the right. The right half mirrors the left with x
        // replaced by 64 - x, so a change to one side needs the same on the other.
        QPainterPath heart(QPointF(32, 6));
        heart.cubicTo(QPointF(22, 16), QPointF(4, 26), QPointF(4, 40));
        heart.cubicTo(QPointF(4, 60), QPointF(28, 62), QPointF(32, 50));
        heart.cubicTo(QPointF(36, 62), QPointF(60, 60), QPointF(60, 40));
        heart.cubicTo(QPointF(60, 26), QPointF(42, 16), QPointF(32, 6));
        heart.closeSubpath();
        heart.setFillRule(Qt::WindingFill);
        // The clip lets the gradient be filled as a plain square, and it also bounds the highlight
        // below.
        painter.setClipPath(heart);
        QLinearGradient gradient(QPointF(20, 60), QPointF(44, 6));
        gradient.setColorAt(0, rgba(1, 0.55, 0.62, 1));
        gradient.setColorAt(1, rgba(0.9, 0.18, 0.3, 1));
        painter.fillRect(QRectF(0, 0, 64, 64), gradient);
        painter.setPen(Qt::NoPen);
        painter.setBrush(rgba(1, 1, 1, 0.55));
        // With y up, the rectangle's y is its lower edge: the highlight spans 38 to 47, on the
        // upper left lobe.
        painter.drawEllipse(QRectF(13, 38, 12, 9));
    });
}

} // namespace drawn_art

// Looks the name up without building a string, which the map's transparent comparison allows. The
// pointer leads into the map and is good only while these assets live.
const ArtPicture* CharacterAssets::picture(std::string_view image) const
{
    const auto found = textures.find(image);
    return found == textures.end() ? nullptr : &found->second;
}

CharacterAssets CharacterAssets::load(ArtLoader& loader, std::string_view character)
{
    CharacterAssets assets;
    const QString name = QString::fromUtf8(character.data(), qsizetype(character.size())) + "-rig";
    const auto bytes = loader.bytes(name + ".json");
    if (!bytes)
        return assets;
    RigDecoding decoded
        = RigDocument::decode(std::string_view(bytes->constData(), std::size_t(bytes->size())));
    if (!decoded.definition) {
        loader.fail(name + ".json: " + QString::fromStdString(decoded.error));
        return assets;
    }
    assets.definition = std::move(*decoded.definition);
    // The definition has already been moved into the assets here, so after a structural problem it
    // is returned filled but without textures.
    if (const auto problem = RigDocument::structuralProblem(assets.definition)) {
        loader.fail(name + ".json: " + QString::fromStdString(*problem));
        return assets;
    }
    // Parts and poses may share a picture; the set makes sure each name is loaded once. Three
    // parts and a pose that use three names between them cause three loads.
    std::set<std::string> images;
    for (const RigDefinition::Part& part : assets.definition.parts)
        images.insert(part.image);
    for (const RigDefinition::Pose& pose : assets.definition.poses)
        images.insert(pose.image);
    for (const std::string& image : images)
        assets.textures[image] = loader.picture(QString::fromStdString(image));
    return assets;
}

FoxPuffArt FoxPuffArt::load(ArtLoader& loader)
{
    return { loader.drawn(QStringLiteral("fox puff"), drawn_art::foxPuff()) };
}

FoxHeartArt FoxHeartArt::load(ArtLoader& loader)
{
    return { loader.drawn(QStringLiteral("fox heart"), drawn_art::foxHeart()) };
}

} // namespace kelvara::app
