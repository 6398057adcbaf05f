#pragma once
// A window server driven by the test: it records every read asked for and answers when told to.
#include "Platform/InFlightRead.hpp"
#include "Platform/WindowServer.hpp"

#include <vector>

namespace kelvara::platform {

class FakeWindowServer final : public WindowServer {
public:
    bool startRead(const DesktopReadRequest& request, double now) override;
    std::optional<DesktopAnswer> takeAnswer() override;
    bool readInFlight() const override { return reads_.inFlight(); }

    // The reading the next answers carry.
    DesktopReading reading;
    // Answers the running read with `reading` (or with no answer and `error` when error is not empty).
    // An answer to a read that was abandoned meanwhile is dropped, as the real one's would be.
    void answer(const std::string& error = {});
    // Answers a read by its ticket, as a late worker would.
    void answerTicket(std::uint64_t ticket, const std::string& error = {});

    std::vector<DesktopReadRequest> requests; // every read started, in order
    std::uint64_t lastTicket() const { return reads_.currentTicket(); }

private:
    InFlightRead reads_;
    std::optional<DesktopAnswer> ready_;
};

} // namespace kelvara::platform
