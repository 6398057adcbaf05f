/*
 * Shows one tip at a time as a frameless window that takes no input, and keeps it out of the way
 * of the program's own windows. show stores a request and tries to place it; while the request
 * lives, a repeating timer takes the bubble down when a window gets in its way and tries again
 * later with the time that was left. The request therefore outlives single views, and only hide
 * ends it, either called directly or when the display time runs out.
 */
#include "Kelvara/Tips/TipBubble.hpp"

#include "Platform/X11/X11OverlayWindows.hpp"
#include "Platform/X11/X11WindowStack.hpp"

#include <QAccessible>
#include <QApplication>
#include <QGuiApplication>
#include <QPainterPath>
#include <QPolygon>
#include <QPropertyAnimation>
#include <QRegion>
#include <QScreen>

#include <cmath>

namespace kelvara::app {

namespace {

using TipGeometry::Pointing;

TipGeometry::Screen screenOf(const QScreen& screen)
{
    const QRect frame = screen.geometry();
    const QRect available = screen.availableGeometry();
    return { { double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height()) },
        { double(available.x()), double(available.y()), double(available.width()),
            double(available.height()) } };
}

// The program's open windows besides the bubbles: the tray panel, the floating windows, the settings
// window and their dialogs (the weather windows are no widgets).
std::vector<Rect> openWindows()
{
    // Bubbles are left out because the one on screen would otherwise count as a window in its own
    // way, as would one still fading out.
    std::vector<Rect> result;
    for (const QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible() || widget->isMinimized()
            || qobject_cast<const TipBubbleView*>(widget) != nullptr)
            continue;
        const QRect frame = widget->frameGeometry();
        result.push_back(
            { double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height()) });
    }
    return result;
}

} // namespace

TipBubble::TipBubble(QObject* parent)
    : QObject(parent)
{
    hideTimer_.setSingleShot(true);
    // Exact, so that a bubble that steps aside comes back with the time it really had left (a coarse timer
    // may move its end by a twentieth).
    hideTimer_.setTimerType(Qt::PreciseTimer);
    connect(&hideTimer_, &QTimer::timeout, this, [this] { hide(true); });
    windowsTimer_.setInterval(windowsCheckMs);
    connect(&windowsTimer_, &QTimer::timeout, this, &TipBubble::checkWindows);
}

// Deletes at once, without the event loop. A bubble that is fading out is no longer in view_ and
// removes itself.
TipBubble::~TipBubble()
{
    delete view_.data();
}

// The primary screen comes first and is skipped in the loop so that it is not listed twice.
// Without any screen the list is empty.
std::vector<TipGeometry::Screen> TipBubble::screens()
{
    std::vector<TipGeometry::Screen> result;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary != nullptr)
        result.push_back(screenOf(*primary));
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            result.push_back(screenOf(*screen));
    return result;
}

Vec2 TipBubble::defaultPoint()
{
    return TipGeometry::defaultPoint(screens());
}

void TipBubble::show(const TipContent& content, Pointing pointing, Vec2 point, double seconds)
{
    // Must come before the new request is stored, since hide clears request_ and stops both
    // timers.
    hide(false);
    request_ = Request { content, pointing, point, seconds };
    showing_ = true;
    // Runs even if the first try fails, so a bubble blocked by a window is tried again at each
    // check.
    windowsTimer_.start();
    tryShow();
}

// A bubble that is waiting for room reports its full remaining time, since its clock stands still.
// On screen, 3500 ms left gives 3.5.
double TipBubble::secondsLeft() const
{
    if (!request_)
        return 0;
    if (view_ == nullptr || !hideTimer_.isActive())
        return request_->seconds;
    return hideTimer_.remainingTime() / 1000.0;
}

void TipBubble::checkWindows()
{
    if (!request_) {
        windowsTimer_.stop();
        return;
    }
    if (view_ == nullptr) {
        tryShow();
        return;
    }
    const QRect frame = view_->geometry();
    const Rect bubble { double(frame.x()), double(frame.y()), double(frame.width()), double(frame.height()) };
    const std::vector<Rect> windows = openWindows();
    if (TipGeometry::clearOfWindows(bubble, request_->point, windows))
        return;
    // Keeps the rest for the next try: a 9 s bubble covered after 3.5 s comes back for 5.5 s. The
    // timer must then stop, or it would end the request while the bubble is away.
    request_->seconds = hideTimer_.remainingTime() / 1000.0;
    hideTimer_.stop();
    TipBubbleView* view = view_.data();
    view_.clear();
    platform::processWindowStack().withdraw(view->winId());
    view->hide();
    view->deleteLater();
}

