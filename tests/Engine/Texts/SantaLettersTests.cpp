/*
 * Checks how a letter is chosen and then written out. pickLetter filters the stock by calendar
 * occasion and by what the user has done, prefers unread letters and returns an index with the
 * updated seen list. write takes that index, the cleaned name and the counts, and fills in the
 * text. The random number is a parameter, so each choice can be worked out by hand. Most tests use
 * a small fixture stock whose indices they name directly; the last one uses the shipped letters.
 */
#include "Engine/Texts/SantaLetters.hpp"
#include "Engine/Texts/SantaStock.hpp"

#include "tests/Engine/Christmas/CalendarTestSupport.hpp"

#include <gtest/gtest.h>

#include <limits>
#include <set>
#include <string>

namespace kelvara {
namespace {

using SantaLetters::Letter;
using SantaLetters::Needs;
using SantaLetters::Occasion;
using testing::calendarIn;
using testing::localTime;

// Noon by default, so the instant lies well inside its calendar day and a shift of an hour
// couldn't change the date.
double newYork(int year, unsigned month, unsigned day, int hour = 12)
{
    return localTime(year, month, day, hour, 0, 0, testing::newYorkWinter);
}

const Calendar& newYorkCalendar()
{
    // Built once on first use and then shared, so the returned reference stays valid for all
    // tests.
    static const Calendar calendar = calendarIn("America/New_York");
    return calendar;
}

// The first nullopt leaves the greeting to the default and the last one means no postscript of its
// own.
Letter letter(Occasion occasion, Needs needs, std::string text)
{
    return { occasion, needs, std::nullopt, { std::move(text) }, "Love,", std::nullopt };
}

// 0, 1: any letters; 2, 3: eve letters; 4: needs snowmen; 5: needs bells; 6: needs a wish.
const std::vector<Letter>& fixtureStock()
{
    // Tests refer to these letters by position, so a new one belongs at the end.
    static const std::vector<Letter> stock = {
        letter(Occasion::any, Needs::nothing, "any 0"),
        letter(Occasion::any, Needs::nothing, "any 1"),
        letter(Occasion::eve, Needs::nothing, "eve 2"),
        letter(Occasion::eve, Needs::nothing, "eve 3"),
        letter(Occasion::any, Needs::snowmen, "snowmen 4"),
        letter(Occasion::any, Needs::bells, "bells 5"),
        letter(Occasion::any, Needs::wish, "wish 6"),
    };
    return stock;
}

// Mind the order: random comes before the counts here but last in pickLetter, so that tests
// without counts can leave them out.
SeenPick pick(
    double date, const std::vector<int>& seen, double random, int snowmen = 0, int bells = 0, int wishes = 0)
{
    return SantaLetters::pickLetter(
        fixtureStock(), date, seen, snowmen, bells, wishes, newYorkCalendar(), random);
}

struct OccasionCase {
    int year;
    unsigned month;
    unsigned day;
    Occasion expected;
};

TEST(SantaLetters, OccasionFollowsTheCalendarDay)
{
    // The dates sit on both sides of each change, for example 23, 24, 25 and 26 December, and 6
    // and 7 January.
    const OccasionCase cases[] = {
        { 2026, 11, 30, Occasion::any },
        { 2026, 12, 1, Occasion::beforeEve },
        { 2026, 12, 23, Occasion::beforeEve },
        { 2026, 12, 24, Occasion::eve },
        { 2026, 12, 25, Occasion::day },
        { 2026, 12, 26, Occasion::afterChristmas },
        { 2026, 12, 31, Occasion::afterChristmas },
        { 2027, 1, 1, Occasion::newYear },
        { 2027, 1, 6, Occasion::newYear },
        { 2027, 1, 7, Occasion::any },
        { 2027, 3, 24, Occasion::any },
    };
    for (const OccasionCase& c : cases) {
        EXPECT_EQ(SantaLetters::occasion(newYork(c.year, c.month, c.day), newYorkCalendar()), c.expected)
            << c.year << "-" << c.month << "-" << c.day;
    }
}

TEST(SantaLetters, OccasionIsReadInTheCalendarsZone)
{
    // 20:00 on Christmas Eve in New York is Christmas morning in Tokyo.
    const double date = newYork(2026, 12, 24, 20);
    EXPECT_EQ(SantaLetters::occasion(date, newYorkCalendar()), Occasion::eve);
    // 20:00 in New York is 10:00 on 25 December in Tokyo. The Japanese calendar numbers years by
    // era but keeps the same months and days, so the occasion is still found.
    EXPECT_EQ(SantaLetters::occasion(date, calendarIn("Asia/Tokyo", "japanese")), Occasion::day);
}

TEST(SantaLetters, DaypartByHour)
{
    // Each pair of hours brackets a change: morning starts at 5, afternoon at 12, evening at 17
    // and night at 21, running past midnight to 4.
    const std::pair<int, const char*> cases[]
        = { { 0, "night" }, { 4, "night" }, { 5, "morning" }, { 11, "morning" }, { 12, "afternoon" },
              { 16, "afternoon" }, { 17, "evening" }, { 20, "evening" }, { 21, "night" }, { 23, "night" } };
    for (const auto& [hour, word] : cases)
        EXPECT_STREQ(SantaLetters::daypart(hour), word) << hour;
}

TEST(SantaLetters, CleansTheName)
{
    // Names longer than 20 characters are cut to their first word, and a single word to 20
    // letters. "Maximilian Alexander" would be exactly 20, yet the result is the first word alone.
    // The emoji name takes 25 bytes but only 12 code points and stays whole, so the limit doesn't
    // count bytes.
    const std::pair<const char*, const char*> cases[] = {
        { "  Anna \n", "Anna" },
        { "Anna\nMaria", "Anna Maria" },
        { "Maximilian Alexander von Humboldt", "Maximilian" },
        { "  Bartholomew   Christopherson Smith", "Bartholomew" },
        { "Abcdefghijklmnopqrstuvwxyz", "Abcdefghijklmnopqrst" },
        { "     ", "friend" },
        { "", "friend" },
        { "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 Family",
            "\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9\xE2\x80\x8D\xF0\x9F\x91\xA7 Family" },
    };
    for (const auto& [name, cleaned] : cases)
        EXPECT_EQ(SantaLetters::cleanName(name), cleaned) << name;
}

TEST(SantaLetters, NeedsGateTheLetters)
{
    // 2 snowmen, 1 bell ring and no wish: only letters that need nothing.
    std::vector<int> seen;
    // Six rounds are more than the two eligible letters, so the seen list also starts over, and
    // even then a gated letter must not slip in.
    for (int i = 0; i < 6; ++i) {
        const SeenPick chosen = pick(newYork(2026, 7, 1), seen, 0.0, 2, 1, 0);
        EXPECT_LE(chosen.index, 1) << "needs nothing";
        seen = chosen.seen;
    }
    std::set<int> reachable;
    // 3 snowmen, 2 bell rings and 1 wish are just enough. With 0 and 1 already seen, three
    // candidates remain, and these numbers reach each of them: 0.4 times 3 is 1.2, which picks the
    // second, index 5.
    for (double r : { 0.0, 0.2, 0.4, 0.6, 0.8, 0.99 })
        reachable.insert(pick(newYork(2026, 7, 1), { 0, 1 }, r, 3, 2, 1).index);
    EXPECT_EQ(reachable, (std::set<int> { 4, 5, 6 }));
}

TEST(SantaLetters, OnChristmasEveUnreadEveLettersComeFirst)
{
    const double eve = newYork(2026, 12, 24);
    EXPECT_EQ(pick(eve, {}, 0.0), (SeenPick { 2, { 2 } }));
    EXPECT_EQ(pick(eve, { 2 }, 0.0), (SeenPick { 3, { 2, 3 } }));
    // All eve letters read: unread any letters.
    EXPECT_EQ(pick(eve, { 3, 2 }, 0.0), (SeenPick { 0, { 3, 2, 0 } }));
    EXPECT_EQ(pick(eve, { 3, 2, 0 }, 0.0), (SeenPick { 1, { 3, 2, 0, 1 } }));
    // Every eligible letter read: they leave the seen list and the choice starts over.
    EXPECT_EQ(pick(eve, { 6, 3, 2, 0, 1, 4 }, 0.0), (SeenPick { 0, { 6, 4, 0 } }));
    // Letters 6 and 4 aren't eligible here, so they stay in the seen list. Of the eligible 0, 1, 2
    // and 3, 0.5 times 4 gives position 2.
    EXPECT_EQ(pick(eve, { 6, 3, 2, 0, 1, 4 }, 0.5), (SeenPick { 2, { 6, 4, 2 } }));
}

TEST(SantaLetters, EveLettersAreNotChosenOnOtherDays)
{
    for (double r : { 0.0, 0.5, 0.99 })
        EXPECT_LE(pick(newYork(2026, 12, 26), {}, r).index, 1);
}

TEST(SantaLetters, RandomNumberPicksAmongTheCandidates)
{
    const double july = newYork(2026, 7, 1);
    EXPECT_EQ(pick(july, {}, 1.0).index, 1) << "1 or more picks the last";
    EXPECT_EQ(pick(july, {}, 7.5).index, 1);
    EXPECT_EQ(pick(july, {}, -0.5).index, 0) << "negative picks the first";
    // Converting NaN to an integer is undefined in C++, so it has to be caught before an index is
    // computed.
    EXPECT_EQ(pick(july, {}, std::numeric_limits<double>::quiet_NaN()).index, 0);
}

TEST(SantaLetters, SeenListIsAppendedNotSorted)
{
    // Five bell rings make letter 5 eligible but it is already seen, as is 1, which leaves 0 as
    // the only candidate.
    EXPECT_EQ(pick(newYork(2026, 7, 1), { 5, 1 }, 0.0, 0, 5).seen, (std::vector<int> { 5, 1, 0 }));
}

TEST(SantaLetters, EmptyStockPicksIndexZeroAndWritesTheFixedLetter)
{
    // With no letter to mark as read, the seen list comes back unchanged.
    EXPECT_EQ(SantaLetters::pickLetter({}, newYork(2026, 7, 1), { 3 }, 0, 0, 0, newYorkCalendar(), 0.5),
        (SeenPick { 0, { 3 } }));
    // The index, the name and the caller's postscript are all ignored; the fixed letter stands by
    // itself.
    const SantaLetters::Written written = SantaLetters::write({}, {}, 5, "Anna", 1, 1, "night", "P.S. x");
    EXPECT_EQ(written,
        (SantaLetters::Written { 0, "Dear friend,", { "The snow is falling just for you today." },
            "With love,", "P.S. The elves say hello.", false }));
}

TEST(SantaLetters, StockWithoutEligibleLetterStillGivesALetter)
{
    // The only letter fails both on the occasion and on the wish, yet it is returned and marked as
    // seen, so callers get a usable index.
    const std::vector<Letter> stock = { letter(Occasion::eve, Needs::wish, "eve wish") };
    EXPECT_EQ(SantaLetters::pickLetter(stock, newYork(2026, 7, 1), {}, 0, 0, 0, newYorkCalendar(), 0.3),
        (SeenPick { 0, { 0 } }));
}

TEST(SantaLetters, WriteFillsInThePlaceholders)
{
    const std::vector<Letter> stock = {
        { Occasion::any, Needs::snowmen, "Hello {name}, good {daypart}",
            { "You built {snowmen} snowmen and rang {bells} bells, {name}.", "Plain" },
            "Love from {name}'s friend,", std::nullopt },
    };
    // The name is cleaned before it is filled in, so the spaces around "Anna" don't reach the
    // text. Placeholders are replaced in all four parts, including a postscript given by the
    // caller.
    const SantaLetters::Written written
        = SantaLetters::write(stock, {}, 0, " Anna ", 4, 12, "evening", "P.S. Bye {name}");
    EXPECT_EQ(written.greeting, "Hello Anna, good evening");
    EXPECT_EQ(
        written.body, (std::vector<std::string> { "You built 4 snowmen and rang 12 bells, Anna.", "Plain" }));
    EXPECT_EQ(written.signOff, "Love from Anna's friend,");
    EXPECT_EQ(written.postscript, "P.S. Bye Anna");
}

TEST(SantaLetters, WriteUsesTheDefaultGreetingAndFriend)
{
    const SantaLetters::Written written
        = SantaLetters::write(fixtureStock(), {}, 0, "", 0, 0, "morning", std::nullopt);
    EXPECT_EQ(written.greeting, "Dear friend,");
}

TEST(SantaLetters, PostscriptComesFromTheLetterThenTheCallerThenTheStock)
{
    std::vector<Letter> stock = fixtureStock();
    stock[0].ps = "P.S. Own {name}";
    // Each call below removes one source, so the next in line must take over, down to the fixed
    // sentence. Letter 1 still gets the first entry of this list, so its index is not used
    // directly as the position.
    const std::vector<std::string> postscripts = { "P.S. Stock first", "P.S. Stock second" };
    EXPECT_EQ(SantaLetters::write(stock, postscripts, 0, "Bo", 0, 0, "night", "P.S. Passed").postscript,
        "P.S. Own Bo");
    EXPECT_EQ(SantaLetters::write(stock, postscripts, 1, "Bo", 0, 0, "night", "P.S. Passed").postscript,
        "P.S. Passed");
    EXPECT_EQ(SantaLetters::write(stock, postscripts, 1, "Bo", 0, 0, "night", std::nullopt).postscript,
        "P.S. Stock first");
    EXPECT_EQ(SantaLetters::write(stock, {}, 1, "Bo", 0, 0, "night", std::nullopt).postscript,
        "P.S. The elves say hello.");
}

TEST(SantaLetters, IndexIsClampedAndEveryThirdFromOneIsOnTheNiceList)
{
    std::vector<Letter> stock;
    for (int i = 0; i < 9; ++i)
        stock.push_back(letter(Occasion::any, Needs::nothing, std::to_string(i)));
    // Indices 1, 4 and 7 are on the nice list.
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(SantaLetters::write(stock, {}, i, "", 0, 0, "night", std::nullopt).niceList, i % 3 == 1)
            << i;
    // An index outside the stock is moved to the nearest end: 40 to 8, the last of nine, and -4 to
    // 0.
    EXPECT_EQ(SantaLetters::write(stock, {}, 40, "", 0, 0, "night", std::nullopt).index, 8);
    EXPECT_EQ(SantaLetters::write(stock, {}, -4, "", 0, 0, "night", std::nullopt).index, 0);
}

TEST(SantaLetters, ShippedStockHasALetterForChristmasEve)
{
    const SeenPick chosen
        = SantaLetters::pickLetter(newYork(2026, 12, 24), {}, 0, 0, 0, newYorkCalendar(), 0.0);
    // Must hold before the index is used on the shipped letters, as operator[] doesn't check its
    // range.
    ASSERT_LT(chosen.index, static_cast<int>(SantaLetters::letters().size()));
    EXPECT_EQ(SantaLetters::letters()[static_cast<std::size_t>(chosen.index)].occasion, Occasion::eve);
    const SantaLetters::Written written
        = SantaLetters::write(chosen.index, "Anna", 0, 0, "evening", std::nullopt);
    // A brace left in the greeting would mean a placeholder that write doesn't know.
    EXPECT_EQ(written.greeting.find('{'), std::string::npos);
}

} // namespace
} // namespace kelvara
