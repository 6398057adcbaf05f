/*
 * Builds soft effects from per-pixel alpha. A shadow copies a layer's alpha into a float buffer,
 * blurs it with repeated box passes and writes it back as a premultiplied tint. The fades and the
 * edge band instead paint gradients into a transparent mask of the picture's size and multiply the
 * picture's alpha by it, in place. Gradient coordinates are in pixels of the picture, so a null
 * picture returns early.
 */
#include "Kelvara/Cards/CardEffects.hpp"

#include <QLinearGradient>
#include <QPainter>

#include <algorithm>
#include <cmath>
#include <vector>

namespace kelvara::app::CardEffects {

namespace {

// One box pass of the given half-width along rows (stride 1) or columns (stride w), edges clamped.
void boxPass(const float* in, float* out, int count, int lines, int step, int lineStep, int half)
{
    // The window covers 2 * half + 1 samples, so dividing by that count keeps a constant alpha
    // unchanged.
    const float scale = 1.0f / static_cast<float>(2 * half + 1);
    for (int line = 0; line < lines; ++line) {
        const float* src = in + static_cast<std::ptrdiff_t>(line) * lineStep;
        float* dst = out + static_cast<std::ptrdiff_t>(line) * lineStep;
        // Samples past either end repeat the edge value, so a line's ends don't darken as if zeros
        // lay beyond them.
        const auto at
            = [&](int i) { return src[static_cast<std::ptrdiff_t>(std::clamp(i, 0, count - 1)) * step]; };
        // A running sum makes the cost per sample independent of half. With half 1 and the values
        // 0, 3, 0, the sum starts at 0 + 0 + 3 and the output is 1, 1, 1.
        float sum = 0;
        for (int i = -half; i <= half; ++i)
            sum += at(i);
        for (int i = 0; i < count; ++i) {
            dst[static_cast<std::ptrdiff_t>(i) * step] = sum * scale;
            // Slides the window one sample on: the one entering on the right is added, the one
            // leaving on the left dropped. It still reads inputs whose outputs are already
            // written, so in and out must be different buffers.
            sum += at(i + half + 1) - at(i - half);
        }
    }
}

// Applies a mask image's alpha to the picture (destination-in).
void maskWith(QImage& picture, const QImage& mask)
{
    // The mask is drawn unscaled at the origin, so it must have the picture's size. Only its alpha
    // counts, not its colour.
    QPainter painter(&picture);
    painter.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    painter.drawImage(0, 0, mask);
}

QImage blankMask(QSize size)
{
    QImage mask(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has uninitialised pixels; without the fill, noise would show through wherever
    // nothing is painted.
    mask.fill(Qt::transparent);
    return mask;
}

// A mask of the picture's size whose alpha follows the ramp.
QImage rampMask(QSize size, const QLinearGradient& ramp)
{
    QImage mask = blankMask(size);
    QPainter painter(&mask);
    painter.fillRect(mask.rect(), ramp);
    return mask;
}

} // namespace

// The buffer must hold at least w * h values, stored row after row.
void blurAlpha(std::vector<float>& alpha, int w, int h, double sigma)
{
    // Written as a negation so that a NaN sigma returns here too, along with zero and negative
    // ones.
    if (w <= 0 || h <= 0 || !(sigma > 0))
        return;
    // Three box passes of this width approximate the Gaussian.
    const double ideal = std::sqrt(12.0 * sigma * sigma / 3.0 + 1.0);
    // Sigma 6 gives an ideal width of about 12.04, so half is 6 and the window 13 wide. The
    // minimum of 1 means that even a tiny positive sigma blurs a little.
    const int half = std::max(1, static_cast<int>(std::lround((ideal - 1) / 2)));
    std::vector<float> scratch(alpha.size());
    for (int pass = 0; pass < 3; ++pass) {
        boxPass(alpha.data(), scratch.data(), w, h, 1, w, half);
        // Count and lines, and the two strides, trade places to run down the columns. This pass
        // also brings the result back into alpha, ready for the next round.
        boxPass(scratch.data(), alpha.data(), h, w, w, 1, half);
    }
}

QImage shadow(const QImage& layer, const QRect& region, const QColor& color, double radius)
{
    QImage out(layer.size(), QImage::Format_ARGB32_Premultiplied);
    out.fill(Qt::transparent);
    // Leaves room for the blur's full reach: radius 12 means sigma 6 and half 6, three passes
    // spread 18 pixels, and grow is 20.
    const int grow = static_cast<int>(std::ceil(1.5 * radius)) + 2;
    const QRect area = region.adjusted(-grow, -grow, grow, grow).intersected(layer.rect());
    if (area.isEmpty())
        return out;
    // The loop below reads pixels as QRgb, which needs a 32-bit format whatever the layer came in.
    const QImage source = layer.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int w = area.width();
    const int h = area.height();
    std::vector<float> alpha(static_cast<std::size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(source.constScanLine(area.top() + y)) + area.left();
        for (int x = 0; x < w; ++x)
            alpha[static_cast<std::size_t>(y) * w + x] = static_cast<float>(qAlpha(row[x])) / 255.0f;
    }
    blurAlpha(alpha, w, h, radius / 2);
    const double a = color.alphaF();
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(area.top() + y)) + area.left();
        for (int x = 0; x < w; ++x) {
            const double k
                = std::clamp(static_cast<double>(alpha[static_cast<std::size_t>(y) * w + x]), 0.0, 1.0) * a;
            // Premultiplied pixels carry the colour already scaled by its opacity: opaque red
            // where the blurred alpha is 0.5 becomes red 128, alpha 128.
            row[x] = qRgba(static_cast<int>(std::lround(color.redF() * k * 255)),
                static_cast<int>(std::lround(color.greenF() * k * 255)),
                static_cast<int>(std::lround(color.blueF() * k * 255)),
                static_cast<int>(std::lround(k * 255)));
        }
    }
    return out;
}

