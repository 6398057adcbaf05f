/*
 * Finds the app's icon picture on disk and draws it, either in a widget with a shadow or into a
 * loose pixmap. Both ways end in paintPicture, which draws a tile instead when the picture is
 * null. The widget loads the file once, when it is built, while pixmap() loads it again on each
 * call.
 */
#include "Kelvara/Kit/KelvaraIcon.hpp"

#include "Kelvara/Kit/IconTile.hpp"
#include "Kelvara/Kit/Palette.hpp"

#include <QCoreApplication>
#include <QPainter>

namespace kelvara::app {

namespace {

// Room around the picture for its shadow.
constexpr int shadowMargin = 4;

} // namespace

QString KelvaraIcon::resourceFolder()
{
    // A variable that is set but empty counts as unset.
    const QByteArray overridden = qgetenv("KELVARA_RESOURCES");
    return overridden.isEmpty() ? QCoreApplication::applicationDirPath() + QStringLiteral("/../share/kelvara")
                                : QString::fromLocal8Bit(overridden);
}

QImage KelvaraIcon::picture()
{
    return QImage(resourceFolder() + QStringLiteral("/KelvaraIcon.png"));
}

KelvaraIcon::KelvaraIcon(int size, QWidget* parent)
    : QWidget(parent)
    , size_(size)
    , picture_(picture())
{
    // The margin counts on both sides: a size of 64 gives a widget 72 pixels square.
    setFixedSize(size + 2 * shadowMargin, size + 2 * shadowMargin);
    setAccessibleName(QStringLiteral("Kelvara"));
}

void KelvaraIcon::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF place(shadowMargin, shadowMargin, size_, size_);
    // The shadow: a few widening rounded rings under the picture, faint enough to read as soft.
    painter.setPen(Qt::NoPen);
    // Ring 4 grows the picture's rectangle by 2 on each side, ring 1 by 0.5. They overlap, so
    // their faint alphas add up towards the picture's edge.
    for (int ring = shadowMargin; ring >= 1; --ring) {
        const QRectF spread
            = place.translated(0, 1).adjusted(-ring / 2.0, -ring / 2.0, ring / 2.0, ring / 2.0);
        painter.setBrush(QColor(0, 0, 0, 14));
        painter.drawRoundedRect(spread, size_ * 0.22 + ring / 2.0, size_ * 0.22 + ring / 2.0);
    }
    paintPicture(painter, place, picture_, devicePixelRatioF());
}

void KelvaraIcon::paintPicture(QPainter& painter, const QRectF& place, const QImage& picture, qreal ratio)
{
    if (picture.isNull()) {
        IconTile::paint(painter, place, QStringLiteral("snowflake"), namedColour(NamedColour::blue), ratio);
        return;
    }
    painter.drawImage(place, picture);
}

QPixmap KelvaraIcon::pixmap(int size, qreal devicePixelRatio)
{
    // The buffer is counted in device pixels, the painting in logical ones: size 92 at ratio 2
    // makes 184 by 184 pixels, filled through a 92 by 92 rectangle.
    QPixmap result(QSize(size, size) * devicePixelRatio);
    result.setDevicePixelRatio(devicePixelRatio);
    result.fill(Qt::transparent);
    QPainter painter(&result);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    paintPicture(painter, QRectF(0, 0, size, size), picture(), devicePixelRatio);
    return result;
}

} // namespace kelvara::app
