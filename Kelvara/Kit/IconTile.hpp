#pragma once
// A coloured rounded tile with a white symbol: the badge of settings rows, tip cards and sidebar rows.

#include <QColor>
#include <QWidget>

class QPainter;

namespace kelvara::app {

class IconTile final : public QWidget {
    Q_OBJECT
public:
    IconTile(const QString& symbol, const QColor& colour, int size, QWidget* parent = nullptr);

    const QString& symbol() const { return symbol_; }
    const QColor& colour() const { return colour_; }
    int tileSize() const { return size_; }

    // The rounded gradient tile alone, radius 0.27 of the side.
    static void paintBackground(QPainter& painter, const QRectF& rect, const QColor& colour);
    // The tile in `rect` (square): radius 0.27 of the side, the symbol half the side tall.
    static void paint(
        QPainter& painter, const QRectF& rect, const QString& symbol, const QColor& colour, qreal ratio);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString symbol_;
    QColor colour_;
    int size_;
};

} // namespace kelvara::app
