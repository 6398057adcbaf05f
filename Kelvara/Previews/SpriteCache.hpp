#pragma once
// The shapes a preview draws many times a frame (flakes, sparks, stars, glows, petals, leaves, drops,
// aurora strips, the sample window), painted once into little images and then copied. Filling an
// antialiased ellipse, a curved leaf or a gradient afresh costs a tessellation, a brush set-up and a
// rasterising pass each time (and Qt hands large fills to worker threads); a copy costs a blend.
//
// Sprites are painted in device pixels. A sprite copied without rotation or scale is painted at the
// quarter-pixel phase it lands on, so a flake falls as smoothly as one filled in place; a turned or
// stretched one is drawn through the transform from a sprite about its own size.

#include "Kelvara/Previews/PreviewCanvas.hpp"

#include <QImage>

#include <cstdint>
#include <unordered_map>

namespace kelvara::app {

class SpriteCache {
public:
    enum class Shape : std::uint8_t { disc, leaf, glow, roundedRect, strip, line };

    // What a sprite looks like: sizes and phases in quarter device pixels, and a fingerprint of
    // whatever else shapes it (gradient stops, a corner radius, a line's run).
    struct Key {
        Shape shape = Shape::disc;
        std::uint8_t phaseX = 0;
        std::uint8_t phaseY = 0;
        std::uint16_t width = 0;
        std::uint16_t height = 0;
        QRgb colour = 0;
        std::uint64_t detail = 0;

        bool operator==(const Key&) const = default;
    };

    // Small shapes up to this many device pixels across are kept at every phase.
    static constexpr double largest = 40;
    // Still shapes (the sample window, a gradient over the whole picture) up to this size.
    static constexpr double largestRect = 1024;
    // Past this many sprites the cache starts again (a settings change can leave many unused).
    static constexpr std::size_t capacity = 4096;
    // The clear border around every sprite, in device pixels.
    static constexpr int margin = 1;

    SpriteCache();

    // A disc of `diameter` in the opaque `colour`, its bounding box `margin` pixels in from the
    // sprite's top left, shifted right and down by the quarter-pixel phase of `at`.
    const QImage& disc(double diameter, QRgb colour, QPointF at);
    // The leaf of half-length `halfLength` lying along x, centred in the sprite.
    const QImage& leaf(double halfLength, QRgb colour);
    // A disc of `radius` filled with the radial gradient `stops`, placed like disc().
    const QImage& glow(double radius, GradientStops stops, QPointF at);
    // A rounded rect of `size` (each side at most `largestRect`), placed like disc().
    const QImage& roundedRect(QSizeF size, double radius, QRgb colour, QPointF at);
    // A rect of `size` filled with a vertical gradient running from `from` to `to` pixels below its
    // top, placed like disc().
    const QImage& strip(QSizeF size, double from, double to, GradientStops stops, QPointF at);
    // A line of `width` with flat ends, running by `run` from the point `lineStart(run, width)` of
    // the sprite.
    const QImage& line(QPointF run, double width, QRgb colour);
    static QPointF lineStart(QPointF run, double width);

    std::size_t size() const { return sprites_.size(); }

    // The key's rounding of a size: to the nearest quarter pixel, at least one quarter.
    static std::uint16_t quarters(double size, double most = largest);
    // The size a sprite of `size` is painted at.
    static double quantised(double size) { return quarters(size) / 4.0; }
    // The fraction of a position, to the nearest quarter pixel (0...3).
    static std::uint8_t phase(double position);

private:
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };

    const QImage* find(const Key& key) const;
    const QImage& keep(const Key& key, QImage image);

    std::unordered_map<Key, QImage, KeyHash> sprites_;
};

// A stable fingerprint of gradient stops, for a sprite's key.
std::uint64_t stopsFingerprint(GradientStops stops);

} // namespace kelvara::app
