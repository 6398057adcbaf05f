#pragma once
// The moving layer of a moving card: the window-snow picture's warm lights pulsing, the night sky's
// stars twinkling, a glint sweeping over the snow globe's glass and the falling flakes. A pure function
// of the time in a six-second loop, drawn over the still card in the editor and in the video.

#include "Engine/Texts/SnowCardLoop.hpp"
#include "Engine/Texts/SnowCardText.hpp"

#include <QImage>
#include <QPainter>
#include <QRectF>

#include <vector>

namespace kelvara::app {

struct SnowCardMotionScene {
    SnowCardDesign design = SnowCardDesign::windowSnow;
    double width = 1080;
    double height = 1080;
    QRectF picture; // where the design's picture lies on the card
    QImage lights; // the window-snow picture's warm lights; null when there are none
};

// Draws the layer for time t (seconds) in card points; refills the flake buffer (no allocation once it
// holds 120 flakes) and leaves the painter's state as it found it.
void drawMotionScene(
    const SnowCardMotionScene& scene, QPainter& painter, std::vector<SnowCardFlake>& flakes, double t);

// The warm, bright pixels of a picture (yellow to orange: window lights, lamps, fires) as a layer that
// masks itself; null when no pixel is warm or the picture is empty.
QImage lightsMask(const QImage& picture);

} // namespace kelvara::app
