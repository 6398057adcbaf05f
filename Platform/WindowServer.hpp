#pragma once
// The desktop's window list, read away from the main thread and handed back to it as plain values.
#include "Platform/DesktopTypes.hpp"

#include <optional>

namespace kelvara::platform {

// A property an own window may carry (a double, in points): how far in from each of its edges it
// hides the snow behind it in the window list; without it an own panel's inset is 0.
inline constexpr char ownWindowInsetProperty[] = "kelvaraSnowInset";

class WindowServer {
public:
    virtual ~WindowServer() = default;

    // Main thread. Starts one read at `now` (monotonic seconds). Refused (false) while a read younger
    // than two seconds is in flight; an older one is abandoned and its answer will be dropped.
    virtual bool startRead(const DesktopReadRequest& request, double now) = 0;
    // Main thread. The answer of the running read once it has arrived; handed out once.
    virtual std::optional<DesktopAnswer> takeAnswer() = 0;
    virtual bool readInFlight() const = 0;
};

} // namespace kelvara::platform
