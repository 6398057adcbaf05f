/*
 * Lays out and paints a card's still face in card units; the caller's painter or the render scale
 * decides the final size. layoutFace works out the picture's place and the groups of words, and
 * paintFace draws them from back to front: flat colour, picture, window dusk and frost, words,
 * footer. renderFace does the same into a new image. Stretched pictures and the frost layer are
 * kept in the shared CardPictures under text keys, so a key must name everything its result
 * depends on. Missing pictures are tolerated: the flat colour stays and the words are still laid
 * out.
 */
#include "Kelvara/Cards/SnowCardFace.hpp"

#include "Kelvara/Cards/CardEffects.hpp"
#include "Kelvara/Cards/CardLayout.hpp"
#include "Kelvara/Cards/CardPictures.hpp"

#include <QLinearGradient>

#include <cmath>

namespace kelvara::app {

namespace CardColors {
QColor ink()
{
    return QColor::fromRgbF(0.24f, 0.14f, 0.08f);
}
QColor gold()
{
    return QColor::fromRgbF(0.97f, 0.85f, 0.54f);
}
QColor cream()
{
    return QColor::fromRgbF(0.98f, 0.87f, 0.76f);
}
// The colour beneath the picture, seen wherever the picture is missing, faded or does not reach.
// The switch has no default label, so a compiler that checks enum switches can report a design
// left out; black is returned only for a value outside the enum.
QColor flat(SnowCardDesign design)
{
    switch (design) {
    case SnowCardDesign::windowSnow:
        return QColor::fromRgbF(0.13f, 0.2f, 0.33f);
    case SnowCardDesign::kraft:
        return QColor::fromRgbF(0.78f, 0.62f, 0.43f);
    case SnowCardDesign::nightSky:
        return QColor::fromRgbF(0.08f, 0.11f, 0.25f);
    case SnowCardDesign::snowGlobe:
        return cream();
    }
    return Qt::black;
}
} // namespace CardColors

namespace {

constexpr double W = CardLayout::width;

// Replaces the alpha and does not multiply it, so a colour that is already translucent loses its
// earlier value.
QColor withAlpha(QColor color, double alpha)
{
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

TextStyle handwriting(bool bold, double size, int maxLines, double minScale)
{
    return TextStyle { QString::fromLatin1(handwritingFamily), bold ? QFont::Bold : QFont::Normal, size,
        maxLines, minScale };
}

QString text(const std::optional<std::string>& value)
{
    return value ? QString::fromStdString(*value) : QString();
}

// The picture of the design (window snow: the wallpaper behind the window).
QImage designPicture(const SnowCardFace& face, CardPictures& pictures)
{
    // May return a null image; layoutFace then leaves the picture's rectangle empty and nothing is
    // drawn for it.
    if (face.design == SnowCardDesign::windowSnow)
        return pictures.backdrop(face.wallpaperID);
    return pictures.picture(CardPictures::designPictureName(face.design));
}

// The window-snow, kraft and night-sky words.
FaceTextGroup faceLines(const SnowCardFace& face, const QRectF& box, bool leading, QColor color,
    std::optional<TextShadow> shadow, StackPlace place)
{
    const SnowCardWords& words = face.words;
    const double messageSize = face.size == SnowCardSize::story ? 80 : 72;
    // A missing greeting or sign-off adds no item at all, so the stack holds no empty line for it.
    // With `leading`, greeting and message start at the left side of the text and the sign-off
    // goes to the opposite one; otherwise all are centred.
    std::vector<StackItem> items;
    if (words.greeting)
        items.push_back({ text(words.greeting), handwriting(true, 60, 1, 0.5),
            leading ? LineAlign::leading : LineAlign::center, false, false });
    items.push_back({ QString::fromStdString(words.message), handwriting(false, messageSize, 6, 0.45),
        leading ? LineAlign::leading : LineAlign::center, true, false });
    if (words.signOff)
        items.push_back({ text(words.signOff), handwriting(false, 54, 1, 0.5),
            leading ? LineAlign::trailing : LineAlign::center, false, true });
    return { layoutStack(items, box, 26, place), color, shadow };
}

// The globe card has up to three separate groups, each with its own box. It uses the name for the
// plate and no greeting, whereas faceLines uses the greeting and no name.
std::vector<FaceTextGroup> globeLines(const SnowCardFace& face, const std::optional<QRectF>& globe)
{
    const bool story = face.size == SnowCardSize::story;
    const SnowCardWords& words = face.words;
    const CardLayout::GlobeBoxes boxes = CardLayout::globeBoxes(face.size, globe);
    std::vector<FaceTextGroup> groups;
    std::vector<StackItem> message { { QString::fromStdString(words.message),
        handwriting(false, story ? 80 : 64, 4, 0.4), LineAlign::center, true, false } };
    // On a square card the sign-off shares the message's stack inside the globe; on a story card
    // it gets a box of its own further down. The two conditions exclude each other, so it is not
    // drawn twice.
    if (!story && words.signOff)
        message.push_back(
            { text(words.signOff), handwriting(false, 46, 1, 0.4), LineAlign::center, false, false });
    groups.push_back({ layoutStack(message, boxes.message, 14, StackPlace::center), CardColors::ink(), {} });
    if (words.toName) {
        const std::vector<StackItem> plate { { text(words.toName), handwriting(true, story ? 84 : 40, 1, 0.4),
            LineAlign::center, false, false } };
        groups.push_back({ layoutStack(plate, boxes.plate, 0, StackPlace::center),
            QColor::fromRgbF(0.98f, 0.9f, 0.72f), TextShadow { withAlpha(Qt::black, 0.5), 2, { 0, 1 } } });
    }
    if (story && words.signOff) {
        const std::vector<StackItem> signOff { { text(words.signOff), handwriting(false, 50, 1, 0.4),
            LineAlign::center, false, false } };
        groups.push_back(
            { layoutStack(signOff, boxes.signOff, 0, StackPlace::center), CardColors::ink(), {} });
    }
    return groups;
}

// The font is set per item, since each line of words carries its own fitted font; the colour is
// one for the whole stack. With a shadow this runs twice, first in black on the shadow's layer and
// then in the real colour.
void drawStack(QPainter& painter, const TextStack& stack, const QColor& color)
{
    painter.setPen(color);
    for (const PlacedText& item : stack.items) {
        painter.setFont(item.fit.font);
        for (int line = 0; line < item.fit.lines.size(); ++line)
            painter.drawText(item.baseline(line), item.fit.lines.at(line));
    }
}

void drawGroup(QPainter& painter, const FaceTextGroup& group)
{
    if (group.stack.items.empty())
        return;
    // The margin leaves room for the blur, so it is not cut off at the layer's edge: radius 10
    // gives ceil(20) + 4 = 24 on each side, radius 14 gives 32.
    if (group.shadow) {
        // The words alone on a layer around them, whose blurred alpha is the shadow.
        const int grow = static_cast<int>(std::ceil(2 * group.shadow->radius)) + 4;
        const QRect area = group.stack.bounds.toAlignedRect().adjusted(-grow, -grow, grow, grow);
        QImage layer(area.size(), QImage::Format_ARGB32_Premultiplied);
        layer.fill(Qt::transparent);
        {
            QPainter words(&layer);
            words.setRenderHint(QPainter::TextAntialiasing);
            words.setRenderHint(QPainter::Antialiasing);
            // Moves the layer's origin to the area's corner, so the words can be drawn with the
            // same card coordinates as on the card itself.
            words.translate(-area.topLeft());
            drawStack(words, group.stack, Qt::black);
        }
        // The inner painter has ended by now, so the layer is complete when its pixels are read.
        // The shadow goes down before the words, shifted by its offset.
        const QImage shade
            = CardEffects::shadow(layer, layer.rect(), group.shadow->color, group.shadow->radius);
        painter.drawImage(QPointF(area.topLeft()) + group.shadow->offset, shade);
    }
    drawStack(painter, group.stack, group.color);
}

// The picture stretched to its rectangle (whole points) and faded, made once per picture and size while
// the card is open, so a face costs one plain copy of it.
void drawPicture(QPainter& painter, CardPictures& pictures, const QString& name, const QImage& picture,
    const QRectF& rect, std::optional<double> fade)
{
    if (picture.isNull() || rect.isEmpty())
        return;
    const QRect whole(rect.topLeft().toPoint(), rect.size().toSize());
    // The key holds name, size and whether there is a fade, but not how strong it is, so one name
    // and size must go with one strength. A picture `wall-a` at 1080 × 1000 with a fade becomes
    // `fitted-wall-a-1080x1000-faded`.
    const QString key = QStringLiteral("fitted-%1-%2x%3%4")
                            .arg(name)
                            .arg(whole.width())
                            .arg(whole.height())
                            .arg(fade ? QStringLiteral("-faded") : QString());
    const QImage fitted = pictures.derived(key, [&] {
        QImage scaled = picture.scaled(whole.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                            .convertToFormat(QImage::Format_ARGB32_Premultiplied);
        // Fading changes the pixels in place, so it works on the scaled copy and leaves the source
        // picture as it was.
        if (fade)
            CardEffects::fadeEdges(scaled, *fade);
        return scaled;
    });
    painter.drawImage(whole.topLeft(), fitted);
}

// The frost around the window: from the frost picture's top and bottom on a square card, enlarged
// 1.16 times about the centre and kept only in the band along the edges.
QImage frostLayer(const QImage& frost, SnowCardSize size)
{
    const double H = CardLayout::height(size);
    const QSize canvas(static_cast<int>(W), static_cast<int>(H));
    QImage composed(canvas, QImage::Format_ARGB32_Premultiplied);
    composed.fill(Qt::transparent);
    {
        QPainter painter(&composed);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        if (size == SnowCardSize::story) {
            painter.drawImage(QRectF(0, 0, W, H), frost);
        } else {
            // A square card is too short for the whole frost picture, so it is scaled to the
            // card's width and only its two ends are used. A 1080 × 1920 picture keeps its height,
            // and the bottom piece starts at row 1920 − 620 = 1300.
            const double h1 = frost.height() * W / frost.width();
            const QImage scaled = frost.scaled(QSize(static_cast<int>(W), static_cast<int>(std::lround(h1))),
                Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const int piece = 620;
            // Held at 0 for a picture that comes out shorter than one piece.
            const int from = std::max(0, scaled.height() - piece);
            // The bottom piece fills rows 460 to 1080. The top piece, drawn over it, fills 0 to
            // 620, so they share 160 rows; 460/620, about 0.74, is the point in the top piece
            // where the shared rows begin, and the fade there hides the seam.
            painter.drawImage(QPointF(0, 460), scaled.copy(0, from, scaled.width(), piece));
            QImage top = scaled.copy(0, 0, scaled.width(), piece)
                             .convertToFormat(QImage::Format_ARGB32_Premultiplied);
            CardEffects::fadeBottom(top, 460.0 / piece);
            painter.drawImage(QPointF(0, 0), top);
        }
    }
    QImage layer(canvas, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter painter(&layer);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // Read from the last call to the first: the centre moves to the origin, the picture is
        // enlarged, and the centre moves back. On a card 1080 wide the left edge lands at 540 −
        // 540 × 1.16 = −86.4, so the outermost frost falls off the card.
        painter.translate(W / 2, H / 2);
        painter.scale(1.16, 1.16);
        painter.translate(-W / 2, -H / 2);
        painter.drawImage(0, 0, composed);
    }
    // Runs after the enlargement, so the band is measured on the finished card and not on the
    // smaller picture; the painter's scope has closed before the pixels are changed.
    CardEffects::keepEdgeBand(layer, 18, 112);
    return layer;
}

void paintBackground(
    QPainter& painter, const SnowCardFace& face, CardPictures& pictures, const FaceLayout& layout)
{
    const double H = CardLayout::height(face.size);
    painter.fillRect(QRectF(0, 0, W, H), CardColors::flat(face.design));
    const QImage picture = designPicture(face, pictures);
    // Includes the wallpaper's ID for window snow, so the stretched pictures of different
    // wallpapers do not share a cache entry.
    const QString name = face.design == SnowCardDesign::windowSnow
        ? QStringLiteral("wall-") + face.wallpaperID
        : CardPictures::designPictureName(face.design);
    if (layout.picture)
        drawPicture(
            painter, pictures, name, picture, *layout.picture, CardLayout::edgeFade(face.design, face.size));
    if (face.design != SnowCardDesign::windowSnow)
        return;
    // Darkens the lower part of the window: nothing down to 0.42 of the height (806 on a story
    // card 1920 high), then rising evenly to 62 % black at the bottom. It covers the picture but
    // lies under the frost and the words.
    QLinearGradient dusk(0.5 * W, 0.42 * H, 0.5 * W, H);
    dusk.setColorAt(0, Qt::transparent);
    dusk.setColorAt(1, withAlpha(Qt::black, 0.62));
    painter.fillRect(QRectF(0, 0, W, H), dusk);
    const QImage frost = pictures.picture(QStringLiteral("card-frost"));
    // Without the frost picture the window is simply drawn without frost. The check also keeps the
    // division by its width in frostLayer valid.
    if (frost.isNull() || frost.width() <= 0)
        return;
    // The layer depends only on the card's size, not on the wallpaper, so all wallpapers share one
    // entry per size.
    const QString key = QStringLiteral("frost-layer-") + QLatin1String(SnowCardSizes::toString(face.size));
    painter.drawImage(0, 0, pictures.derived(key, [&] { return frostLayer(frost, face.size); }));
}

QColor footerColor(SnowCardDesign design)
{
    switch (design) {
    case SnowCardDesign::windowSnow:
        return withAlpha(QColor::fromRgbF(0.17f, 0.23f, 0.3f), 0.4);
    case SnowCardDesign::nightSky:
        return withAlpha(Qt::white, 0.4);
    case SnowCardDesign::kraft:
    case SnowCardDesign::snowGlobe:
        break;
    }
    return withAlpha(CardColors::ink(), 0.4);
}

} // namespace

FaceLayout layoutFace(const SnowCardFace& face, CardPictures& pictures)
{
    // The picture's rectangle comes first because the text box and the globe's boxes are worked
    // out from it; without a picture it stays empty and they get none.
    FaceLayout layout;
    const QImage picture = designPicture(face, pictures);
    if (!picture.isNull())
        layout.picture = CardLayout::pictureRect(face.design, face.size, QSizeF(picture.size()));
    layout.footer = face.footer && !face.plain;
    // A plain face has only its background: no groups, no footer, and the text box keeps its
    // default.
    if (face.plain)
        return layout;
    const QRectF box = CardLayout::textBox(face.design, face.size, layout.picture);
    layout.textBox = box;
    switch (face.design) {
    case SnowCardDesign::windowSnow:
        layout.groups.push_back(faceLines(face, box, false, Qt::white,
            TextShadow { withAlpha(Qt::black, 0.55), 10, { 0, 3 } }, StackPlace::bottom));
        break;
    case SnowCardDesign::kraft:
        layout.groups.push_back(faceLines(face, box, true, CardColors::ink(), {}, StackPlace::center));
        break;
    // The shadow has no offset and a warm colour, so it acts as a glow around the golden words.
    case SnowCardDesign::nightSky:
        layout.groups.push_back(faceLines(face, box, false, CardColors::gold(),
            TextShadow { withAlpha(QColor::fromRgbF(1, 0.8f, 0.4f), 0.45), 14, { 0, 0 } },
            StackPlace::center));
        break;
    case SnowCardDesign::snowGlobe:
        layout.groups = globeLines(face, layout.picture);
        break;
    }
    return layout;
}

// Draws in card units, from the origin to the card's full width and height; the caller sets the
// scale beforehand. Save and restore give the painter back with its own hints, clip, pen and font.
void paintFace(QPainter& painter, const SnowCardFace& face, CardPictures& pictures)
{
    const FaceLayout layout = layoutFace(face, pictures);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const double H = CardLayout::height(face.size);
    // Intersecting keeps a clip the caller has already set, while shadows and pictures that reach
    // past the card are cut at its edge.
    painter.setClipRect(QRectF(0, 0, W, H), Qt::IntersectClip);
    paintBackground(painter, face, pictures, layout);
    for (const FaceTextGroup& group : layout.groups)
        drawGroup(painter, group);
    if (layout.footer) {
        QFont font;
        font.setWeight(QFont::Medium);
        font.setPixelSize(26);
        painter.setFont(font);
        painter.setPen(footerColor(face.design));
        painter.drawText(CardLayout::footerBox(face.size), Qt::AlignRight | Qt::AlignBottom,
            QString::fromUtf8(footerText));
    }
    painter.restore();
}

QImage renderFace(const SnowCardFace& face, CardPictures& pictures, double scale)
{
    // Rounds up so no part of the card is lost, but takes off a tiny amount first: a product like
    // 228.00000000000003 would otherwise give 229 pixels and an extra column.
    const QSize size(static_cast<int>(std::ceil(W * scale - 1e-9)),
        static_cast<int>(std::ceil(CardLayout::height(face.size) * scale - 1e-9)));
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // An empty size, as with a scale of 0, or a failed allocation gives a null image, which
    // callers must check for; the preview then paints nothing.
    if (image.isNull())
        return {};
    // New image memory is not initialised, and rounding up can leave the last row or column only
    // partly covered by the card, so black lies beneath everything.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.scale(scale, scale);
    paintFace(painter, face, pictures);
    return image;
}

} // namespace kelvara::app
