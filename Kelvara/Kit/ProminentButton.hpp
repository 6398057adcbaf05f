#pragma once
// The buttons of forms and windows, at the large control height with corner radius 6. The primary one:
// accent fill, white text, paler while disabled; an optional symbol sits before the text, in white.

#include <QString>

class QPushButton;
class QWidget;

namespace kelvara::app {

QPushButton* prominentButton(
    const QString& text, const QString& symbol = QString(), QWidget* parent = nullptr);

// The other buttons of a window's row of actions: the same height, corners and padding, on the
// window's base colour with a faint border.
QPushButton* borderedButton(const QString& text, QWidget* parent = nullptr);

// A flat button whose text is drawn in the accent colour with a hand cursor: a link.
void showAsLink(QPushButton& button);

// The buttons of a dialog's button boxes (a message box's, a file dialog's) in the same looks, without the
// style's stock symbols: the accepting one prominent, the others bordered. Call once the buttons are added.
void styleDialogButtons(QWidget& dialog);

} // namespace kelvara::app
