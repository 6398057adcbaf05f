/*
 * Paints small shapes into images once and hands out the kept image afterwards. Each shape method
 * rounds the request to quarter pixels to form a key, looks it up, and on a miss paints from the
 * rounded values and keeps the result. Painting from the key's values matters, because all
 * requests that share a key get the same sprite. A returned reference lasts only until a later
 * miss finds the cache full and empties it, so a caller should copy the sprite before asking for
 * another.
 */
#include "Kelvara/Previews/SpriteCache.hpp"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <algorithm>
#include <cmath>

namespace kelvara::app {

namespace {

constexpr std::uint64_t fnvOffset = 14695981039346656037ull;
constexpr std::uint64_t fnvPrime = 1099511628211ull;

// FNV-1a over the eight bytes of the value, lowest first. The result depends on the order of the
// calls, so the same values mixed in another order give another hash.
std::uint64_t mix(std::uint64_t hash, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i) {
        hash ^= (value >> (8 * i)) & 0xff;
        hash *= fnvPrime;
    }
    return hash;
}

// Negative values wrap around to large unsigned ones, which still tell keys apart: -1.25 becomes
// -5 and is stored as 2^64 - 5.
std::uint64_t signedQuarters(double value)
{
    return static_cast<std::uint64_t>(std::llround(value * 4));
}

// The side of a sprite holding a shape `size` across at any quarter phase.
int side(double size)
{
    // The last pixel makes room for the phase. A size of 6.25 gives 7 + 2 + 1 = 10; at the largest
    // phase the shape runs from 1.75 to 8, still clear of the edge.
    return static_cast<int>(std::ceil(size)) + 2 * SpriteCache::margin + 1;
}

QImage blank(int width, int height)
{
    QImage image(std::max(1, width), std::max(1, height), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// Where a placed shape's bounding box starts in its sprite.
QPointF placed(const SpriteCache::Key& key)
{
    return QPointF(SpriteCache::margin + key.phaseX / 4.0, SpriteCache::margin + key.phaseY / 4.0);
}

QColor opaque(QRgb colour)
{
    return QColor::fromRgb(colour | 0xff000000u);
}

template <typename Gradient> void setStops(Gradient& gradient, GradientStops stops)
{
    // QGradient ignores a stop outside 0 to 1, so the positions are clamped to keep the stop.
    for (const GradientStop& stop : stops)
        gradient.setColorAt(std::clamp(stop.at, 0.0, 1.0), stop.colour);
}

} // namespace

std::uint64_t stopsFingerprint(GradientStops stops)
{
    std::uint64_t hash = fnvOffset;
    for (const GradientStop& stop : stops) {
        // Positions count in steps of 1/65536, so 0.5 becomes 32768; the colour goes in with 16
        // bits a channel, alpha included.
        hash = mix(hash, static_cast<std::uint64_t>(std::llround(stop.at * 65536)));
        hash = mix(hash, stop.colour.rgba64());
    }
    return hash;
}

std::size_t SpriteCache::KeyHash::operator()(const Key& key) const
{
    std::uint64_t hash = fnvOffset;
    // Shape, phases, width and height get bits of their own (8, 8, 8, 16 and 16), so they cannot
    // overlap. Keys whose hashes collide are still told apart by comparing every field.
    hash = mix(hash,
        static_cast<std::uint64_t>(key.shape) | static_cast<std::uint64_t>(key.phaseX) << 8
            | static_cast<std::uint64_t>(key.phaseY) << 16 | static_cast<std::uint64_t>(key.width) << 24
            | static_cast<std::uint64_t>(key.height) << 40);
    hash = mix(hash, key.colour);
    return static_cast<std::size_t>(mix(hash, key.detail));
}

SpriteCache::SpriteCache()
{
    // Room for a full cache from the start, so the table does not have to rehash while it fills.
    sprites_.reserve(capacity);
}

std::uint16_t SpriteCache::quarters(double size, double most)
{
    // 3.3 becomes 13 quarters, or 3.25 px, and 0 becomes one quarter. A size above `most` is cut
    // down to it, so the sprite is then smaller than asked for. Even largestRect gives only 4096,
    // which fits in 16 bits.
    return static_cast<std::uint16_t>(std::clamp(std::round(size * 4), 1.0, 4 * most));
}

std::uint8_t SpriteCache::phase(double position)
{
    // floor() rather than truncation keeps the phase in 0 to 3 left of zero too: -0.25 gives 3. A
    // position of 7.9 rounds to 8.0 and gives phase 0, so its sprite belongs at pixel 8, not 7.
    const double quarter = std::round(position * 4);
    return static_cast<std::uint8_t>(quarter - 4 * std::floor(quarter / 4));
}

const QImage* SpriteCache::find(const Key& key) const
{
    const auto found = sprites_.find(key);
    return found == sprites_.end() ? nullptr : &found->second;
}

const QImage& SpriteCache::keep(const Key& key, QImage image)
{
    // The whole cache goes at once, before the new sprite is added, so the one returned here
    // survives.
    if (sprites_.size() >= capacity)
        sprites_.clear();
    return sprites_.insert_or_assign(key, std::move(image)).first->second;
}

const QImage& SpriteCache::disc(double diameter, QRgb colour, QPointF at)
{
    const std::uint16_t size = quarters(diameter);
    // The alpha is forced to full in the key, so colours that differ only in alpha share one
    // sprite.
    const Key key { Shape::disc, phase(at.x()), phase(at.y()), size, size, colour | 0xff000000u, 0 };
    if (const QImage* found = find(key))
        return *found;
    QImage image = blank(side(size / 4.0), side(size / 4.0));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(opaque(colour));
    painter.drawEllipse(QRectF(placed(key), QSizeF(size / 4.0, size / 4.0)));
    // The painter has to let go of the image before it is moved into the cache.
    painter.end();
    return keep(key, std::move(image));
}

const QImage& SpriteCache::leaf(double halfLength, QRgb colour)
{
    const std::uint16_t size = quarters(halfLength);
    const Key key { Shape::leaf, 0, 0, size, size, colour | 0xff000000u, 0 };
    if (const QImage* found = find(key))
        return *found;
    const double length = size / 4.0;
    const int width = static_cast<int>(std::ceil(2 * length)) + 2 * margin;
    // The curves' control points are at 0.8, but a quadratic curve reaches only half of that at
    // its middle, so the leaf is 0.4 high on each side. A half-length of 10 needs 20 by 8 px plus
    // the margins.
    const int height = static_cast<int>(std::ceil(0.8 * length)) + 2 * margin;
    QImage image = blank(width, height);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(width / 2.0, height / 2.0);
    painter.scale(length, length);
    QPainterPath outline;
    outline.moveTo(-1, 0);
    outline.quadTo(0, -0.8, 1, 0);
    outline.quadTo(0, 0.8, -1, 0);
    painter.fillPath(outline, opaque(colour));
    painter.end();
    return keep(key, std::move(image));
}

const QImage& SpriteCache::glow(double radius, GradientStops stops, QPointF at)
{
    const std::uint16_t size = quarters(2 * radius);
    // The colour stays 0 because the stops' fingerprint already covers the colours.
    const Key key { Shape::glow, phase(at.x()), phase(at.y()), size, size, 0, stopsFingerprint(stops) };
    if (const QImage* found = find(key))
        return *found;
    const double diameter = size / 4.0;
    QImage image = blank(side(diameter), side(diameter));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The centre carries the phase, so the gradient shifts together with the disc's edge.
    const QPointF centre = placed(key) + QPointF(diameter, diameter) / 2;
    QRadialGradient gradient(centre, diameter / 2);
    setStops(gradient, stops);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
    painter.end();
    return keep(key, std::move(image));
}

const QImage& SpriteCache::roundedRect(QSizeF size, double radius, QRgb colour, QPointF at)
{
    const Key key { Shape::roundedRect, phase(at.x()), phase(at.y()), quarters(size.width(), largestRect),
        quarters(size.height(), largestRect), colour | 0xff000000u, signedQuarters(radius) };
    if (const QImage* found = find(key))
        return *found;
    const QSizeF painted(key.width / 4.0, key.height / 4.0);
    // Read back from the unsigned key, so the radius must be zero or more; a negative one would
    // come back as a huge number.
    const double corner = static_cast<double>(key.detail) / 4;
    QImage image = blank(side(painted.width()), side(painted.height()));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(opaque(colour));
    painter.drawRoundedRect(QRectF(placed(key), painted), corner, corner);
    painter.end();
    return keep(key, std::move(image));
}

const QImage& SpriteCache::strip(QSizeF size, double from, double to, GradientStops stops, QPointF at)
{
    // `from` and `to` are mixed in one after the other, so a gradient turned upside down gets its
    // own key.
    const Key key { Shape::strip, phase(at.x()), phase(at.y()), quarters(size.width(), largestRect),
        quarters(size.height(), largestRect), 0,
        mix(mix(stopsFingerprint(stops), signedQuarters(from)), signedQuarters(to)) };
    if (const QImage* found = find(key))
        return *found;
    const QSizeF painted(key.width / 4.0, key.height / 4.0);
    QImage image = blank(side(painted.width()), side(painted.height()));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF origin = placed(key);
    // Rounded the same way as in the key, so near-equal requests agree on the gradient too.
    QLinearGradient gradient(
        0, origin.y() + std::round(from * 4) / 4, 0, origin.y() + std::round(to * 4) / 4);
    setStops(gradient, stops);
    painter.fillRect(QRectF(origin, painted), gradient);
    painter.end();
    return keep(key, std::move(image));
}

QPointF SpriteCache::lineStart(QPointF run, double width)
{
    // Whole pixels, so the start lands on the pixel the caller rounds to; from the sizes as the
    // sprite is painted, so the caller and the sprite agree.
    const double pad = margin + std::ceil(quantised(width));
    // A line running left or up starts on the far side of its sprite. For a run of -3.3 the
    // painted length is 3.25, so the start moves 4 px in from the padding.
    const auto before = [](double value) { return std::ceil(std::max(0.0, -std::round(value * 4) / 4)); };
    return QPointF(pad + before(run.x()), pad + before(run.y()));
}

const QImage& SpriteCache::line(QPointF run, double width, QRgb colour)
{
    // The run's x fills the upper half of the detail and its y the lower. The mask stops the sign
    // bits of a negative y from spilling into x.
    const Key key { Shape::line, 0, 0, quarters(width), 0, colour | 0xff000000u,
        signedQuarters(run.x()) << 32 ^ (signedQuarters(run.y()) & 0xffffffffu) };
    if (const QImage* found = find(key))
        return *found;
    const QPointF painted(std::round(run.x() * 4) / 4, std::round(run.y() * 4) / 4);
    const double thickness = key.width / 4.0;
    const QPointF start = lineStart(run, width);
    const double pad = margin + std::ceil(thickness);
    // The padding on both sides includes the full thickness, so a slanted line's corners stay
    // inside.
    QImage image = blank(static_cast<int>(std::ceil(std::abs(painted.x()) + 2 * pad)),
        static_cast<int>(std::ceil(std::abs(painted.y()) + 2 * pad)));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(opaque(colour), thickness, Qt::SolidLine, Qt::FlatCap));
    painter.drawLine(start, start + painted);
    painter.end();
    return keep(key, std::move(image));
}

} // namespace kelvara::app
