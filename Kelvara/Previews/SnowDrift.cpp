/*
 * Computes the drift's outline as a fixed array of points and fills it twice, first as a faint
 * shadow and then with the snow gradient.
 */
#include "Kelvara/Previews/SnowDrift.hpp"

#include <cmath>
#include <numbers>

namespace kelvara::app {

SnowDriftOutline snowDriftOutline(const QRectF& rect)
{
    SnowDriftOutline outline;
    const double w = rect.width();
    outline[0] = QPointF(rect.left(), rect.bottom());
    outline[1] = QPointF(rect.left(), rect.top() + 14);
    for (int i = 0; i <= 40; ++i) {
        // Swell and ripple together move the crest by at most 6 + 3 px, so it stays 3 to 21 px
        // below the rect's top.
        const double crest
            = rect.top() + 12 + 6 * std::sin(std::numbers::pi * 3.2 * i / 40.0) + 3 * std::sin(1.7 * i);
        outline[static_cast<std::size_t>(i) + 2] = QPointF(rect.left() + w * i / 40.0, crest);
    }
    outline[43] = QPointF(rect.right(), rect.bottom());
    return outline;
}

void drawSnowDrift(PreviewCanvas& canvas, const QRectF& rect)
{
    const SnowDriftOutline outline = snowDriftOutline(rect);
    // The soft line along the crest: the outline a pixel higher, faintly dark, under the drift.
    SnowDriftOutline shadow = outline;
    for (QPointF& point : shadow)
        point.ry() -= 1;
    // Painted first, so the drift covers all of it but the raised pixel.
    canvas.fillPolygon(shadow, rgb(0, 0, 0, 0.2));
    const std::array snow { GradientStop { 0, rgb(1, 1, 1) }, GradientStop { 1, rgb(0.86, 0.91, 1.0) } };
    canvas.fillPolygonLinear(outline, rect.topLeft(), rect.bottomLeft(), snow);
}

} // namespace kelvara::app
