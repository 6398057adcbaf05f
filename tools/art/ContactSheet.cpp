/*
 * Draws a list of pictures onto one sheet twice, on mid grey above and on near black below.
 * Rendering, zoom and positions are worked out before the sheet is created, because its height
 * comes from the layout. Cells and places are parallel lists sharing an index, and the lower half
 * reuses both, shifted down by the height of one half. Within a cell the image goes first, then
 * its marks over it, then the label underneath.
 */
#include "tools/art/ArtOutputs.hpp"

#include <QFont>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kelvara::art {

namespace {

constexpr int sheetWidth = 2400;
constexpr int margin = 16;
constexpr int labelHeight = 22;
constexpr int largestCell = 260; // the label keeps the real size of a picture shown shrunk
constexpr int smallestCell = 100;
const QColor magenta(255, 0, 255);

struct Cell {
    // Points into the caller's vector, which must outlive the cell and not be resized meanwhile.
    const ArtPicture* picture;
    QImage image; // at the picture's own factor
    QSizeF shown;
    double factor;
};

// Mark boxes are in drawing units, so they are scaled by shown width over drawing width. A picture
// 400 units wide at factor 2 renders 800 pixels wide, is shown at 260, and gets a scale of 0.65.
void drawMarks(QPainter& painter, const Cell& cell, QPointF origin)
{
    const double scale = cell.shown.width() / cell.picture->size.width();
    painter.setPen(QPen(magenta, 1.5));
    painter.setBrush(Qt::NoBrush);
    for (const Mark& mark : cell.picture->marks) {
        const QRectF box(origin + mark.box.topLeft() * scale, mark.box.size() * scale);
        // A box under 6 pixels both ways would be a mere blot, so a cross 10 pixels wide marks its
        // centre.
        if (box.width() < 6 && box.height() < 6) {
            const QPointF c = box.center();
            painter.drawLine(c - QPointF(5, 0), c + QPointF(5, 0));
            painter.drawLine(c - QPointF(0, 5), c + QPointF(0, 5));
        } else if (mark.round) {
            painter.drawEllipse(box);
        } else {
            painter.drawRect(box);
        }
    }
}

} // namespace

QImage contactSheet(const std::vector<ArtPicture>& pictures)
{
    std::vector<Cell> cells;
    cells.reserve(pictures.size());
    for (const ArtPicture& picture : pictures) {
        const double factor = pictureFactor(artSet(setOfPath(picture.path)), picture.name);
        QImage image = picture.render(factor);
        QSizeF shown = image.size();
        // A longest side of 520 gives zoom 0.5; 30 gives 3; from 51 to 260 the zoom stays 1.
        const double side = std::max(shown.width(), shown.height());
        // Big pictures shrink to fit; tiny ones grow by whole steps so their pixels can be seen.
        const double zoom
            = side > largestCell ? largestCell / side : std::max(1.0, std::floor(smallestCell / side));
        cells.push_back({ &picture, image, shown * zoom, factor });
    }

    // Lay the cells out in rows once; the dark half repeats the grey half.
    std::vector<QPointF> places;
    double x = margin;
    double y = margin;
    double rowHeight = 0;
    for (const Cell& cell : cells) {
        // At least 190 pixels are reserved so that labels of narrow pictures have room; eleven
        // such cells fit in a row.
        const double width = std::max(cell.shown.width(), 190.0);
        if (x + width + margin > sheetWidth && x > margin) {
            x = margin;
            y += rowHeight + labelHeight + margin;
            rowHeight = 0;
        }
        places.emplace_back(x, y);
        x += width + margin;
        rowHeight = std::max(rowHeight, cell.shown.height());
    }
    // A whole number, so both halves land on the same pixel grid; an empty list still gives 54.
    const int halfHeight = static_cast<int>(y + rowHeight + labelHeight + margin);

    QImage sheet(sheetWidth, 2 * halfHeight, QImage::Format_RGB32);
    QPainter painter(&sheet);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    painter.setFont(font);
    const struct {
        QColor ground;
        QColor text;
    } halves[] = { { QColor(0x80, 0x80, 0x80), QColor(0x10, 0x10, 0x10) },
        { QColor(0x1E, 0x1E, 0x1E), QColor(0xE0, 0xE0, 0xE0) } };
    for (int half = 0; half < 2; ++half) {
        const QPointF offset(0, half * halfHeight);
        painter.fillRect(QRectF(offset, QSizeF(sheetWidth, halfHeight)), halves[half].ground);
        for (std::size_t i = 0; i < cells.size(); ++i) {
            const Cell& cell = cells[i];
            const QPointF at = places[i] + offset;
            painter.drawImage(QRectF(at, cell.shown), cell.image);
            drawMarks(painter, cell, at);
            // Set again for every cell, since drawMarks leaves its magenta pen on the painter.
            painter.setPen(halves[half].text);
            const QString label = QStringLiteral("%1 %2×%3")
                                      .arg(cell.picture->name)
                                      .arg(cell.image.width())
                                      .arg(cell.image.height());
            painter.drawText(QPointF(at.x(), at.y() + cell.shown.height() + 15), label);
        }
    }
    return sheet;
}

} // namespace kelvara::art
