#pragma once
// The hand-drawn sketch of each weather, over the preview's background. Every mark is a pure function
// of its index, the time t (seconds), the canvas size w × h (pixels, y down) and the settings: nothing
// is kept between frames.

#include "Kelvara/Previews/PreviewCanvas.hpp"
#include "Kelvara/Previews/SketchSettings.hpp"

namespace kelvara::app {

void drawSnow(PreviewCanvas& canvas, double w, double h, double t, const SketchSettings& settings);
// A sample app window on the right half with the pile the snow would build on it (snow with showsWindow).
void drawWindow(PreviewCanvas& canvas, double w, double h, const SketchSettings& settings);
// A small snowman and a trail of paw prints (snow with showsPlay).
void drawPlay(PreviewCanvas& canvas, double w, double h);
void drawFireworks(PreviewCanvas& canvas, double w, double h, double t, const SketchSettings& settings);
void drawRain(PreviewCanvas& canvas, double w, double h, double t, const SketchSettings& settings);
void drawSakura(PreviewCanvas& canvas, double w, double h, double t, const SketchSettings& settings);
void drawLeaves(PreviewCanvas& canvas, double w, double h, double t, const SketchSettings& settings);
void drawFireflies(PreviewCanvas& canvas, double w, double h, double t, const SketchSettings& settings);
void drawStarfall(PreviewCanvas& canvas, double w, double h, double t, const SketchSettings& settings);
void drawAurora(PreviewCanvas& canvas, double w, double h, double t, const SketchSettings& settings);

// The sketch of the effect.
void drawSketch(PreviewCanvas& canvas, WeatherEffect effect, double w, double h, double t,
    const SketchSettings& settings);

// Window and ground pile heights for a pile-height setting: {cap on the title bar, ground band}.
struct PileSizes {
    double cap = 0;
    double ground = 0;
};
PileSizes pileSizes(double pileHeight);

} // namespace kelvara::app
