#pragma once
// The file dialog a floating window's Save opens: free-standing (not modal to anything, so the window
// behind it stays usable and its Close still works), yet a transient of the window it saves from, so that
// every window manager keeps it above that window, whatever tier the window stands in. It is not that
// window's child: the window may close while the dialog is open, and the dialog must then still answer.

#include <QString>
#include <QWidget>

#include <functional>
#include <optional>

namespace kelvara::app {

struct SaveDialogAsk {
    QString title;
    QString proposed; // the full path proposed
    QString filter; // "PNG image (*.png)"
    QString suffix; // added when the user types none
};

// Opens the dialog over `owner` (none: over nothing) and calls `done` once with the chosen path, or
// with none when the user cancelled. Returns the dialog, which deletes itself once it has ended.
QWidget* openSaveDialog(
    QWidget* owner, const SaveDialogAsk& ask, std::function<void(std::optional<QString>)> done);

} // namespace kelvara::app
