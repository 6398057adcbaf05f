/*
 * Measures, lays out and paints the note card. Size, header position, line list and painting all
 * go through layoutText(), so the window is sized for the very line breaks that are painted. The
 * text is laid out anew each time and only the picture is kept. A left click released on the card
 * calls the close callback.
 */
#include "Kelvara/Floating/QuoteCardView.hpp"

#include "Kelvara/Drawers/PictureLoader.hpp"
#include "Kelvara/Drawers/ResourceLocator.hpp"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegularExpression>
#include <QTextLayout>

#include <cmath>

namespace kelvara::app {

namespace {

constexpr double sidePadding = 44;
constexpr double topPadding = 18;
// The picture's red band and its gold rules fill its top 54 pt: that strip is drawn unstretched and
// the header always sits below it.
constexpr double bandHeight = 54;
constexpr double bottomPadding = 8;
constexpr double rowSpacing = 10;
constexpr double lineSpacing = 3;
const QString header = QStringLiteral("A note from Santa");
// Invisible and without width; it forbids a line break where it stands.
const QChar wordJoiner(0x2060);

QFont serif(double pixelSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    // Lets Qt pick another serif face where this family is not installed.
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setWeight(weight);
    return font;
}

double textWidth()
{
    // 340 - 2 * 44 = 252, used for both the header and the text.
    return FloatingPlacement::quoteCardSize.width - 2 * sidePadding;
}

// Lays the text out in centred lines, a line feed starting a new line; returns its height.
double layoutText(QTextLayout& layout)
{
    QString text = layout.text();
    // The pair goes first, or the next replacement would leave a stray carriage return before each
    // break. QTextLayout starts a new line at a line separator, not at a line feed.
    text.replace(QStringLiteral("\r\n"), QString(QChar::LineSeparator));
    text.replace(QLatin1Char('\n'), QChar::LineSeparator);
    // An address is one word: no break after its slashes.
    static const QRegularExpression address(QStringLiteral("\\S+://\\S+"));
    QList<QRegularExpressionMatch> found;
    for (auto match = address.globalMatch(text); match.hasNext();)
        found.prepend(match.next()); // last first, so earlier positions stay put
    for (const QRegularExpressionMatch& match : found) {
        QString joined = match.captured();
        joined.replace(QLatin1Char('/'), QStringLiteral("/") + wordJoiner);
        text.replace(match.capturedStart(), match.capturedLength(), joined);
    }
    layout.setText(text);
    QTextOption option(Qt::AlignHCenter);
    // An address wider than the line is still broken somewhere, so it can't run out of the card.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.setFont(QuoteCardView::textFont());
    const QFontMetricsF metrics(QuoteCardView::textFont());
    double y = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(textWidth());
        line.setPosition(QPointF(0, y));
        y += metrics.height() + lineSpacing;
    }
    layout.endLayout();
    // The gap after the last line is taken off: three lines take three heights and two gaps of 3.
    return std::max(0.0, y - lineSpacing);
}

double headerHeight()
{
    return QFontMetricsF(QuoteCardView::headerFont()).height();
}

} // namespace

QuoteCardView::QuoteCardView(QString text, std::function<void()> close, QWidget* parent)
    : QWidget(parent)
    , text_(std::move(text))
    , close_(std::move(close))
{
    setAccessibleName(header + QStringLiteral(": ") + text_);
    // Leaves the corners outside the rounded card see-through.
    setAttribute(Qt::WA_TranslucentBackground);
    setCursor(Qt::PointingHandCursor);
}

QFont QuoteCardView::headerFont()
{
    QFont font = serif(headerSize, QFont::DemiBold);
    font.setCapitalization(QFont::AllUppercase);
    font.setLetterSpacing(QFont::AbsoluteSpacing, 1.2);
    return font;
}

QFont QuoteCardView::textFont()
{
    return serif(textSize, QFont::Medium);
}

