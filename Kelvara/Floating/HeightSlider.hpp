#pragma once
// The tree panel's height slider: a thin track, the filled part in the accent colour and a white knob.
// It sends every position it is dragged to, with no steps, and moves only when the model does.

#include <QWidget>

#include <functional>

namespace kelvara::app {

class HeightSlider final : public QWidget {
    Q_OBJECT
public:
    static constexpr double knobSize = 16;
    static constexpr double step = 20; // the screen reader's increment

    HeightSlider(double lower, double upper, std::function<void(double)> onChange, QWidget* parent = nullptr);

    void setValue(double value);
    double value() const { return value_; }
    // The value a pointer at x (in the slider's own points) sends.
    double valueAt(double x) const;
    // The knob's centre for the current value, clamped to the ends.
    double knobCentre() const;
    void increment() { send(std::min(value_ + step, upper_)); }
    void decrement() { send(std::max(lower_, value_ - step)); }

    QSize sizeHint() const override { return { 150, 22 }; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void send(double value);

    double lower_;
    double upper_;
    double value_;
    std::function<void(double)> onChange_;
};

} // namespace kelvara::app
