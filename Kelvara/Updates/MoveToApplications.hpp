#pragma once
// Moving the portable folder into ~/Applications/Kelvara and handing over to the moved copy, and
// the moved copy's side: waiting for the old process and tidying up what it came from.

#include "Kelvara/Commands/MoveOutcome.hpp"
#include "Kelvara/Updates/AppFolder.hpp"

#include <QString>
#include <QStringList>

#include <optional>

namespace kelvara::platform {
class ProcessLauncher;
class Trash;
} // namespace kelvara::platform

namespace kelvara::app {

inline constexpr const char* afterMoveFlag = "--kelvara-after-move";
inline constexpr const char* movedFromFlag = "--kelvara-moved-from";
inline constexpr const char* updatedFromFlag = "--kelvara-updated-from";

struct MoveRequest {
    QString source; // the running portable folder
    UserPlaces places;
    QString version; // the running copy's
    QString build;
};

// Where a copy that moved in now lies, or why the move stopped.
struct Placed {
    std::optional<QString> failure;
    QString folder;
};

// Puts the running folder into Applications (steps that touch only files; safe on a worker
// thread): a same-or-newer copy there is kept as it is; otherwise the folder is copied to a
// temporary sibling, an older copy goes to the Trash, and the copy is renamed into place with its
// launcher entry and icon.
Placed placeInApplications(const MoveRequest& request, platform::Trash& trash);

// Starts the copy in `folder` with the move arguments. Failure keeps this copy running.
MoveOutcome relaunchMoved(
    const QString& folder, const QString& movedFrom, platform::ProcessLauncher& launcher);

// Both, on the calling thread.
MoveOutcome moveToApplications(
    const MoveRequest& request, platform::Trash& trash, platform::ProcessLauncher& launcher);

// Writes <dataHome>/applications/kelvara.desktop starting `executable`, and the icon beside it from
// the folder's own picture. False when the entry could not be written.
bool writeLauncherEntry(const QString& dataHome, const QString& folder);

// The arguments: the first occurrence of a flag counts. A pid that is not a base-10 signed 32-bit
// number is absent.
std::optional<qint64> afterMovePid(const QStringList& arguments);
std::optional<QString> movedFrom(const QStringList& arguments);
std::optional<QString> updatedFrom(const QStringList& arguments);

// 0 and -1 address groups of processes and 1 is init: only a larger pid is waited for.
bool isWaitablePid(qint64 pid);
// Waits until the process ends: at most `checks` looks, `interval` seconds apart. True when it ended.
bool waitForProcessToEnd(qint64 pid, int checks = 51, double interval = 0.2);

// The moved copy's tidying: the folder it came from goes to the Trash when it lay in Downloads, is
// not the running folder and is a Kelvara folder. Otherwise it stays. Returns whether it was trashed.
bool finishAfterMove(const QStringList& arguments, const QString& runningFolder, const UserPlaces& places,
    platform::Trash& trash);

// The updated copy's tidying: the previous folder beside it is removed once it proves to be a
// Kelvara folder left by a swap. Returns whether it was removed.
bool finishAfterUpdate(const QStringList& arguments, const QString& runningFolder);

} // namespace kelvara::app
