/*
 * Maps a range of doubles onto whole slider positions and back. Both the user's moves and the
 * model's pass through one valueChanged handler, where syncing_ tells them apart.
 */
#include "Kelvara/Kit/DoubleSlider.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara::app {

// An empty or reversed range becomes low to low + 1, giving setDoubleValue a width to divide by.
DoubleSlider::DoubleSlider(double low, double high, QWidget* parent)
    : QSlider(Qt::Horizontal, parent)
    , low_(low)
    , high_(high > low ? high : low + 1)
{
    setRange(0, steps);
    setSingleStep(10);
    setPageStep(100);
    setMinimumWidth(150);
    connect(this, &QSlider::valueChanged, this, [this] {
        emit shownValueChanged(doubleValue());
        if (!syncing_)
            emit edited(doubleValue());
    });
}

double DoubleSlider::doubleValue() const
{
    return low_ + (high_ - low_) * value() / steps;
}

void DoubleSlider::setDoubleValue(double newValue)
{
    if (isSliderDown() || !std::isfinite(newValue))
        return;
    const double fraction = std::clamp((newValue - low_) / (high_ - low_), 0.0, 1.0);
    // On a range of 0 to 10, 3.14159 lands on position 314 and reads back as 3.14.
    const int position = static_cast<int>(std::lround(fraction * steps));
    syncing_ = true;
    setValue(position);
    syncing_ = false;
}

} // namespace kelvara::app
