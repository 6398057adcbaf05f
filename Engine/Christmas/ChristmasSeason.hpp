#pragma once

#include <optional>
#include <string>

namespace kelvara {

// A user's calendar as the rules need it: which calendar system, in which time zone, with which
// locale and week settings. Identifiers are ICU calendar keywords ("gregorian", "buddhist",
// "hebrew", "islamic", "japanese", ...); an empty time zone means the process's current zone, and a
// zone ICU does not know reads as UTC.
struct Calendar {
    std::string identifier = "gregorian";
    std::string timeZone;
    std::string locale;
    int firstWeekday = 0; // 1 = Sunday ... 7 = Saturday; 0 = the locale's own
    int minimumDaysInFirstWeek = 0; // 1 ... 7; 0 = the locale's own

    bool operator==(const Calendar&) const = default;
};

// A civil moment in the Gregorian calendar: month 1-12, day 1-31, hour 0-23.
struct GregorianMoment {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;

    bool operator==(const GregorianMoment&) const = default;
};

// Dates are seconds since 1970-01-01 00:00 UTC. Every calendar-day rule of the program reads months
// and days in the Gregorian form of the user's calendar, in that calendar's time zone.
namespace ChristmasSeason {

// The calendar itself when it is Gregorian; otherwise a fresh Gregorian calendar that keeps only the
// time zone.
Calendar gregorianCalendar(const Calendar& calendar);

// Year, month, day and hour of the date in the Gregorian form of the calendar; none when the date is
// not a finite number or the calendar cannot answer.
std::optional<GregorianMoment> gregorianMoment(double date, const Calendar& calendar);

// The year whose first minute (1 January, 00:00:00 to 00:00:59) holds the date, in the Gregorian form of
// the calendar; none at any other time or when the calendar cannot answer.
std::optional<int> newYearsFirstMinute(double date, const Calendar& calendar);

// The start of the date's civil day and the start of the next one, in the Gregorian form of the calendar
// (a day of a zone shift may be 23 or 25 hours long); none when the calendar cannot answer.
struct DayBounds {
    double from = 0;
    double until = 0;
    bool operator==(const DayBounds&) const = default;
};
std::optional<DayBounds> dayBounds(double date, const Calendar& calendar);

// Every day of December and January 1 to 6.
bool isSeason(double date, const Calendar& calendar);

} // namespace ChristmasSeason
} // namespace kelvara
