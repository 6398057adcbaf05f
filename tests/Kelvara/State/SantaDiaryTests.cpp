/*
 * Pins how gifts, wishes, replies, quotes and letters are remembered in a defaults store and when
 * a memory lapses. The functions under test are static and take the store, the time and the
 * calendar as arguments, so a test moves to another day by passing another time. State lives in
 * FakeDefaults under keys such as seenQuotesKey, and several tests put malformed values there
 * first to see how reading recovers. Choices come from an injected Random: firstChoice where the
 * exact text matters, systemRandom where the rule must hold whatever is drawn.
 */
#include "Kelvara/State/SantaDiary.hpp"

#include "Engine/Texts/SantaQuotes.hpp"
#include "Engine/Texts/SantaStock.hpp"
#include "Platform/Fakes/FakeDefaults.hpp"
#include "tests/Engine/Christmas/CalendarTestSupport.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

namespace kelvara::app {
namespace {

using platform::DefaultsValue;
using testing::calendarIn;
using testing::localTime;

// Always the first candidate: the pickers' choices become predictable.
SantaDiary::Random firstChoice()
{
    return { [](int) { return 0; }, [] { return 0.0; } };
}

TEST(SantaDiaryTest, DayKeyTurnsAtLocalMidnightAndWithTheZone)
{
    struct Case {
        const char* zone;
        double offset;
        int day;
        int hour;
        int minute;
        const char* key;
    };
    // Asked in this order: each answer must not be a stale cache of the one before.
    const Case cases[] = {
        { "Asia/Tokyo", testing::tokyo, 24, 23, 59, "2026-12-24" },
        { "Asia/Tokyo", testing::tokyo, 25, 0, 0, "2026-12-25" },
        { "Asia/Tokyo", testing::tokyo, 24, 12, 0, "2026-12-24" }, // the clock set back
        // The same instant as the line above is still the 23rd in New York.
        { "America/New_York", testing::newYorkWinter, 23, 22, 0, "2026-12-23" },
        { "America/New_York", testing::newYorkWinter, 23, 23, 59, "2026-12-23" },
        { "America/New_York", testing::newYorkWinter, 24, 0, 1, "2026-12-24" },
    };
    for (const Case& c : cases) {
        // The offset turns the row's wall clock time into an instant, and the zone's calendar
        // reads it back. Noon on the 24th at UTC+9 and 22:00 on the 23rd at UTC-5 are both 03:00
        // UTC on the 24th, so between those two rows nothing but the calendar differs, and a cache
        // keyed on the time alone would give the wrong day.
        const double now = localTime(2026, 12, static_cast<unsigned>(c.day), c.hour, c.minute, 0, c.offset);
        EXPECT_EQ(SantaDiary::dayKey(now, calendarIn(c.zone)), c.key) << c.zone << " " << c.hour;
    }
    EXPECT_EQ(
        SantaDiary::dayStamp(localTime(2027, 1, 6, 8, 0, 0, 9), calendarIn("Asia/Tokyo")), "2027-01-06");
}

TEST(SantaDiaryTest, GiftAndWishOfTheDayEndAtMidnight)
{
    platform::FakeDefaults defaults;
    const Calendar tokyo = calendarIn("Asia/Tokyo");
    const double evening = localTime(2026, 12, 20, 23, 59, 0, testing::tokyo);
    const double afterMidnight = evening + 120;
    EXPECT_TRUE(SantaDiary::giftDueToday(defaults, evening, tokyo));
    EXPECT_FALSE(SantaDiary::wishSentToday(defaults, evening, tokyo));

    defaults.setObject(SantaDiary::lastGiftDayKey, SantaDiary::dayKey(evening, tokyo));
    SantaDiary::recordWishSent(defaults, evening, tokyo);
    // A second wish on the same day still counts: the day's answer stays the same while the total
    // goes from 1 to 2.
    SantaDiary::recordWishSent(defaults, evening, tokyo);
    EXPECT_FALSE(SantaDiary::giftDueToday(defaults, evening, tokyo));
    EXPECT_TRUE(SantaDiary::wishSentToday(defaults, evening, tokyo));
    EXPECT_EQ(defaults.integerValue(SantaDiary::wishesSentKey), 2);

    // Two minutes after 23:59 is 00:01 on the 21st. The test resets nothing in between; the stored
    // days simply no longer match.
    EXPECT_TRUE(SantaDiary::giftDueToday(defaults, afterMidnight, tokyo));
    EXPECT_FALSE(SantaDiary::wishSentToday(defaults, afterMidnight, tokyo));
}

TEST(SantaDiaryTest, GiftRotationReadsOnlyOneAndTwoAsThemselves)
{
    struct Case {
        std::optional<DefaultsValue> stored;
        GiftKind kind;
        std::int64_t afterAdvance;
    };
    // The cycle runs letter 0, wish 1, card 2 and back to 0. Other values read as a letter, even a
    // stored true, which might be taken for 1.
    const Case cases[] = {
        { std::nullopt, GiftKind::letter, 1 },
        { DefaultsValue(std::int64_t { 0 }), GiftKind::letter, 1 },
        { DefaultsValue(std::int64_t { 1 }), GiftKind::wish, 2 },
        { DefaultsValue(std::int64_t { 2 }), GiftKind::card, 0 },
        { DefaultsValue(std::int64_t { 7 }), GiftKind::letter, 1 },
        { DefaultsValue(std::int64_t { -1 }), GiftKind::letter, 1 },
        { DefaultsValue(std::string("santa")), GiftKind::letter, 1 },
        { DefaultsValue(true), GiftKind::letter, 1 },
        // The settings file hands numbers back as texts.
        { DefaultsValue(std::string("2")), GiftKind::card, 0 },
    };
    for (const Case& c : cases) {
        platform::FakeDefaults defaults;
        if (c.stored)
            defaults.setObject(SantaDiary::giftRotationKey, *c.stored);
        EXPECT_EQ(SantaDiary::giftRotation(defaults), c.kind);
        // The step starts from the kind that was read, not from the raw number: a stored 7 reads
        // as a letter and becomes 1, not 8.
        SantaDiary::advanceGiftRotation(defaults);
        EXPECT_EQ(defaults.stored.at(SantaDiary::giftRotationKey), DefaultsValue(c.afterAdvance));
    }
}

TEST(SantaDiaryTest, KeptWishesHoldTheNewestTwoHundredAsJsonText)
{
    platform::FakeDefaults defaults;
    const Calendar tokyo = calendarIn("Asia/Tokyo");
    const double first = localTime(2026, 12, 1, 10, 0, 0, testing::tokyo);
    SantaDiary::saveWish(defaults, "a sled", first, tokyo);
    // With the sled this makes 201 saves, one more than the list holds. The added 86400 seconds
    // move these wishes to 2 December.
    for (int i = 1; i <= 200; ++i)
        SantaDiary::saveWish(defaults, "wish " + std::to_string(i), first + 86400, tokyo);

    const std::vector<SantaDiary::SavedWish> wishes = SantaDiary::savedWishes(defaults);
    ASSERT_EQ(wishes.size(), 200u);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments.
    EXPECT_EQ(wishes.front(), (SantaDiary::SavedWish { "2026-12-02", "wish 200" }));
    EXPECT_EQ(wishes.back().text, "wish 1"); // the first wish was pushed out
    const auto* text = std::get_if<std::string>(&defaults.stored.at(SantaDiary::savedWishesKey));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->front(), '[');
}

TEST(SantaDiaryTest, KeptWishesReadAtMostTwoHundredWhateverIsStored)
{
    platform::FakeDefaults defaults;
    std::string stored = "[";
    // The text is built by hand because saving would trim the list. A comma precedes each entry
    // but the first, so the JSON stays valid and the limit alone shortens the result, from 20000
    // to 200.
    for (int i = 0; i < 20000; ++i)
        stored += (i > 0 ? "," : "") + std::string(R"({"day":"2026-12-02","text":"wish )") + std::to_string(i)
            + "\"}";
    stored += "]";
    defaults.setObject(SantaDiary::savedWishesKey, stored);
    const std::vector<SantaDiary::SavedWish> wishes = SantaDiary::savedWishes(defaults);
    ASSERT_EQ(wishes.size(), std::size_t(SantaDiary::savedWishLimit));
    EXPECT_EQ(wishes.front().text, "wish 0") << "the newest come first";
    EXPECT_EQ(wishes.back().text, "wish 199");
}

TEST(SantaDiaryTest, KeptWishesReadTolerantly)
{
    struct Case {
        const char* stored;
        std::vector<SantaDiary::SavedWish> read;
    };
    // An object without a text is skipped and a missing day becomes empty, so the first row keeps
    // two of its three entries. A foreign element, a text of the wrong type, a top level that is
    // no array, or something that is no JSON empties the whole result instead.
    const Case cases[] = {
        { R"([{"day":"2026-12-02","text":"snow"},{"day":"2026-12-01"},{"text":"a fox"}])",
            { { "2026-12-02", "snow" }, { "", "a fox" } } },
        { R"([{"day":"2026-12-02","text":"snow"},3])", {} },
        { R"([{"day":"2026-12-02","text":7}])", {} },
        { R"({"day":"2026-12-02","text":"snow"})", {} },
        { "not json", {} },
    };
    const Calendar tokyo = calendarIn("Asia/Tokyo");
    for (const Case& c : cases) {
        platform::FakeDefaults defaults;
        defaults.setObject(SantaDiary::savedWishesKey, std::string(c.stored));
        EXPECT_EQ(SantaDiary::savedWishes(defaults), c.read) << c.stored;
        // The next kept wish never loses a readable list and replaces an unreadable one.
        SantaDiary::saveWish(defaults, "peace", localTime(2026, 12, 3, 9, 0, 0, testing::tokyo), tokyo);
        const std::vector<SantaDiary::SavedWish> after = SantaDiary::savedWishes(defaults);
        ASSERT_EQ(after.size(), c.read.size() + 1) << c.stored;
        EXPECT_EQ(after.front(), (SantaDiary::SavedWish { "2026-12-03", "peace" }));
    }
    // A stored list as a whole is unreadable when a single element is not a whole number.
    platform::FakeDefaults defaults;
    // The "1" would be a usable index on its own, so the empty result shows that good elements are
    // not salvaged.
    defaults.setObject(SantaDiary::seenQuotesKey, std::vector<std::string> { "1", "x" });
    EXPECT_TRUE(SantaDiary::seenList(defaults, SantaDiary::seenQuotesKey).empty());
    EXPECT_EQ((SantaDiary::SavedWish { "2026-12-03", "peace" }).identity(),
        (SantaDiary::SavedWish { "2026-12-03", "peace" }).identity());
}

TEST(SantaDiaryTest, WishReplyNamesTheUserByTheNameRule)
{
    const std::vector<std::string>& replies = SantaStock::wishReplies();
    ASSERT_FALSE(replies.empty());
    ASSERT_NE(replies.front().find("{name}"), std::string::npos);
    // Builds the expected reply by filling in the placeholder wherever it occurs; 6 is the length
    // of {name}. The name put in must not contain {name} itself, or the search would never end.
    const auto expected = [&replies](const std::string& name) {
        std::string reply = replies.front();
        for (std::size_t at = reply.find("{name}"); at != std::string::npos; at = reply.find("{name}"))
            reply.replace(at, 6, name);
        return reply;
    };
    struct Case {
        std::string name;
        std::string shown;
    };
    // Surrounding white space goes first, then the limit of 20 characters applies. A longer name
    // of several words shrinks to its first word, and a single long word is cut at 20 letters.
    // When nothing is left, "friend" stands in.
    const Case cases[] = {
        { "  Ada \n", "Ada" },
        { "Maximiliana Rosalinde Thorn", "Maximiliana" }, // 27 characters, three words
        { "Abcdefghijklmnopqrstuvwxy", "Abcdefghijklmnopqrst" }, // one word of 25 letters
        { "Ann Marie Oakbridges", "Ann Marie Oakbridges" }, // exactly 20 with spaces
        { "", "friend" },
        { " \n ", "friend" },
    };
    for (const Case& c : cases) {
        platform::FakeDefaults defaults;
        EXPECT_EQ(SantaDiary::wishReply(defaults, c.name, firstChoice()), expected(c.shown)) << c.name;
        EXPECT_EQ(SantaDiary::seenList(defaults, SantaDiary::seenRepliesKey), std::vector<int> { 0 });
    }
}

TEST(SantaDiaryTest, NotesRepeatOnlyAfterAllWereSeen)
{
    platform::FakeDefaults defaults;
    // A foreign element makes the stored list start afresh.
    defaults.setObject(SantaDiary::seenQuotesKey, std::vector<std::string> { "oops" });
    std::set<std::string> seen;
    const std::size_t count = SantaQuotes::quotes(SantaQuotes::Language::english).size();
    // As many draws as there are quotes must give as many different texts; a single repeat within
    // the round would leave the set too small. Real randomness shows that the order does not
    // matter.
    for (std::size_t i = 0; i < count; ++i)
        seen.insert(SantaDiary::nextQuote(defaults, SantaDiary::systemRandom()));
    EXPECT_EQ(seen.size(), count);
    EXPECT_EQ(SantaDiary::seenList(defaults, SantaDiary::seenQuotesKey).size(), count);
    // Once all quotes are seen, the next draw opens a new round, and the list shrinks to the one
    // just drawn.
    SantaDiary::nextQuote(defaults, SantaDiary::systemRandom());
    EXPECT_EQ(SantaDiary::seenList(defaults, SantaDiary::seenQuotesKey).size(), 1u);
}

TEST(SantaDiaryTest, LetterSaysThePartOfTheDay)
{
    const std::vector<SantaLetters::Letter>& letters = SantaLetters::letters();
    // The cases below search the first body entry of letter 0, so they mean something only if the
    // placeholder stands there. The empty checks must come first, because front() on an empty
    // container is undefined.
    const bool firstNamesDaypart = !letters.empty() && !letters.front().body.empty()
        && letters.front().body.front().find("{daypart}") != std::string::npos;
    if (!firstNamesDaypart)
        GTEST_SKIP() << "the letter stock's first letter names no part of the day";
    struct Case {
        int hour;
        int minute;
        const char* part;
    };
    const Case cases[] = { { 4, 59, "night" }, { 5, 0, "morning" }, { 16, 59, "afternoon" },
        { 17, 0, "evening" }, { 21, 0, "night" } };
    for (const Case& c : cases) {
        platform::FakeDefaults defaults;
        // A day in June: any letter for any day may come, the first one first.
        const double now = localTime(2026, 6, 10, c.hour, c.minute, 0, testing::tokyo);
        const SantaLetters::Written letter
            = SantaDiary::composeLetter(defaults, "Ada", 0, now, calendarIn("Asia/Tokyo"), firstChoice());
        ASSERT_EQ(letter.index, 0);
        EXPECT_NE(letter.body.front().find(std::string("this ") + c.part), std::string::npos)
            << c.hour << ":" << c.minute << " " << letter.body.front();
    }
}

TEST(SantaDiaryTest, ExtraPostscriptOnlyForLettersWithoutTheirOwn)
{
    platform::FakeDefaults defaults;
    const std::vector<SantaLetters::Letter>& letters = SantaLetters::letters();
    const double now = localTime(2026, 6, 10, 12, 0, 0, testing::tokyo);
    std::set<int> indexes;
    // Every letter for any day comes once before any repeats.
    for (std::size_t i = 0; i < letters.size(); ++i) {
        // Drawing an extra postscript records it under this key, so a change in the write count
        // reveals whether one was drawn for this letter.
        const int before = defaults.writesOf(SantaDiary::seenPostscriptsKey);
        const SantaLetters::Written letter = SantaDiary::composeLetter(
            defaults, "Ada", 5, now, calendarIn("Asia/Tokyo"), SantaDiary::systemRandom());
        indexes.insert(letter.index);
        const SantaLetters::Letter& chosen = letters[static_cast<std::size_t>(letter.index)];
        const bool ownPostscript = chosen.ps.has_value();
        // Both sides are booleans: an unchanged write count must go with a letter that has its own
        // postscript, a changed count with one that has none.
        EXPECT_EQ(defaults.writesOf(SantaDiary::seenPostscriptsKey) == before, ownPostscript) << letter.index;
        if (ownPostscript) {
            EXPECT_EQ(letter.postscript, *chosen.ps);
        }
        const std::vector<int> seen = SantaDiary::seenList(defaults, SantaDiary::seenLettersKey);
        EXPECT_NE(std::find(seen.begin(), seen.end(), letter.index), seen.end());
    }
    // Guards the loop itself: had the same letter come back each time, the checks above would have
    // covered a single case.
    EXPECT_GT(indexes.size(), 1u);
}

} // namespace
} // namespace kelvara::app
