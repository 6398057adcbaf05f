/*
 * Paints a wheel of fading spokes whose dark head moves on with each timer tick. The timer changes
 * only step_, and painting derives every spoke's opacity from it. Show and hide events start and
 * stop the timer, so a hidden wheel costs no ticks and resumes at the step where it stopped.
 */
#include "Kelvara/Kit/BusySpinner.hpp"

#include <QPainter>

#include <cmath>

namespace kelvara::app {

BusySpinner::BusySpinner(Size size, QWidget* parent)
    : QWidget(parent)
{
    const int side = size == Size::mini ? 10 : 16;
    setFixedSize(side, side);
    timer_.setInterval(80);
    connect(&timer_, &QTimer::timeout, this, [this] {
        // Eight steps of 80 ms make a turn of 640 ms.
        step_ = (step_ + 1) % spokes;
        update();
    });
    setAccessibleName(QStringLiteral("Busy"));
}

void BusySpinner::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_.start();
}

void BusySpinner::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_.stop();
}

void BusySpinner::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = width();
    const qreal stroke = side / 8.0;
    painter.translate(side / 2, side / 2);
    QColor colour = palette().color(QPalette::WindowText);
    for (int i = 0; i < spokes; ++i) {
        // The spoke at the head is darkest; the ones behind it fade.
        const int age = (step_ - i + spokes) % spokes;
        colour.setAlphaF(static_cast<float>(1.0 - 0.8 * age / (spokes - 1)));
        painter.setPen(QPen(colour, stroke, Qt::SolidLine, Qt::RoundCap));
        // Angle 0 points straight up and, with y down, growing angles go clockwise.
        const qreal angle = 2 * M_PI * i / spokes;
        const QPointF direction(std::sin(angle), -std::cos(angle));
        // Ending half a stroke short keeps the round cap inside the widget: at 16 px the spoke
        // runs from 3.52 to 7.
        painter.drawLine(direction * side * 0.22, direction * (side / 2 - stroke / 2));
    }
}

} // namespace kelvara::app
