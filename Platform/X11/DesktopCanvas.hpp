#pragma once
// One picture of the whole desktop made of each screen's own picture, for desktops that keep a single
// picture for all screens (the root window, a spanned GNOME background).

#include "Platform/ScreenSource.hpp"

#include <QImage>
#include <QRect>
#include <QString>

#include <map>
#include <string>

namespace kelvara::platform {

// A screen's rectangle in device pixels of the global space.
QRect pixelRect(const ScreenInfo& screen);
// The bounding rectangle of all screens in device pixels.
QRect desktopPixelRect(const std::vector<ScreenInfo>& screens);

// Draws the picture over `target` of the canvas, scaled to cover it and centred (what does not fit is
// cut off). False when the picture does not load.
bool drawCovering(QImage& canvas, const QRect& target, const QString& path);

// Each attached screen's picture (by screen key) drawn into `canvas`, whose top-left corner is `origin`
// of the global space. Screens without a picture keep what the canvas had. False when a picture that
// should be drawn does not load.
bool drawScreens(QImage& canvas, QPoint origin, const std::vector<ScreenInfo>& screens,
    const std::map<std::string, std::string>& pictures);

} // namespace kelvara::platform
