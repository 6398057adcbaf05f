#include "Platform/InFlightRead.hpp"

namespace kelvara::platform {

InFlightRead::InFlightRead(double abandonAfter)
    : abandonAfter_(abandonAfter)
{
}

std::optional<std::uint64_t> InFlightRead::start(double now)
{
    // A clock that went backwards must not keep a hung read alive forever.
    if (inFlight_ && now - startedAt_ < abandonAfter_ && now >= startedAt_)
        return std::nullopt;
    inFlight_ = true;
    startedAt_ = now;
    return ++ticket_;
}

bool InFlightRead::finish(std::uint64_t ticket)
{
    if (!inFlight_ || ticket != ticket_)
        return false;
    inFlight_ = false;
    return true;
}

void InFlightRead::cancel()
{
    inFlight_ = false;
}

} // namespace kelvara::platform
