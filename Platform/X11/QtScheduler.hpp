#pragma once

#include "Platform/Scheduler.hpp"

#include <QObject>

#include <map>

class QTimer;

namespace kelvara::platform {

// One-shot timers on QTimer in the thread that owns the scheduler (the main thread).
class QtScheduler final : public Scheduler {
public:
    QtScheduler();
    ~QtScheduler() override;

    TimerID startOneShot(double seconds, std::function<void()> action) override;
    void cancel(TimerID timer) override;

private:
    QObject owner_;
    std::map<TimerID, QTimer*> timers_;
    TimerID lastID_ = 0;
};

} // namespace kelvara::platform
