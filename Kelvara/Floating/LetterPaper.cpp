/*
 * Paints the letter sheet for a letter time and composes the finished picture from it.
 * LetterPaper::paint asks LetterClock::paper for the progress values, then works down the column
 * with a running y that grows by each block's height, shown or not, so nothing shifts while the
 * letter is being written. The stamps come last, at fixed places or beside the signature.
 * LetterImage::render creates the image and calls LetterImage::paint, which layers night sky,
 * shadow and the same sheet at its final time. The helpers that turn, clip or fade save the
 * painter and restore it, except turnAbout(), which relies on its caller for that.
 */
#include "Kelvara/Floating/LetterPaper.hpp"

#include "Kelvara/Floating/LetterPictures.hpp"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace kelvara::app {

namespace {

constexpr double columnLeft = 52;
constexpr double columnTop = 100;
// The sheet's width less the left margin of 52 and a right margin of 46, which leaves 322.
constexpr double columnWidth = 420 - 52 - 46;
constexpr double itemSpacing = 9;
constexpr double extraLineSpacing = 2;
constexpr double baseSize = 17;

QFont serif(double size, QFont::Weight weight)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setStyleHint(QFont::Serif);
    // Pixel sizes are whole numbers, so 5.6 and 6.4 both become 6. The floor of 1 is there because
    // Qt rejects a size of zero or less.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(size))));
    font.setWeight(weight);
    return font;
}

QFont postscriptFont()
{
    QFont font = handwriting(Hand::regular, baseSize - 1);
    font.setItalic(true);
    return font;
}

// Scales the colour's own alpha, so a translucent ink stays translucent at full opacity. The clamp
// lets callers pass values outside 0 to 1, as drawWords() does.
QColor faded(QColor colour, double opacity)
{
    colour.setAlphaF(static_cast<float>(colour.alphaF() * std::clamp(opacity, 0.0, 1.0)));
    return colour;
}

// Lays the text out in lines `width` wide with the extra spacing; returns its height.
double layOut(QTextLayout& layout, double width)
{
    QTextOption option(Qt::AlignLeft);
    // A word wider than the column is broken inside instead of running past the edge.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    const QFontMetricsF metrics(layout.font());
    const double line = metrics.height() + extraLineSpacing;
    double y = 0;
    layout.beginLayout();
    // createLine() returns an invalid line once the text is used up, and has to be called between
    // beginLayout() and endLayout().
    for (QTextLine each = layout.createLine(); each.isValid(); each = layout.createLine()) {
        each.setLineWidth(width);
        each.setPosition(QPointF(0, y));
        y += line;
    }
    layout.endLayout();
    // The spacing belongs between lines, so the last one is taken off again: three lines measure
    // three font heights plus 4. The maximum keeps a layout without lines at 0.
    return std::max(0.0, y - extraLineSpacing);
}

// The words as one text, each in the ink at its own opacity; hidden words keep their place.
double drawWords(QPainter& painter, const QStringList& words, double revealed, double top)
{
    // The full text is laid out at every t, so line breaks stay put while the words appear.
    QString text;
    QList<QTextLayout::FormatRange> formats;
    formats.reserve(words.size());
    // One line separator ends the line and the second leaves a blank one, which sets the body's
    // lines apart as paragraphs.
    const QString paragraph(2, QChar(QChar::LineSeparator));
    for (qsizetype i = 0; i < words.size(); ++i) {
        if (i > 0)
            text += QLatin1Char(' ');
        QString word = words[i];
        word.replace(QLatin1Char('\n'), paragraph);
        QTextLayout::FormatRange range;
        range.start = static_cast<int>(text.size());
        range.length = static_cast<int>(word.size());
        // With revealed at 3.4, words 0 to 2 are fully inked, word 3 has opacity 0.4 and word 4 is
        // still invisible. A word that holds a line feed is one range, so the parts on both sides
        // of the break fade in together.
        range.format.setForeground(faded(LetterPaper::ink, revealed - static_cast<double>(i)));
        // Consecutive spaces in the body produce empty words. They get no format, but their
        // separating space still counts in the layout.
        if (range.length > 0)
            formats.append(range);
        text += word;
    }
    QTextLayout layout(text, handwriting(Hand::regular, baseSize));
    layout.setFormats(formats);
    const double height = layOut(layout, columnWidth);
    painter.setPen(Qt::transparent);
    layout.draw(&painter, QPointF(columnLeft, top));
    return height;
}

