// The sketches of what falls: rain, petals and leaves.
#include "Kelvara/Previews/EffectSketches.hpp"
#include "Kelvara/Previews/PreviewHash.hpp"

#include <array>
#include <cmath>

namespace kelvara::app {

// Drops are recomputed from their index at each call, so hash slots 0, 1 and 2 give drop i the
// same size, starting height and column in every frame.
void drawRain(PreviewCanvas& canvas, double w, double h, double t, const SketchSettings& settings)
{
    // A flash of 0.14 s every 7 s, under the drops.
    if (settings.lightning && wrapValue(t, 7) < 0.14)
        canvas.fillRect(QRectF(0, 0, w, h), rgb(1, 1, 1, 0.28));
    // At rainAmount 0 there are still 40 drops; 0.5 gives 150.
    const int n = static_cast<int>(220 * settings.rainAmount + 40);
    const double slant = 0.45 * settings.wind;
    for (int i = 0; i < n; ++i) {
        const double u = previewHash(i, 0);
        const double length = 12 * u + 8;
        // A hash of 0.5 falls 390 px a second. Wrapping over h + 40 and taking off 20 keeps the
        // jump back to the top outside the canvas: for h = 200, y runs from -20 to 220.
        const double y = wrapValue((260 * u + 260) * t + previewHash(i, 1) * (h + 40), h + 40) - 20;
        // Moving sideways by `slant` per pixel fallen makes the drop travel along its own stroke,
        // which leans by the same slope.
        const double x = wrapValue(slant * y + previewHash(i, 2) * w, w);
        canvas.strokeLine(QPointF(x, y), QPointF(x - slant * length, y - length), rgb(1, 1, 1, 0.4 * u + 0.2),
            0.8 * u + 0.6);
    }
}

void drawSakura(PreviewCanvas& canvas, double w, double h, double t, const SketchSettings& settings)
{
    const int n = static_cast<int>(70 * settings.sakuraAmount + 15);
    const std::array colours { rgb(1, 0.78, 0.85), rgb(0.98, 0.66, 0.76), rgb(1, 1, 1) };
    for (int i = 0; i < n; ++i) {
        const double u = previewHash(i, 0);
        const double s = 4 * u + 2.5;
        const double y = wrapValue((26 * u + 16) * t + previewHash(i, 1) * (h + 20), h + 20) - 10;
        // Wind carries the petal 60 px a second at wind 1, with a 14 px sway whose phase shifts by
        // i so that neighbours do not swing together.
        const double x
            = wrapValue(60 * settings.wind * t + previewHash(i, 2) * w + 14 * std::sin(1.2 * t + i), w);
        // The petal turning over: its height shrinks and grows, never below a fifth.
        const double flip = std::max(std::abs(std::cos((2 * previewHash(i, 3) + 1.5) * t + i)), 0.2);
        canvas.place(QPointF(x, y), i + 0.8 * t, 1);
        canvas.fillEllipse(
            QRectF(-s, -0.6 * s * flip, 2 * s, 1.2 * s * flip), withOpacity(colours[i % 3], 0.3 * u + 0.7));
    }
    canvas.unplace();
}

void drawLeaves(PreviewCanvas& canvas, double w, double h, double t, const SketchSettings& settings)
{
    const int n = static_cast<int>(45 * settings.leavesAmount + 10);
    const std::array colours { rgb(0.86, 0.36, 0.1), rgb(0.93, 0.55, 0.12), rgb(0.62, 0.25, 0.08),
        rgb(0.95, 0.72, 0.2) };
    for (int i = 0; i < n; ++i) {
        const double u = previewHash(i, 0);
        const double s = 6 * u + 4;
        const double y = wrapValue((40 * u + 22) * t + previewHash(i, 1) * (h + 30), h + 30) - 15;
        const double x
            = wrapValue(80 * settings.wind * t + previewHash(i, 2) * w + 18 * std::sin(i + 0.9 * t), w);
        // Half the leaves spin the other way.
        const double spin = (2 * previewHash(i, 3) + 1) * t;
        // The leaf is a unit shape, so its size goes in as the scale, unlike the petals, which
        // carry theirs in the rect.
        canvas.place(QPointF(x, y), i % 2 == 0 ? spin : -spin, s);
        canvas.fillLeaf(withOpacity(colours[i % 4], 0.15 * u + 0.85));
    }
    // Without this, whatever is drawn next would inherit the last leaf's turn and scale.
    canvas.unplace();
}

} // namespace kelvara::app
