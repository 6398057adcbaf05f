/*
 * Checks the season rule, the Gregorian conversion, the New Year minute and the day bounds of
 * ChristmasSeason. localTime turns a civil date and a fixed offset into seconds since 1970, and
 * the code under test must find its way back from the zone's name alone. The offset given in a
 * case must therefore be the one the zone really has on that date, or the test asks about another
 * moment. Moments near midnight are used because a wrong zone or offset changes the date there.
 */
#include "Engine/Christmas/ChristmasSeason.hpp"

#include "tests/Engine/Christmas/CalendarTestSupport.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>

namespace kelvara {
namespace {

using testing::calendarIn;
using testing::localTime;

struct SeasonCase {
    const char* zone;
    double offset;
    int year;
    unsigned month;
    unsigned day;
    int hour;
    int minute;
    int second;
    bool inSeason;
};

class SeasonBoundary : public ::testing::TestWithParam<SeasonCase> { };

// The season is a span of Gregorian dates, from December 1 to the end of January 6, so the same
// instant must get the same answer whichever calendar the user has set.
TEST_P(SeasonBoundary, FollowsTheLocalCivilDate)
{
    const SeasonCase& c = GetParam();
    const double date = localTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.offset);
    EXPECT_EQ(ChristmasSeason::isSeason(date, calendarIn(c.zone)), c.inSeason);
    for (const char* identifier : { "buddhist", "hebrew", "islamic", "japanese" })
        EXPECT_EQ(ChristmasSeason::isSeason(date, calendarIn(c.zone, identifier)), c.inSeason) << identifier;
}

// The edges are tried from both sides: 23:59:59 on January 6 is still in season and 0:00:00 on
// January 7 is not. The range crosses the new year, so both years appear.
INSTANTIATE_TEST_SUITE_P(TwoZones, SeasonBoundary,
    ::testing::Values(
        SeasonCase { "America/New_York", testing::newYorkWinter, 2026, 11, 30, 23, 59, 59, false },
        SeasonCase { "America/New_York", testing::newYorkWinter, 2026, 12, 1, 0, 0, 0, true },
        SeasonCase { "America/New_York", testing::newYorkWinter, 2026, 12, 31, 23, 59, 0, true },
        SeasonCase { "America/New_York", testing::newYorkWinter, 2027, 1, 6, 23, 59, 59, true },
        SeasonCase { "America/New_York", testing::newYorkWinter, 2027, 1, 7, 0, 0, 0, false },
        SeasonCase { "Asia/Tokyo", testing::tokyo, 2026, 11, 30, 23, 59, 0, false },
        SeasonCase { "Asia/Tokyo", testing::tokyo, 2026, 12, 1, 0, 0, 0, true },
        SeasonCase { "Asia/Tokyo", testing::tokyo, 2027, 1, 6, 23, 59, 59, true },
        SeasonCase { "Asia/Tokyo", testing::tokyo, 2027, 1, 7, 0, 0, 0, false },
        SeasonCase { "Asia/Tokyo", testing::tokyo, 2026, 7, 15, 12, 0, 0, false }));

TEST(ChristmasSeason, OneInstantCanBeInSeasonInOneZoneAndNotInAnother)
{
    // Evening of November 30 in New York is already December 1 in Tokyo.
    const double date = localTime(2026, 11, 30, 20, 0, 0, testing::newYorkWinter);
    // 20:00 at UTC-5 is 1:00 UTC on December 1, which is 10:00 in Tokyo.
    EXPECT_FALSE(ChristmasSeason::isSeason(date, calendarIn("America/New_York")));
    EXPECT_TRUE(ChristmasSeason::isSeason(date, calendarIn("Asia/Tokyo")));
}

TEST(ChristmasSeason, GregorianCalendarKeepsItsOwnSettings)
{
    Calendar calendar = calendarIn("Asia/Tokyo");
    calendar.locale = "ja_JP";
    calendar.firstWeekday = 2;
    calendar.minimumDaysInFirstWeek = 4;
    // A calendar that is already Gregorian comes back unchanged, its locale and week rules
    // included.
    EXPECT_EQ(ChristmasSeason::gregorianCalendar(calendar), calendar);
}

TEST(ChristmasSeason, OtherCalendarsBecomeAFreshGregorianSharingOnlyTheZone)
{
    Calendar calendar = calendarIn("Asia/Tokyo", "hebrew");
    calendar.locale = "he_IL";
    calendar.firstWeekday = 1;
    calendar.minimumDaysInFirstWeek = 1;
    // Only the zone is set, so the locale and week rules of the Hebrew calendar must be gone and
    // the defaults in their place.
    Calendar expected;
    expected.timeZone = "Asia/Tokyo";
    EXPECT_EQ(ChristmasSeason::gregorianCalendar(calendar), expected);
}

TEST(ChristmasSeason, ReadsTheGregorianMomentInTheCalendarsZone)
{
    const double date = localTime(2026, 12, 24, 18, 30, 0, testing::newYorkWinter);
    EXPECT_EQ(ChristmasSeason::gregorianMoment(date, calendarIn("America/New_York", "buddhist")),
        (GregorianMoment { 2026, 12, 24, 18 }));
    // 18:30 in New York is 23:30 UTC and 8:30 the next morning in Tokyo. The moment holds the hour
    // without the minutes, hence 8.
    EXPECT_EQ(ChristmasSeason::gregorianMoment(date, calendarIn("Asia/Tokyo")),
        (GregorianMoment { 2026, 12, 25, 8 }));
}

TEST(ChristmasSeason, AnUnknownZoneReadsAsUtc)
{
    // An offset of 0 builds the time in UTC, so an unknown zone must give back the same date and
    // hour.
    const double date = localTime(2026, 11, 30, 23, 30, 0, 0);
    EXPECT_EQ(ChristmasSeason::gregorianMoment(date, calendarIn("Nowhere/Atlantis")),
        (GregorianMoment { 2026, 11, 30, 23 }));
}

TEST(ChristmasSeason, ADateThatIsNotANumberIsNeverInSeason)
{
    // Neither value can be converted to a whole number of seconds, which C++ leaves undefined, so
    // they must be turned away before any calendar arithmetic.
    for (double date :
        { std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity() }) {
        EXPECT_FALSE(ChristmasSeason::gregorianMoment(date, calendarIn("Asia/Tokyo")).has_value());
        EXPECT_FALSE(ChristmasSeason::isSeason(date, calendarIn("Asia/Tokyo")));
    }
}

TEST(ChristmasSeason, FindsTheFirstMinuteOfTheYearInTheCalendarsZone)
{
    struct Case {
        const char* zone;
        double offset;
        int year;
        unsigned month;
        unsigned day;
        int hour;
        int minute;
        int second;
        // The year that has just begun, or nothing outside its first minute.
        std::optional<int> newYear;
    };
    const Case cases[] = {
        { "Asia/Tokyo", testing::tokyo, 2027, 1, 1, 0, 0, 2, 2027 },
        { "Asia/Tokyo", testing::tokyo, 2027, 1, 1, 0, 0, 59, 2027 },
        { "Asia/Tokyo", testing::tokyo, 2027, 1, 1, 0, 1, 0, std::nullopt },
        { "Asia/Tokyo", testing::tokyo, 2026, 12, 31, 23, 59, 59, std::nullopt },
        { "Asia/Tokyo", testing::tokyo, 2027, 1, 2, 0, 0, 2, std::nullopt },
        { "America/New_York", testing::newYorkWinter, 2027, 1, 1, 0, 0, 30, 2027 },
        // A zone three quarters of an hour off the hour.
        { "Asia/Kathmandu", 5.75, 2027, 1, 1, 0, 0, 2, 2027 },
    };
    for (const Case& c : cases) {
        const double date = localTime(c.year, c.month, c.day, c.hour, c.minute, c.second, c.offset);
        EXPECT_EQ(ChristmasSeason::newYearsFirstMinute(date, calendarIn(c.zone)), c.newYear)
            << c.zone << " " << c.month << "/" << c.day << " " << c.hour << ":" << c.minute << ":"
            << c.second;
    }
    EXPECT_FALSE(ChristmasSeason::newYearsFirstMinute(
        std::numeric_limits<double>::quiet_NaN(), calendarIn("Asia/Tokyo")));
}

TEST(ChristmasSeasonTest, DayBoundsAreLocalMidnightsAndFollowZoneShifts)
{
    struct Case {
        const char* zone;
        double offset; // at the day's start
        int year;
        unsigned month;
        unsigned day;
        double hours; // the day's length
    };
    const Case cases[] = {
        { "Asia/Tokyo", testing::tokyo, 2026, 12, 24, 24 },
        { "America/New_York", testing::newYorkWinter, 2026, 12, 31, 24 },
        // Clocks go forward on 8 March 2026 in New York and back on 1 November.
        { "America/New_York", -5, 2026, 3, 8, 23 },
        { "America/New_York", -4, 2026, 11, 1, 25 },
    };
    for (const Case& c : cases) {
        // Within an hour of the shift's side that the offset names.
        for (const int hour : { 0, 1, 22 }) {
            // The offset is the one at the day's start, even after the clocks have changed. On
            // March 8 the 22:30 case is really 23:30 on the clock, still the same day; an hour of
            // 23 would slip into the next one.
            const double date = testing::localTime(c.year, c.month, c.day, hour, 30, 0, c.offset);
            const std::optional<ChristmasSeason::DayBounds> bounds
                = ChristmasSeason::dayBounds(date, testing::calendarIn(c.zone));
            ASSERT_TRUE(bounds) << c.zone;
            EXPECT_EQ(bounds->from, testing::localTime(c.year, c.month, c.day, 0, 0, 0, c.offset)) << c.zone;
            // The end is the next local midnight, not the start plus 24 hours. March 8 runs from
            // 5:00 UTC to 4:00 UTC the next day, which is 23 hours or 82800 seconds.
            EXPECT_EQ(bounds->until - bounds->from, c.hours * 3600) << c.zone << " " << c.day;
            EXPECT_LT(bounds->from, date + 1);
        }
    }
    EXPECT_FALSE(
        ChristmasSeason::dayBounds(std::numeric_limits<double>::infinity(), calendarIn("Asia/Tokyo")));
}

} // namespace
} // namespace kelvara
