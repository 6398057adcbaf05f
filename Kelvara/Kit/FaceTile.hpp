#pragma once
// The app's face mark: the little snow face of the tray icon, and a tile that shows it where a window
// speaks for the app (the tip bubble, the onboarding's last page).

#include <QColor>
#include <QPainterPath>
#include <QWidget>

class QPainter;

namespace kelvara::app {

// The face in a unit square, origin top-left, y down: a stroked dome outline with a straight base,
// and round eyes (awake) or closed lines (asleep). Built once and kept.
const QPainterPath& faceMarkAwake();
const QPainterPath& faceMarkAsleep();

class FaceTile final : public QWidget {
    Q_OBJECT
public:
    explicit FaceTile(int size, const QColor& colour, QWidget* parent = nullptr);

    int tileSize() const { return size_; }

    // The tile in `rect` (square): the rounded gradient tile of the icon tiles with the awake face
    // in white over most of it.
    static void paint(QPainter& painter, const QRectF& rect, const QColor& colour);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int size_;
    QColor colour_;
};

} // namespace kelvara::app
