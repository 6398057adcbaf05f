/*
 * Draws the icon, an arrow and a folder into one pixmap and supplies the swing that moves the
 * arrow. MoveArrowSwing runs a value between −1 and 1 and emits changed; nudge() gives the
 * position to draw, which MovePictureFrames::at turns into a picture, drawn on first use and kept.
 * Drawing goes through movePicture, which clamps the nudge and, unless the ground is light, lays a
 * shadow under the plain picture.
 */
#include "Kelvara/Kit/MovePicture.hpp"

#include "Kelvara/Kit/KelvaraIcon.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Platform/MotionPreference.hpp"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QIcon>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kelvara::app {

namespace {

// Steps of the swing between −1 and 1 that get a picture of their own (under a pixel apart at 92).
constexpr int nudgeSteps = 16;

QPixmap plainPicture(int size, const QColor& arrow, double nudge)
{
    // Cut to whole pixels: size 92 gives a width of 266, and so a buffer of 532 by 184 at ratio 2.
    const int width = int(size * 2.9);
    QPixmap picture(width * 2, size * 2);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(QRect(0, 0, size, size), KelvaraIcon::pixmap(size));
    painter.setPen(arrow);
    painter.setFont(pixelFont(int(size * 0.24), QFont::DemiBold));
    // The arrow is centred in a box that starts at the icon's right edge plus the nudge, so it
    // moves as far as the box does: at size 92 the box starts at 87.4 for −1 and at 96.6 for 1.
    painter.drawText(
        QRectF(size + nudge * size * 0.05, 0, size * 0.7, size), Qt::AlignCenter, QStringLiteral("→"));
    const QIcon folder = QIcon::fromTheme(QStringLiteral("folder"));
    const int folderSize = int(size * 1.18);
    const QRect folderRect(width - folderSize, (size - folderSize) / 2, folderSize, folderSize);
    if (!folder.isNull()) {
        folder.paint(&painter, folderRect);
        return picture;
    }
    // Without an icon theme: a plain folder, a tab over a body.
    const QRectF body = QRectF(folderRect).adjusted(size * 0.1, size * 0.28, -size * 0.1, -size * 0.14);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x1E, 0x8F, 0xC8));
    painter.drawRoundedRect(
        QRectF(body.left(), body.top() - size * 0.1, body.width() * 0.42, size * 0.2), 4, 4);
    painter.setBrush(QColor(0x32, 0xAD, 0xE6));
    painter.drawRoundedRect(body, 6, 6);
    return picture;
}

// The picture over its own blurred black silhouette (35 %, a twentieth of the size down), in a margin
// wide enough for it.
QPixmap withShadow(const QPixmap& picture, int pictureSize)
{
    constexpr double blur = 8;
    const double drop = 0.05 * pictureSize;
    // At size 92 the drop is 4.6, so the margin is 12.6 rounded up to 13.
    const int margin = static_cast<int>(std::ceil(blur + drop));
    QGraphicsScene scene;
    auto* item = scene.addPixmap(picture);
    // The item takes ownership of the effect, and the scene of the item, so both go when the scene
    // does.
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setColor(QColor(0, 0, 0, 89));
    shadow->setBlurRadius(blur);
    shadow->setOffset(0, drop);
    item->setGraphicsEffect(shadow);
    const QSizeF size = picture.deviceIndependentSize();
    // The picture sits at the scene's origin, so the area starts at minus the margin. A picture of
    // 266 by 92 with margin 13 gives an area of 292 by 118, rendered at the same scale into twice
    // as many pixels each way.
    const QRectF area(-margin, -margin, size.width() + 2 * margin, size.height() + 2 * margin);
    QPixmap shaded((area.size() * 2).toSize());
    shaded.setDevicePixelRatio(2);
    shaded.fill(Qt::transparent);
    QPainter painter(&shaded);
    painter.setRenderHint(QPainter::Antialiasing);
    scene.render(&painter, QRectF(QPointF(), area.size()), area);
    return shaded;
}

} // namespace

QPixmap movePicture(int size, MovePictureGround ground, const QColor& arrow, double nudge)
{
    nudge = std::clamp(nudge, -1.0, 1.0);
    if (ground == MovePictureGround::light)
        return plainPicture(size, arrow, nudge);
    return withShadow(plainPicture(size, Qt::white, nudge), size);
}

MoveArrowSwing::MoveArrowSwing(const platform::MotionPreference* motion, QObject* parent)
    : QObject(parent)
    , motion_(motion)
{
    swing_.setStartValue(-1.0);
    swing_.setEndValue(1.0);
    swing_.setDuration(halfSwingMs);
    swing_.setEasingCurve(QEasingCurve::InOutSine);
    connect(&swing_, &QVariantAnimation::valueChanged, this, &MoveArrowSwing::changed);
    // Back the other way at each end.
    connect(&swing_, &QVariantAnimation::finished, this, [this] {
        // A finished run has to be started again. Started from rest, a backward run begins at the
        // end value, 1, so the arrow carries on from where it stood.
        swing_.setDirection(swing_.direction() == QAbstractAnimation::Forward ? QAbstractAnimation::Backward
                                                                              : QAbstractAnimation::Forward);
        swing_.start();
    });
}

void MoveArrowSwing::start()
{
    // A call during a swing is ignored, or the arrow would change direction midway. A null
    // preference counts as no wish for less motion.
    if (running() || (motion_ && motion_->reduceMotion()))
        return;
    swing_.setDirection(QAbstractAnimation::Forward);
    swing_.start();
}

void MoveArrowSwing::stop()
{
    swing_.stop();
    swing_.setDirection(QAbstractAnimation::Forward);
    swing_.setCurrentTime(0);
    // Emitted outright, so listeners hear of the rest position whether or not the rewind gave a
    // new value.
    emit changed();
}

double MoveArrowSwing::nudge() const
{
    return running() ? swing_.currentValue().toDouble() : -1.0;
}

MovePictureFrames::MovePictureFrames(int size, MovePictureGround ground, QColor arrow)
    : size_(size)
    , ground_(ground)
    , arrow_(arrow)
{
}

// The reference points into the hash, and a later call that adds a step can move the entries, so
// use or copy the picture before the next call.
const QPixmap& MovePictureFrames::at(double nudge)
{
    // Maps −1 to 1 onto the steps 0 to 16: a nudge of 0.1 gives 8.8, so step 9, whose picture is
    // drawn at 9 × 2 / 16 − 1 = 0.125. Drawing from the step keeps a picture independent of the
    // nudge that first asked for it.
    const int step = static_cast<int>(std::lround((std::clamp(nudge, -1.0, 1.0) + 1) / 2 * nudgeSteps));
    auto found = frames_.find(step);
    if (found == frames_.end())
        found = frames_.insert(step, movePicture(size_, ground_, arrow_, step * 2.0 / nudgeSteps - 1));
    return *found;
}

} // namespace kelvara::app
