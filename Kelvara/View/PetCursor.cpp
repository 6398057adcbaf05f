/*
 * Builds the open and the pressed petting cursor and hands out references to the same two from
 * then on. The hand is read from a picture file or, when that does not load, painted from a path.
 * Either way it is scaled, tilted if pressed, laid over its own shadow and centred on a
 * transparent square. QPixmap needs the application object, so the first request must come after
 * that exists.
 */
#include "Kelvara/View/PetCursor.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace kelvara::app {

namespace {

constexpr double pressedHeight = 30;
constexpr double openHeight = 33;
constexpr double pressedTilt = 10; // degrees, clockwise on screen

QString resourceFolder()
{
    // A non-empty environment variable replaces the folder found relative to the executable.
    const QByteArray overridden = qgetenv("KELVARA_RESOURCES");
    if (!overridden.isEmpty())
        return QString::fromLocal8Bit(overridden);
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/kelvara");
}

// A raised open hand, palm towards the viewer, in a 22 × 26 box.
QPainterPath handOutline()
{
    QPainterPath hand;
    hand.addRoundedRect(QRectF(3, 11, 16, 14), 5, 5); // palm
    hand.addRoundedRect(QRectF(3.2, 3, 3.6, 12), 1.8, 1.8); // fingers, little to index
    hand.addRoundedRect(QRectF(7.4, 0.5, 3.6, 14), 1.8, 1.8);
    hand.addRoundedRect(QRectF(11.6, 0, 3.6, 14), 1.8, 1.8);
    hand.addRoundedRect(QRectF(15.6, 2, 3.4, 12), 1.7, 1.7);
    QPainterPath thumb;
    thumb.addRoundedRect(QRectF(-5, -1.8, 10, 3.6), 1.8, 1.8);
    QTransform tilt;
    // QTransform applies the latest call first: the thumb, built around the origin, turns about
    // its own centre and only then moves to the palm's side.
    tilt.translate(19.5, 16.5);
    tilt.rotate(-40);
    hand.addPath(tilt.map(thumb));
    return hand.simplified();
}

} // namespace

QImage drawnPetHand()
{
    // Drawn at 4× so the cursor stays crisp on dense screens.
    constexpr int scale = 4;
    // The 22 × 26 box plus a margin of 1.5 on each side makes 25 × 29 units, so 100 × 116 pixels.
    QImage image(25 * scale, 29 * scale, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.scale(scale, scale);
    painter.translate(1.5, 1.5);
    const QPainterPath hand = handOutline();
    // A white hand with a dark outline 1.2 pt wide.
    painter.setPen(
        QPen(QColor::fromRgbF(0.12f, 0.12f, 0.12f, 0.9f), 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(hand);
    // The pen is centred on the edge, so the fill has to come second: it covers the inner half of
    // the 2.4 stroke and leaves 1.2 outside.
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    painter.drawPath(hand);
    painter.end();
    return image;
}

QImage petHandPicture(const QString& folder)
{
    QImage picture(folder + QStringLiteral("/pet-hand.png"));
    if (!picture.isNull())
        return picture;
    return drawnPetHand();
}

QImage petCursorImage(const QImage& hand, bool pressed, double pixelRatio)
{
    // The null result makes petCursor fall back to the system hand; the height is a divisor below.
    if (hand.isNull() || hand.height() <= 0)
        return {};
    const double ratio = pixelRatio > 0 ? pixelRatio : 1;
    // Rounds to the nearest pixel: a ratio of 1.67 gives 66.8, so 67.
    const int pixels = static_cast<int>(petCursorSize * ratio + 0.5);
    QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // From here the painter works in points, so the sizes below hold at every ratio.
    image.setDevicePixelRatio(ratio);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::Antialiasing);
    const double height = pressed ? pressedHeight : openHeight;
    // Keeps the picture's proportions: the drawn 100 × 116 hand at height 33 is about 28.4 wide.
    const double width = hand.width() * height / hand.height();
    painter.translate(petCursorSize / 2.0, petCursorSize / 2.0);
    if (pressed)
        painter.rotate(pressedTilt);
    const QRectF box(-width / 2, -height / 2, width, height);
    // A soft shadow below the hand, then the hand.
    QImage shadow = hand.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    {
        QPainter tint(&shadow);
        // SourceIn keeps the hand's alpha as a mask and replaces its colours with the translucent
        // black.
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(shadow.rect(), QColor::fromRgbF(0, 0, 0, 0.45f));
    }
    painter.drawImage(box.translated(0, 1), shadow);
    painter.drawImage(box, hand);
    painter.end();
    return image;
}

const QCursor& petCursor(bool pressed)
{
    static const auto make = [](bool down) {
        const double ratio = qGuiApp != nullptr ? qGuiApp->devicePixelRatio() : 1;
        const QImage image = petCursorImage(petHandPicture(resourceFolder()), down, ratio);
        if (image.isNull())
            return QCursor(Qt::OpenHandCursor);
        return QCursor(QPixmap::fromImage(image), petCursorSize / 2, petCursorSize / 2);
    };
    static const QCursor open = make(false);
    static const QCursor pressedCursor = make(true);
    return pressed ? pressedCursor : open;
}

} // namespace kelvara::app
