#pragma once
// Where the tray panel opens, in Qt's global y-down space: centred 4 px below the tray icon (above it
// when the icon sits in the lower half of its screen), and beside the icon, 4 px off, when kept inside
// the work area it would cover the icon (a tray that reserves no strut); or, when the tray reports no
// geometry (SNI trays do not), 8 px in from the top-right corner of the primary screen's work area. Always
// kept 6 px inside the chosen screen's work area, the far edges applied last, as for every floating panel.

#include <QPoint>
#include <QRect>
#include <QSize>

#include <vector>

namespace kelvara::app {

// What a panel keeps free inside its screen's work area, on every side.
constexpr int panelEdgeMargin = 6;

struct PanelScreen {
    QRect geometry;
    QRect workArea;
};

// `screens`: primary first; an empty list places at the origin.
QPoint panelPosition(const QSize& panel, const QRect& iconGeometry, const std::vector<PanelScreen>& screens);

// The most the panel may be tall on the screen it opens on: that screen's work area less the margins.
int panelMaxHeight(const QRect& iconGeometry, const std::vector<PanelScreen>& screens);

// The application's screens, primary first.
std::vector<PanelScreen> currentPanelScreens();

} // namespace kelvara::app
