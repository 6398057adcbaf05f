/*
 * Paints the screens' pictures into one image that spans the desktop. Screen frames are turned
 * from points into device pixels, moved by the canvas's origin, and each picture is then scaled
 * and clipped to its own rectangle.
 */
#include "Platform/X11/DesktopCanvas.hpp"

#include <QImageReader>
#include <QPainter>

#include <cmath>

namespace kelvara::platform {

QRect pixelRect(const ScreenInfo& screen)
{
    const auto px = [&screen](double points) { return static_cast<int>(std::lround(points * screen.scale)); };
    return QRect(px(screen.frame.x), px(screen.frame.y), px(screen.frame.width), px(screen.frame.height));
}

QRect desktopPixelRect(const std::vector<ScreenInfo>& screens)
{
    // A null rectangle adds nothing to a union, so with no screens the result stays null.
    QRect all;
    for (const ScreenInfo& screen : screens)
        all = all.united(pixelRect(screen));
    return all;
}

bool drawCovering(QImage& canvas, const QRect& target, const QString& path)
{
    QImageReader reader(path);
    // Applies the orientation stored in the file, so the size used below is that of the upright
    // picture.
    reader.setAutoTransform(true);
    const QImage picture = reader.read();
    if (picture.isNull() || target.isEmpty())
        return false;
    // The larger ratio covers both sides: 1600x1200 on 1920x1080 gives 1.2 and 0.9, so it is drawn
    // at 1920x1440, starting 180 pixels above the target.
    const double scale = std::max(static_cast<double>(target.width()) / picture.width(),
        static_cast<double>(target.height()) / picture.height());
    const QSizeF drawn(picture.width() * scale, picture.height() * scale);
    const QRectF placed(target.x() + (target.width() - drawn.width()) / 2,
        target.y() + (target.height() - drawn.height()) / 2, drawn.width(), drawn.height());
    QPainter painter(&canvas);
    // Keeps the overhang off the neighbouring screens' parts of the canvas.
    painter.setClipRect(target);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(placed, picture);
    return true;
}

bool drawScreens(QImage& canvas, QPoint origin, const std::vector<ScreenInfo>& screens,
    const std::map<std::string, std::string>& pictures)
{
    bool allDrawn = true;
    for (const ScreenInfo& screen : screens) {
        const auto picture = pictures.find(screen.key);
        if (picture == pictures.end())
            continue;
        const QRect target = pixelRect(screen).translated(-origin);
        // Drawing stands before the && so that one failed picture does not skip the later ones.
        allDrawn = drawCovering(canvas, target, QString::fromStdString(picture->second)) && allDrawn;
    }
    return allDrawn;
}

} // namespace kelvara::platform
