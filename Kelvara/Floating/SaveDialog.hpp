#pragma once
// The file dialog a floating window's Save opens: free-standing (not modal to anything, so the window
// behind it stays usable and its Close still works), yet a transient of the window it saves from, which
// window managers keep above that window; while open it also stands in the program's window stack above
// every tier that window may be in. It is not that window's child: the window may close while the dialog
// is open, and the dialog must then still answer.

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <optional>

namespace kelvara::app {

struct SaveDialogAsk {
    QString title;
    QString proposed; // the full path proposed
    QString filter; // "PNG image (*.png)"
    QString suffix; // added when the user types none
    // The dialog gives the focus back to the other program's window that had it when Save was pressed
    // (for an owner that does not do so itself).
    bool givesFocusBack = false;
};

// Whether the window is one of this program's top-level windows.
bool ownsWindow(std::uintptr_t window);

// Opens the dialog over `owner` (none: over nothing) and calls `done` once with the chosen path, or
// with none when the user cancelled. Returns the dialog, which deletes itself once it has ended.
QWidget* openSaveDialog(
    QWidget* owner, const SaveDialogAsk& ask, std::function<void(std::optional<QString>)> done);

} // namespace kelvara::app
