#include "Kelvara/Kit/ProminentButton.hpp"

#include "Kelvara/Kit/Palette.hpp"

#include <QPainter>
#include <QPainterPath>

namespace kelvara::app {

ProminentButton::ProminentButton(const QString& text, int minimumWidth, QWidget* parent)
    : QPushButton(text, parent)
    , minimumWidth_(minimumWidth)
{
    setFont(pixelFont(13, QFont::DemiBold));
    setFixedHeight(height);
    setCursor(Qt::PointingHandCursor);
}

QSize ProminentButton::sizeHint() const
{
    const int textWidth = static_cast<int>(QFontMetricsF(font()).horizontalAdvance(text())) + 28;
    return { std::max(minimumWidth_, textWidth), height };
}

void ProminentButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor fill = palette().color(QPalette::Highlight);
    if (isDown())
        fill = fill.darker(115);
    painter.setOpacity(isEnabled() ? 1.0 : 0.45);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 6, 6);
    painter.fillPath(shape, standardGradient(fill, rect()));
    if (hasFocus()) {
        painter.setPen(QPen(fill.lighter(150), 1.5));
        painter.drawPath(shape);
    }
    painter.setPen(Qt::white);
    painter.setFont(font());
    painter.drawText(rect(), Qt::AlignCenter, text());
}

void showAsLink(QPushButton& button)
{
    button.setFlat(true);
    button.setCursor(Qt::PointingHandCursor);
    QPalette palette = button.palette();
    const QColor accent = palette.color(QPalette::Highlight);
    palette.setColor(QPalette::ButtonText, accent);
    palette.setColor(QPalette::WindowText, accent);
    button.setPalette(palette);
}

} // namespace kelvara::app
