#pragma once
// The small indeterminate progress wheel: 16 px, or 10 px when mini. It turns only while shown.

#include <QTimer>
#include <QWidget>

namespace kelvara::app {

class BusySpinner final : public QWidget {
    Q_OBJECT
public:
    enum class Size { regular, mini };
    static constexpr int spokes = 8;

    explicit BusySpinner(Size size = Size::regular, QWidget* parent = nullptr);

    bool isTurning() const { return timer_.isActive(); }
    int step() const { return step_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    QTimer timer_;
    int step_ = 0;
};

} // namespace kelvara::app
