#include "Kelvara/Floating/WishPanelWindow.hpp"

#include "Platform/X11/X11OverlayWindows.hpp"
#include "Platform/X11/X11WindowStack.hpp"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainterPath>
#include <QRegion>
#include <QWindow>

namespace kelvara::app {

WishPanelWindow::WishPanelWindow(QWidget* parent)
    // A plain window, which Qt makes transient for nothing, given its utility type by hand as it is
    // presented: KWin keeps a transient of the program's hidden client leader minimized.
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    , translucent_(platform::compositorRunning())
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_TranslucentBackground, translucent_);
    setAttribute(Qt::WA_DeleteOnClose, false);
}

WishPanelWindow::~WishPanelWindow()
{
    if (internalWinId() != 0)
        platform::processWindowStack().withdraw(internalWinId());
}

void WishPanelWindow::present(const QRect& geometry)
{
    setGeometry(geometry);
    if (!translucent_) {
        // Without a compositor the content paints a backdrop of its own, cut round here.
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, geometry.width(), geometry.height()), cornerRadius, cornerRadius);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    // Sticky, kept above and out of the taskbar from the first map; asked again once mapped.
    platform::prepareOverlayWindow(winId(), platform::OverlayLayer::above);
    platform::markUtilityWindow(winId());
    if (raisedTier_ < platform::StackTier::overlay)
        platform::leaveWindowGroup(winId());
    show();
    platform::requestOverlayStates(winId(), platform::OverlayLayer::above);
}

void WishPanelWindow::setKeptAbove(bool above)
{
    if (above_ == above)
        return;
    above_ = above;
    if (internalWinId() == 0 || !isVisible())
        return;
    // A managed window changes its tier through the window manager, never by new window flags (a remap).
    platform::requestKeptAbove(internalWinId(), above);
    platform::processWindowStack().enroll(internalWinId(), tier(), platform::StackKind::managed);
}

void WishPanelWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    platform::processWindowStack().enroll(winId(), tier(), platform::StackKind::managed);
}

void WishPanelWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (internalWinId() != 0)
        platform::processWindowStack().withdraw(internalWinId());
}

void WishPanelWindow::mousePressEvent(QMouseEvent* event)
{
    // The window manager may leave a click-to-type window unfocused: a click asks for the keyboard.
    activateWindow();
    QWidget::mousePressEvent(event);
}

void WishPanelWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    // The window manager raises a window it activates to the top of its layer, over the snow; the
    // stack puts every window back in its tier.
    if (event->type() == QEvent::ActivationChange && isActiveWindow() && internalWinId() != 0)
        platform::processWindowStack().restack();
}

bool isOwnWindow(std::uintptr_t window)
{
    for (QWindow* each : QGuiApplication::topLevelWindows())
        if (each->handle() != nullptr && each->winId() == window)
            return true;
    return false;
}

} // namespace kelvara::app
