/*
 * Turns the login session and the display state into flags, in a plain form and in one that keeps
 * unknowns, and judges the plain form.
 */
#include "Kelvara/State/QuietMoment.hpp"

#include "Platform/SessionSource.hpp"

namespace kelvara::app {

QuietMomentFlags quietMomentFlags(platform::SessionSource& source)
{
    const std::optional<platform::LoginSession> session = source.loginSession();
    QuietMomentFlags flags;
    // Two things can be absent, the session and its lock state; either way the result is unlocked.
    flags.screenLocked = session ? session->locked.value_or(false) : false;
    flags.displayAsleep = source.displayAsleep();
    flags.onConsole = session ? session->active.value_or(true) : true;
    return flags;
}

QuietMomentFlagsIfKnown quietMomentFlagsIfKnown(platform::SessionSource& source)
{
    const std::optional<platform::LoginSession> session = source.loginSession();
    QuietMomentFlagsIfKnown flags;
    if (session) {
        flags.screenLocked = session->locked.value_or(false);
        // Copied as an optional, so a session without an active state stays unknown here, where
        // quietMomentFlags would say true.
        flags.onConsole = session->active;
    }
    flags.displayAsleep = source.displayAsleep();
    return flags;
}

bool isQuietMoment(const QuietMomentFlags& flags)
{
    return flags.screenLocked || flags.displayAsleep || !flags.onConsole;
}

} // namespace kelvara::app
