#pragma once

#include <optional>

namespace kelvara::platform {

// The login session this program runs in. A fact that could not be read is absent.
struct LoginSession {
    std::optional<bool> locked; // the screen is locked
    std::optional<bool> active; // the session is the one in front on its seat
};

// One-shot readings of the session and the display, for deciding whether this is a quiet moment.
class SessionSource {
public:
    virtual ~SessionSource() = default;
    // Absent when the session itself cannot be found or read.
    virtual std::optional<LoginSession> loginSession() = 0;
    // Whether the main display is powered down (blanked screens still count as awake).
    virtual bool displayAsleep() = 0;
};

} // namespace kelvara::platform
