#include "Kelvara/Tips/TipBubble.hpp"

#include "Platform/X11/X11OverlayWindows.hpp"
#include "Platform/X11/X11WindowStack.hpp"

#include <QAccessible>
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

} // namespace

TipBubble::TipBubble(QObject* parent)
    : QObject(parent)
{
    hideTimer_.setSingleShot(true);
    connect(&hideTimer_, &QTimer::timeout, this, [this] { hide(true); });
}

TipBubble::~TipBubble()
{
    delete view_.data();
}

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
    hide(false);
    auto* view = new TipBubbleView(content, pointing);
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
            view->setPointing(p);
            const QSize size = view->sizeHint();
            return TipGeometry::Size { double(size.width()), double(size.height()) };
        },
        desktop);
    view->setPointing(placement.pointing);
    view->setArrowShift(placement.arrowShift);
    view->setGeometry(int(std::lround(placement.origin.x)), int(std::lround(placement.origin.y)),
        int(placement.size.width), int(placement.size.height));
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
        auto* fade = new QPropertyAnimation(view, "windowOpacity", view);
        fade->setDuration(250);
        fade->setEndValue(1.0);
        fade->start(QAbstractAnimation::DeleteWhenStopped);
    }
    view_ = view;
    showing_ = true;

    // Qt has no announcement event here: an alert on the bubble makes screen readers read its name.
    QAccessibleEvent alert(view, QAccessible::Alert);
    QAccessible::updateAccessibility(&alert);

    hideTimer_.start(int(std::lround(std::max(0.0, seconds) * 1000)));
}

void TipBubble::hide(bool animated)
{
    hideTimer_.stop();
    TipBubbleView* view = view_.data();
    view_.clear();
    showing_ = false;
    if (view == nullptr)
        return;
    platform::processWindowStack().withdraw(view->winId());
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
