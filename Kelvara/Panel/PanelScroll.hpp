#pragma once
// The scrolling middle of a panel page: as tall as what it holds, unless the panel would then not fit
// its screen; then it takes the height it is given and scrolls (wheel, scroll bar, and the keyboard
// through the panel). Frameless, on the panel's own background, never scrolling sideways.

#include <QScrollArea>

namespace kelvara::app {

class PanelScroll final : public QScrollArea {
    Q_OBJECT
public:
    explicit PanelScroll(QWidget* content, QWidget* parent = nullptr);

    // The height of everything it holds.
    int contentHeight() const;
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace kelvara::app
