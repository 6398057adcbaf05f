/*
 * Turns the debugging layers into flat triangles and textured quads and draws them over a finished
 * frame. drawOver() first gathers everything into two shared CPU arrays, noting which stretch
 * belongs to which layer, then uploads both arrays once and draws the stretches from back to
 * front. Texts go through a raster function into cached textures, which are rendered again only
 * when the text or scale changes or no texture exists yet. Each slot has its own pair of GPU
 * buffers, made on first use.
 */
#include "Kelvara/View/DebugLayerDrawing.hpp"

#include "Kelvara/Gpu/DecorShapes.hpp"
#include "Kelvara/View/GrabZoneLayer.hpp"
#include "Kelvara/View/StatsLayer.hpp"
#include "Kelvara/View/SurfaceDebugLayer.hpp"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kelvara::app {

namespace {

// Multiplies the colour by its alpha, the form the text pictures use as well: 1.0, 0.231, 0.188 at
// alpha 0.1 becomes 0.1, 0.0231, 0.0188, 0.1.
Float4 premultiplied(float r, float g, float b, float a)
{
    return { r * a, g * a, b * a, a };
}

// The system's red, green and blue.
const Float4 tintFill = premultiplied(1.0f, 0.231f, 0.188f, 0.1f);
const Float4 tintBorder = premultiplied(1.0f, 0.231f, 0.188f, 0.85f);
const Float4 surfaceGreen = premultiplied(0.204f, 0.78f, 0.349f, 1);
const Float4 zoneFill = premultiplied(0, 0.478f, 1.0f, 0.12f);
const Float4 zoneStroke = premultiplied(0, 0.478f, 1.0f, 1);

void fillRect(DecorShapes& shapes, double x, double y, double width, double height, Float4 colour)
{
    // Written as a negated test so that NaN is turned away along with zero and negative sizes.
    if (!(width > 0 && height > 0))
        return;
    const Vec2 a { x, y };
    const Vec2 b { x + width, y };
    const Vec2 c { x + width, y + height };
    const Vec2 d { x, y + height };
    shapes.triangle(a, b, c, colour);
    shapes.triangle(a, c, d, colour);
}

// An outline centred on the rectangle's edges.
void strokeRect(
    DecorShapes& shapes, double x, double y, double width, double height, double line, Float4 colour)
{
    // The horizontal lines run half a line width past the corners and the vertical ones stop as
    // much short, so the corners are filled once; overlapping translucent strokes would show
    // darker there.
    const double h = line / 2;
    shapes.thickLine({ x - h, y }, { x + width + h, y }, line, colour);
    shapes.thickLine({ x - h, y + height }, { x + width + h, y + height }, line, colour);
    shapes.thickLine({ x, y + h }, { x, y + height - h }, line, colour);
    shapes.thickLine({ x + width, y + h }, { x + width, y + height - h }, line, colour);
}

} // namespace

// Measures the lines first, makes an image of just that size, paints the box and the text into it,
// and copies the pixels out.
TextPicture paintDebugText(const std::string& text, DebugTextKind kind, double scale)
{
    // Fonts need a QGuiApplication; the cast gives null when there is no application or only a
    // core one.
    if (text.empty() || !(scale > 0)
        || qobject_cast<QGuiApplication*>(QCoreApplication::instance()) == nullptr)
        return {};
    const bool stats = kind == DebugTextKind::stats;
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // Scaled and rounded to whole pixels, at least 1 because Qt wants a positive size: a label at
    // scale 1.25 gets 12.5, rounded to 13.
    font.setPixelSize(std::max(1, static_cast<int>(std::lround((stats ? 11 : 10) * scale))));
    font.setWeight(stats ? QFont::Normal : QFont::DemiBold);
    const QFontMetricsF metrics(font);
    const QStringList lines = QString::fromStdString(text).split(QLatin1Char('\n'));
    double widest = 0;
    for (const QString& line : lines)
        widest = std::max(widest, metrics.horizontalAdvance(line));
    // Rounded up so that a last partial pixel is not cut off: 130.2 becomes 131.
    const int width = static_cast<int>(std::ceil(widest));
    const int height = static_cast<int>(std::ceil(metrics.lineSpacing() * lines.size()));
    if (width <= 0 || height <= 0)
        return {};

    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixels are read below.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        QPainterPath box;
        const double radius = (stats ? 5 : 3) * scale;
        box.addRoundedRect(QRectF(0, 0, width, height), radius, radius);
        painter.fillPath(
            box, stats ? QColor::fromRgbF(0, 0, 0, 0.55f) : QColor::fromRgbF(0.204f, 0.78f, 0.349f, 1));
        painter.setFont(font);
        painter.setPen(stats ? Qt::white : Qt::black);
        for (int i = 0; i < lines.size(); ++i) {
            // Statistics lines start at the left edge; label lines are centred, so a 40-pixel line
            // in a 60-pixel box starts at 10.
            const double x = stats ? 0 : (width - metrics.horizontalAdvance(lines[i])) / 2;
            // drawText() takes the baseline, so the ascent is added to the top of the line.
            painter.drawText(QPointF(x, i * metrics.lineSpacing() + metrics.ascent()), lines[i]);
        }
    }
    TextPicture picture { width, height, scale, {} };
    picture.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    // Copied row by row, which leaves the result tightly packed whatever the image's own line
    // stride is.
    for (int row = 0; row < height; ++row) {
        std::memcpy(picture.rgba.data() + static_cast<std::size_t>(row) * static_cast<std::size_t>(width) * 4,
            image.constScanLine(row), static_cast<std::size_t>(width) * 4);
    }
    return picture;
}

