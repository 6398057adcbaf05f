/*
 * Draws the program's icon, an arrow and a folder side by side on a transparent pixmap, and for a
 * dark ground passes that result through a second step that adds the shadow. Both pixmaps hold
 * twice the logical size and carry a device pixel ratio of 2, so the drawing coordinates stay in
 * logical pixels.
 */
#include "Kelvara/Updates/MovePicture.hpp"

#include "Kelvara/Kit/KelvaraIcon.hpp"
#include "Kelvara/Kit/Palette.hpp"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsPixmapItem>
#include <QGraphicsScene>
#include <QIcon>
#include <QPainter>

namespace kelvara::app {

namespace {

QPixmap plainPicture(int size, const QColor& arrow)
{
    // For size 76 the width is int(220.4) = 220, so the pixmap has 440 x 152 real pixels and is
    // painted as 220 x 76.
    const int width = int(size * 2.9);
    QPixmap picture(width * 2, size * 2);
    picture.setDevicePixelRatio(2);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(QRect(0, 0, size, size), KelvaraIcon::pixmap(size));
    painter.setPen(arrow);
    painter.setFont(pixelFont(int(size * 0.34), QFont::DemiBold));
    painter.drawText(QRectF(size, 0, size * 0.7, size), Qt::AlignCenter, QStringLiteral("→"));
    const QIcon folder = QIcon::fromTheme(QStringLiteral("folder"));
    // For size 76 this gives 89, and the top becomes (76 - 89) / 2 = -6, slightly above the
    // picture. The drawn fallback is inset from this square, so its body starts near 15.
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

// The picture over its own blurred black silhouette (35 %, 2 px down), in a margin wide enough for it.
QPixmap withShadow(const QPixmap& picture)
{
    constexpr int margin = 8;
    QGraphicsScene scene;
    auto* item = scene.addPixmap(picture);
    auto* shadow = new QGraphicsDropShadowEffect;
    shadow->setColor(QColor(0, 0, 0, 89));
    shadow->setBlurRadius(8);
    shadow->setOffset(0, 2);
    item->setGraphicsEffect(shadow);
    // The logical size is needed here, as size() would count the doubled pixels. A 220 x 76
    // picture gives an area of 236 x 92 starting at (-8, -8), rendered into 472 x 184 real pixels.
    const QSizeF size = picture.deviceIndependentSize();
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

QPixmap movePicture(int size, MovePictureGround ground, const QColor& arrow)
{
    if (ground == MovePictureGround::light)
        return plainPicture(size, arrow);
    return withShadow(plainPicture(size, Qt::white));
}

} // namespace kelvara::app
