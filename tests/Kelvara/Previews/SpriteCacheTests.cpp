/*
 * Draws the same shapes twice, once filled in place and once through a sprite cache, and checks
 * that the two images agree. A drawing is a callback on the canvas, so bothWays can run it
 * unchanged on either route; difference then reduces the image pair to a largest and a mean
 * channel error. The first test measures that error against a shift of one pixel, the second
 * against a fixed mean. The last test compares no images and looks only at how many sprites the
 * cache holds.
 */
#include "Kelvara/Previews/EffectSketches.hpp"
#include "Kelvara/Previews/PainterCanvas.hpp"
#include "Kelvara/Previews/SpriteCache.hpp"

#include <QPainter>

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>
#include <vector>

namespace kelvara::app::testing {

namespace {

struct Difference {
    int largest = 0; // the largest difference of one channel, 0…255
    double mean = 0; // the mean difference per channel
};

// Both images must have the same size and 32 bits per pixel: b is read with the bounds of a, and
// each scan line is taken as QRgb. The images from bothWays are premultiplied, so colour channels
// are compared as stored, already scaled by alpha. The image must not be empty, as the mean
// divides by its area.
Difference difference(const QImage& a, const QImage& b)
{
    Difference found;
    double total = 0;
    for (int y = 0; y < a.height(); ++y) {
        const QRgb* left = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const QRgb* right = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        for (int x = 0; x < a.width(); ++x) {
            for (int shift : { 0, 8, 16, 24 }) {
                // The casts to int come before the subtraction because QRgb is unsigned: 10 - 20
                // would wrap to a huge number instead of giving -10.
                const int d = std::abs(static_cast<int>((left[x] >> shift) & 0xff)
                    - static_cast<int>((right[x] >> shift) & 0xff));
                found.largest = std::max(found.largest, d);
                total += d;
            }
        }
    }
    // Four channels count for each pixel, untouched ones included, so a small shape on a large
    // image has a small mean. In a 2 by 1 image with one channel off by 8, the mean is 8 / (4 * 2
    // * 1) = 1.
    found.mean = total / (4.0 * a.width() * a.height());
    return found;
}

using Drawing = std::function<void(PreviewCanvas&)>;

// The same drawing filled in place and copied from sprites, over a dark sky.
std::pair<QImage, QImage> bothWays(QSize size, const Drawing& draw, SpriteCache& sprites)
{
    std::pair<QImage, QImage> images;
    for (QImage* image : { &images.first, &images.second }) {
        *image = QImage(size, QImage::Format_ARGB32_Premultiplied);
        // A new QImage has undefined pixels, so both start from the same opaque colour; otherwise
        // the comparison would read leftover memory.
        image->fill(QColor(20, 30, 60));
        QPainter painter(image);
        // Only the second image gets the cache; with a null pointer the first is filled directly.
        // Callers rely on this order when they unpack the pair.
        PainterCanvas canvas(painter, image == &images.second ? &sprites : nullptr);
        draw(canvas);
    }
    return images;
}

} // namespace

// A shape copied from a sprite lands where the filled one does, at every part of a pixel: closer to it
// than the same shape filled one pixel further right.
TEST(SpriteCache, CopiesLandWhereTheFillWould)
{
    struct Case {
        const char* name;
        int largest; // the largest difference of a channel allowed, 0…255
        // A factor on the mean error of the shifted fill: 0.5 asks the copy to be less than half
        // as wrong as a shape one pixel off, 0.8 less than four fifths.
        double closer; // how much closer than one pixel off it must be (drops land on whole pixels)
        std::function<void(PreviewCanvas&, QPointF)> draw;
    };
    const std::array glow { GradientStop { 0, QColor::fromRgbF(0.9f, 1, 0.5f, 0.37f) },
        GradientStop { 0.5, QColor::fromRgbF(0.6f, 1, 0.3f, 0.11f) },
        GradientStop { 1, QColor(0, 0, 0, 0) } };
    const std::array curtain { GradientStop { 0, QColor::fromRgbF(0.8f, 0.3f, 0.6f, 0) },
        GradientStop { 0.5, QColor::fromRgbF(0.4f, 0.95f, 0.6f, 0.4f) },
        GradientStop { 1, QColor::fromRgbF(0.6f, 1, 0.75f, 1) } };
    const std::vector<Case> cases {
        { "flake", 48, 0.5,
            [](PreviewCanvas& c, QPointF p) {
                c.fillEllipse(QRectF(p, QSizeF(4.6, 4.6)), QColor(255, 255, 255, 200));
            } },
        { "glow", 8, 0.5,
            [&](PreviewCanvas& c, QPointF p) { c.fillRadial(p + QPointF(12, 12), 12.3, glow); } },
        { "window", 64, 0.5,
            [](PreviewCanvas& c, QPointF p) {
                c.fillRoundedRect(QRectF(p, QSizeF(40.3, 21.6)), 8, QColor(255, 255, 255, 235));
            } },
        { "aurora strip", 128, 0.5,
            [&](PreviewCanvas& c, QPointF p) {
                c.fillLinear(QRectF(p, QSizeF(3.2, 37.4)), p, p + QPointF(0, 37.4), curtain, 0.6);
            } },
        { "rain drop", 128, 0.8,
            [](PreviewCanvas& c, QPointF p) {
                c.strokeLine(p + QPointF(8, 18), p + QPointF(2.6, 3.8), QColor(255, 255, 255, 130), 1.1);
            } },
        { "leaf", 72, 0.5,
            [](PreviewCanvas& c, QPointF p) {
                c.place(p + QPointF(12, 12), 0.7, 7.3);
                c.fillLeaf(QColor(220, 90, 25, 230));
                c.unplace();
            } },
        { "petal", 72, 0.5,
            [](PreviewCanvas& c, QPointF p) {
                c.place(p + QPointF(12, 12), 2.1, 1);
                c.fillEllipse(QRectF(-5, -1.4, 10, 2.8), QColor(250, 170, 195, 220));
                c.unplace();
            } },
    };
    for (const Case& test : cases) {
        // The vertical offset is a third of the horizontal one, so 0.9 puts the shape at (10.9,
        // 10.3) and the two axes are tested at different fractions.
        for (const double f : { 0.0, 0.25, 0.5, 0.6, 0.9 }) {
            SCOPED_TRACE(::testing::Message() << test.name << " at +" << f);
            // A fresh cache for each position keeps a sprite made at an earlier fraction from
            // being reused here.
            SpriteCache sprites;
            const QPointF at(10 + f, 10 + f / 3);
            const auto [filled, copied] = bothWays(
                QSize(64, 64), [&](PreviewCanvas& c) { test.draw(c, at); }, sprites);
            const auto [shifted, unused] = bothWays(
                QSize(64, 64), [&](PreviewCanvas& c) { test.draw(c, at + QPointF(1, 0)); }, sprites);
            const Difference copy = difference(filled, copied);
            // The comparison is strict, so a case that draws nothing fails too: both means would
            // be 0, and 0 is not less than 0.
            EXPECT_LT(copy.mean, test.closer * difference(filled, shifted).mean);
            EXPECT_LE(copy.largest, test.largest);
        }
    }
}

TEST(SpriteCache, TheSketchesLookTheSameCopiedAsFilled)
{
    for (WeatherEffect effect : allWeatherEffects) {
        SpriteCache sprites;
        SketchSettings settings;
        settings.showsWindow = true;
        // Both passes get identical arguments, so the route through the cache is the only thing
        // that can make the images differ.
        const auto [filled, copied] = bothWays(
            QSize(660, 190),
            [&](PreviewCanvas& canvas) { drawSketch(canvas, effect, 660, 190, 1000.3, settings); }, sprites);
        EXPECT_LT(difference(filled, copied).mean, 1.5) << rawValue(effect);
    }
}

// A firefly brightening and fading is one sprite at many strengths, not one per frame; and however
// many shapes pass, the cache stays within its size.
TEST(SpriteCache, KeepsOneSpritePerLookAndStaysBounded)
{
    SpriteCache sprites;
    // The pixels are left unset because this test never reads them.
    QImage image(64, 64, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&image);
    PainterCanvas canvas(painter, &sprites);
    for (int frame = 1; frame <= 50; ++frame) {
        // The eighth power keeps most frames faint: frame 25 gives about 0.024 and frame 50 gives
        // 1. The middle stop stays at a quarter of this strength, so the stops keep their
        // proportions while the whole glow scales.
        const double strength = 0.02 + 0.98 * std::pow(frame / 50.0, 8);
        const std::array stops { GradientStop {
                                     0, QColor::fromRgbF(0.9f, 1, 0.5f, static_cast<float>(strength)) },
            GradientStop { 0.5, QColor::fromRgbF(0.6f, 1, 0.3f, static_cast<float>(0.25 * strength)) },
            GradientStop { 1, QColor(0, 0, 0, 0) } };
        canvas.fillRadial(QPointF(20, 20), 12, stops);
    }
    EXPECT_EQ(sprites.size(), 1u);

    // The sizes run through 97 steps from 2 to 26, while x moves a quarter pixel each time, so
    // both size and fraction vary. Three times the capacity is drawn to push the cache past its
    // limit.
    for (int i = 0; i < 3 * static_cast<int>(SpriteCache::capacity); ++i)
        canvas.fillEllipse(QRectF(i * 0.25, 3, 2 + (i % 97) * 0.25, 2 + (i % 97) * 0.25), Qt::white);
    EXPECT_LE(sprites.size(), SpriteCache::capacity);
}

} // namespace kelvara::app::testing
