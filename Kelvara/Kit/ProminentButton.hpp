#pragma once
// The primary button of a form or window: accent fill, white text, corner radius 6, at the large
// control height; paler while disabled. An optional symbol sits before the text, in white.

#include <QString>

class QPushButton;
class QWidget;

namespace kelvara::app {

QPushButton* prominentButton(
    const QString& text, const QString& symbol = QString(), QWidget* parent = nullptr);

// A flat button whose text is drawn in the accent colour with a hand cursor: a link.
void showAsLink(QPushButton& button);

} // namespace kelvara::app
