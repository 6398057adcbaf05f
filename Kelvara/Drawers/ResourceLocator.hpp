#pragma once
// Where the program's pictures and descriptions live. Looked for, in this order: the folder named by
// $KELVARA_RESOURCES; a portable folder beside the program (<program dir>/share/kelvara); the
// prefix the program runs from (<program dir>/../share/kelvara, which is also the build tree's
// share/kelvara for programs built one level below it); the configured install prefix; the build tree.

#include <QString>
#include <QStringList>

namespace kelvara::app::resources {

inline constexpr const char* environmentVariable = "KELVARA_RESOURCES";

// The folders to try, in order, for a program in programFolder; override is $KELVARA_RESOURCES
// (empty: none). Duplicates are kept out.
QStringList candidateFolders(const QString& programFolder, const QString& override);

// The first candidate that exists as a folder; empty when none does.
QString firstExisting(const QStringList& candidates);

// The folder found for this process (made once, main thread); empty when there is none.
const QString& folder();

// The full path of a file of the resource folder; empty when there is no folder.
QString path(const QString& fileName);

} // namespace kelvara::app::resources
