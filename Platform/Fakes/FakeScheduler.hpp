/*
 * Runs timers synchronously inside advance(), on the caller's thread.
 */
#pragma once

#include "Platform/Scheduler.hpp"

#include <map>
#include <utility>

namespace kelvara::platform {

// A scheduler whose time moves only when advanced; timers fire in order of their due time.
class FakeScheduler final : public Scheduler {
public:
    TimerID startOneShot(double seconds, std::function<void()> action) override
    {
        const TimerID id = ++lastID_;
        timers_.emplace(id, Timer { now_ + seconds, std::move(action) });
        return id;
    }
    void cancel(TimerID timer) override { timers_.erase(timer); }

    void advance(double seconds)
    {
        const double end = now_ + seconds;
        for (;;) {
            auto due = timers_.end();
            for (auto it = timers_.begin(); it != timers_.end(); ++it) {
                // A timer due exactly at the end still fires. The strict comparison over ascending
                // ids lets the earlier started timer win a tie.
                if (it->second.due <= end && (due == timers_.end() || it->second.due < due->second.due))
                    due = it;
            }
            if (due == timers_.end())
                break;
            // Time steps to the due moment first, so timers started by the action count from
            // there: in advance(10), one firing at 3 that starts another for 4 sees it fire at 7.
            now_ = due->second.due;
            // Moved out and erased before the call, so the action may start or cancel timers
            // freely.
            auto action = std::move(due->second.action);
            timers_.erase(due);
            action();
        }
        now_ = end;
    }

    double now() const { return now_; }
    std::size_t pending() const { return timers_.size(); }

private:
    struct Timer {
        double due;
        std::function<void()> action;
    };
    std::map<TimerID, Timer> timers_;
    TimerID lastID_ = 0;
    double now_ = 0.0;
};

} // namespace kelvara::platform