// A single line of text at the column's left edge; returns its height.
double drawLine(QPainter& painter, const QString& text, const QFont& font, const QColor& colour, double top)
{
    // The height is returned even for a fully transparent colour, which reserves the line's place
    // before it shows. drawText() takes the baseline, hence the added ascent.
    const QFontMetricsF metrics(font);
    if (colour.alphaF() > 0) {
        painter.setFont(font);
        painter.setPen(colour);
        painter.drawText(QPointF(columnLeft, top + metrics.ascent()), text);
    }
    return metrics.height();
}

void drawSignature(QPainter& painter, double progress, double top)
{
    const QFont font = handwriting(Hand::bold, 34);
    const QFontMetricsF metrics(font);
    const QString name = QObject::tr("Santa");
    const double width = metrics.horizontalAdvance(name);
    const double textTop = top + 2;
    if (progress > 0) {
        // The saved state takes the clip away again; otherwise the flourish and later drawing
        // would be cut to the name's uncovered part.
        painter.save();
        // The name is uncovered from left to right as if written.
        painter.setClipRect(QRectF(columnLeft, textTop, width * progress, metrics.height()));
        painter.setFont(font);
        painter.setPen(LetterPaper::signatureRed);
        painter.drawText(QPointF(columnLeft, textTop + metrics.ascent()), name);
        painter.restore();
    }
    // The flourish uses the last 40 percent of the progress: nothing up to 0.6, half the stroke at
    // 0.8, all of it at 1.
    const double stroke = std::max((progress - 0.6) / 0.4, 0.0);
    if (stroke <= 0)
        return;
    // The box is 16 high and ends 10 below the text's line box, so the stroke runs under the name.
    const QRectF box(columnLeft + 6, textTop + metrics.height() - 16 + 10, 110, 16);
    QPen pen(LetterPaper::signatureRed, 2, Qt::SolidLine, Qt::RoundCap, Qt::MiterJoin);
    pen.setMiterLimit(10);
    painter.save();
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(trimmedPath(flourishPath(box), stroke));
    painter.restore();
}

// Draws centred lines of text around a centre, one under the other.
void drawCentredLines(QPainter& painter, QPointF centre, const std::vector<std::pair<QString, QFont>>& lines,
    const QColor& colour)
{
    // The total height is needed before the first line is drawn, because the block is centred
    // vertically as a whole.
    double total = 0;
    for (const auto& [text, font] : lines)
        total += QFontMetricsF(font).height();
    double y = centre.y() - total / 2;
    painter.setPen(colour);
    for (const auto& [text, font] : lines) {
        const QFontMetricsF metrics(font);
        painter.setFont(font);
        painter.drawText(
            QPointF(centre.x() - metrics.horizontalAdvance(text) / 2, y + metrics.ascent()), text);
        y += metrics.height();
    }
}

// Turns the painter about a centre by degrees and scales it there.
void turnAbout(QPainter& painter, QPointF centre, double degrees, double scale)
{
    // The last call acts on the coordinates first: the centre moves to the origin, is scaled and
    // turned there, and moves back. The centre itself stays fixed, and the change lasts until the
    // caller restores the painter.
    painter.translate(centre);
    painter.rotate(degrees);
    painter.scale(scale, scale);
    painter.translate(-centre);
}

