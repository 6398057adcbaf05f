/*
 * Plays a page change out of two still pictures while the live page already lies finished beneath
 * them. One animation drives progress_ from 0 towards 1; each new value asks for a repaint, and
 * paintEvent() works out both positions and opacities from progress_. The constructor shows and
 * starts the slide, so the caller only has to create it.
 */
#include "Kelvara/Panel/PanelSlide.hpp"

#include "Kelvara/Kit/Spring.hpp"

#include <QEasingCurve>
#include <QPainter>
#include <QVariantAnimation>

#include <algorithm>

namespace kelvara::app {

namespace {

// The panel's page spring: response 0.32 s, damping 0.9.
qreal pageSpring(qreal progress)
{
    return springProgress(progress, 0.32, 0.9);
}

} // namespace

PageSlide::PageSlide(
    QWidget& host, const QRect& area, QPixmap from, QPixmap to, Direction direction, bool crossFade)
    : QWidget(&host)
    , from_(std::move(from))
    , to_(std::move(to))
    , direction_(direction)
    , crossFade_(crossFade)
    , animation_(new QVariantAnimation(this))
{
    setObjectName(QStringLiteral("pageSlide"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setGeometry(area);
    animation_->setStartValue(0.0);
    animation_->setEndValue(1.0);
    if (crossFade_) {
        animation_->setDuration(fadeMilliseconds);
        animation_->setEasingCurve(QEasingCurve::InOutQuad);
    } else {
        animation_->setDuration(springMilliseconds);
        QEasingCurve spring;
        spring.setCustomType(pageSpring);
        animation_->setEasingCurve(spring);
    }
    connect(animation_, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        progress_ = value.toDouble();
        update();
    });
    // Nobody has to keep a pointer to the slide: it deletes itself at the end, or goes with its
    // host if that dies first.
    connect(animation_, &QVariantAnimation::finished, this, &QObject::deleteLater);
    raise();
    show();
    animation_->start();
}

void PageSlide::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    const double width = static_cast<double>(this->width());
    const double sign = direction_ == Direction::forward ? 1.0 : -1.0;
    // Going forward, 400 px wide and at progress 0.25, the old page is drawn at -100 and the new
    // one at 300: always one width apart.
    const double outOffset = crossFade_ ? 0 : -sign * width * progress_;
    const double inOffset = crossFade_ ? 0 : sign * width * (1 - progress_);
    painter.setOpacity(std::clamp(1 - progress_, 0.0, 1.0));
    painter.drawPixmap(QPointF(outOffset, 0), from_);
    painter.setOpacity(std::clamp(progress_, 0.0, 1.0));
    painter.drawPixmap(QPointF(inOffset, 0), to_);
}

} // namespace kelvara::app
