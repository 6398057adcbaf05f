#include "Kelvara/Floating/QuoteCardView.hpp"

#include "Kelvara/Drawers/PictureLoader.hpp"
#include "Kelvara/Drawers/ResourceLocator.hpp"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTextLayout>

#include <cmath>

namespace kelvara::app {

namespace {

constexpr double sidePadding = 44;
constexpr double topPadding = 18;
constexpr double bottomPadding = 8;
constexpr double rowSpacing = 10;
constexpr double lineSpacing = 3;
const QString header = QStringLiteral("A note from Santa");

QFont serif(double pixelSize, QFont::Weight weight)
{
    QFont font(QStringLiteral("DejaVu Serif"));
    font.setStyleHint(QFont::Serif);
    font.setPixelSize(static_cast<int>(pixelSize));
    font.setWeight(weight);
    return font;
}

double textWidth()
{
    return FloatingPlacement::quoteCardSize.width - 2 * sidePadding;
}

// Lays the text out in centred lines; returns its height.
double layoutText(QTextLayout& layout)
{
    QTextOption option(Qt::AlignHCenter);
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
    const double needed = topPadding + headerHeight() + rowSpacing + layoutText(layout) + bottomPadding;
    const PanelSize card = FloatingPlacement::quoteCardSize;
    return { card.width, std::max(card.height, std::ceil(needed)) };
}

const QImage& QuoteCardView::cardPicture()
{
    static const QImage picture = [] {
        const QString folder = resources::folder();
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
    if (!cardPicture().isNull()) {
        painter.drawImage(card, cardPicture());
    } else {
        QPainterPath shape;
        shape.addRoundedRect(card, cornerRadius, cornerRadius);
        painter.fillPath(shape, QColor::fromRgbF(0.97f, 0.94f, 0.87f));
    }

    QTextLayout layout(text_);
    const double textHeight = layoutText(layout);
    const double stack = headerHeight() + rowSpacing + textHeight;
    // The stack sits centred in the room between the paddings.
    const double room = card.height() - topPadding - bottomPadding;
    const double top = topPadding + std::max(0.0, (room - stack) / 2);

    QColor faded = ink();
    faded.setAlphaF(0.65f);
    painter.setPen(faded);
    painter.setFont(headerFont());
    painter.drawText(QRectF(sidePadding, top, textWidth(), headerHeight()), Qt::AlignCenter, header);

    painter.setPen(ink());
    layout.draw(&painter, QPointF(sidePadding, top + headerHeight() + rowSpacing));
}

void QuoteCardView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && close_)
        close_();
}

} // namespace kelvara::app
