#pragma once
// The weather effects' painted landscapes: one deterministic scene per effect (none for snow), laid
// out on a canvas 956 units high at any pixel size.

#include "Engine/Rules/WeatherEffect.hpp"

#include <QImage>

#include <cstdint>
#include <optional>

namespace kelvara::app {

class Painter;

// The scene's generator seed; none for snow, which has no scene.
std::optional<std::uint64_t> paintingSeed(WeatherEffect effect);

// Runs the effect's scene on a painter seeded with paintingSeed.
void paintScene(WeatherEffect effect, Painter& painter);

// The scene in 16-bit Display P3 with premultiplied alpha; null for snow and for an empty size.
QImage renderPainting(WeatherEffect effect, int pixelWidth, int pixelHeight);

// A 16-bit Display P3 canvas of the size with the painter's 956-unit transform, handed to `paint`.
// Null when the size is empty or the bitmap cannot be made.
template <typename Paint>
QImage paintCanvas(int pixelWidth, int pixelHeight, std::uint64_t seed, Paint&& paint);

} // namespace kelvara::app

#include "Kelvara/Wallpapers/Painter.hpp"

#include <QColorSpace>

template <typename Paint>
QImage kelvara::app::paintCanvas(int pixelWidth, int pixelHeight, std::uint64_t seed, Paint&& paint)
{
    if (pixelWidth <= 0 || pixelHeight <= 0)
        return {};
    QImage image(pixelWidth, pixelHeight, QImage::Format_RGBA64_Premultiplied);
    if (image.isNull())
        return {};
    image.setColorSpace(QColorSpace(QColorSpace::DisplayP3));
    image.fill(Qt::transparent);
    const double scale = pixelHeight / Painter::H;
    QPainter g(&image);
    g.setRenderHint(QPainter::Antialiasing);
    g.setRenderHint(QPainter::SmoothPixmapTransform);
    g.scale(scale, scale);
    Painter painter(g, pixelWidth / scale, seed);
    paint(painter);
    g.end();
    return image;
}
