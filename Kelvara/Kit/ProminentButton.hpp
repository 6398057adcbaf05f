#pragma once
// The window's main button: accent fill, white text, radius 6, at a large control's height and at least
// a given width. Return reaches it only through its window's own shortcut.

#include <QPushButton>

namespace kelvara::app {

class ProminentButton final : public QPushButton {
    Q_OBJECT
public:
    static constexpr int height = 30;

    explicit ProminentButton(const QString& text, int minimumWidth = 120, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int minimumWidth_;
};

// A flat button whose text is drawn in the accent colour with a hand cursor: a link.
void showAsLink(QPushButton& button);

} // namespace kelvara::app
