#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Where the running copy of the program lies, how an installed copy compares with it, and what
// becomes of the copy it was moved from. Pure rules over path strings: they never touch the files.
// The caller that acts on an answer (trash, eject) must first check that the path really holds a
// copy of this program.
namespace kelvara::AppLocation {

enum class Reason { translocated, diskImage, downloads };

struct Verdict {
    // Absent: fine, no reason to move (which does not mean the copy lies in the applications folder).
    std::optional<Reason> shouldMove;

    bool isFine() const { return !shouldMove; }
    static Verdict fine() { return {}; }
    static Verdict move(Reason reason) { return { reason }; }
    bool operator==(const Verdict&) const = default;
};

enum class Leftover { trash, eject, leave };
enum class Installed { none, older, sameOrNewer };

// The platform's layout, supplied by the caller.
struct Layout {
    // A path piece that marks a copy run from a randomised read-only place; empty when the
    // platform has none.
    std::string translocationMarker;
    // The folder under which removable volumes are mounted.
    std::string volumes;
    // The ending of a path that holds a copy of the program.
    std::string bundleSuffix;
};

// The source copy is cleaned up only from this system major version on.
constexpr int firstCleanupMajor = 26;

// path: the running copy; onReadOnlyVolume: false when unknown; downloads: the user's Downloads folder.
Verdict verdict(std::string_view path, bool onReadOnlyVolume, const std::optional<std::string>& downloads,
    const Layout& layout);

// source: the path the program was moved from; the two flags describe its volume (false when
// unknown); moved: the path of the moved copy; macOSMajor: the running system's major version.
Leftover leftover(const std::optional<std::string>& source, bool onReadOnlyVolume, bool ejectable,
    const std::optional<std::string>& downloads, std::string_view moved, int macOSMajor,
    const Layout& layout);

// installedVersion absent: no installed copy. An unreadable value of an existing copy is "".
Installed installedState(const std::optional<std::string>& installedVersion, std::string_view installedBuild,
    std::string_view runningVersion, std::string_view runningBuild);

// The dot-separated whole numbers of a version; a piece that is empty, junk or too large gives 0.
std::vector<std::int64_t> versionParts(std::string_view version);

// Whether the standardised path begins with the standardised folder followed by "/".
bool isInside(std::string_view path, std::string_view folder);

} // namespace kelvara::AppLocation
