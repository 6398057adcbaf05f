#include "Kelvara/Panel/PanelMenuButton.hpp"

#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Kit/SymbolIcon.hpp"

#include <QEvent>
#include <QFontMetricsF>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <cmath>

namespace kelvara::app {

PanelMenuButton::PanelMenuButton(QWidget* parent)
    : QToolButton(parent)
{
    setPopupMode(QToolButton::InstantPopup);
    // Its ideal size, so the chevron stays beside the text.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    chevron_ = SymbolIcon::image(
        QStringLiteral("chevron.down"), chevronSize, secondaryText(palette()), devicePixelRatioF());
}

QSize PanelMenuButton::sizeHint() const
{
    const QSize plain = QToolButton::sizeHint();
    return { plain.width() + chevronGap + chevronSize, plain.height() };
}

QRect PanelMenuButton::chevronRect() const
{
    // Right after the symbol and text, which the button centres in the width left of the chevron (the
    // symbol, 4 px, then the text); on the middle of the small letters, above the baseline, as a menu's
    // chevron sits beside its title.
    const QFontMetricsF metrics(font());
    const double label = iconSize().width() + 4 + metrics.horizontalAdvance(text());
    const double left = (width() - chevronGap - chevronSize) / 2.0 + label / 2 + chevronGap;
    const double baseline = (height() - metrics.ascent() - metrics.descent()) / 2 + metrics.ascent();
    const double middle = baseline - metrics.xHeight() / 2;
    return { static_cast<int>(std::lround(left)), static_cast<int>(std::lround(middle - chevronSize / 2.0)),
        chevronSize, chevronSize };
}

void PanelMenuButton::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The button drawn without its menu arrow, in the width left of the chevron.
    option.features &= ~QStyleOptionToolButton::HasMenu;
    option.rect.setWidth(width() - chevronGap - chevronSize);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    painter.drawImage(chevronRect(), chevron_);
}

void PanelMenuButton::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::PaletteChange)
        chevron_ = SymbolIcon::image(
            QStringLiteral("chevron.down"), chevronSize, secondaryText(palette()), devicePixelRatioF());
    QToolButton::changeEvent(event);
}

} // namespace kelvara::app
