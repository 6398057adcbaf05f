/*
 * Draws the snow sketch, with the sample window behind the flakes and the snowman in front of them
 * when the settings ask for these, and passes each weather effect on to its own sketch. No flake
 * is stored: its place, size and opacity are worked out from its index and the time t on every
 * call, so any moment can be drawn without the ones before it. Coordinates are in the canvas's w
 * by h space.
 */
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Previews/EffectSketches.hpp"
#include "Kelvara/Previews/PreviewHash.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace kelvara::app {

namespace {

constexpr double pi = std::numbers::pi;

const QColor white(Qt::white);

} // namespace

// The height counts up to 30, which limits the two sizes to 13.5 and 5.4, and they never fall
// below 3 and 2. A height of 10 gives 4.5 and 2, because 1.8 is raised to the minimum.
PileSizes pileSizes(double pileHeight)
{
    const double height = std::min(pileHeight, 30.0);
    return { std::max(0.45 * height, 3.0), std::max(0.18 * height, 2.0) };
}

void drawSnow(PreviewCanvas& canvas, double w, double h, double t, const SketchSettings& settings)
{
    if (settings.showsWindow)
        drawWindow(canvas, w, h, settings);
    const bool heavy = settings.heavySnow;
    // An amount of 1 gives 180 flakes, or 270 in heavy snow; an amount of 0 still leaves 30.
    const int n = static_cast<int>((150 * settings.amount + 30) * (heavy ? 1.5 : 1.0));
    for (int i = 0; i < n; ++i) {
        // One number drives size, speed, drift and opacity, which gives depth. In normal snow at
        // speed 1, u = 0.5 means a radius of 2, a fall of 33 px per unit of t and an opacity of
        // 0.65.
        const double u = previewHash(i, 0);
        const double r = (2.4 * u + 0.8) * (heavy ? 1.3 : 1.0);
        const double fall = (38 * u + 14) * settings.speed;
        // The path is 20 px longer than the picture and starts 10 px above it, so a flake jumps
        // from bottom to top while it is out of sight.
        const double y = wrapValue(fall * t + previewHash(i, 1) * (h + 20), h + 20) - 10;
        // The index sets the starting phase and a second hash the rate, so neighbouring flakes do
        // not sway in step.
        const double sway = std::sin(i + (previewHash(i, 2) + 0.6) * t);
        // Nearer, bigger flakes drift further in the wind.
        const double x
            = wrapValue(6 * sway * (u + 0.4) + previewHash(i, 3) * w + (u + 0.4) * 70 * settings.wind * t, w);
        canvas.fillEllipse(QRectF(x - r, y - r, 2 * r, 2 * r), withOpacity(white, 0.6 * u + 0.35));
    }
    if (settings.showsPlay)
        drawPlay(canvas, w, h);
}

void drawWindow(PreviewCanvas& canvas, double w, double h, const SketchSettings& settings)
{
    const QRectF frame(0.56 * w, 0.3 * h, 0.3 * w, 0.34 * h);
    canvas.fillRoundedRect(frame, 8, withOpacity(white, 0.92));
    // A plain title bar as window managers here draw it: the title at the left, then minimise, maximise
    // and close in grey at the right.
    constexpr double bar = 14;
    canvas.fillRect(QRectF(frame.left(), frame.top(), frame.width(), bar), rgb(0.88, 0.88, 0.88));
    const QColor ink = rgb(0.42, 0.42, 0.45);
    canvas.strokeLine(QPointF(frame.left() + 10, frame.top() + bar / 2),
        QPointF(frame.left() + 8 + 0.3 * frame.width(), frame.top() + bar / 2), withOpacity(ink, 0.6), 4);
    const double middle = frame.top() + bar / 2;
    // The buttons are placed from the right edge inwards, with their centres 12 px apart.
    const double close = frame.right() - 10;
    canvas.strokeLine(QPointF(close - 2.5, middle - 2.5), QPointF(close + 2.5, middle + 2.5), ink, 1.2);
    canvas.strokeLine(QPointF(close - 2.5, middle + 2.5), QPointF(close + 2.5, middle - 2.5), ink, 1.2);
    const double maximise = close - 12;
    const std::array box { QPointF(maximise - 2.5, middle - 2.5), QPointF(maximise + 2.5, middle - 2.5),
        QPointF(maximise + 2.5, middle + 2.5), QPointF(maximise - 2.5, middle + 2.5) };
    // The remainder joins the last corner back to the first.
    for (std::size_t k = 0; k < box.size(); ++k)
        canvas.strokeLine(box[k], box[(k + 1) % box.size()], ink, 1.2);
    const double minimise = maximise - 12;
    canvas.strokeLine(QPointF(minimise - 2.5, middle + 2.5), QPointF(minimise + 2.5, middle + 2.5), ink, 1.2);
    if (!settings.piling)
        return;

    const PileSizes pile = pileSizes(settings.pileHeight);
    // One starting point, 25 points along the hump and two that close it below: 28 in all, so the
    // loop's range and the fixed indices must change together.
    std::array<QPointF, 28> outline;
    outline[0] = QPointF(frame.left() + 4, frame.top());
    for (int i = 0; i <= 24; ++i) {
        const double f = i / 24.0;
        // The first factor is a broad arch, the second a small unevenness, and neither exceeds 1,
        // so the snow stays within pile.cap. With a cap of 13.5 it is about 2.9 px high at the
        // left end and 11.3 px in the middle.
        const double hump = (0.75 * std::sin(pi * f) + 0.25) * (0.15 * std::sin(19 * f) + 0.85);
        outline[i + 1] = QPointF(frame.left() + 4 + (frame.width() - 8) * f, frame.top() - hump * pile.cap);
    }
    // The lower edge lies 2 px inside the window, so no gap shows between snow and frame.
    outline[26] = QPointF(frame.right() - 4, frame.top() + 2);
    outline[27] = QPointF(frame.left() + 4, frame.top() + 2);
    canvas.fillPolygon(outline, white);
    // Taller than needed: only the top pile.ground pixels are inside the picture.
    canvas.fillRect(QRectF(0, h - pile.ground, w, 30), withOpacity(white, 0.9));
}

