/*
 * Works out and paints the envelope animation. envelopeIntroAt turns a time in seconds into
 * positions, sizes and opacities, and paintEnvelopeIntro draws those values with the given
 * pictures; neither keeps state between calls. The view gets its pictures once, then repaints on a
 * timer, each time with the frame for the clock's current reading. A late tick therefore skips
 * ahead instead of slowing the animation.
 */
#include "Kelvara/Cards/EnvelopeIntro.hpp"

#include "Kelvara/Cards/CardLayout.hpp"
#include "Kelvara/Cards/CardPictures.hpp"
#include "Kelvara/Cards/SnowCardEditor.hpp"
#include "Kelvara/Cards/SnowCardModel.hpp"

#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kelvara::app {

namespace {

constexpr double closedWidth = 300;
constexpr double openWidth = 290;
constexpr double openLift = 30;
constexpr double cardCorner = 6;
// The card is drawn once at its largest and only scaled down while it grows.
constexpr double largestCardWidth = 200;
// Subtracted from the model's Unix seconds so that opened_ lies on the scale of the card clock; a
// clock passed in must count seconds from this same point.
constexpr double referenceDate = 978307200;

double clamp01(double x)
{
    return std::clamp(x, 0.0, 1.0);
}

// Keeps the picture's proportions: 600 x 400 pixels at a width of 300 give a height of 200. The
// max keeps a null picture from dividing by zero.
QRectF fitted(const QImage& picture, double width, QPointF centre)
{
    const double height = width * picture.height() / std::max(1, picture.width());
    return { centre.x() - width / 2, centre.y() - height / 2, width, height };
}

} // namespace

// At t = 1.25 the flap is fully open, rise is 0.5 and ease 0.75, so the card is 180 wide and 5
// above the centre, while the envelope is at half opacity and 195 below its rest.
EnvelopeIntroFrame envelopeIntroAt(double t)
{
    EnvelopeIntroFrame f;
    const double appear = std::min(2 * t, 1.0);
    f.flap = clamp01((t - 0.55) / 0.3);
    f.rise = clamp01((t - 0.9) / 0.7);
    f.ease = 1 - (1 - f.rise) * (1 - f.rise);
    // Negative until 1.6, the moment rise reaches 1, and 1 at 1.95.
    const double fade = (t - 1.6) / 0.35;
    const double rising = std::max(appear, 0.0);
    // Two movements added up: the arrival from 220 below ends at 0.5 s and the sinking by 260
    // starts at 0.9 s, so they do not overlap.
    f.envelopeDrop = 260 * f.ease + 220 * (1 - rising) * (1 - rising);
    f.envelopeOpacity = std::clamp(2 * appear, 0.0, 1.0) * (1 - f.rise);
    f.cardShown = f.rise > 0;
    f.cardWidth = 80 * f.ease + 120;
    f.cardOffset = 40 - 60 * f.ease;
    f.cardOpacity = std::min(3 * f.rise, 1.0);
    f.opacity = fade >= 0 ? 1 - std::min(fade, 1.0) : 1;
    return f;
}

void paintEnvelopeIntro(
    QPainter& painter, const QRectF& area, const EnvelopeIntroFrame& f, const EnvelopeArt& art)
{
    if (f.opacity <= 0)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const QPointF centre = area.center();
    const double envelope = f.opacity * f.envelopeOpacity;
    if (envelope > 0) {
        const QPointF at = centre + QPointF(0, f.envelopeDrop);
        if (!art.closed.isNull() && f.flap < 1) {
            painter.setOpacity(envelope * (1 - f.flap));
            painter.drawImage(fitted(art.closed, closedWidth, at), art.closed);
        }
        if (!art.open.isNull() && f.flap > 0) {
            painter.setOpacity(envelope * f.flap);
            painter.drawImage(fitted(art.open, openWidth, at - QPointF(0, openLift)), art.open);
        }
    }
    if (f.cardShown && !art.card.isNull()) {
        const double width = f.cardWidth;
        const double height = width * art.card.height() / std::max(1, art.card.width());
        const QRectF card(centre.x() - width / 2, centre.y() + f.cardOffset - height / 2, width, height);
        const double opacity = f.opacity * f.cardOpacity;
        // A soft shadow of black at 0.35, 10 points of blur, 4 points down: layers weighted towards the
        // card, so it fades out like a blur rather than ending in a grey band.
        painter.setPen(Qt::NoPen);
        // The weights 11 - step run from 1 for the widest layer to 10 for the narrowest and add up
        // to 55, so the layers' opacities sum to 0.175 of the card's. The corner radius grows with
        // the step to keep the outlines parallel.
        for (int step = 10; step >= 1; --step) {
            QPainterPath shadow;
            shadow.addRoundedRect(card.translated(0, 4).adjusted(-step, -step, step, step), cardCorner + step,
                cardCorner + step);
            painter.setOpacity(opacity * 0.35 * 0.5 * (11 - step) / 55);
            painter.fillPath(shadow, Qt::black);
        }
        QPainterPath corners;
        corners.addRoundedRect(card, cardCorner, cardCorner);
        painter.setOpacity(opacity);
        // Set after the shadow, whose visible part lies outside this shape and would be cut away;
        // restore lifts the clip again.
        painter.setClipPath(corners);
        painter.drawImage(card, art.card);
    }
    painter.restore();
}

EnvelopeIntroView::EnvelopeIntroView(
    SnowCardModel& model, CardPictures& pictures, CardClock clock, QWidget* parent)
    : QWidget(parent)
    , model_(model)
    , clock_(clock ? std::move(clock) : CardClock(cardClockNow))
    , opened_(static_cast<double>(model.opened().toMSecsSinceEpoch()) / 1000.0 - referenceDate)
{
    setAttribute(Qt::WA_NoSystemBackground);
    setObjectName(QStringLiteral("envelopeIntro"));
    art_.closed = pictures.picture(QStringLiteral("card-envelope-closed"));
    art_.open = pictures.picture(QStringLiteral("card-envelope-open"));
    // Nothing can be typed during the intro: the card it shows is drawn once, as large as it grows.
    const double scale = largestCardWidth / CardLayout::width * devicePixelRatioF();
    art_.card = renderFace(cardFace(model), pictures, scale);
    timer_.setInterval(intervalMs);
    timer_.setTimerType(Qt::PreciseTimer);
    connect(&timer_, &QTimer::timeout, this, qOverload<>(&QWidget::update));
}

double EnvelopeIntroView::elapsed() const
{
    return clock_() - opened_;
}

void EnvelopeIntroView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    timer_.start();
}

void EnvelopeIntroView::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    timer_.stop();
}

void EnvelopeIntroView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    paintEnvelopeIntro(painter, QRectF(rect()), envelopeIntroAt(elapsed()), art_);
}

void EnvelopeIntroView::mousePressEvent(QMouseEvent*)
{
    // A press only sets the model's flag; the view does not hide itself or stop its timer here.
    model_.setIntroDone(true);
}

} // namespace kelvara::app
