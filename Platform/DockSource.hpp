#pragma once
// Where the dock lies and how it is set up. Answers on the main thread from what is already known;
// never blocks on the display server.
#include "Platform/DesktopTypes.hpp"

#include <optional>
#include <string>
#include <vector>

namespace kelvara::platform {

struct DockTile {
    std::string tileType; // "small-spacer-tile" counts as half a tile
    std::string bundleIdentifier; // empty when the tile names no application
    bool operator==(const DockTile&) const = default;
};

// The dock's own settings; every field holds its default where the desktop has no such setting.
struct DockPreferences {
    std::string orientation = "bottom";
    bool autohide = false;
    bool magnification = false;
    double largeSize = 0;
    double tileSize = 48;
    bool showRecents = true;
    bool staticOnly = false;
    std::vector<DockTile> persistentApps;
    std::vector<std::string> recentApps; // bundle identifiers
    std::optional<std::size_t> persistentOthersCount; // none when the list is missing
    bool operator==(const DockPreferences&) const = default;
};

class DockSource {
public:
    virtual ~DockSource() = default;

    // The dock on the bottom edge of monitor `monitorId`, else a bottom dock of another monitor; none
    // without one. Root coordinates, not yet checked for size.
    virtual std::optional<DesktopRect> dockRect(std::uint32_t monitorId) const = 0;
    // The height the dock keeps free at the bottom of monitor `monitorId`; 0 when none.
    virtual double bottomReserved(std::uint32_t monitorId) const = 0;
    virtual DockPreferences preferences() const = 0;
    // Identifiers of the running applications that show in the dock.
    virtual std::vector<std::string> runningApplications() const = 0;
    // Have the next answers see changed settings.
    virtual void refreshPreferences() = 0;
};

} // namespace kelvara::platform
