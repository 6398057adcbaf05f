/*
 * Draws animated layers from a clock value alone: a flake's place is recomputed from its number
 * and the time, so no state is carried from frame to frame. The base view owns the timer, which
 * runs while the view is shown and not still, and each tick asks for a repaint. Painting clips to
 * rounded corners and hands over to the subclass's paintLayer, which reads the clock and calls the
 * matching free paint function.
 */
#include "Kelvara/Cards/CardPreviews.hpp"

#include <QDateTime>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kelvara::app {

namespace {

// The part above the floor, so it stays in 0 to 1 for negative x too: -0.3 gives 0.7. The sines
// below need that.
double fract(double x)
{
    return x - std::floor(x);
}

// 1 January 2001 in seconds since 1970.
constexpr double referenceDate = 978307200;
constexpr double cornerRadius = 8;

} // namespace

double cardClockNow()
{
    return static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - referenceDate;
}

FallingFlake fallingFlake(int n, double t, QSizeF size)
{
    const double w = size.width();
    const double h = size.height();
    // A large multiple of a sine, cut to its fraction, serves as a repeatable random number: flake
    // n gets the same column, phase, speed and size in every frame.
    const double a = fract(std::sin(12.9898 * n) * 43758.5453);
    const double b = fract(std::sin(78.233 * n) * 12543.1234);
    // Between 14 and 40, roughly points per second, as one wrap takes h / speed seconds.
    const double speed = fract(std::sin(39.425 * n) * 9812.77) * 26 + 14;
    const double c = fract(std::sin(4.133 * n) * 3311.9);
    FallingFlake flake;
    // A view of no height still has its 8-point band of snow.
    flake.y = fract(speed * t / std::max(h, 1.0) + b) * (h + 8) - 4;
    // Adding n shifts each flake's sway, so they don't swing in step.
    flake.x = a * w + 5 * std::sin(0.7 * t + n);
    flake.radius = 1.8 * c + 0.8;
    // From 0.55 up to 0.9; flake 1 gets 0.37 * 0.35 + 0.55, about 0.68.
    flake.opacity = fract(0.37 * n) * 0.35 + 0.55;
    return flake;
}

void paintFallingSnow(QPainter& painter, QSizeF size, double t)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::white);
    for (int n = 1; n <= fallingFlakeCount; ++n) {
        const FallingFlake flake = fallingFlake(n, t, size);
        painter.setOpacity(flake.opacity);
        painter.drawEllipse(QPointF(flake.x, flake.y), flake.radius, flake.radius);
    }
    painter.restore();
}

void paintMotionPreview(QPainter& painter, const SnowCardMotionScene& scene, double scale,
    std::vector<SnowCardFlake>& flakes, double t)
{
    painter.save();
    // The scene is drawn in card points; the scale is undone by restore, so the caller's painter
    // is left as it was.
    painter.scale(scale, scale);
    drawMotionScene(scene, painter, flakes, t);
    painter.restore();
}

// An empty clock is replaced by the real one, because now() calls it without a check.
CardLayerView::CardLayerView(CardClock clock, QWidget* parent)
    : QWidget(parent)
    , clock_(clock ? std::move(clock) : CardClock(cardClockNow))
{
    // Clicks go through to the preview underneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    timer_.setInterval(intervalMs);
    timer_.setTimerType(Qt::PreciseTimer);
    // update has several overloads; qOverload<>() picks the one without arguments.
    connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

// A still view gets no ticks and repaints only when something else asks for it.
void CardLayerView::follow()
{
    if (isVisible() && !still())
        timer_.start();
    else
        timer_.stop();
}

void CardLayerView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    follow();
}

void CardLayerView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_.stop();
}

void CardLayerView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath corners;
    corners.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
    painter.setClipPath(corners);
    paintLayer(painter);
}

FallingSnowView::FallingSnowView(CardClock clock, QWidget* parent)
    : CardLayerView(std::move(clock), parent)
{
}

void FallingSnowView::paintLayer(QPainter& painter)
{
    paintFallingSnow(painter, QSizeF(size()), now());
}

SnowCardMotionPreview::SnowCardMotionPreview(CardClock clock, bool paused, QWidget* parent)
    : CardLayerView(std::move(clock), parent)
    , paused_(paused)
{
    // Room for the loop's flakes is made up front, so that painting need not grow the buffer.
    flakes_.reserve(SnowCardLoop::flakeCount);
}

void SnowCardMotionPreview::setScene(SnowCardMotionScene scene, double scale)
{
    scene_ = std::move(scene);
    scale_ = scale;
    // Needed when paused, as no timer would bring the new scene to the screen.
    update();
}

void SnowCardMotionPreview::paintLayer(QPainter& painter)
{
    paintMotionPreview(painter, scene_, scale_, flakes_, paused_ ? pausedMotionTime : now());
}

} // namespace kelvara::app
