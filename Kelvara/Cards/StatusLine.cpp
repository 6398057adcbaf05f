#include "Kelvara/Cards/StatusLine.hpp"

#include <QFontMetricsF>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace kelvara::app {

StatusLine::StatusLine(QWidget* parent)
    : QWidget(parent)
    , fade_(this, "opacity")
{
    fade_.setDuration(fadeMs);
    fade_.setEasingCurve(QEasingCurve::OutQuad);
    connect(&fade_, &QPropertyAnimation::finished, this, [this] {
        if (opacity_ <= 0 && !text_.isEmpty()) {
            text_.clear();
            setAccessibleName(QString());
        }
    });
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    // The callout size of the sheet's small texts, not whatever the window around it uses.
    QFont callout = font();
    callout.setPixelSize(calloutPixels);
    setFont(callout);
}

void StatusLine::setText(const QString& text)
{
    if (text == text_ && (text.isEmpty() || fade_.endValue().toDouble() > 0))
        return;
    fade_.stop();
    if (text.isEmpty()) {
        fade_.setStartValue(opacity_);
        fade_.setEndValue(0.0);
    } else {
        text_ = text;
        setAccessibleName(text);
        fade_.setStartValue(0.0);
        fade_.setEndValue(1.0);
    }
    fade_.start();
    update();
}

QFont StatusLine::shownFont() const
{
    QFont shown = font();
    const bool points = shown.pointSizeF() > 0;
    const double full = points ? shown.pointSizeF() : shown.pixelSize();
    if (text_.isEmpty() || full <= 0)
        return shown;
    // From the share the width asks for, down in small steps while hinting still leaves it too wide.
    double size
        = full * std::clamp(width() / QFontMetricsF(shown).horizontalAdvance(text_), minimumScale, 1.0);
    for (;; size = std::max(full * minimumScale, size - 0.02 * full)) {
        if (points)
            shown.setPointSizeF(size);
        else
            shown.setPixelSize(std::max(1, static_cast<int>(std::floor(size))));
        if (QFontMetricsF(shown).horizontalAdvance(text_) <= width() || size <= full * minimumScale)
            return shown;
    }
}

QString StatusLine::shownText() const
{
    return QFontMetricsF(shownFont()).elidedText(text_, Qt::ElideRight, width());
}

void StatusLine::setOpacity(double opacity)
{
    opacity_ = opacity;
    update();
}

QSize StatusLine::sizeHint() const
{
    return { 0, std::max(22, fontMetrics().height()) };
}

QSize StatusLine::minimumSizeHint() const
{
    return sizeHint();
}

QColor StatusLine::textColour() const
{
    // The ink at 62 %: quieter than the labels, yet 4.5:1 and more on the cream sheet (the placeholder
    // grey, about 2.9:1 there, was too pale for a message the user must read).
    QColor ink = palette().color(QPalette::WindowText);
    ink.setAlphaF(0.62F);
    return ink;
}

void StatusLine::paintEvent(QPaintEvent*)
{
    if (text_.isEmpty() || opacity_ <= 0)
        return;
    QPainter painter(this);
    painter.setOpacity(opacity_);
    // The shrunk font is measured once a paint, for the font and for the elision alike.
    const QFont shown = shownFont();
    painter.setFont(shown);
    painter.setPen(textColour());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
        QFontMetricsF(shown).elidedText(text_, Qt::ElideRight, width()));
}

} // namespace kelvara::app
