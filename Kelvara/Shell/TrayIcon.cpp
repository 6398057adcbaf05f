/*
 * Paints the tray icons and chooses a colour for the drawn face. makeTrayIcons builds one icon per
 * state through iconFor, which gathers bitmaps at several sizes. All painting ends in
 * paintTrayIconSized, which draws the given picture or, when that is null, the face path filled
 * with the mark colour. trayMarkColour yields a colour that can be passed in as that mark.
 */
#include "Kelvara/Shell/TrayIcon.hpp"

#include "Kelvara/Kit/FaceTile.hpp"

#include <QPainter>
#include <QPalette>
#include <QPixmap>

#include <algorithm>
#include <cmath>

namespace kelvara::app {

namespace {

constexpr int pointSize = 18;
constexpr int pictureSide = 16; // one point of margin on every side
constexpr double asleepOpacity = 0.55;
constexpr int panelSides[] = { 16, 22, 24, 32 };
const QColor lightMark(0xF4, 0xF6, 0xFA);
const QColor darkMark(0x2E, 0x33, 0x40);

// Saturation 0: every pixel becomes its luminance (Rec. 709 weights); alpha is kept. The weights
// sum to one, so premultiplied pixels stay valid.
QImage desaturated(const QImage& picture)
{
    // The conversion gives 32 bits per pixel, so a row can be read as QRgb, and the caller's
    // picture stays unchanged.
    QImage grey = picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < grey.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb p = row[x];
            // The bound holds luma within alpha, as the premultiplied format requires. Opaque pure
            // red (255, 0, 0) becomes 54 in each channel.
            const int luma
                = qBound(0, qRound(0.2126 * qRed(p) + 0.7152 * qGreen(p) + 0.0722 * qBlue(p)), qAlpha(p));
            row[x] = qRgba(luma, luma, luma, qAlpha(p));
        }
    }
    return grey;
}

QIcon iconFor(TrayIconState state, const QImage& picture, const QColor& mark)
{
    QIcon icon;
    for (int scale = 1; scale <= 3; ++scale) {
        QPixmap pixmap = QPixmap::fromImage(paintTrayIcon(state, scale, picture, mark));
        if (pixmap.isNull())
            continue;
        // With the ratio set, the 36-pixel bitmap of scale 2 counts as 18 points wide, not as a
        // larger icon.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    // Drawn for the panel's own size rather than scaled from the nearest one.
    for (const int side : panelSides) {
        const QPixmap pixmap = QPixmap::fromImage(paintTrayIconSized(state, side, picture, mark));
        if (!pixmap.isNull())
            icon.addPixmap(pixmap);
    }
    // A mask gives only a shape that a platform may recolour; a picture has to keep its own
    // colours.
    icon.setIsMask(picture.isNull());
    return icon;
}

} // namespace

const QPainterPath& faceMark(TrayIconState state)
{
    return state == TrayIconState::awake ? faceMarkAwake() : faceMarkAsleep();
}

QImage paintTrayIcon(TrayIconState state, int scale, const QImage& picture, const QColor& mark)
{
    return paintTrayIconSized(state, pointSize * scale, picture, mark);
}

QImage paintTrayIconSized(TrayIconState state, int side, const QImage& picture, const QColor& mark)
{
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    // A side of zero or less gives a null image, returned before a painter is opened on it;
    // iconFor skips such results.
    if (image.isNull())
        return image;
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);

    if (!picture.isNull()) {
        // At side 36 the picture takes 36 × 16 / 18 = 32 pixels, which leaves an inset of 2 on
        // every edge.
        const double pictureSidePixels = side * pictureSide / static_cast<double>(pointSize);
        const double inset = (side - pictureSidePixels) / 2.0;
        const QRectF target(inset, inset, pictureSidePixels, pictureSidePixels);
        const bool awake = state == TrayIconState::awake;
        painter.setOpacity(awake ? 1.0 : asleepOpacity);
        // Left null when awake, so the drawImage call below falls back to the untouched picture.
        const QImage grey = awake ? QImage() : desaturated(picture);
        painter.drawImage(target, grey.isNull() ? picture : grey);
        return image;
    }
    // The mask is drawn at full strength; only a picture fades when asleep.
    painter.scale(side, side);
    // Scaling by `side` maps the unit square onto the whole bitmap, so the path's coordinates are
    // taken to run from 0 to 1.
    painter.fillPath(faceMark(state), mark);
    return image;
}

QColor trayMarkColour(const QPalette& panel)
{
    const QColor ground = panel.color(QPalette::Active, QPalette::Window);
    // A tie goes to the dark mark, since the comparison is strict.
    return contrastRatio(lightMark, ground) > contrastRatio(darkMark, ground) ? lightMark : darkMark;
}

double contrastRatio(const QColor& a, const QColor& b)
{
    // Undoes the sRGB transfer curve, as luminance has to be summed from linear light.
    const auto linear
        = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    const auto luminance = [&](const QColor& c) {
        return 0.2126 * linear(c.redF()) + 0.7152 * linear(c.greenF()) + 0.0722 * linear(c.blueF());
    };
    const double la = luminance(a);
    const double lb = luminance(b);
    // The larger luminance goes on top, so the order of arguments does not matter. The 0.05 keeps
    // black from dividing by zero: white on black gives 1.05 / 0.05 = 21.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TrayIcons makeTrayIcons(const QImage& picture, const QColor& mark)
{
    return { iconFor(TrayIconState::awake, picture, mark), iconFor(TrayIconState::asleep, picture, mark),
        picture.isNull() };
}

} // namespace kelvara::app
