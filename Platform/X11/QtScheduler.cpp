/*
 * Runs each action once, from a timer kept in a map under its id until it fires or is cancelled.
 */
#include "Platform/X11/QtScheduler.hpp"

#include <QTimer>

#include <algorithm>
#include <cmath>

namespace kelvara::platform {

QtScheduler::QtScheduler() = default;
QtScheduler::~QtScheduler() = default; // the timers are children of owner_

Scheduler::TimerID QtScheduler::startOneShot(double seconds, std::function<void()> action)
{
    const TimerID id = ++lastID_;
    auto* timer = new QTimer(&owner_);
    timer->setSingleShot(true);
    timer->setTimerType(Qt::PreciseTimer);
    QObject::connect(timer, &QTimer::timeout, &owner_, [this, id, action = std::move(action)] {
        // Forgotten before the action runs, so cancelling this id from inside finds nothing. The
        // deferred deletion in cancel keeps the timer, and with it this running closure, alive
        // until the action returns.
        cancel(id);
        action();
    });
    timers_.emplace(id, timer);
    // NaN and infinity become 0; the cap of 2.0e9 ms stays below the int limit of 2147483647.
    const double milliseconds = std::isfinite(seconds) ? std::clamp(seconds * 1000.0, 0.0, 2.0e9) : 0.0;
    timer->start(static_cast<int>(std::lround(milliseconds)));
    return id;
}

void QtScheduler::cancel(TimerID timer)
{
    const auto found = timers_.find(timer);
    if (found == timers_.end())
        return;
    found->second->stop();
    found->second->deleteLater();
    timers_.erase(found);
}

} // namespace kelvara::platform
