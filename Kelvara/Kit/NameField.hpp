#pragma once
// The field of the user's name for Santa's letters, shared by the tray panel and the settings window.
// The name is cut to 30 user-perceived characters (grapheme clusters: an emoji sequence or a letter
// with its combining marks is one), never by UTF-16 units, so a cut never splits a character.

#include <QString>

class QLineEdit;
class QWidget;

namespace kelvara::app {

class Settings;

inline constexpr int santaNameLength = 30;

// The first `count` user-perceived characters of `text`.
QString firstGraphemes(const QString& text, int count);

// A line edit bound to the name both ways, with the placeholder "friend": what is typed or pasted is
// cut at once and stored; a name set elsewhere shows here, and one too long is cut in the setting too.
QLineEdit* santaNameField(Settings& settings, int width, QWidget* parent = nullptr);

} // namespace kelvara::app
