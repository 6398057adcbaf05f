/*
 * Shows a tip as a tile, a title and a wrapping text in one column, on a rounded card tinted with
 * the tip's colour. The constructor builds the content once; the stored colour is there for
 * painting the card behind it.
 */
#include "Kelvara/Kit/TipCard.hpp"

#include "Kelvara/Kit/IconTile.hpp"
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SettingLabel.hpp"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace kelvara::app {

TipCard::TipCard(
    const QString& symbol, const QColor& colour, const QString& title, const QString& text, QWidget* parent)
    : QWidget(parent)
    , colour_(colour)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 12, 12, 12);
    column->setSpacing(8);
    column->addWidget(new IconTile(symbol, colour, 32, this), 0, Qt::AlignLeft);
    title_ = plainLabel(title, this);
    title_->setFont(textFont(TextStyle::headline));
    column->addWidget(title_);
    text_ = secondaryLabel(text, textFont(TextStyle::caption), true, this);
    column->addWidget(text_);
    // Takes up spare height, so the texts stay at the top when the card is stretched.
    column->addStretch(1);
    setMinimumHeight(128);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::MinimumExpanding);
    setAccessibleName(title);
    setAccessibleDescription(text);
}

void TipCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The border is centred on this path; the half-pixel inset puts its 1-pixel line fully inside
    // the widget, from 0 to 1 at the left edge.
    card.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    QColor fill = colour_;
    fill.setAlphaF(0.1f);
    painter.fillPath(card, fill);
    QColor border = colour_;
    border.setAlphaF(0.25f);
    painter.setPen(QPen(border, 1));
    painter.drawPath(card);
}

} // namespace kelvara::app
