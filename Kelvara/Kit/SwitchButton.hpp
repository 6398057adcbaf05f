#pragma once
// An on/off switch: a pill with a sliding knob, accent-filled when on. Checkable; `clicked` comes only
// from the user, `toggled` from any change.

#include <QAbstractButton>

namespace kelvara::app {

enum class ControlSize { small, regular, large };

class SwitchButton final : public QAbstractButton {
    Q_OBJECT
public:
    // The white under the off track's grey (of 255), so the track shows on every ground.
    static constexpr int offTrackWash = 100;

    explicit SwitchButton(ControlSize size = ControlSize::regular, QWidget* parent = nullptr);

    ControlSize controlSize() const { return size_; }
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    bool hitButton(const QPoint& position) const override;

private:
    ControlSize size_;
};

} // namespace kelvara::app