void drawNiceList(QPainter& painter, const LetterClock::Paper& clock, double rowRight, double rowMiddle)
{
    if (clock.stamp <= 0)
        return;
    const QImage picture = letterPicture(QStringLiteral("letter-approved"));
    const double width = 112;
    const double height = std::max(fittedHeight(picture, width), 40.0);
    // Places the picture's right edge 6 inside the row: with the column ending at 374, the centre
    // lies at 374 - 56 - 6 = 312.
    const QPointF centre(rowRight - width / 2 - 6, rowMiddle + 6);
    painter.save();
    // setOpacity() replaces the old value, so multiplying by the current one keeps a fade the
    // caller has set for the whole sheet.
    painter.setOpacity(painter.opacity() * 0.9 * clock.stamp);
    turnAbout(painter, centre, -8, clock.stampScale);
    drawFitted(painter, picture, QRectF(centre.x() - width / 2, centre.y() - height / 2, width, height));
    drawCentredLines(painter, centre + QPointF(9, 0),
        { { QObject::tr("Nice List"), handwriting(Hand::bold, 14) },
            { QObject::tr("approved"), handwriting(Hand::regular, 10) } },
        LetterPaper::stampGreen);
    painter.restore();
}

// The postage stamp is there from the start; the postmark appears once clock.stamp leaves 0,
// shrinking from 1.4 times its size to 1 as it fades in.
void drawStamps(QPainter& painter, const LetterModel& model, const LetterClock::Paper& clock)
{
    const QImage stamp = letterPicture(QStringLiteral("letter-stamp"));
    const double stampHeight = fittedHeight(stamp, 54);
    drawFitted(painter, stamp, QRectF(360 - 27, 64 - stampHeight / 2, 54, stampHeight));
    if (clock.stamp <= 0)
        return;
    const QImage postmark = letterPicture(QStringLiteral("letter-postmark"));
    const double height = fittedHeight(postmark, 140);
    // At 140 wide the postmark spans x from 242 to 382 before it is turned and so reaches across
    // the postage stamp's 333 to 387. It has to be drawn after the stamp to lie on top.
    const QPointF centre(312, 88);
    painter.save();
    painter.setOpacity(painter.opacity() * clock.stamp);
    turnAbout(painter, centre, -9, clock.stampScale);
    drawFitted(painter, postmark, QRectF(centre.x() - 70, centre.y() - height / 2, 140, height));
    // The words sit in the ring on the postmark's left.
    drawCentredLines(painter, centre - QPointF(37, 0),
        { { QObject::tr("NORTH POLE"), serif(5.6, QFont::Bold) },
            { QObject::tr("POST"), serif(5.6, QFont::Bold) },
            { model.postmarkDate(), serif(6.4, QFont::Black) } },
        LetterPaper::postmarkRed);
    painter.restore();
}

} // namespace

QPainterPath flourishPath(const QRectF& box)
{
    const double midY = box.center().y();
    const double maxX = box.right();
    const double minX = box.left();
    // The fractions are of the right edge's x: in the flourish's own frame its left edge is 0.
    const auto x = [&](double fraction) { return minX + fraction * (maxX - minX); };
    QPainterPath path(QPointF(minX, midY + 3));
    // Control points below and above the box pull the line into a wave. The two curves join at 62
    // percent of the width, just above the middle, and the second ends at the right edge's middle.
    path.cubicTo(
        QPointF(x(0.2), box.bottom() + 4), QPointF(x(0.4), box.top() - 4), QPointF(x(0.62), midY - 1));
    path.cubicTo(QPointF(x(0.78), box.bottom() + 2), QPointF(x(0.9), box.top()), QPointF(maxX, midY));
    return path;
}

QPainterPath trimmedPath(const QPainterPath& path, double fraction)
{
    QPainterPath trimmed;
    // pointAtPercent() accepts 0 to 1, so the fraction is limited first. Zero and an empty path
    // both give an empty result.
    fraction = std::clamp(fraction, 0.0, 1.0);
    if (fraction <= 0 || path.isEmpty())
        return trimmed;
    // The count is the same for any fraction, so a short part gets finer segments. At fraction
    // 0.5, step 32 samples the path at 0.25.
    constexpr int steps = 64;
    trimmed.moveTo(path.pointAtPercent(0));
    for (int i = 1; i <= steps; ++i)
        trimmed.lineTo(path.pointAtPercent(fraction * i / steps));
    return trimmed;
}

