#pragma once

#include <optional>

namespace kelvara::platform {
class SessionSource;
}

namespace kelvara::app {

// A quiet moment is any moment at which the screen is locked, the main display sleeps or another
// session is in front. Read once when asked, never cached.
struct QuietMomentFlags {
    bool screenLocked = false;
    bool displayAsleep = false;
    bool onConsole = true;
};

// The same facts with what could not be read kept apart (absent).
struct QuietMomentFlagsIfKnown {
    std::optional<bool> screenLocked;
    bool displayAsleep = false;
    std::optional<bool> onConsole;
};

// Unreadable facts count as unlocked and on the console.
QuietMomentFlags quietMomentFlags(platform::SessionSource& source);
// Without a readable session both session facts are unknown; with one, a missing lock state is unlocked
// and a missing active state unknown.
QuietMomentFlagsIfKnown quietMomentFlagsIfKnown(platform::SessionSource& source);

bool isQuietMoment(const QuietMomentFlags& flags);

} // namespace kelvara::app
