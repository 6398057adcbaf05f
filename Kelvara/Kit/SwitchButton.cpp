/*
 * Paints an on/off switch by hand from the checked, pressed, enabled and focus states that
 * QAbstractButton keeps. The class itself stores just the size, which fixes the pill's dimensions
 * for both the layout and the painting.
 */
#include "Kelvara/Kit/SwitchButton.hpp"

#include "Kelvara/Kit/Palette.hpp"

#include <QPainter>
#include <QPainterPath>

namespace kelvara::app {

SwitchButton::SwitchButton(ControlSize size, QWidget* parent)
    : QAbstractButton(parent)
    , size_(size)
{
    setCheckable(true);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SwitchButton::sizeHint() const
{
    switch (size_) {
    case ControlSize::small:
        return { 28, 16 };
    case ControlSize::regular:
        return { 36, 20 };
    case ControlSize::large:
        return { 46, 26 };
    }
    // Reached just when the enum holds a value outside its named ones; it falls back to the
    // regular size.
    return { 36, 20 };
}

// The whole widget takes the press, including any margin around the pill when the widget is larger
// than its hint.
bool SwitchButton::hitButton(const QPoint& position) const
{
    return rect().contains(position);
}

void SwitchButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QSize pill = sizeHint();
    // Centres the pill: a regular one in a 40 by 30 widget starts at (2, 5).
    const QRectF track(
        (width() - pill.width()) / 2.0, (height() - pill.height()) / 2.0, pill.width(), pill.height());
    const qreal radius = track.height() / 2;

    QColor fill = isChecked() ? palette().color(QPalette::Highlight) : tertiaryText(palette());
    if (!isEnabled())
        fill.setAlphaF(fill.alphaF() * 0.5f);
    QPainterPath path;
    path.addRoundedRect(track, radius, radius);
    if (!isChecked()) {
        // The grey is see-through: over a light wash it stays a track on dark grounds (the banner) and
        // looks the same on light ones.
        QColor wash(255, 255, 255, isEnabled() ? offTrackWash : offTrackWash / 2);
        painter.fillPath(path, wash);
    }
    painter.fillPath(path, fill);

    const qreal inset = 2;
    const qreal knob = track.height() - 2 * inset;
    // In a regular track starting at 0 the knob is 20 - 4 = 16 wide and sits at 2 when off and at
    // 36 - 2 - 16 = 18 when on.
    const qreal x = isChecked() ? track.right() - inset - knob : track.left() + inset;
    painter.setPen(QPen(QColor(0, 0, 0, 40), 0.5));
    painter.setBrush(isDown() ? QColor(0xF0, 0xF0, 0xF0) : QColor(Qt::white));
    painter.drawEllipse(QRectF(x, track.top() + inset, knob, knob));

    if (hasFocus()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1.5));
        painter.setBrush(Qt::NoBrush);
        // The radius grows by the same 1.5 as the rectangle, so the ring runs parallel to the
        // track's round ends.
        painter.drawRoundedRect(track.adjusted(-1.5, -1.5, 1.5, 1.5), radius + 1.5, radius + 1.5);
    }
}

} // namespace kelvara::app