namespace LetterPaper {

void paint(QPainter& painter, const LetterModel& model, double t)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    drawFitted(painter, letterPicture(QStringLiteral("letter-paper")), QRectF(QPointF(0, 0), size));

    const SantaLetters::Written& letter = model.letter();
    const LetterClock::Paper clock = LetterClock::paper(t, model.wordCount());
    const bool signedOff = t >= LetterClock::signOffAt(model.wordCount());
    double y = columnTop;
    // The greeting appears in one go when revealed passes -1, which is one word's time (1/18 s)
    // before the first word begins to fade in.
    y += drawLine(painter, QString::fromStdString(letter.greeting), handwriting(Hand::bold, baseSize + 1),
             faded(ink, clock.revealed > -1 ? 1 : 0), y)
        + itemSpacing;
    y += drawWords(painter, model.words(), clock.revealed, y) + itemSpacing;
    y += drawLine(painter, QString::fromStdString(letter.signOff), handwriting(Hand::regular, baseSize),
             faded(ink, signedOff ? 1 : 0), y)
        + itemSpacing;

    // drawSignature() returns no height, so the row is measured here with the same font and size;
    // changing one means changing the other. The extra 4 covers the 2 points the name is set down
    // and leaves 2 below.
    const double rowHeight = QFontMetricsF(handwriting(Hand::bold, 34)).height() + 4;
    drawSignature(painter, clock.signature, y);
    if (letter.niceList)
        drawNiceList(painter, clock, columnLeft + columnWidth, y + rowHeight / 2);
    y += rowHeight + itemSpacing;

    if (clock.postscript > 0) {
        QTextLayout postscript(QString::fromStdString(letter.postscript), postscriptFont());
        // Wrapped 64 narrower than the body, at 258. The returned height is dropped because
        // nothing is placed below the postscript.
        layOut(postscript, columnWidth - 64);
        painter.setPen(faded(ink, clock.postscript));
        postscript.draw(&painter, QPointF(columnLeft, y));
    }
    drawStamps(painter, model, clock);
    painter.restore();
}

// Independent of the letter time: the whole text is returned even while the sheet is still being
// written. It takes the body's lines, not the word list, so the words' joining line feeds do not
// get in.
QString spokenText(const LetterModel& model)
{
    const SantaLetters::Written& letter = model.letter();
    QStringList parts { QString::fromStdString(letter.greeting) };
    for (const std::string& line : letter.body)
        parts.append(QString::fromStdString(line));
    parts << QString::fromStdString(letter.signOff) << QStringLiteral("Santa")
          << QString::fromStdString(letter.postscript);
    return parts.join(QLatin1Char(' '));
}

} // namespace LetterPaper

