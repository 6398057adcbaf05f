#pragma once
// The tray icon: awake (weather on) and asleep, at 18, 36 and 54 pixels. With the "KelvaraIcon"
// picture it is that picture (grey and faded when asleep); without it, a drawn face with open or
// closed eyes, which is a mask the tray may tint.

#include <QIcon>
#include <QImage>
#include <QPainterPath>

namespace kelvara::app {

enum class TrayIconState { awake, asleep };

// The face in a unit square, origin top-left, y down: a stroked dome outline with a straight base,
// and round eyes (awake) or closed lines (asleep). Built once and kept.
const QPainterPath& faceMark(TrayIconState state);

// One bitmap of 18 × scale pixels square; `picture` may be null.
QImage paintTrayIcon(TrayIconState state, int scale, const QImage& picture);

struct TrayIcons {
    QIcon awake;
    QIcon asleep;
    bool isTemplate = false; // the drawn face: a mask, no colours of its own
};

// Both icons at scales 1, 2 and 3.
TrayIcons makeTrayIcons(const QImage& picture);

} // namespace kelvara::app
