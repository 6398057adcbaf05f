#pragma once
// The recorder of a global shortcut: a button showing the chord; a click starts listening, and the
// first chord typed (a key with Ctrl, Alt or Super, or a function key alone) is recorded. Escape stops
// listening, Backspace or Delete clears the shortcut. A chord another program holds is refused and the
// reason shown under the row; the old chord keeps working.

#include "Platform/KeyChord.hpp"

#include <QWidget>

#include <optional>
#include <string>

class QLabel;
class QPushButton;
class QToolButton;

namespace kelvara::app {

class AppShortcuts;
class FormSection;

// The chord a key press makes, or none for a key that cannot be a shortcut (a bare letter, a lone
// modifier, a key the desktop has no name for).
std::optional<platform::KeyChord> chordOfKeyPress(int key, Qt::KeyboardModifiers modifiers);

class ShortcutRecorder final : public QWidget {
    Q_OBJECT
public:
    ShortcutRecorder(AppShortcuts& shortcuts, std::string name, QWidget* parent = nullptr);

    bool isRecording() const { return recording_; }
    void startRecording();
    QPushButton& chordButton() { return *button_; }
    QToolButton& clearButton() { return *clear_; }
    // Why the last recording or the grab at start-up did not take; empty when all is well.
    const QString& message() const { return message_; }

signals:
    void messageChanged(const QString& message);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void stopRecording();
    void record(const std::optional<platform::KeyChord>& chord);
    void setMessage(const QString& message);
    void refresh();

    AppShortcuts& shortcuts_;
    std::string name_;
    QPushButton* button_ = nullptr;
    QToolButton* clear_ = nullptr;
    bool recording_ = false;
    QString message_;
};

// A labelled recorder row for the named shortcut, with a red line under it for its message.
ShortcutRecorder* addShortcutRow(FormSection& section, AppShortcuts& shortcuts, const std::string& name,
    const QString& title, const QString& subtitle);

} // namespace kelvara::app