// Builds the view first because the placement needs its real size. Returns false, leaving the
// request in place, when a window is in the way.
bool TipBubble::tryShow()
{
    const TipContent& content = request_->content;
    const Pointing pointing = request_->pointing;
    const Vec2 point = request_->point;
    const double seconds = request_->seconds;
    auto* view = new TipBubbleView(content, pointing);
    // The window manager is bypassed, so it does not stack this window; that is why the bubble is
    // enrolled in the program's own window stack below.
    view->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
        | Qt::X11BypassWindowManagerHint | Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus);
    view->setAttribute(Qt::WA_ShowWithoutActivating);
    view->setAttribute(Qt::WA_TransparentForMouseEvents);
    const bool compositing = platform::compositorRunning();
    view->setAttribute(Qt::WA_TranslucentBackground, compositing);
    view->setTranslucent(compositing);

    const std::vector<TipGeometry::Screen> desktop = screens();
    const TipGeometry::Placement placement = TipGeometry::place(
        pointing, point,
        [view](Pointing p) {
            // The size may depend on the side the arrow is on, so the view is set to each pointing
            // that is asked about. That leaves the last one tried in the view, and the chosen one
            // must be set again afterwards.
            view->setPointing(p);
            const QSize size = view->sizeHint();
            return TipGeometry::Size { double(size.width()), double(size.height()) };
        },
        desktop);
    view->setPointing(placement.pointing);
    view->setArrowShift(placement.arrowShift);
    view->setGeometry(int(std::lround(placement.origin.x)), int(std::lround(placement.origin.y)),
        int(placement.size.width), int(placement.size.height));
    const std::vector<Rect> windows = openWindows();
    if (!TipGeometry::clearOfWindows(
            { placement.origin.x, placement.origin.y, placement.size.width, placement.size.height }, point,
            windows)) {
        // The view was never shown or enrolled, so it can be deleted directly.
        delete view;
        return false;
    }
    // Without a compositor the background cannot be see-through, so the window is cut to the
    // bubble's outline and shown at full opacity with no fade.
    if (!compositing)
        view->setMask(QRegion(view->outline().toFillPolygon().toPolygon()));
    view->setWindowOpacity(compositing ? 0.0 : 1.0);
    view->show();
    if (view->winId() != 0)
        platform::setOverlayInputShape(view->winId(), false);
    // The bubble stands above the snow and the floating panels.
    platform::processWindowStack().enroll(
        view->winId(), platform::StackTier::bubble, platform::StackKind::overrideRedirect);
    if (compositing) {
        // No start value is set, so the fade begins at the current opacity of 0. The view owns the
        // animation, which therefore cannot outlive it.
        auto* fade = new QPropertyAnimation(view, "windowOpacity", view);
        fade->setDuration(250);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    view_ = view;

    // Qt has no announcement event here: an alert on the bubble makes screen readers read its name.
    QAccessibleEvent alert(view, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);

    // Seconds become whole milliseconds, 5.5 giving 5500; a negative rest counts as 0 and ends the
    // bubble at the next turn of the event loop.
    hideTimer_.start(int(std::lround(std::max(0.0, seconds) * 1000)));
    return true;
}

// State is cleared before the view goes, so a new show during the 400 ms fade gets its own view
// and leaves the old one to finish. Without a view, as when the bubble is waiting for room, only
// the request and the timers end.
void TipBubble::hide(bool animated)
{
    hideTimer_.stop();
    windowsTimer_.stop();
    request_.reset();
    TipBubbleView* view = view_.data();
    view_.clear();
    showing_ = false;
    if (view == nullptr)
        return;
    platform::processWindowStack().withdraw(view->winId());
    // A fade needs a compositor, so without one the bubble vanishes at once even when animated is
    // true.
    if (!animated || !platform::compositorRunning()) {
        view->deleteLater();
        view->hide();
        return;
    }
    auto* fade = new QPropertyAnimation(view, "windowOpacity", view);
    fade->setDuration(400);
    fade->setEndValue(0.0);
    connect(fade, &QPropertyAnimation::finished, view, &QObject::deleteLater);
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace kelvara::app
