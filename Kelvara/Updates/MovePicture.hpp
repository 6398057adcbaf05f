#pragma once
// The program's icon, an arrow and the Applications folder in one picture: the move window and the
// welcome's install page show it.

#include <QColor>
#include <QPixmap>

namespace kelvara::app {

enum class MovePictureGround { light, dark };

// `size` is the icon's side; the picture is 2.9 times as wide. On a dark ground the arrow is white and
// the picture casts a soft black shadow; on a light one the arrow takes `arrow`.
QPixmap movePicture(int size, MovePictureGround ground, const QColor& arrow = Qt::white);

} // namespace kelvara::app
