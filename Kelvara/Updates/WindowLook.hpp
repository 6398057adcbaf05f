#pragma once
// The small look shared by the move and update windows and the updates section.

#include <QFont>

class QLabel;

namespace kelvara::app {

// Sizes in pixels: points on these desktops would come out a third too big.
QFont pixelFont(int pixels, QFont::Weight weight = QFont::Normal);
// The secondary text colour: the window text at 55 %.
void makeSecondary(QLabel& label);

} // namespace kelvara::app
