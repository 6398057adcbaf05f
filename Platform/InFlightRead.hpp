#pragma once
// At most one desktop read runs at a time. A read that has not answered within the limit is abandoned:
// the next may start, and the late answer is recognised by its ticket and dropped, so window tracking
// never stops because one read hung.
#include <cstdint>
#include <optional>

namespace kelvara::platform {

class InFlightRead {
public:
    static constexpr double defaultAbandonAfter = 2.0;

    explicit InFlightRead(double abandonAfter = defaultAbandonAfter);

    // Starts a read at `now` (monotonic seconds) and returns its ticket; none while a younger read runs.
    std::optional<std::uint64_t> start(double now);
    // An answer arrived for `ticket`: true when it belongs to the running read, which then ends.
    bool finish(std::uint64_t ticket);
    // The running read ended without an answer worth applying.
    void cancel();

    bool inFlight() const { return inFlight_; }
    std::uint64_t currentTicket() const { return ticket_; }

private:
    double abandonAfter_;
    std::uint64_t ticket_ = 0;
    double startedAt_ = 0;
    bool inFlight_ = false;
};

} // namespace kelvara::platform
