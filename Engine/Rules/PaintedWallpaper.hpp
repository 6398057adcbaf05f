#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

// Says whether a file of the given name (relative, e.g. "w6-himalaya.png") can be used; where it is
// looked for is the caller's business.
using FileExists = std::function<bool(const std::string& fileName)>;

// One entry of the painted-wallpaper catalogue. Entries that come with the application carry no digest
// and no byte count; a download entry carries both.
struct PaintedWallpaper {
    std::string id;
    std::string name;
    std::string effect; // raw value of the weather it belongs to
    std::optional<std::string> decemberID;
    bool isOptional = false;
    std::optional<std::string> sha256; // 64 lower-case hexadecimal digits
    std::optional<std::int64_t> bytes;

    bool operator==(const PaintedWallpaper&) const = default;

    std::string fileName() const;
    std::string thumbnailName() const;
    std::string previewName() const;

    bool isDownload() const { return sha256.has_value(); }
    // id-<first 12 digits of the digest>.png; absent without a digest.
    std::optional<std::string> downloadFileName() const;
    // downloadBase() + downloadFileName(); absent without a digest or when that is no valid HTTPS address.
    std::optional<std::string> downloadURL() const;
    // The download size shown to the user: decimal megabytes rounded half away from zero, at least 1.
    int megabytes() const;
    // Whether the data is exactly the catalogue's file: length first, then the SHA-256 digest.
    bool verify(std::string_view data) const;
    // The picture to set in a month (1-12): the December variant in December when wanted and present.
    std::string seasonalFileName(int month, bool december, const FileExists& exists) const;
};

namespace PaintedWallpapers {

// The catalogue in catalogue order: snow, leaves, fireworks, sakura, rain. Built once, safe from any thread.
const std::vector<PaintedWallpaper>& all();

// The first entry with that id, or null.
const PaintedWallpaper* wallpaper(std::string_view id);

// The entries of one weather (an effect's raw value) in catalogue order; empty for anything else.
std::vector<PaintedWallpaper> forEffect(std::string_view effect);

std::optional<std::string> firstID(std::string_view effect);

// The entries of a weather that can be shown: every non-optional one, and an optional one only when
// both its picture and its thumbnail exist.
std::vector<PaintedWallpaper> available(std::string_view effect, const FileExists& exists);

// Base address of the wallpaper download server, empty when the build names none;
// KELVARA_WALLPAPER_BASE replaces it (for tests).
std::string downloadBase();

} // namespace PaintedWallpapers

} // namespace kelvara
