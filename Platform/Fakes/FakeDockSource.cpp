/*
 * Looks up dock answers by monitor id: a missing rectangle falls back to one shared dock, a
 * missing reserved height to 0.
 */
#include "Platform/Fakes/FakeDockSource.hpp"

namespace kelvara::platform {

std::optional<DesktopRect> FakeDockSource::dockRect(std::uint32_t monitorId) const
{
    if (auto found = docks.find(monitorId); found != docks.end())
        return found->second;
    return anyDock;
}

double FakeDockSource::bottomReserved(std::uint32_t monitorId) const
{
    auto found = reserved.find(monitorId);
    return found == reserved.end() ? 0.0 : found->second;
}

} // namespace kelvara::platform
