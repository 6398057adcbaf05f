#pragma once
// The wallpaper manager's two records in the user defaults, as JSON text: the chosen wallpaper and
// each screen's own picture from before the program covered it. Reading is tolerant: anything that
// does not decode reads as nothing.

#include <QByteArray>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::app {

struct ChosenWallpaper {
    std::optional<std::string> path; // a catalogue picture in the wallpaper folder
    std::optional<std::string> effect; // the raw name of the weather whose scene was painted
    std::vector<std::string> displays; // screen keys the picture was set on, in the order set

    bool operator==(const ChosenWallpaper&) const = default;
};

struct SavedWallpaper {
    std::string path;
    std::optional<std::int64_t> scaling;
    std::optional<bool> clipping;
    std::optional<QByteArray> fill; // the desktop's colour text, stored as base64

    bool operator==(const SavedWallpaper&) const = default;
};

using SavedWallpapers = std::map<std::string, SavedWallpaper>;

namespace WallpaperRecords {

inline constexpr const char* chosenKey = "chosenWallpaper";
inline constexpr const char* savedKey = "savedWallpapers";

// A missing optional is left out, never written as null; "displays" is always there.
std::string encodeChosen(const ChosenWallpaper& chosen);
// "displays" is required, "path" and "effect" optional.
std::optional<ChosenWallpaper> decodeChosen(const std::string& json);

std::string encodeSaved(const SavedWallpapers& saved);
// An entry needs "path"; an entry without one, or a value of the wrong kind, spoils the whole record.
SavedWallpapers decodeSaved(const std::string& json);

} // namespace WallpaperRecords

} // namespace kelvara::app
