#pragma once
// The named colours, the hierarchical text colours, the standard gradient of a colour and the text
// styles, the same in light and dark. Fonts are sized in pixels: points at 96 dpi would be too big.

#include <QColor>
#include <QFont>
#include <QLinearGradient>
#include <QPalette>
#include <QRectF>
#include <QWidget>

namespace kelvara::app {

enum class NamedColour {
    red,
    orange,
    yellow,
    green,
    mint,
    teal,
    cyan,
    blue,
    indigo,
    purple,
    pink,
    brown,
    gray,
    starfall
};

QColor namedColour(NamedColour colour);

// Window text at 55, 30 and 10 % opacity.
QColor secondaryText(const QPalette& palette);
QColor tertiaryText(const QPalette& palette);
QColor quaternaryText(const QPalette& palette);

// Colours a label's text. Both text roles: inside a card (a Base background) Qt draws text in Text.
void setTextColour(QWidget& widget, const QColor& colour);

// A colour's standard fill: lighter at the top, the colour itself at the bottom.
QLinearGradient standardGradient(const QColor& colour, const QRectF& rect);

enum class TextStyle { body, callout, subheadline, footnote, caption, headline, title3, title2, title };

QFont textFont(TextStyle style);
// The default family at a pixel size and weight.
QFont pixelFont(int pixelSize, QFont::Weight weight = QFont::Normal);
// Digits that keep their width while the number changes.
QFont numberFont(int pixelSize);

} // namespace kelvara::app
