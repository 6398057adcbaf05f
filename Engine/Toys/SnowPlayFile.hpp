#pragma once

#include "Engine/Christmas/SavedTree.hpp"
#include "Engine/Toys/SavedSnowman.hpp"

#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

// The snow-play file: the saved snowmen and trees of every screen, by the application's screen key.
// Written compact with keys in a fixed order; read tolerantly (bad items and sections are dropped and
// counted). Neither direction throws.
struct SnowPlayFile {
    static constexpr int currentVersion = 1;
    // Larger input is not even parsed.
    static constexpr std::size_t maxBytes = 16 * 1024 * 1024;

    struct ReadResult;

    std::map<std::string, std::vector<SavedSnowman>> displays;
    std::map<std::string, std::vector<SavedTree>> trees;

    // The document's bytes; none when a value cannot be written as it is (a number that is not finite,
    // a key that is not UTF-8), so that no file is written.
    std::optional<std::string> encoded() const;

    // None for absent data; unreadable for anything but a JSON object (a number too large for a double
    // makes the whole document unreadable), so what is read can always be written again.
    static ReadResult read(std::optional<std::string_view> data);

    bool operator==(const SnowPlayFile&) const = default;
};

struct SnowPlayFile::ReadResult {
    enum class Kind : int {
        read, // `file`, `skipped` and `newer` hold what was read
        none, // no data
        unreadable, // not a JSON object (or too large)
    };

    Kind kind = Kind::none;
    SnowPlayFile file; // empty unless read
    int skipped = 0; // items and sections dropped
    bool newer = false; // the file names a version above `currentVersion`

    // Whether the file should be copied aside before it is overwritten: it could not be read, lost
    // items, or comes from a newer version.
    bool needsBackup() const
    {
        return kind == Kind::unreadable || (kind == Kind::read && (skipped > 0 || newer));
    }

    bool operator==(const ReadResult&) const = default;
};

} // namespace kelvara
