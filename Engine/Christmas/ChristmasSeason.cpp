/*
 * Answers calendar questions about a date by way of ICU: its civil time, its day's bounds, New
 * Year's first minute and the Christmas season. The questions share one path: the user's calendar
 * is turned into its Gregorian form, an ICU calendar is built from that and set to the date, and
 * the fields are read. A failure on the way comes out as an empty result, or as false from
 * isSeason. No state is kept between calls.
 */
#include "Engine/Christmas/ChristmasSeason.hpp"

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>

#include <cmath>
#include <memory>

namespace kelvara::ChristmasSeason {

// A calendar of another system loses its locale and week settings here, so civilCalendar then uses
// ICU's root locale.
Calendar gregorianCalendar(const Calendar& calendar)
{
    if (calendar.identifier == "gregorian")
        return calendar;
    Calendar gregorian;
    gregorian.timeZone = calendar.timeZone;
    return gregorian;
}

namespace {

std::unique_ptr<icu::GregorianCalendar> civilCalendar(const Calendar& calendar)
{
    const Calendar gregorian = gregorianCalendar(calendar);
    std::unique_ptr<icu::TimeZone> zone(gregorian.timeZone.empty()
            ? icu::TimeZone::createDefault()
            : icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(gregorian.timeZone)));
    if (!zone)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale
        = gregorian.locale.empty() ? icu::Locale::getRoot() : icu::Locale(gregorian.locale.c_str());
    // The calendar adopts the zone.
    auto civil = std::make_unique<icu::GregorianCalendar>(zone.release(), locale, status);
    if (U_FAILURE(status))
        return nullptr;
    return civil;
}

struct CivilTime {
    GregorianMoment moment;
    int minute = 0;
};

// The Gregorian form of the calendar, set to the date; none when either cannot be had.
std::unique_ptr<icu::GregorianCalendar> calendarAt(double date, const Calendar& calendar)
{
    if (!std::isfinite(date))
        return nullptr;
    std::unique_ptr<icu::GregorianCalendar> civil = civilCalendar(calendar);
    if (!civil)
        return nullptr;
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts in milliseconds, the program in seconds.
    civil->setTime(date * 1000.0, status);
    return U_FAILURE(status) ? nullptr : std::move(civil);
}

std::optional<CivilTime> civilTime(double date, const Calendar& calendar)
{
    const std::unique_ptr<icu::GregorianCalendar> civil = calendarAt(date, calendar);
    if (!civil)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    CivilTime time;
    // The extended year runs on through zero and below, where the plain year field would restart
    // with the era. ICU months start at 0, so December arrives as 11 and becomes 12.
    time.moment.year = civil->get(UCAL_EXTENDED_YEAR, status);
    time.moment.month = civil->get(UCAL_MONTH, status) + 1;
    time.moment.day = civil->get(UCAL_DATE, status);
    time.moment.hour = civil->get(UCAL_HOUR_OF_DAY, status);
    time.minute = civil->get(UCAL_MINUTE, status);
    // One check is enough for all the reads, since ICU calls leave a failed status as it is.
    if (U_FAILURE(status))
        return std::nullopt;
    return time;
}

} // namespace

std::optional<GregorianMoment> gregorianMoment(double date, const Calendar& calendar)
{
    const std::optional<CivilTime> time = civilTime(date, calendar);
    if (!time)
        return std::nullopt;
    return time->moment;
}

std::optional<int> newYearsFirstMinute(double date, const Calendar& calendar)
{
    const std::optional<CivilTime> time = civilTime(date, calendar);
    if (!time)
        return std::nullopt;
    const GregorianMoment& moment = time->moment;
    // Seconds aren't looked at, so the whole minute up to 00:00:59 matches.
    if (moment.month != 1 || moment.day != 1 || moment.hour != 0 || time->minute != 0)
        return std::nullopt;
    return moment.year;
}

std::optional<DayBounds> dayBounds(double date, const Calendar& calendar)
{
    const std::unique_ptr<icu::GregorianCalendar> civil = calendarAt(date, calendar);
    if (!civil)
        return std::nullopt;
    UErrorCode status = U_ZERO_ERROR;
    civil->set(UCAL_HOUR_OF_DAY, 0);
    civil->set(UCAL_MINUTE, 0);
    civil->set(UCAL_SECOND, 0);
    civil->set(UCAL_MILLISECOND, 0);
    const UDate from = civil->getTime(status);
    // Adding a calendar day rather than 24 hours lands on the next midnight even when a zone shift
    // makes the day 23 or 25 hours long. The start must be read before this, as the same object
    // moves on.
    civil->add(UCAL_DATE, 1, status);
    const UDate until = civil->getTime(status);
    if (U_FAILURE(status) || !(until > from))
        return std::nullopt;
    return DayBounds { from / 1000.0, until / 1000.0 };
}

bool isSeason(double date, const Calendar& calendar)
{
    const std::optional<GregorianMoment> moment = gregorianMoment(date, calendar);
    if (!moment)
        return false;
    if (moment->month == 12)
        return true;
    // 6 January at 23:59 is still in season, 7 January at 00:00 is not.
    return moment->month == 1 && moment->day < 7;
}

} // namespace kelvara::ChristmasSeason