// The three layers are kept by reference and read anew on each frame, so they must outlive this
// object.
DebugLayerDrawing::DebugLayerDrawing(const StatsLayer& stats, const SurfaceDebugLayer& surfaces,
    const GrabZoneLayer& grabZones, TextRaster raster)
    : stats_(stats)
    , surfaces_(surfaces)
    , grabZones_(grabZones)
    , raster_(std::move(raster))
{
}

bool DebugLayerDrawing::isShown() const
{
    return tint || stats_.isShown() || !surfaces_.hidden || !grabZones_.hidden;
}

bool DebugLayerDrawing::prepareText(
    GpuCommands& gpu, TextTexture& cache, const std::string& text, DebugTextKind kind, double scale)
{
    // The kind is not part of the key: each cache entry is used for one kind only.
    if (cache.texture == 0 || cache.text != text || cache.scale != scale) {
        const TextPicture picture = raster_ ? raster_(text, kind, scale) : TextPicture {};
        // Key and zero size are stored before the picture is checked. After a failure the stale
        // texture is therefore not drawn, and if one exists, the same text is not rendered again.
        cache.text = text;
        cache.scale = scale;
        cache.pixelWidth = 0;
        cache.pixelHeight = 0;
        if (picture.width <= 0 || picture.height <= 0 || !(picture.scale > 0))
            return false;
        // Passes in the previous texture id, 0 the first time, and keeps the id that comes back.
        cache.texture = gpu.writeTexture(cache.texture, picture.width, picture.height, picture.rgba.data());
        cache.pictureScale = picture.scale;
        cache.pixelWidth = picture.width;
        cache.pixelHeight = picture.height;
    }
    return cache.texture != 0 && cache.pixelWidth > 0;
}

void DebugLayerDrawing::addSprite(const TextTexture& cache, double x, double y)
{
    // Further sprites are dropped, since the GPU buffer holds spriteCapacity records.
    if (sprites_.size() >= spriteCapacity)
        return;
    SpriteInstance sprite;
    // The columns take picture pixels to points: at scale 2, a picture 200 pixels wide covers 100
    // points.
    const auto perPixel = static_cast<float>(1 / cache.pictureScale);
    sprite.col0 = { perPixel, 0 };
    sprite.col1 = { 0, perPixel };
    sprite.origin = { static_cast<float>(x), static_cast<float>(y) };
    sprite.size = { static_cast<float>(cache.pixelWidth), static_cast<float>(cache.pixelHeight) };
    sprite.tint = { 1, 1, 1, 1 };
    sprites_.push_back(sprite);
    // Pushed together with the record, so one index serves both arrays in drawSprites().
    spriteTextures_.push_back(cache.texture);
}

