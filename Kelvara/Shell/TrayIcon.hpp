#pragma once
// The tray icon: awake (weather on) and asleep, at 18, 36 and 54 pixels and at the panel sizes 16,
// 22, 24 and 32. With the "KelvaraIcon" picture it is that picture (grey and faded when asleep);
// without it, a drawn face with open or closed eyes in a colour that stands out on the panel:
// most trays show icons as they are and tint no mask, so a black face would vanish on a dark one.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPainterPath>

namespace kelvara::app {

enum class TrayIconState { awake, asleep };

// The kit's face mark for the state.
const QPainterPath& faceMark(TrayIconState state);

// One bitmap of 18 × scale pixels square; `picture` may be null; `mark` colours the drawn face.
QImage paintTrayIcon(TrayIconState state, int scale, const QImage& picture, const QColor& mark = Qt::black);

// The same at any side in pixels (the picture keeps a margin of 1/18 of the side).
QImage paintTrayIconSized(TrayIconState state, int side, const QImage& picture, const QColor& mark);

// The colour of the drawn face on a panel of the theme's window colour: light on a dark panel,
// dark on a light one, whichever stands out more.
QColor trayMarkColour(const QPalette& panel);

// The contrast ratio of two opaque colours by their relative luminance: 1 (the same) to 21.
double contrastRatio(const QColor& a, const QColor& b);

struct TrayIcons {
    QIcon awake;
    QIcon asleep;
    bool isTemplate = false; // the drawn face: a mask, no colours of its own
};

// Both icons at scales 1, 2 and 3 and at the panel sizes.
TrayIcons makeTrayIcons(const QImage& picture, const QColor& mark = Qt::black);

} // namespace kelvara::app
