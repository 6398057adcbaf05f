#pragma once

#include "Engine/Toys/SnowPlayFile.hpp"
#include "Platform/SafeFiles.hpp"

#include <QString>

#include <optional>
#include <string>

namespace kelvara::app {

// "snowmen.json" in the application's data folder: the saved snowmen and trees of every screen.
//
// A file that cannot be read whole (damaged, from a newer version, too large, not readable) is set aside as
// "snowmen-unreadable-<date>.json" before anything may overwrite it; while that has not succeeded the file is
// never rewritten. A regular file is copied (mode 0600, the snowmen are the user's own); anything else at the
// name (a FIFO, a folder, a link to anything but a regular file), at start or at a save, is renamed aside
// whole and never read through. A link to a regular file is read through, and a save replaces the file it
// leads to in that file's own folder, the link staying. The newest five copies are
// kept. Writes are atomic, count only once every byte is on the disk, and happen only when the bytes change.
// Main thread only.
class SnowmenFile {
public:
    static constexpr const char* fileName = "snowmen.json";
    static constexpr const char* asidePrefix = "snowmen-unreadable"; // with the date
    static constexpr int keptAsideCopies = 5;

    // folder: the application's data folder; none when the system has none (nothing is read or saved).
    explicit SnowmenFile(std::optional<QString> folder);

    // "~/.local/share/Kelvara", or none when no data location is known.
    static std::optional<QString> defaultFolder();

    std::optional<QString> path() const;

    // Reads the file, sets it aside when it is not clean, and returns what could be read.
    SnowPlayFile::ReadResult read();

    enum class WriteResult : int {
        written,
        unchanged, // the bytes on disk are these already
        noFolder,
        notEncodable, // a value cannot be written as it is; nothing written
        keptAside, // the damaged file could not be set aside yet; it stays untouched
        failed, // the write failed; the old file stays and the next save tries again
    };
    WriteResult write(const SnowPlayFile& file);

    // Writes the play of the last save that failed, if no later one landed: the last resort of a quit whose
    // main thread is stuck. Safe on any thread; does nothing when every save reached the disk.
    static void writeUnsavedPlay();

    // The bytes last read cleanly or last written.
    const std::optional<std::string>& lastSaved() const { return lastSaved_; }
    // Whether a damaged file still waits to be set aside.
    bool asideOwed() const { return asideOwed_; }
    // Where this run set the damaged file aside; none until it has.
    const std::optional<QString>& setAside() const { return setAside_; }
    // What was set aside: a regular file that could not all be read, or a link, a FIFO, a folder...
    platform::NodeKind setAsideKind() const { return setAsideKind_; }
    // Whether it was found at a save while running rather than at the read.
    bool setAsideWhileRunning() const { return setAsideWhileRunning_; }
    // Whether the file holds the bytes last read cleanly or last written (an earlier save is still there).
    bool holdsLastSaved() const;

private:
    bool moveAside();
    void clearOddNode(const QString& file);
    void pruneAsideCopies() const;

    std::optional<QString> folder_;
    std::optional<std::string> lastSaved_;
    std::optional<QString> setAside_;
    platform::NodeKind setAsideKind_ = platform::NodeKind::regular;
    bool asideOwed_ = false;
    bool setAsideWhileRunning_ = false;
};

} // namespace kelvara::app
