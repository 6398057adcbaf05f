/*
 * Drives frame ticks from a single-shot timer. A link first fires as soon as the event loop runs;
 * each firing moves the due time on by one period, arms the timer for what is left and calls the
 * tick. Resuming after a pause starts a new schedule from the present.
 */
#include "Platform/X11/QtFrameClock.hpp"

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace kelvara::platform {

namespace {

double monotonicSeconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

class QtFrameLink final : public FrameLink {
public:
    explicit QtFrameLink(FrameClock::Tick tick)
        : tick_(std::move(tick))
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] { fire(); });
        due_ = monotonicSeconds();
        schedule();
    }

    void setFrameRateRange(const FrameRateRange& range) override
    {
        // A preferred rate of 0 yields to the maximum, so 0 and 120 give 1/120 s.
        const double preferred = range.preferred > 0 ? range.preferred : range.maximum;
        period_ = 1.0 / std::clamp(static_cast<double>(preferred), 1.0, 240.0);
    }
    void setPaused(bool paused) override
    {
        if (paused == paused_)
            return;
        paused_ = paused;
        if (paused_) {
            timer_.stop();
        } else {
            due_ = monotonicSeconds();
            schedule();
        }
    }
    bool paused() const override { return paused_; }

private:
    void fire()
    {
        const double now = monotonicSeconds();
        due_ += period_;
        // After a stall, pick up from now instead of catching up with a burst of ticks.
        if (due_ < now)
            due_ = now + period_;
        // Armed before the tick, so a tick that pauses the link also stops this timer.
        schedule();
        tick_(now);
    }
    void schedule()
    {
        if (paused_)
            return;
        // At 60 per second a first wait of 16.67 ms rounds to 17; the next, measured to the due
        // time at 33.33 ms, is 16.33 and rounds to 16.
        const double wait = std::max(0.0, due_ - monotonicSeconds());
        timer_.start(static_cast<int>(std::lround(wait * 1000)));
    }

    FrameClock::Tick tick_;
    QTimer timer_;
    double period_ = 1.0 / 60.0;
    double due_ = 0;
    bool paused_ = false;
};

} // namespace

double QtFrameClock::now() const
{
    return monotonicSeconds();
}

std::unique_ptr<FrameLink> QtFrameClock::makeLink(Tick tick)
{
    return std::make_unique<QtFrameLink>(std::move(tick));
}

} // namespace kelvara::platform
