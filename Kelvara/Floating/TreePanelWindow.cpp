/*
 * Shows a floating panel and keeps its place in the process's window stack. present sets the
 * geometry and any mask before show, showing enrols the window's ID, and hiding or destruction
 * withdraws it. Whether a compositor runs is asked once, in the constructor, and decides between a
 * translucent window and a masked one.
 */
#include "Kelvara/Floating/TreePanelWindow.hpp"

#include "Platform/X11/X11OverlayWindows.hpp"
#include "Platform/X11/X11WindowStack.hpp"

#include <QPainterPath>
#include <QRegion>

#include <cmath>

namespace kelvara::app {

TreePanelWindow::TreePanelWindow(QWidget* parent)
    : QWidget(parent,
        Qt::Tool | Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint | Qt::WindowStaysOnTopHint
            | Qt::WindowDoesNotAcceptFocus)
    , translucent_(platform::compositorRunning())
{
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_X11DoNotAcceptFocus);
    setAttribute(Qt::WA_TranslucentBackground, translucent_);
    // The controller holds the panel in a unique_ptr, so closing the window must not delete it
    // too.
    setAttribute(Qt::WA_DeleteOnClose, false);
    setFocusPolicy(Qt::NoFocus);
}

TreePanelWindow::~TreePanelWindow()
{
    // internalWinId, unlike winId, creates no native window, so one never made is not created just
    // to be withdrawn.
    if (internalWinId() != 0)
        platform::processWindowStack().withdraw(internalWinId());
}

void TreePanelWindow::present(Vec2 origin, PanelSize size, const DesktopFlip& flip, double cornerRadius)
{
    const Vec2 corner = flip.windowCorner(origin, size);
    setGeometry(static_cast<int>(std::lround(corner.x)), static_cast<int>(std::lround(corner.y)),
        static_cast<int>(std::lround(size.width)), static_cast<int>(std::lround(size.height)));
    if (!translucent_) {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(0, 0, size.width, size.height), cornerRadius, cornerRadius);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
    show();
}

void TreePanelWindow::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    platform::processWindowStack().enroll(
        winId(), platform::StackTier::panel, platform::StackKind::overrideRedirect);
}

void TreePanelWindow::hideEvent(QHideEvent* event)
{
    QWidget::hideEvent(event);
    if (internalWinId() != 0)
        platform::processWindowStack().withdraw(internalWinId());
}

} // namespace kelvara::app
