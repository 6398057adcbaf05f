#pragma once
// A dock the test sets up field by field.
#include "Platform/DockSource.hpp"

#include <map>

namespace kelvara::platform {

class FakeDockSource final : public DockSource {
public:
    std::optional<DesktopRect> dockRect(std::uint32_t monitorId) const override;
    double bottomReserved(std::uint32_t monitorId) const override;
    DockPreferences preferences() const override { return prefs; }
    std::vector<std::string> runningApplications() const override { return running; }
    void refreshPreferences() override { ++refreshes; }

    // Per monitor id; a monitor without its own entry sees `anyDock`.
    std::map<std::uint32_t, DesktopRect> docks;
    std::optional<DesktopRect> anyDock;
    std::map<std::uint32_t, double> reserved;
    DockPreferences prefs;
    std::vector<std::string> running;
    int refreshes = 0;
};

} // namespace kelvara::platform
