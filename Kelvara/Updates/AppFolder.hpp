#pragma once
// The portable folder: its marker, where the running copy lies, and the user's folders that matter
// for moving it. A system install has no marker and is always well placed.

#include "Engine/Rules/AppLocation.hpp"

#include <QString>

#include <optional>

namespace kelvara::app {

inline constexpr const char* appId = "org.kelvara.Kelvara";
inline constexpr const char* folderMarkerName = "kelvara-folder.json";

// What a folder's marker says. A value that is missing or of the wrong kind reads as "".
struct FolderMarker {
    QString id;
    QString version;
    QString build;
};

// Absent when the folder has no marker, or it cannot be read as an object.
std::optional<FolderMarker> readFolderMarker(const QString& folder);
// A real folder (not a link) whose marker names this program. Only such a folder is ever moved away.
bool isKelvaraFolder(const QString& folder);

// What this build was made as, and where it looks for updates.
struct BuildFacts {
    QString version;
    QString build;
    QString feedUrl; // empty: a build that does not look for updates
    QString publicKey; // base64 of the raw Ed25519 key
};
const BuildFacts& buildFacts();

struct UserPlaces {
    QString downloads; // empty when the desktop names none
    QString applications; // ~/Applications
    QString dataHome; // $XDG_DATA_HOME
};
UserPlaces userPlaces();

struct RunningCopy {
    QString folder; // the portable folder's top (the executable's ../)
    bool portable = false; // it has a marker; otherwise a system install
    QString version;
    QString build;
};
RunningCopy runningCopy();

// The destination of a move: <applications>/Kelvara.
QString installedFolder(const UserPlaces& places);

AppLocation::Layout linuxLayout();
// A system install is always fine; a portable folder inside Downloads should move.
AppLocation::Verdict appLocation(const RunningCopy& copy, const UserPlaces& places);

} // namespace kelvara::app
