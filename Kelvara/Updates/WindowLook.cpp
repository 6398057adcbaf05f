/*
 * Gives widgets a pixel-sized font and a label a fainter version of its own text colour.
 */
#include "Kelvara/Updates/WindowLook.hpp"

#include <QLabel>

namespace kelvara::app {

QFont pixelFont(int pixels, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(weight);
    return font;
}

void makeSecondary(QLabel& label)
{
    QPalette palette = label.palette();
    QColor secondary = palette.color(QPalette::WindowText);
    // Alpha is set, not multiplied, so a second call fades no further.
    secondary.setAlphaF(0.55F);
    palette.setColor(QPalette::WindowText, secondary);
    label.setPalette(palette);
}

} // namespace kelvara::app