void drawPlay(PreviewCanvas& canvas, double w, double h)
{
    const double cx = 0.9 * w;
    const double base = h - 6;
    // Three balls from the bottom up, each overlapping the one below, by 6 px and then 4 px, so
    // that they join. All parts hang on cx and base and keep their pixel sizes whatever the size
    // of the picture.
    canvas.fillEllipse(QRectF(cx - 15, base - 30, 30, 30), white);
    canvas.fillEllipse(QRectF(cx - 11, base - 46, 22, 22), white);
    canvas.fillEllipse(QRectF(cx - 8, base - 58, 16, 16), white);
    canvas.fillEllipse(QRectF(cx - 4, base - 53, 2.4, 2.4), Qt::black);
    canvas.fillEllipse(QRectF(cx + 1.5, base - 53, 2.4, 2.4), Qt::black);
    const std::array nose { QPointF(cx, base - 49.5), QPointF(cx + 9, base - 48), QPointF(cx, base - 47) };
    canvas.fillPolygon(nose, namedColour(NamedColour::orange));
    const QColor wood = rgb(0.35, 0.22, 0.12);
    canvas.strokeLine(QPointF(cx - 10, base - 36), QPointF(cx - 24, base - 46), wood, 2);
    canvas.strokeLine(QPointF(cx + 10, base - 36), QPointF(cx + 24, base - 44), wood, 2);
    // Paw prints pressed into the snow: the primary text colour on snow, half seen.
    const QColor paw(0, 0, 0, 140);
    // Every second print sits 4 px higher, like alternating steps.
    for (int k = 0; k < 6; ++k)
        canvas.drawSymbol(
            QStringLiteral("pawprint.fill"), QRectF(0.6 * w + 16 * k, h - (k % 2 == 0 ? 15 : 19), 9, 9), paw);
}

void drawSketch(
    PreviewCanvas& canvas, WeatherEffect effect, double w, double h, double t, const SketchSettings& settings)
{
    // There is no default case, so a compiler that checks enum switches can point out an effect
    // added without a sketch.
    switch (effect) {
    case WeatherEffect::snow:
        return drawSnow(canvas, w, h, t, settings);
    case WeatherEffect::fireworks:
        return drawFireworks(canvas, w, h, t, settings);
    case WeatherEffect::rain:
        return drawRain(canvas, w, h, t, settings);
    case WeatherEffect::sakura:
        return drawSakura(canvas, w, h, t, settings);
    case WeatherEffect::leaves:
        return drawLeaves(canvas, w, h, t, settings);
    case WeatherEffect::fireflies:
        return drawFireflies(canvas, w, h, t, settings);
    case WeatherEffect::starfall:
        return drawStarfall(canvas, w, h, t, settings);
    case WeatherEffect::aurora:
        return drawAurora(canvas, w, h, t, settings);
    }
}

} // namespace kelvara::app
