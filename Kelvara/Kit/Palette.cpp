/*
 * Supplies the colours, gradients and fonts that widgets are drawn with, and keeps no state. Named
 * colours and text styles are fixed tables, while the text colours derive from the palette passed
 * in and have to be asked for again when it changes. The text styles all go through pixelFont and
 * so share the default family; numberFont names its own.
 */
#include "Kelvara/Kit/Palette.hpp"

namespace kelvara::app {

QColor namedColour(NamedColour colour)
{
    switch (colour) {
    case NamedColour::red:
        return QColor(0xFF, 0x3B, 0x30);
    case NamedColour::orange:
        return QColor(0xFF, 0x95, 0x00);
    case NamedColour::yellow:
        return QColor(0xFF, 0xCC, 0x00);
    case NamedColour::green:
        return QColor(0x34, 0xC7, 0x59);
    case NamedColour::mint:
        return QColor(0x00, 0xC7, 0xBE);
    case NamedColour::teal:
        return QColor(0x30, 0xB0, 0xC7);
    case NamedColour::cyan:
        return QColor(0x32, 0xAD, 0xE6);
    case NamedColour::blue:
        return QColor(0x00, 0x7A, 0xFF);
    case NamedColour::indigo:
        return QColor(0x58, 0x56, 0xD6);
    case NamedColour::purple:
        return QColor(0xAF, 0x52, 0xDE);
    case NamedColour::pink:
        return QColor(0xFF, 0x2D, 0x55);
    case NamedColour::brown:
        return QColor(0xA2, 0x84, 0x5E);
    case NamedColour::gray:
        return QColor(0x8E, 0x8E, 0x93);
    case NamedColour::starfall:
        return QColor(0x33, 0x40, 0x99);
    }
    // Reached only by a value outside the enumerators. Without a default label in the switch, a
    // compiler can warn about an enumerator that has no case.
    return QColor(0x8E, 0x8E, 0x93);
}

namespace {

QColor withAlpha(QColor colour, double alpha)
{
    // Replaces the alpha, not scales it: a window text colour that is already half transparent
    // still comes out at the given opacity.
    colour.setAlphaF(static_cast<float>(alpha));
    return colour;
}

} // namespace

QColor secondaryText(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.55);
}

QColor tertiaryText(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.30);
}

QColor quaternaryText(const QPalette& palette)
{
    return withAlpha(palette.color(QPalette::WindowText), 0.10);
}

void setTextColour(QWidget& widget, const QColor& colour)
{
    // Changes a copy of the widget's own palette, so its other roles stay as they were.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::WindowText, colour);
    palette.setColor(QPalette::Text, colour);
    widget.setPalette(palette);
}

QLinearGradient standardGradient(const QColor& colour, const QRectF& rect)
{
    // The gradient is tied to the rectangle's coordinates, so the shape it fills has to be drawn
    // in the same place.
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    // lighter(112) multiplies the brightness by 1.12: a value of 200 becomes 224.
    gradient.setColorAt(0, colour.lighter(112));
    gradient.setColorAt(1, colour);
    return gradient;
}

QFont pixelFont(int pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

QFont textFont(TextStyle style)
{
    switch (style) {
    case TextStyle::body:
        return pixelFont(13);
    case TextStyle::callout:
        return pixelFont(12);
    case TextStyle::subheadline:
        return pixelFont(11);
    case TextStyle::footnote:
    case TextStyle::caption:
        return pixelFont(10);
    case TextStyle::headline:
        return pixelFont(13, QFont::DemiBold);
    case TextStyle::title3:
        return pixelFont(15);
    case TextStyle::title2:
        return pixelFont(17);
    case TextStyle::title:
        return pixelFont(22);
    }
    return pixelFont(13);
}

QFont numberFont(int pixelSize)
{
    // Where this family is not installed, Qt picks a substitute.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace kelvara::app
