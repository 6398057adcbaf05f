#pragma once

#include "Engine/Toys/SnowPlayFile.hpp"

#include <QString>

#include <optional>
#include <string>

namespace kelvara::app {

// "snowmen.json" in the application's data folder: the saved snowmen and trees of every screen.
//
// A file that cannot be read whole (damaged, from a newer version, too large, not readable) is copied aside
// to "snowmen-unreadable.json" before anything may overwrite it; while that copy has not succeeded the file
// is never rewritten. Writes are atomic and happen only when the bytes change. Main thread only.
class SnowmenFile {
public:
    static constexpr const char* fileName = "snowmen.json";
    static constexpr const char* asideName = "snowmen-unreadable.json";

    // folder: the application's data folder; none when the system has none (nothing is read or saved).
    explicit SnowmenFile(std::optional<QString> folder);

    // "~/.local/share/Kelvara", or none when no data location is known.
    static std::optional<QString> defaultFolder();

    std::optional<QString> path() const;
    std::optional<QString> asidePath() const;

    // Reads the file, copies it aside when it is not clean, and returns what could be read.
    SnowPlayFile::ReadResult read();

    enum class WriteResult : int {
        written,
        unchanged, // the bytes on disk are these already
        noFolder,
        notEncodable, // a value cannot be written as it is; nothing written
        keptAside, // the damaged file could not be copied aside yet; it stays untouched
        failed, // the write failed; the next save tries again
    };
    WriteResult write(const SnowPlayFile& file);

    // The bytes last read cleanly or last written.
    const std::optional<std::string>& lastSaved() const { return lastSaved_; }
    // Whether a damaged file still waits to be copied aside.
    bool asideOwed() const { return asideOwed_; }

private:
    bool copyAside();

    std::optional<QString> folder_;
    std::optional<std::string> lastSaved_;
    bool asideOwed_ = false;
};

} // namespace kelvara::app