PanelSize QuoteCardView::sizeFor(const QString& text)
{
    QTextLayout layout(text);
    // Adds up the tallest case, with the header as high as it may go. With a header 14 high, a
    // text of 100 needs 58 + 14 + 10 + 100 + 8 = 190 and keeps the card at 222, while a text of
    // 150 needs 240. Rounding up keeps a fraction of a pixel from being cut.
    const double needed
        = minimumHeaderTop() + headerHeight() + rowSpacing + layoutText(layout) + bottomPadding;
    const PanelSize card = FloatingPlacement::quoteCardSize;
    return { card.width, std::max(card.height, std::ceil(needed)) };
}

double QuoteCardView::headerTop(const QString& text, double cardHeight)
{
    QTextLayout layout(text);
    return headerTopFor(layoutText(layout), cardHeight);
}

double QuoteCardView::headerTopFor(double textHeight, double cardHeight)
{
    const double stack = headerHeight() + rowSpacing + textHeight;
    // The stack sits centred in the room between the paddings, never higher than below the band.
    const double room = cardHeight - topPadding - bottomPadding;
    // With a header of 14 and a text of 50 on a card of 222, the stack is 74 and the room 196, so
    // the header starts at 18 + 61 = 79. A text of 150 on a card of 240 would give 38, which the
    // band's limit raises to 58.
    return std::max(minimumHeaderTop(), topPadding + (room - stack) / 2);
}

double QuoteCardView::minimumHeaderTop()
{
    return bandHeight + 4;
}

QStringList QuoteCardView::lines(const QString& text)
{
    QTextLayout layout(text);
    layoutText(layout);
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        // The joiners and the line separator at the end were put in for the layout, so they are
        // taken out of what the caller sees.
        lines.append(layout.text().mid(line.textStart(), line.textLength()).remove(wordJoiner).trimmed());
    }
    return lines;
}

const QImage& QuoteCardView::cardPicture()
{
    static const QImage picture = [] {
        const QString folder = resources::folder();
        // The first result stays for the whole process, even a null one: a picture added later is
        // not picked up.
        return folder.isEmpty() ? QImage() : pictures::read(folder + QStringLiteral("/quote-card.png"));
    }();
    return picture;
}

void QuoteCardView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QRectF card = rect();
    if (const QImage& picture = cardPicture(); !picture.isNull()) {
        // The band keeps its size; only the cream below it stretches with the card.
        const PanelSize drawn = FloatingPlacement::quoteCardSize;
        const double band = std::min(bandHeight, card.height());
        // The same strip in the picture's own pixels: for a picture 444 high it is 444 * 54 / 222
        // = 108.
        const double pictureBand = picture.height() * bandHeight / drawn.height;
        painter.drawImage(QRectF(card.left(), card.top(), card.width(), band), picture,
            QRectF(0, 0, picture.width(), pictureBand));
        painter.drawImage(QRectF(card.left(), card.top() + band, card.width(), card.height() - band), picture,
            QRectF(0, pictureBand, picture.width(), picture.height() - pictureBand));
    } else {
        QPainterPath shape;
        shape.addRoundedRect(card, cornerRadius, cornerRadius);
        painter.fillPath(shape, QColor::fromRgbF(0.97f, 0.94f, 0.87f));
    }

    QTextLayout layout(text_);
    // Uses the height of the layout that is drawn below, so the text is laid out only once per
    // painting.
    const double top = headerTopFor(layoutText(layout), card.height());

    QColor faded = ink();
    faded.setAlphaF(0.65f);
    painter.setPen(faded);
    painter.setFont(headerFont());
    painter.drawText(QRectF(sidePadding, top, textWidth(), headerHeight()), Qt::AlignCenter, header);

    // The layout draws with the painter's pen, so the full ink must be set again after the paler
    // header.
    painter.setPen(ink());
    layout.draw(&painter, QPointF(sidePadding, top + headerHeight() + rowSpacing));
}

void QuoteCardView::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed even if the pointer has left it, so
    // dragging off the card before letting go cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && close_)
        close_();
}

} // namespace kelvara::app
