#pragma once

#include "Engine/Christmas/ChristmasSeason.hpp"

#include <chrono>

namespace kelvara::testing {

// Seconds since 1970 of a wall-clock time in a zone that is `utcOffsetHours` ahead of UTC then.
inline double localTime(
    int year, unsigned month, unsigned day, int hour, int minute, int second, double utcOffsetHours)
{
    using namespace std::chrono;
    const sys_days date { std::chrono::year { year } / std::chrono::month { month }
        / std::chrono::day { day } };
    const double midnight = static_cast<double>(duration_cast<seconds>(date.time_since_epoch()).count());
    return midnight + hour * 3600.0 + minute * 60.0 + second - utcOffsetHours * 3600.0;
}

inline Calendar calendarIn(const char* zone, const char* identifier = "gregorian")
{
    Calendar calendar;
    calendar.identifier = identifier;
    calendar.timeZone = zone;
    return calendar;
}

// New York keeps standard time (UTC-5) from November to March; Tokyo is UTC+9 all year.
inline constexpr double newYorkWinter = -5;
inline constexpr double tokyo = 9;

} // namespace kelvara::testing
