/*
 * Paints a landscape from back to front: sky gradient, an optional moon, then the far and the near
 * hills. The entry point turns away what has no scene, looks up a palette and hands each row's
 * height, swell and phase to one hill routine. Positions are shares of the width and height, so
 * the composition holds at any size.
 */
#include "Kelvara/Previews/PaintedScene.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace kelvara::app {

namespace {

struct SceneColours {
    QColor skyTop;
    QColor skyBottom;
    QColor farHills;
    QColor nearHills;
    bool moon = false;
};

// Snow leaves the switch and gets the empty palette of invalid colours; paintedScene returns
// before asking for it.
SceneColours sceneColours(WeatherEffect effect)
{
    switch (effect) {
    case WeatherEffect::snow:
        break;
    case WeatherEffect::fireworks:
        return { QColor(8, 10, 32), QColor(38, 30, 78), QColor(24, 22, 52), QColor(12, 12, 30), false };
    case WeatherEffect::rain:
        return { QColor(58, 66, 80), QColor(112, 124, 138), QColor(70, 82, 92), QColor(44, 54, 60), false };
    case WeatherEffect::sakura:
        return { QColor(118, 160, 214), QColor(246, 206, 214), QColor(150, 150, 190), QColor(92, 120, 110),
            false };
    case WeatherEffect::leaves:
        return { QColor(120, 168, 208), QColor(244, 214, 160), QColor(168, 110, 60), QColor(110, 64, 34),
            false };
    case WeatherEffect::fireflies:
        return { QColor(10, 22, 36), QColor(30, 62, 70), QColor(18, 44, 40), QColor(8, 26, 22), true };
    case WeatherEffect::starfall:
        return { QColor(6, 8, 26), QColor(34, 44, 96), QColor(20, 26, 56), QColor(10, 12, 30), false };
    case WeatherEffect::aurora:
        // Here the near hills are paler than the far ones; in the other palettes they are darker.
        return { QColor(4, 10, 24), QColor(20, 44, 70), QColor(40, 60, 84), QColor(214, 226, 240), false };
    }
    return {};
}

// A row of rounded hills across the width whose crest waves about `level` (share of the height).
void paintHills(
    QPainter& painter, double w, double h, double level, double swell, double phase, const QColor& colour)
{
    QPainterPath hills;
    hills.moveTo(0, h);
    constexpr int steps = 48;
    for (int i = 0; i <= steps; ++i) {
        const double x = w * i / steps;
        const double f = static_cast<double>(i) / steps;
        // The sine weights add up to 1, so the crest stays within `swell` of `level`. The minus
        // lifts it for positive values, as y points down: level 0.72, swell 0.07 and phase 0.4
        // start at about 0.684 of the height.
        hills.lineTo(x,
            h * (level - swell * (0.6 * std::sin(5.1 * f + phase) + 0.4 * std::sin(11.3 * f + 2 * phase))));
    }
    hills.lineTo(w, h);
    hills.closeSubpath();
    painter.fillPath(hills, colour);
}

} // namespace

QImage paintedScene(WeatherEffect effect, int width, int height)
{
    if (effect == WeatherEffect::snow || width <= 0 || height <= 0)
        return {};
    const SceneColours colours = sceneColours(effect);
    QImage scene(width, height, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&scene);
    painter.setRenderHint(QPainter::Antialiasing);
    const double w = width;
    const double h = height;
    QLinearGradient sky(0, 0, 0, h);
    sky.setColorAt(0, colours.skyTop);
    sky.setColorAt(1, colours.skyBottom);
    painter.fillRect(scene.rect(), sky);
    if (colours.moon) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(QColor(250, 246, 220, 210));
        // Both radii come from the height, so the moon stays round: a 400 × 200 scene has it at
        // (72, 40) with radius 7.
        painter.drawEllipse(QPointF(0.18 * w, 0.2 * h), 0.035 * h, 0.035 * h);
    }
    paintHills(painter, w, h, 0.72, 0.07, 0.4, colours.farHills);
    // This crest stays between 0.81 and 0.91 of the height and the far one between 0.65 and 0.79,
    // so a band of far hills shows everywhere.
    paintHills(painter, w, h, 0.86, 0.05, 2.1, colours.nearHills);
    return scene;
}

} // namespace kelvara::app