// The two masks are applied one after the other, so their alphas multiply and the top corners fade
// twice. With edge 0.14 a picture 1000 wide is opaque from x 140 to 860.
void fadeEdges(QImage& picture, double edge)
{
    if (picture.isNull())
        return;
    QLinearGradient vertical(0, 0, 0, picture.height());
    vertical.setColorAt(0, Qt::transparent);
    vertical.setColorAt(edge, Qt::black);
    vertical.setColorAt(1, Qt::black);
    QLinearGradient horizontal(0, 0, picture.width(), 0);
    horizontal.setColorAt(0, Qt::transparent);
    horizontal.setColorAt(edge, Qt::black);
    horizontal.setColorAt(1 - edge, Qt::black);
    horizontal.setColorAt(1, Qt::transparent);
    maskWith(picture, rampMask(picture.size(), vertical));
    maskWith(picture, rampMask(picture.size(), horizontal));
}

void fadeBottom(QImage& picture, double opaqueUntil)
{
    if (picture.isNull())
        return;
    QLinearGradient ramp(0, 0, 0, picture.height());
    ramp.setColorAt(0, Qt::black);
    ramp.setColorAt(opaqueUntil, Qt::black);
    ramp.setColorAt(1, Qt::transparent);
    maskWith(picture, rampMask(picture.size(), ramp));
}

void keepEdgeBand(QImage& picture, double inner, double outer)
{
    if (picture.isNull())
        return;
    const double w = picture.width();
    const double h = picture.height();
    // The four bands are painted source-over into one mask, so overlaps add up: two bands at half
    // alpha give 0.75 in a corner.
    QImage mask = blankMask(picture.size());
    {
        QPainter painter(&mask);
        const auto band = [&](QPointF from, QPointF to, double length) {
            QLinearGradient ramp(from, to);
            ramp.setColorAt(0, Qt::black);
            // Gradient stops must lie between 0 and 1, so a band longer than the picture is capped
            // at its far end.
            ramp.setColorAt(std::min(inner / length, 1.0), Qt::black);
            ramp.setColorAt(std::min(outer / length, 1.0), Qt::transparent);
            ramp.setColorAt(1, Qt::transparent);
            painter.fillRect(mask.rect(), ramp);
        };
        band({ 0, 0 }, { w, 0 }, w);
        band({ w, 0 }, { 0, 0 }, w);
        band({ 0, 0 }, { 0, h }, h);
        band({ 0, h }, { 0, 0 }, h);
    }
    // The block above has ended the painter on the mask before the mask is read here.
    maskWith(picture, mask);
}

} // namespace kelvara::app::CardEffects
