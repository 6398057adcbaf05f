#include "Kelvara/Panel/PanelPlacement.hpp"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace kelvara::app {

namespace {

constexpr int belowIcon = 4;
constexpr int cornerInset = 8;
constexpr int edgeMargin = panelEdgeMargin;

// The screen holding the icon's centre, else the first it overlaps, else the primary.
const PanelScreen& screenOfIcon(const QRect& icon, const std::vector<PanelScreen>& screens)
{
    for (const auto& screen : screens)
        if (screen.geometry.contains(icon.center()))
            return screen;
    for (const auto& screen : screens)
        if (screen.geometry.intersects(icon))
            return screen;
    return screens.front();
}

QPoint clampInside(QPoint place, const QSize& panel, const QRect& area)
{
    const int right = area.x() + area.width() - edgeMargin - panel.width();
    const int bottom = area.y() + area.height() - edgeMargin - panel.height();
    place.setX(std::min(std::max(place.x(), area.x() + edgeMargin), right));
    place.setY(std::min(std::max(place.y(), area.y() + edgeMargin), bottom));
    return place;
}

} // namespace

QPoint panelPosition(const QSize& panel, const QRect& iconGeometry, const std::vector<PanelScreen>& screens)
{
    if (screens.empty())
        return {};
    if (iconGeometry.isEmpty()) {
        const QRect& area = screens.front().workArea;
        const QPoint corner(area.x() + area.width() - cornerInset - panel.width(), area.y() + cornerInset);
        return clampInside(corner, panel, area);
    }
    const PanelScreen& screen = screenOfIcon(iconGeometry, screens);
    const bool iconInLowerHalf = iconGeometry.center().y() > screen.geometry.center().y();
    const int x = iconGeometry.x() + (iconGeometry.width() - panel.width()) / 2;
    const int y = iconInLowerHalf ? iconGeometry.y() - belowIcon - panel.height()
                                  : iconGeometry.y() + iconGeometry.height() + belowIcon;
    const QPoint place = clampInside({ x, y }, panel, screen.workArea);
    if (!QRect(place, panel).intersects(iconGeometry))
        return place;
    // A tray that reserves no strut lies inside the work area, where a tall panel kept inside comes over
    // its icon: the panel goes beside the icon instead, on the side with room (the left first, towards
    // the screen's middle for a tray at the right), still kept inside.
    const QRect& area = screen.workArea;
    const int left = iconGeometry.x() - belowIcon - panel.width();
    const int right = iconGeometry.x() + iconGeometry.width() + belowIcon;
    const bool roomLeft = left >= area.x() + edgeMargin;
    const bool roomRight = right + panel.width() <= area.x() + area.width() - edgeMargin;
    if (!roomLeft && !roomRight)
        return place;
    const bool leftFirst = iconGeometry.center().x() >= screen.geometry.center().x();
    return { (roomLeft && (leftFirst || !roomRight)) ? left : right, place.y() };
}

int panelMaxHeight(const QRect& iconGeometry, const std::vector<PanelScreen>& screens)
{
    if (screens.empty())
        return QWIDGETSIZE_MAX;
    const QRect& area
        = iconGeometry.isEmpty() ? screens.front().workArea : screenOfIcon(iconGeometry, screens).workArea;
    return std::max(0, area.height() - 2 * edgeMargin);
}

std::vector<PanelScreen> currentPanelScreens()
{
    std::vector<PanelScreen> screens;
    QScreen* primary = QGuiApplication::primaryScreen();
    if (primary)
        screens.push_back({ primary->geometry(), primary->availableGeometry() });
    for (QScreen* screen : QGuiApplication::screens())
        if (screen != primary)
            screens.push_back({ screen->geometry(), screen->availableGeometry() });
    return screens;
}

} // namespace kelvara::app
