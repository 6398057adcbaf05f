/*
 * Decides whether a moment falls in the Christmas season, as the local date in the calendar's time
 * zone. isSeason asks gregorianMoment for the civil date, which first swaps any other calendar for
 * a Gregorian one; a moment that can't be converted counts as out of season.
 */
#include "Engine/ChristmasSeason.hpp"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

namespace kelvara::ChristmasSeason {

// Another kind of calendar hands over only its time zone, so month and day always carry their
// Gregorian meaning.
Calendar gregorianCalendar(const Calendar& calendar)
{
    if (calendar.identifier == "gregorian")
        return calendar;
    Calendar gregorian;
    gregorian.timeZone = calendar.timeZone;
    return gregorian;
}

std::optional<GregorianMoment> gregorianMoment(double date, const Calendar& calendar)
{
    if (!std::isfinite(date))
        return std::nullopt;
    const Calendar gregorian = gregorianCalendar(calendar);
    // ICU answers an unknown zone name with a zone that behaves like GMT rather than with null.
    std::unique_ptr<icu::TimeZone> zone(gregorian.timeZone.empty()
            ? icu::TimeZone::createDefault()
            : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(gregorian.timeZone)));
    if (!zone)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale
        = gregorian.locale.empty() ? icu::Locale::getRoot() : icu::Locale(gregorian.locale.c_str());
    // The calendar adopts the zone.
    icu::GregorianCalendar civil(zone.release(), locale, status);
    if (U_FAILURE(status))
        return std::nullopt;
    // ICU counts in milliseconds since 1970, while date is in seconds.
    civil.setTime(date * 1000.0, status);
    GregorianMoment moment;
    moment.year = civil.get(UCAL_EXTENDED_YEAR, status);
    // ICU numbers months from 0, so December arrives as 11.
    moment.month = civil.get(UCAL_MONTH, status) + 1;
    moment.day = civil.get(UCAL_DATE, status);
    moment.hour = civil.get(UCAL_HOUR_OF_DAY, status);
    // ICU calls do nothing once status holds a failure, so this one check covers setTime and every
    // get.
    if (U_FAILURE(status))
        return std::nullopt;
    return moment;
}

bool isSeason(double date, const Calendar& calendar)
{
    const std::optional<GregorianMoment> moment = gregorianMoment(date, calendar);
    if (!moment)
        return false;
    if (moment->month == 12)
        return true;
    // January 6 is the last day in season.
    return moment->month == 1 && moment->day < 7;
}

} // namespace kelvara::ChristmasSeason
