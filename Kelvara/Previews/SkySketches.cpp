// The sketches of the night sky: fireworks, fireflies, starfall and the aurora.
#include "Kelvara/Kit/Palette.hpp"
#include "Kelvara/Previews/EffectSketches.hpp"
#include "Kelvara/Previews/PreviewHash.hpp"

#include <array>
#include <cmath>
#include <numbers>

namespace kelvara::app {

namespace {

constexpr double pi = std::numbers::pi;

// Fully transparent end stop for the gradients below.
const QColor clear(0, 0, 0, 0);

// Whole periods; t/p stays far below the integer limits since t is reduced modulo 100000.
std::int64_t periods(double t, double p)
{
    return static_cast<std::int64_t>(std::floor(t / p));
}

} // namespace

// Bursts are numbered by time, one starting every p, so the picture follows from t alone. With
// fireworksAmount 0.6, p is 1.6 / 1.1 ≈ 1.45; at t = 10 the newest burst is number 6, with an age
// of about 1.27.
void drawFireworks(PreviewCanvas& canvas, double w, double h, double t, const SketchSettings& settings)
{
    if (!settings.fireworksShow)
        return;
    const double p = 1.6 / (settings.fireworksAmount + 0.5);
    const std::int64_t newest = periods(t, p);
    const std::array<std::array<QColor, 2>, 5> palettes { {
        { namedColour(NamedColour::red), namedColour(NamedColour::orange) },
        { namedColour(NamedColour::green), namedColour(NamedColour::yellow) },
        { namedColour(NamedColour::blue), namedColour(NamedColour::cyan) },
        { namedColour(NamedColour::purple), namedColour(NamedColour::pink) },
        { namedColour(NamedColour::yellow), QColor(Qt::white) },
    } };
    // Going back three bursts is enough while p is at least 0.6, because the burst before those is
    // then at least 2.4 old and has faded out. At fireworksAmount 1, p is about 1.07.
    for (std::int64_t b = newest - 3; b <= newest; ++b) {
        const double a = t - static_cast<double>(b) * p;
        if (a < 0 || a >= 2.4)
            continue;
        // The hash takes the burst number and not the time, so a burst keeps its place, colours
        // and phase from frame to frame; the different salts keep these choices independent.
        const double x0 = (0.7 * previewHash(b, 1) + 0.15) * w;
        const double y0 = (0.3 * previewHash(b, 2) + 0.18) * h;
        // The hash stays below 1, so the index runs from 0 to 4: 0.73 gives 3.65, cut to 3, the
        // purple and pink pair.
        const auto& palette = palettes[static_cast<std::size_t>(static_cast<int>(5 * previewHash(b, 3)) % 5)];
        const double fade = std::max(0.0, 1 - a / 2.4);
        // Sparks shoot out fast and then slow down, as if braked by the air: the radius is about
        // 62 at age 1 and nearly 70 at the end. The drop grows with the square of the age, from 18
        // at age 1 to about 104 at 2.4.
        const double spread = 70 * (1 - std::exp(-2.2 * a));
        const double phase = previewHash(b, 4);
        const double drop = 18 * a * a;
        for (int j = 0; j < 36; ++j) {
            const double angle = 2 * pi * j / 36 + phase;
            const double px = x0 + spread * std::cos(angle);
            const double py = y0 + spread * std::sin(angle) + drop;
            const QColor& colour = palette[static_cast<std::size_t>(j % 2)];
            canvas.fillEllipse(QRectF(px - 1.6, py - 1.6, 3.2, 3.2), withOpacity(colour, fade));
            canvas.fillEllipse(QRectF(px - 4, py - 4, 8, 8), withOpacity(colour, 0.25 * fade));
        }
        // The flash of the explosion.
        if (a < 0.25) {
            // The opacity falls from 0.7 to exactly 0 at age 0.25, where the condition ends, so
            // the flash goes out without a jump.
            const std::array flash { GradientStop { 0, rgb(1, 1, 1, 0.7 * (1 - 4 * a)) },
                GradientStop { 1, clear } };
            canvas.fillRadial(QPointF(x0, y0), 26, flash);
        }
    }
}

void drawFireflies(PreviewCanvas& canvas, double w, double h, double t, const SketchSettings& settings)
{
    // Even an amount of 0 leaves 8 fireflies; 0.7 gives 36.
    const int n = static_cast<int>(40 * settings.firefliesAmount + 8);
    for (int i = 0; i < n; ++i) {
        // Short bright blinks.
        const double glow
            = std::pow(std::max(std::sin(20 * previewHash(i, 6) + (previewHash(i, 5) + 1.1) * t), 0.0), 8);
        // The eighth power keeps just the peaks of the sine: 0.9 gives about 0.43, while 0.5 gives
        // 0.004 and is skipped. A firefly is therefore drawn while its sine is above roughly 0.61,
        // and dark ones cost no gradient.
        if (glow <= 0.02)
            continue;
        // The slow sine keeps the height between 0.2 and 0.9 of h, and the one below keeps x
        // between 0.05 and 0.95 of w, so the centres never leave the canvas.
        const double y
            = (0.35 * std::sin(9 * previewHash(i, 4) + (previewHash(i, 3) + 0.5) * 0.17 * t) + 0.55) * h;
        const double x
            = (0.45 * std::sin(9 * previewHash(i, 2) + (previewHash(i, 1) + 0.5) * 0.13 * t) + 0.5) * w;
        const double r = 6 * previewHash(i, 0) + 9;
        const std::array stops { GradientStop { 0, rgb(0.9, 1, 0.5, glow) },
            GradientStop { 0.5, rgb(0.6, 1, 0.3, 0.3 * glow) }, GradientStop { 1, clear } };
        canvas.fillRadial(QPointF(x, y), r, stops);
    }
}

void drawStarfall(PreviewCanvas& canvas, double w, double h, double t, const SketchSettings& settings)
{
    if (settings.starfallStars) {
        for (int i = 0; i < 70; ++i) {
            // Ranges from 0.35 to 1, so a star dims but does not vanish; adding i shifts the phase
            // to keep the stars from twinkling together.
            const double twinkle = 0.65 * std::abs(std::sin(i + (4 * previewHash(i, 3) + 2) * t)) + 0.35;
            const double d = 2 * (previewHash(i, 2) + 0.5);
            canvas.fillEllipse(QRectF(previewHash(i, 0) * w, 0.75 * previewHash(i, 1) * h, d, d),
                rgb(1, 1, 1, 0.8 * twinkle));
        }
    }
    const double p = 1.4 / (settings.starfallAmount + 0.3);
    const std::int64_t newest = periods(t, p);
    // With starfallAmount 0.7, p is 1.4: at t = 10 meteor 7 is 0.2 old and drawn, while meteor 6
    // is 1.6 old and past its life of 0.7. Looking one back covers overlaps as long as p is at
    // least 0.35.
    for (std::int64_t m = newest - 1; m <= newest; ++m) {
        const double a = t - static_cast<double>(m) * p;
        if (a < 0 || a >= 0.7)
            continue;
        // It shoots down and to the left, brightening and fading over its life.
        const QPointF head((0.55 * previewHash(m, 1) + 0.45) * w - 520 * a,
            0.05 * h + 0.3 * h * previewHash(m, 2) + 300 * a);
        // The offset has the same slope as the motion (52 / 90 and 300 / 520 are both about 0.58),
        // so the tail lies on the path already flown. Changing one means changing the other.
        const QPointF tail(head.x() + 90, head.y() - 52);
        // Half a sine wave: 0 at birth, 1 at age 0.35 and back to 0 at 0.7, so the meteor neither
        // pops up nor cuts off.
        const double b = std::sin(pi * a / 0.7);
        const std::array streak { GradientStop { 0, clear }, GradientStop { 1, rgb(1, 1, 1, b) } };
        canvas.strokeLinear(tail, head, 2, streak);
        const std::array glow { GradientStop { 0, rgb(1, 1, 1, b) }, GradientStop { 1, clear } };
        canvas.fillRadial(head, 4, glow);
    }
}

void drawAurora(PreviewCanvas& canvas, double w, double h, double t, const SketchSettings& settings)
{
    if (settings.auroraNightSky) {
        const std::array night { GradientStop { 0, rgb(0.01, 0.03, 0.07, 0.55) }, GradientStop { 1, clear } };
        canvas.fillLinear(QRectF(0, 0, w, h), QPointF(0, 0), QPointF(0, 0.7 * h), night, 1);
    }
    // Centre and thickness are fractions of the canvas height; frequency is in radians per unit of
    // x.
    struct Ribbon {
        double centre;
        double thickness;
        double frequency;
        double strength;
    };
    constexpr std::array<Ribbon, 3> ribbons { { { 0.55, 0.22, 0.012, 0.9 }, { 0.45, 0.18, 0.017, 0.5 },
        { 0.62, 0.14, 0.009, 0.35 } } };
    // A curtain that fades out upwards, brightest just above its lower edge, with a violet fringe; each
    // strip shows it at its own strength.
    const std::array curtain { GradientStop { 0, rgb(0.8, 0.3, 0.6, 0) },
        GradientStop { 0.5, rgb(0.4, 0.95, 0.6, 0.4) }, GradientStop { 0.92, rgb(0.6, 1, 0.75, 1) },
        GradientStop { 1, rgb(0.75, 0.45, 1, 0.6) } };
    for (int k = 0; k < 3; ++k) {
        const Ribbon& ribbon = ribbons[static_cast<std::size_t>(k)];
        // Strips are 3 apart but 3.2 wide; the small overlap hides seams between neighbours.
        for (double x = 0; x < w; x += 3) {
            const double c = std::sin(ribbon.frequency * x + 0.25 * t + k) * 0.06 * h + ribbon.centre * h;
            const double wave = std::sin(0.05 * x + 0.4 * t + 3 * k);
            // Squaring the wave keeps the factor between 0.3 and 1. For the first ribbon at
            // brightness 0.8 the strength runs from about 0.22 to 0.72, and the cap keeps it a
            // valid opacity at higher settings.
            const double s
                = std::min(1.0, (0.7 * wave * wave + 0.3) * ribbon.strength * settings.auroraBrightness);
            // The height varies between 0.7 and 1.2 times the ribbon's thickness. The strip
            // reaches from c - th down to c, so c is the curtain's lower edge.
            const double th = (0.5 * std::abs(std::sin(0.02 * x + 0.1 * t + k)) + 0.7) * ribbon.thickness * h;
            canvas.fillLinear(QRectF(x, c - th, 3.2, th), QPointF(x, c - th), QPointF(x, c), curtain, s);
        }
    }
    if (settings.auroraSnow) {
        for (int i = 0; i < 40; ++i) {
            const double u = previewHash(i, 0);
            // A flake falls at 12 to 30 per unit of time and re-enters at the top: with h 400,
            // speed 21, t 100 and a start at 100, 2200 wraps to 200.
            const double y = wrapValue((18 * u + 12) * t + previewHash(i, 1) * h, h);
            // The sway can carry a flake up to 5 past the left edge; wrapValue brings it back on
            // the right, so -2 on a width of 300 becomes 298.
            const double x = wrapValue(5 * std::sin(i + t) + previewHash(i, 2) * w, w);
            canvas.fillEllipse(QRectF(x, y, 2.2, 2.2), rgb(1, 1, 1, 0.7));
        }
    }
}

} // namespace kelvara::app
