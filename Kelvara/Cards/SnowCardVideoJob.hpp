#pragma once
// Running a video job for the card panel: the writer works on the thread pool, and its progress and
// outcome come back on the main thread, to hooks that run only while their receiver is alive. The job
// is cancelled through the flag it hands back.

#include "Kelvara/Cards/SnowCardVideoWriter.hpp"

#include <QObject>

#include <functional>
#include <memory>

namespace kelvara::app {

struct SnowCardVideoHooks {
    std::function<void(double)> progress; // 6/180 … 1
    std::function<void(const SnowCardVideoWriter::Result&)> finished; // once, also after a cancel
};

// Starts the job and hands back its cancel flag (a new one unless one is given); `receiver` (living on
// the main thread) guards the hooks: once it is gone they are not called.
std::shared_ptr<SnowCardCancel> startSnowCardVideo(SnowCardVideoWriter::Job job, QObject* receiver,
    SnowCardVideoHooks hooks, std::shared_ptr<SnowCardCancel> cancel = std::make_shared<SnowCardCancel>());

} // namespace kelvara::app
