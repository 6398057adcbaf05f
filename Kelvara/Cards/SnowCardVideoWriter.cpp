/*
 * Turns a still card picture and a motion scene into an H.264 file. write() prepares the card and
 * the scene once and gives writeFrames() a painter, which it calls for each frame before encoding
 * it. A cancel is noticed between frames, and every unsuccessful exit goes through failed().
 */
#include "Kelvara/Cards/SnowCardVideoWriter.hpp"

#include "Kelvara/Cards/H264Encoder.hpp"

#include <QFile>
#include <QPainter>

#include <cstring>
#include <vector>

namespace kelvara::app::SnowCardVideoWriter {

namespace {

// Also removes a file that was at the path before the job, even when there is no card picture to
// start with.
Result failed(const QString& path, Outcome outcome, const QString& detail)
{
    QFile::remove(path);
    return Result { outcome, detail };
}

} // namespace

// A 1080 × 1920 story gets 5,000,000; a 1080 × 1080 square is not taller than wide and gets
// 3,500,000.
int bitRate(QSize size)
{
    return size.width() < size.height() ? 5'000'000 : 3'500'000;
}

Result writeFrames(const QString& path, QSize size, const FramePainter& painter, const SnowCardCancel& cancel,
    const Progress& progress)
{
    QFile::remove(path);
    // One image serves all frames, so the painter must cover what the previous frame left.
    QImage frame(size, QImage::Format_ARGB32_Premultiplied);
    if (frame.isNull())
        return failed(
            path, Outcome::setup, QStringLiteral("no frame of %1 × %2").arg(size.width()).arg(size.height()));
    H264Encoder encoder;
    if (QString error = encoder.open(path, { size, framesPerSecond, bitRate(size), keyFrameInterval });
        !error.isEmpty())
        return failed(path, Outcome::setup, error);
    for (int i = 0; i < frameCount; ++i) {
        if (cancel.cancelled())
            return failed(path, Outcome::cancelled, {});
        if (!painter(frame, i))
            return failed(path, Outcome::write, QStringLiteral("frame %1 could not be drawn").arg(i));
        if (QString error = encoder.encode(frame, i); !error.isEmpty())
            return failed(path, Outcome::write, error);
        // With 180 frames and a step of 6, i = 5 reports 6/180 and i = 179 reports 1, still before
        // finish() has run.
        if (i % progressEvery == progressEvery - 1 && progress)
            progress(static_cast<double>(i + 1) / frameCount);
    }
    // Catches a cancel made during the last frame; later ones have no effect.
    if (cancel.cancelled())
        return failed(path, Outcome::cancelled, {});
    if (QString error = encoder.finish(); !error.isEmpty())
        return failed(path, Outcome::write, error);
    return {};
}

Result write(const Job& job, const SnowCardCancel& cancel, const Progress& progress)
{
    if (job.card.isNull())
        return failed(job.path, Outcome::setup, QStringLiteral("no card picture"));
    // Same format as the frame in writeFrames(), because the painter below copies raw bytes.
    const QImage card = job.card.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QSize size = card.size();
    SnowCardMotionScene scene = job.scene;
    // The lights are drawn every frame at the card's size: scaled once here.
    if (!scene.lights.isNull())
        scene.lights = scene.lights.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A scene 360 wide on a 1080 card is drawn at scale 3.
    const double scale = scene.width > 0 ? size.width() / scene.width : 1;
    std::vector<SnowCardFlake> flakes;
    flakes.reserve(SnowCardLoop::flakeCount);
    const FramePainter draw = [&](QImage& frame, int index) {
        if (frame.size() != size || frame.bytesPerLine() != card.bytesPerLine())
            return false;
        // Wipes the last frame's drawing; the check above keeps the copy within the frame.
        std::memcpy(frame.bits(), card.constBits(), static_cast<std::size_t>(card.sizeInBytes()));
        QPainter painter(&frame);
        if (!painter.isActive())
            return false;
        painter.scale(scale, scale);
        // Time comes from the frame's index, so slow drawing does not alter the motion.
        drawMotionScene(scene, painter, flakes, static_cast<double>(index) / framesPerSecond);
        return true;
    };
    return writeFrames(job.path, size, draw, cancel, progress);
}

} // namespace kelvara::app::SnowCardVideoWriter