QImage softShadow(const QImage& shape, double radius, double opacity)
{
    // Rounded up so the blur has whole pixels to spread into: a radius of 7.5 gives 8 on each
    // side.
    const int room = static_cast<int>(std::ceil(radius));
    QImage padded(shape.width() + 2 * room, shape.height() + 2 * room, QImage::Format_ARGB32_Premultiplied);
    padded.fill(Qt::transparent);
    {
        // The inner block ends the painter before the image is read for scaling.
        QPainter painter(&padded);
        painter.drawImage(room, room, shape);
        // SourceIn keeps the shape's alpha and swaps its colours for black, multiplied by the
        // opacity of the fill.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(padded.rect(), QColor::fromRgbF(0, 0, 0, static_cast<float>(opacity)));
    }
    // Down and up again with smoothing: a cheap blur that is plenty for a shadow.
    const double factor = std::max(1.0, radius / 2);
    // For a 420 by 560 shape and radius 7.5 the padded 436 by 576 shrinks by 3.75 to 116 by 153. A
    // side is kept at 1 or more because an empty size would give a null image. Up to radius 2 the
    // factor is 1 and the size does not change.
    const QSize small(std::max(1, static_cast<int>(padded.width() / factor)),
        std::max(1, static_cast<int>(padded.height() / factor)));
    return padded.scaled(small, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
        .scaled(padded.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

namespace LetterImage {

std::vector<SnowDot> snowDots(double width, double height)
{
    std::vector<SnowDot> dots;
    dots.reserve(260);
    // The fixed seed makes the sky repeatable: the same box gives the same dots in every picture.
    std::uint64_t s = 7;
    for (int i = 0; i < 260; ++i) {
        // Unsigned arithmetic wraps at 64 bits, which the generator relies on. The four values
        // below are cut from separate bit ranges of the one state, so each dot needs a single
        // step.
        s = s * 6364136223846793005ULL + 1442695040888963407ULL;
        SnowDot dot;
        // A byte scaled to 1.5 to 5.5; the opacity below is scaled the same way to 0.35 to 0.85.
        dot.radius = static_cast<double>(s & 0xFF) / 255 * 4 + 1.5;
        dot.x = static_cast<double>((s >> 40) & 0xFFFF) / 65535 * width;
        dot.y = static_cast<double>((s >> 20) & 0xFFFF) / 65535 * height;
        dot.opacity = static_cast<double>((s >> 8) & 0xFF) / 255 * 0.5 + 0.35;
        dots.push_back(dot);
    }
    return dots;
}

void paintNight(QPainter& painter, const QRectF& box)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient night(box.topLeft(), box.bottomLeft());
    night.setColorAt(0, QColor::fromRgbF(0.10f, 0.16f, 0.30f));
    night.setColorAt(1, QColor::fromRgbF(0.22f, 0.32f, 0.50f));
    painter.fillRect(box, night);
    painter.setPen(Qt::NoPen);
    for (const SnowDot& dot : snowDots(box.width(), box.height())) {
        painter.setBrush(QColor::fromRgbF(1, 1, 1, static_cast<float>(dot.opacity)));
        // The dot's x and y are the top-left corner of its square, not its centre, so the square's
        // side is twice the radius.
        painter.drawEllipse(QRectF(box.left() + dot.x, box.top() + dot.y, 2 * dot.radius, 2 * dot.radius));
    }
    painter.restore();
}

void paint(QPainter& painter, const LetterModel& model)
{
    const QRectF whole(0, 0, size.width(), size.height());
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    paintNight(painter, whole);

    // The finished sheet, turned a little, with its shadow, 2.4 times its size in the middle.
    constexpr double scale = 2.4;
    const QSizeF sheet = LetterPaper::size;
    // Read from the last call up: the sheet's middle moves to the origin, is turned and enlarged
    // there, then set on the image's centre. At 2.4 times, 420 by 560 becomes 1008 by 1344, which
    // leaves 96 at the sides and 128 above and below before the turn.
    painter.translate(whole.center());
    painter.scale(scale, scale);
    painter.rotate(-1.5);
    painter.translate(-sheet.width() / 2, -sheet.height() / 2);
    const QImage paper = letterPicture(QStringLiteral("letter-paper"));
    // The shadow takes its shape from the paper picture, so without that picture it is left out
    // and the text is still painted.
    if (!paper.isNull()) {
        const QImage shape = paper.scaled(sheet.toSize(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        // Lengths here are in sheet points and grow by 2.4 with the painter, so dividing first
        // gives a blur of 18 and a drop of 10 in image pixels.
        const QImage shadow = softShadow(shape, 18 / scale, 0.4);
        const double room = (shadow.width() - shape.width()) / 2.0;
        painter.drawImage(QPointF(-room, -room + 10 / scale), shadow);
    }
    LetterPaper::paint(painter, model, LetterClock::everything);
    painter.restore();
}

QImage render(const LetterModel& model)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // An image that could not be allocated is null and cannot be painted on; the caller receives
    // it as the sign of failure.
    if (image.isNull())
        return image;
    // A new QImage holds undefined pixels, so it is cleared before anything is blended onto it.
    image.fill(Qt::transparent);
    QPainter painter(&image);
    paint(painter, model);
    painter.end();
    return image;
}

} // namespace LetterImage
} // namespace kelvara::app
