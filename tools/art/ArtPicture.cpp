/*
 * Loads an SVG as a picture with its size and marks, and renders it at a chosen factor. Loading
 * reads the file once and gives the same bytes to the renderer, for geometry, and to an XML
 * reader, for the ids of the marks. The loaded picture keeps only its path, so render opens the
 * file again and needs it still in place.
 */
#include "tools/art/ArtPicture.hpp"

#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <cmath>

namespace kelvara::art {

namespace {

struct MarkElement {
    QString id;
    bool round = false;
};

// QSvgRenderer knows the elements but not their ids, so the marks are found in the XML.
std::vector<MarkElement> markElements(const QByteArray& svg)
{
    std::vector<MarkElement> found;
    QXmlStreamReader reader(svg);
    // Malformed XML ends the loop as well, since the reader counts an error as the end.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        // An element without an id gives an empty string and is skipped by the prefix test.
        const QString id = reader.attributes().value(QLatin1String("id")).toString();
        if (!id.startsWith(QLatin1String("mark-")))
            continue;
        const auto tag = reader.name();
        found.push_back({ id, tag == QLatin1String("circle") || tag == QLatin1String("ellipse") });
    }
    return found;
}

} // namespace

std::optional<ArtPicture> loadArtPicture(const QString& path, QString& error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        error = path + QStringLiteral(": cannot be read");
        return std::nullopt;
    }
    const QByteArray svg = file.readAll();
    QSvgRenderer renderer(svg);
    if (!renderer.isValid()) {
        error = path + QStringLiteral(": not a valid SVG");
        return std::nullopt;
    }
    ArtPicture picture;
    picture.path = path;
    picture.name = QFileInfo(path).completeBaseName();
    const QRectF view = renderer.viewBoxF();
    picture.size = view.size();
    // True as soon as the width or the height is zero or less, either of which would leave nothing
    // to scale.
    if (picture.size.isEmpty()) {
        error = path + QStringLiteral(": has no viewBox");
        return std::nullopt;
    }
    for (const MarkElement& element : markElements(svg)) {
        if (!renderer.elementExists(element.id)) {
            error
                = path + QStringLiteral(": mark ") + element.id + QStringLiteral(" is not a drawable shape");
            return std::nullopt;
        }
        // The bounds leave out the transforms of the enclosing groups, so these are applied
        // afterwards to reach the drawing's coordinates.
        const QRectF box
            = renderer.transformForElement(element.id).mapRect(renderer.boundsOnElement(element.id));
        // Drops the five characters of "mark-" and measures from the viewBox's corner: with a
        // viewBox starting at (10, 20), a mark at (12, 25) is kept at (2, 5).
        picture.marks.push_back({ element.id.mid(5), box.translated(-view.topLeft()), element.round });
    }
    return picture;
}

QSize ArtPicture::pixelSize(double factor) const
{
    // Rounds to the nearest pixel but never below one, so that 3 units at 0.1 still give an image
    // that can be painted.
    return { std::max(1, static_cast<int>(std::lround(size.width() * factor))),
        std::max(1, static_cast<int>(std::lround(size.height() * factor))) };
}

QImage ArtPicture::render(double factor) const
{
    QImage image(pixelSize(factor), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(path);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    // Drawing into the whole image stretches the picture by the fraction lost in rounding, so no
    // empty strip is left at an edge.
    renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(image.size())));
    painter.end();
    // Painting uses premultiplied colours; this conversion gives the straight alpha and the byte
    // order that packAtlas copies.
    return image.convertToFormat(QImage::Format_RGBA8888);
}

const Mark* ArtPicture::mark(const QString& markName) const
{
    // The first of several marks with one name wins. The pointer leads into this picture's own
    // list and is valid only while that list is unchanged.
    for (const Mark& m : marks)
        if (m.name == markName)
            return &m;
    return nullptr;
}

} // namespace kelvara::art
