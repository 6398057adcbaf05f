#pragma once
// Writing a moving card as a six-second MPEG-4 video: 180 frames at 30 per second, each the still card
// with the moving layer drawn over it. Runs on a worker thread and blocks it; the only thing it shares
// is the job's cancel flag. A cancelled or failed job leaves no file behind.

#include "Kelvara/Cards/MotionScene.hpp"

#include <QImage>
#include <QSize>
#include <QString>

#include <functional>
#include <mutex>

namespace kelvara::app {

// Set once by the main thread, read by the writer at every frame.
class SnowCardCancel {
public:
    void cancel()
    {
        const std::lock_guard guard(lock_);
        cancelled_ = true;
    }
    bool cancelled() const
    {
        const std::lock_guard guard(lock_);
        return cancelled_;
    }

private:
    mutable std::mutex lock_;
    bool cancelled_ = false;
};

namespace SnowCardVideoWriter {

inline constexpr int framesPerSecond = 30;
inline constexpr int frameCount = 180;
inline constexpr int keyFrameInterval = 30;
inline constexpr int progressEvery = 6; // frames: 30 reports

// 5,000,000 bits per second for a story card (taller than wide), 3,500,000 otherwise.
int bitRate(QSize size);

struct Job {
    QImage card; // the still card; its pixel size is the video's
    SnowCardMotionScene scene;
    QString path;
};

enum class Outcome { done, cancelled, setup, write };

struct Result {
    Outcome outcome = Outcome::done;
    QString detail; // what failed, for the log

    bool ok() const { return outcome == Outcome::done; }
};

// Called on the writer's thread with 6/180, 12/180, … and exactly 1 at the end.
using Progress = std::function<void(double)>;
// Draws frame `index` into the frame (premultiplied ARGB32 of the video's size); false when it could
// not, which fails the job.
using FramePainter = std::function<bool(QImage& frame, int index)>;

// Encodes the job into its path (replacing any file there).
Result write(const Job& job, const SnowCardCancel& cancel, const Progress& progress);

// Encodes 180 frames from the painter into the path.
Result writeFrames(const QString& path, QSize size, const FramePainter& painter, const SnowCardCancel& cancel,
    const Progress& progress);

} // namespace SnowCardVideoWriter
} // namespace kelvara::app
