#pragma once
// A footer button that opens a menu: its symbol and text, then a small chevron just after the text, on
// the middle of its small letters, in place of the tool button's own arrow tucked into its bottom corner.

#include <QImage>
#include <QToolButton>

namespace kelvara::app {

class PanelMenuButton final : public QToolButton {
    Q_OBJECT
public:
    static constexpr int chevronSize = 10;
    static constexpr int chevronGap = 2;

    explicit PanelMenuButton(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Where the chevron is drawn, in the button's own coordinates.
    QRect chevronRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QImage chevron_;
};

} // namespace kelvara::app
