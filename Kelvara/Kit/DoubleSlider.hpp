#pragma once
// A continuous slider over a range of doubles (a QSlider of 0…1000 steps mapped linearly). `edited`
// reports only the user's own movement; values set from outside never come back as edits, and a value
// set while the user drags is ignored so the knob never jumps under the pointer.

#include <QSlider>

namespace kelvara::app {

class DoubleSlider final : public QSlider {
    Q_OBJECT
public:
    static constexpr int steps = 1000;

    DoubleSlider(double low, double high, QWidget* parent = nullptr);

    double low() const { return low_; }
    double high() const { return high_; }
    double doubleValue() const;
    // From the model: moves the knob without reporting; ignored while the user drags.
    void setDoubleValue(double value);

signals:
    void edited(double value);
    // Any change of the shown value, the user's or the model's (for value texts).
    void shownValueChanged(double value);

private:
    double low_;
    double high_;
    bool syncing_ = false;
};

} // namespace kelvara::app
