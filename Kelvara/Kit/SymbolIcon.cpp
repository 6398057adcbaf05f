/*
 * Turns symbol names into tinted images. One process-wide store holds the folder, the name table
 * and the finished images, and the table is read on the first lookup. A request goes to the image
 * cache first; on a miss the name is mapped to an SVG file, the file is rendered, and the drawn
 * shape is filled with the colour. Failures along the way lead to a simpler drawing instead of an
 * error, so callers get an image in any case. The store has no lock.
 */
#include "Kelvara/Kit/SymbolIcon.hpp"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

namespace kelvara::app {

namespace {

// Outline glyphs are drawn with a 2-unit stroke on a 24-unit grid; small ones get a heavier stroke so
// they stay legible.
constexpr int heavyStrokeBelow = 16;

struct SymbolStore {
    QString folder;
    bool loaded = false;
    QHash<QString, QString> glyphs; // symbol name → Tabler name
    QHash<QString, QImage> images;
};

SymbolStore& store()
{
    static SymbolStore shared;
    return shared;
}

void loadTable(SymbolStore& symbols)
{
    // Set before the file is opened, so a missing table is not tried again on each lookup; the
    // names then stay empty.
    symbols.loaded = true;
    symbols.glyphs.clear();
    if (symbols.folder.isEmpty())
        symbols.folder = SymbolIcon::defaultFolder();
    QFile file(symbols.folder + QStringLiteral("/symbols.tsv"));
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    while (!file.atEnd()) {
        const QString line = QString::fromUtf8(file.readLine()).trimmed();
        if (line.isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        // Empty parts are dropped, so several tabs in a row separate like one. A line without
        // exactly two fields is ignored.
        const QStringList fields = line.split(QLatin1Char('\t'), Qt::SkipEmptyParts);
        if (fields.size() != 2)
            continue;
        QString name = fields[0].trimmed();
        const QString glyph = fields[1].trimmed();
        // One line can define two names: "leaf(.fill)" loses its 7-character ending, and both
        // "leaf.fill" and "leaf" map to the same glyph. A later line for a name replaces an
        // earlier one.
        if (name.endsWith(QStringLiteral("(.fill)"))) {
            name.chop(7);
            symbols.glyphs.insert(name + QStringLiteral(".fill"), glyph);
        }
        symbols.glyphs.insert(name, glyph);
    }
}

SymbolStore& loadedStore()
{
    SymbolStore& symbols = store();
    if (!symbols.loaded)
        loadTable(symbols);
    return symbols;
}

bool isOutline(const QString& file)
{
    return file.contains(QStringLiteral("/outline/"));
}

QByteArray glyphSource(const QString& file, int pixelSize)
{
    QFile svg(file);
    if (!svg.open(QIODevice::ReadOnly))
        return {};
    QByteArray source = svg.readAll();
    // At 14 pixels an outline glyph gets the 2.5 stroke, at 16 it keeps 2; filled glyphs are left
    // as they are.
    if (isOutline(file) && pixelSize < heavyStrokeBelow)
        source.replace("stroke-width=\"2\"", "stroke-width=\"2.5\"");
    return source;
}

void drawPlainCircle(QPainter& painter, int pixelSize)
{
    // At 24 pixels the stroke is 2.5 and the inset 3 + 1.25 = 4.25, which leaves an ellipse 15.5
    // wide. The black serves as a mask, since image() replaces it with the colour.
    const qreal stroke = pixelSize / 12.0 + 0.5;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::black, stroke));
    painter.setBrush(Qt::NoBrush);
    const qreal inset = pixelSize * 0.125 + stroke / 2;
    painter.drawEllipse(QRectF(inset, inset, pixelSize - 2 * inset, pixelSize - 2 * inset));
}

} // namespace

QString SymbolIcon::defaultFolder()
{
    const QByteArray overridden = qgetenv("KELVARA_RESOURCES");
    if (!overridden.isEmpty())
        return QString::fromLocal8Bit(overridden) + QStringLiteral("/symbols");
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/kelvara/symbols");
}

void SymbolIcon::setFolder(const QString& folder)
{
    SymbolStore& symbols = store();
    symbols.folder = folder;
    // The cache keys do not contain the folder, so images from the old one would otherwise still
    // be found.
    symbols.images.clear();
    loadTable(symbols);
}

QString SymbolIcon::folder()
{
    return loadedStore().folder;
}

QString SymbolIcon::glyphFile(const QString& name)
{
    const SymbolStore& symbols = loadedStore();
    // An unknown name takes the glyph listed for "circle"; if the table lacks that too, the result
    // is empty.
    const QString glyph = symbols.glyphs.value(name, symbols.glyphs.value(QStringLiteral("circle")));
    if (glyph.isEmpty())
        return {};
    if (name.contains(QStringLiteral(".fill"))) {
        // A fill name without a filled file falls through to the outline of the same glyph.
        const QString filled = symbols.folder + QStringLiteral("/filled/") + glyph + QStringLiteral(".svg");
        if (QFile::exists(filled))
            return filled;
    }
    const QString outline = symbols.folder + QStringLiteral("/outline/") + glyph + QStringLiteral(".svg");
    return QFile::exists(outline) ? outline : QString();
}

bool SymbolIcon::available(const QString& name)
{
    return !glyphFile(name).isEmpty();
}

QImage SymbolIcon::image(const QString& name, int pixelSize, const QColor& colour, qreal ratio)
{
    pixelSize = qMax(1, pixelSize);
    ratio = qBound<qreal>(0.5, ratio, 8);
    SymbolStore& symbols = loadedStore();
    // Holds all that changes the pixels, such as "leaf|14|ff808080|2"; a new parameter that
    // affects the drawing must be added here.
    const QString key = name + QLatin1Char('|') + QString::number(pixelSize) + QLatin1Char('|')
        + QString::number(colour.rgba(), 16) + QLatin1Char('|') + QString::number(ratio);
    if (const auto cached = symbols.images.constFind(key); cached != symbols.images.constEnd())
        return *cached;

    const int side = qRound(pixelSize * ratio);
    QImage result(side, side, QImage::Format_ARGB32_Premultiplied);
    result.fill(Qt::transparent);
    {
        // Lives in its own block so that painting has ended before the image is copied into the
        // cache.
        QPainter painter(&result);
        painter.scale(ratio, ratio);
        const QString file = glyphFile(name);
        QSvgRenderer renderer(file.isEmpty() ? QByteArray() : glyphSource(file, pixelSize));
        if (renderer.isValid())
            renderer.render(&painter, QRectF(0, 0, pixelSize, pixelSize));
        else
            drawPlainCircle(painter, pixelSize);
        // SourceIn keeps the coverage already drawn and swaps its colour. The transform is reset
        // first because the rectangle is in device pixels: 21 a side for 14 at ratio 1.5.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.resetTransform();
        painter.fillRect(result.rect(), colour);
    }
    // Set after the painting: a painter on an image with a ratio scales by itself, which would
    // double the explicit scale above.
    result.setDevicePixelRatio(ratio);
    symbols.images.insert(key, result);
    return result;
}

QIcon SymbolIcon::icon(const QString& name, const QColor& colour, int pixelSize)
{
    QIcon result;
    result.addPixmap(QPixmap::fromImage(image(name, pixelSize, colour, 1)));
    result.addPixmap(QPixmap::fromImage(image(name, pixelSize, colour, 2)));
    return result;
}

} // namespace kelvara::app
