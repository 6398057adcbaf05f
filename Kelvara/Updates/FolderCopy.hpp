#pragma once
// Whole-folder copies that reach the disk before they are renamed into place. Safe on any thread.

#include <QString>

namespace kelvara::app {

// Copies the folder `source` into a new hidden sibling inside `parent` named <prefix>XXXXXX
// (modes kept, links copied as links) and syncs every file and folder. Returns the new folder, or
// sets `error` to the reason and leaves nothing behind.
QString copyToTemporarySibling(
    const QString& source, const QString& parent, const QString& prefix, QString& error);

// Flushes a folder's entries (after a rename into it).
void syncFolder(const QString& folder);

// Removes a folder and everything below it without following links.
bool removeFolder(const QString& folder);

} // namespace kelvara::app