void DebugLayerDrawing::drawOver(GpuCommands& gpu, int slot, TargetSize, double viewWidth, double viewHeight)
{
    const auto index = static_cast<std::size_t>(slot);
    // A zero id marks a slot not used before. The CPU arrays are shared by the slots, so sizing
    // them again changes nothing.
    if (shapeBuffers_[index] == 0) {
        vertices_.resize(vertexCapacity);
        sprites_.reserve(spriteCapacity);
        spriteTextures_.reserve(spriteCapacity);
        shapeBuffers_[index] = gpu.makeBuffer(vertices_.size() * sizeof(PileVertex));
        spriteBuffers_[index] = gpu.makeBuffer(spriteCapacity * sizeof(SpriteInstance));
    }
    vertexCount_ = 0;
    sprites_.clear();
    spriteTextures_.clear();
    // Hands out the unused tail of the vertex array. Each builder must be closed before the next
    // is opened, or both would write to the same vertices.
    const auto shapesFrom = [this] { return DecorShapes(std::span(vertices_).subspan(vertexCount_)); };
    const auto close = [this](const DecorShapes& shapes) {
        // If the first run holds 30 vertices, the next one starts at 30.
        const Run run { static_cast<int>(vertexCount_), shapes.count() };
        vertexCount_ += static_cast<std::size_t>(shapes.count());
        return run;
    };

    // Under the outlines: the tint's wash and the surface lines.
    DecorShapes under = shapesFrom();
    if (tint)
        fillRect(under, 0, 0, viewWidth, viewHeight, tintFill);
    if (!surfaces_.hidden) {
        for (const DebugLine& line : surfaces_.lines)
            under.thickLine(
                { line.x0, line.y0 }, { line.x1, line.y1 }, SurfaceDebugLayer::lineWidth, surfaceGreen);
    }
    const Run underRun = close(under);

    if (!surfaces_.hidden) {
        // Grows but does not shrink, so textures stay for labels that come back. Entries go by
        // position: a label that moves in the list is rendered again.
        if (labelTexts_.size() < surfaces_.labels.size())
            labelTexts_.resize(surfaces_.labels.size());
        for (std::size_t i = 0; i < surfaces_.labels.size(); ++i) {
            const SurfaceLabel& label = surfaces_.labels[i];
            if (label.hidden
                || !prepareText(gpu, labelTexts_[i], label.text, DebugTextKind::label, label.scale))
                continue;
            // The label gives its lower edge and a sprite needs its top: 22 pixels at scale 2 are
            // 11 points, so a bottom of 300 gives 289.
            addSprite(labelTexts_[i], label.x, label.bottom - labelTexts_[i].height());
        }
    }
    // Labels are the first sprites added, so their run starts at 0 and the statistics box follows
    // right after it.
    const Run labelRun { 0, static_cast<int>(sprites_.size()) };

    DecorShapes zones = shapesFrom();
    if (!grabZones_.hidden) {
        for (const platform::DesktopRect& zone : grabZones_.zones) {
            fillRect(zones, zone.x, zone.y, zone.width, zone.height, zoneFill);
            strokeRect(zones, zone.x, zone.y, zone.width, zone.height, GrabZoneLayer::lineWidth, zoneStroke);
        }
    }
    const Run zoneRun = close(zones);

    if (stats_.isShown() && prepareText(gpu, statsText_, stats_.text(), DebugTextKind::stats, textScale)) {
        const Vec2 origin = StatsLayer::origin(topInset);
        addSprite(statsText_, origin.x, origin.y);
    }
    const Run statsRun { labelRun.count, static_cast<int>(sprites_.size()) - labelRun.count };

    // The tint's border lies inside the view's edges, over everything.
    DecorShapes border = shapesFrom();
    if (tint) {
        // The outline is centred on its rectangle, so this is moved in by half the width: at width
        // 2 it runs along 1 and covers 0 to 2.
        const double h = tintBorderWidth / 2;
        strokeRect(border, h, h, viewWidth - tintBorderWidth, viewHeight - tintBorderWidth, tintBorderWidth,
            tintBorder);
    }
    const Run borderRun = close(border);

    gpu.upload(shapeBuffers_[index], vertices_.data(), vertexCount_ * sizeof(PileVertex));
    gpu.upload(spriteBuffers_[index], sprites_.data(), sprites_.size() * sizeof(SpriteInstance));
    // Drawn back to front; shapes and sprites alternate here, which is why the runs were kept
    // apart.
    drawShapes(gpu, slot, underRun);
    drawSprites(gpu, slot, labelRun);
    drawShapes(gpu, slot, zoneRun);
    drawSprites(gpu, slot, statsRun);
    drawShapes(gpu, slot, borderRun);
}

void DebugLayerDrawing::drawShapes(GpuCommands& gpu, int slot, Run run)
{
    // Hidden layers leave empty runs, and fewer than three vertices make no triangle.
    if (run.count < 3)
        return;
    gpu.usePipeline(Pipeline::pile);
    // The buffer is bound at the run's first vertex, so the draw call needs only a count.
    gpu.bindBuffer(shapeBuffers_[static_cast<std::size_t>(slot)],
        static_cast<std::size_t>(run.first) * sizeof(PileVertex));
    gpu.drawTriangles(run.count);
}

void DebugLayerDrawing::drawSprites(GpuCommands& gpu, int slot, Run run)
{
    if (run.count <= 0)
        return;
    gpu.usePipeline(Pipeline::sprite);
    // Each sprite has a texture of its own, so each takes its own bind and draw.
    for (int i = 0; i < run.count; ++i) {
        const auto record = static_cast<std::size_t>(run.first + i);
        gpu.bindTexture(0, spriteTextures_[record]);
        gpu.bindBuffer(spriteBuffers_[static_cast<std::size_t>(slot)], record * sizeof(SpriteInstance));
        gpu.drawQuads(1);
    }
}

} // namespace kelvara::app
