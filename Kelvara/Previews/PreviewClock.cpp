/*
 * Drives a preview's repaints with a timer that runs just while the preview can be seen in an
 * active window. The event filter catches changes of visibility, activation and parent and calls
 * follow(), which works out afresh whether to run and starts or stops the timer. Each tick()
 * stores the source's time in frameTime_ and asks the host to repaint, so everything drawn in one
 * frame reads the same now().
 */
#include "Kelvara/Previews/PreviewClock.hpp"

#include <QDateTime>
#include <QEvent>

#include <cmath>
#include <utility>

namespace kelvara::app {

namespace {

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double referenceEpoch = 978307200.0;

} // namespace

double PreviewClock::wallClock()
{
    const double seconds = static_cast<double>(QDateTime::currentMSecsSinceEpoch()) / 1000.0 - referenceEpoch;
    return std::fmod(seconds, 100000.0);
}

PreviewClock::PreviewClock(QWidget& host, Source source)
    : QObject(&host)
    , host_(&host)
    , source_(std::move(source))
{
    timer_.setInterval(frameInterval);
    timer_.setTimerType(Qt::CoarseTimer);
    connect(&timer_, &QTimer::timeout, this, &PreviewClock::tick);
    host.installEventFilter(this);
    watchWindow();
    // Taken before follow(), which does not tick for a host that is still hidden; now() would
    // otherwise return 0 until the first start.
    frameTime_ = source_();
    follow();
}

void PreviewClock::setPaused(bool paused)
{
    if (paused_ == paused)
        return;
    paused_ = paused;
    follow();
}

void PreviewClock::setSource(Source source)
{
    source_ = std::move(source);
    frameTime_ = source_();
    if (host_)
        host_->update();
}

bool PreviewClock::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    // A new parent can put the host into another window, so the filter moves there before the
    // running state is worked out.
    case QEvent::ParentChange:
        watchWindow();
        follow();
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ActivationChange:
    case QEvent::WindowStateChange:
        follow();
        break;
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

// The activation reaches only the widgets visible at that moment, so the window itself is watched too.
void PreviewClock::watchWindow()
{
    if (!host_)
        return;
    QWidget* window = host_->window();
    if (window == window_)
        return;
    // The host may be its own window. Its filter was installed by the constructor and must stay
    // when the host later gets a parent, so it is neither removed nor installed here.
    if (window_ && window_ != host_)
        window_->removeEventFilter(this);
    window_ = window;
    if (window_ != host_)
        window_->installEventFilter(this);
}

void PreviewClock::follow()
{
    const bool run = !paused_ && host_ && host_->isVisible() && host_->window()->isActiveWindow()
        && !host_->window()->isMinimized();
    // The timer itself holds the running state; leaving when nothing changes keeps repeated events
    // from restarting it or emitting runningChanged twice.
    if (run == timer_.isActive())
        return;
    if (run) {
        // Back from a pause the picture jumps to the present.
        tick();
        timer_.start();
    } else {
        timer_.stop();
    }
    emit runningChanged(run);
}

void PreviewClock::tick()
{
    frameTime_ = source_();
    if (host_)
        host_->update();
}

} // namespace kelvara::app
