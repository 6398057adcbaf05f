#pragma once
// The speech bubble itself: a picture at the left, a title and a wrapped message, a rounded body with
// an arrow on its top or bottom edge, and a clear margin all round for the shadow.

#include "Kelvara/Tips/TipBubbleHost.hpp"

#include <QImage>
#include <QPainterPath>
#include <QWidget>

namespace kelvara::app {

class TipBubbleView final : public QWidget {
    Q_OBJECT
public:
    TipBubbleView(const TipContent& content, TipGeometry::Pointing pointing, QWidget* parent = nullptr);

    void setPointing(TipGeometry::Pointing pointing);
    TipGeometry::Pointing pointing() const { return pointing_; }
    // Horizontal offset of the arrow from the centre, positive to the right.
    void setArrowShift(double shift);
    double arrowShift() const { return shift_; }
    // Soft shadow and translucent body; off without a compositor, where the window is shaped instead.
    void setTranslucent(bool translucent);

    QSize sizeHint() const override;
    // The body and arrow outline in widget coordinates (y down), also the window's shape.
    QPainterPath outline() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QRectF bubbleRect() const;
    int textHeight() const;

    TipContent content_;
    TipGeometry::Pointing pointing_;
    double shift_ = 0;
    bool translucent_ = true;
    QImage picture_;
};

} // namespace kelvara::app
