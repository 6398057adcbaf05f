/*
 * Draws a track with a knob and turns pointer positions and screen-reader actions into values.
 * Presses, drags and the accessible increase and decrease actions all end in send(), which hands
 * the value to the callback and leaves value_ alone. The knob therefore moves when the owner
 * answers with setValue(), which stores the value, reports it to assistive technology and asks for
 * a repaint. valueAt() and knobCentre() map in opposite directions over the same travel, so they
 * have to change together.
 */
#include "Kelvara/Floating/HeightSlider.hpp"

#include <QAccessibleWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kelvara::app {

namespace {

// The slider as a screen reader sees it: one element named "Height" whose value reads in points, with
// the increase and decrease actions stepping by 20.
class AccessibleHeightSlider final : public QAccessibleWidget {
public:
    explicit AccessibleHeightSlider(HeightSlider* slider)
        : QAccessibleWidget(slider, QAccessible::Slider)
    {
    }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return QStringLiteral("%1 points").arg(std::llround(slider()->value()));
        return QAccessibleWidget::text(kind);
    }
    QStringList actionNames() const override { return { increaseAction(), decreaseAction() }; }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }
    void doAction(const QString& name) override
    {
        if (name == increaseAction())
            slider()->increment();
        else if (name == decreaseAction())
            slider()->decrement();
    }

private:
    HeightSlider* slider() const { return static_cast<HeightSlider*>(widget()); }
};

// Null means "not mine" and leaves the object to Qt's other factories. The class name match is
// what makes the cast to HeightSlider valid.
QAccessibleInterface* accessibleHeightSlider(const QString& key, QObject* object)
{
    if (key == QLatin1String(HeightSlider::staticMetaObject.className()) && object && object->isWidgetType())
        return new AccessibleHeightSlider(static_cast<HeightSlider*>(object));
    return nullptr;
}

} // namespace

HeightSlider::HeightSlider(double lower, double upper, std::function<void(double)> onChange, QWidget* parent)
    : QWidget(parent)
    , lower_(lower)
    , upper_(upper)
    , value_(lower)
    , onChange_(std::move(onChange))
{
    setFixedHeight(22);
    setMinimumWidth(60);
    // Before anything names the slider: the first accessibility event makes and keeps its interface.
    static const bool installed = (QAccessible::installFactory(accessibleHeightSlider), true);
    (void)installed;
    setAccessibleName(QStringLiteral("Height"));
    setCursor(Qt::PointingHandCursor);
}

void HeightSlider::setValue(double value)
{
    // An owner that echoes the same number causes no event and no repaint. The value is stored
    // unclamped; knobCentre() limits what is drawn.
    if (value == value_)
        return;
    value_ = value;
    QAccessibleValueChangeEvent changed(this, value_);
    QAccessible::updateAccessibility(&changed);
    update();
}

double HeightSlider::valueAt(double x) const
{
    // The knob's centre travels from 8 to width - 8. At width 150 the travel is 134, so x = 75
    // gives 67 / 134 = 0.5, the middle of the range. Below one point of travel the division is
    // skipped, which keeps out a zero divisor.
    const double travel = width() - knobSize;
    double d = x - knobSize / 2;
    if (travel >= 1)
        d /= travel;
    return lower_ + (upper_ - lower_) * std::clamp(d, 0.0, 1.0);
}

double HeightSlider::knobCentre() const
{
    // An empty or reversed range puts the knob at the left end, which also avoids dividing by
    // zero.
    const double f = upper_ > lower_ ? std::clamp((value_ - lower_) / (upper_ - lower_), 0.0, 1.0) : 0.0;
    return (width() - knobSize) * f + knobSize / 2;
}

void HeightSlider::send(double value)
{
    if (onChange_)
        onChange_(value);
}

void HeightSlider::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double mid = height() / 2.0;
    const auto capsule = [&painter](const QRectF& box, const QColor& colour) {
        QPainterPath path;
        path.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(path, colour);
    };
    QColor track = palette().color(QPalette::WindowText);
    track.setAlphaF(0.12f);
    capsule(QRectF(0, mid - 2, width(), 4), track);
    const double x = knobCentre();
    capsule(QRectF(0, mid - 2, x, 4), palette().color(QPalette::Highlight));
    painter.setPen(Qt::NoPen);
    // A dark disc slightly larger and half a point lower than the white one leaves a thin rim as
    // shadow.
    painter.setBrush(QColor(0, 0, 0, 77));
    painter.drawEllipse(QPointF(x, mid + 0.5), knobSize / 2 + 0.75, knobSize / 2 + 0.75);
    painter.setBrush(Qt::white);
    painter.drawEllipse(QPointF(x, mid), knobSize / 2, knobSize / 2);
}

void HeightSlider::mousePressEvent(QMouseEvent* event)
{
    send(valueAt(event->position().x()));
}

void HeightSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        send(valueAt(event->position().x()));
}

} // namespace kelvara::app
