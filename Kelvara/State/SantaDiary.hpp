#pragma once

#include "Engine/Christmas/ChristmasSeason.hpp"
#include "Engine/Christmas/Santa.hpp"
#include "Engine/Texts/SantaLetters.hpp"
#include "Platform/Defaults.hpp"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kelvara::app {

// Santa's memory in the user defaults: the gift kind that comes next, the day's gift and wish, the bells
// won, which of Santa's texts the user has seen, the wishes the user kept and a care note still owed.
// It also picks Santa's texts, handing the seen lists to the pickers and storing what they return. Days
// are the Gregorian day of the user's calendar. Main thread only; nothing here fails.
namespace SantaDiary {

inline constexpr const char* lastGiftDayKey = "santa.lastGiftDay";
inline constexpr const char* giftRotationKey = "santa.giftRotation";
inline constexpr const char* wishDayKey = "wish.day";
inline constexpr const char* wishesSentKey = "wish.sent";
inline constexpr const char* bellsRungKey = "bells.rung";
inline constexpr const char* seenRepliesKey = "wish.seenReplies";
inline constexpr const char* seenLettersKey = "santa.seenLetters.en";
inline constexpr const char* seenPostscriptsKey = "santa.seenPostscripts";
inline constexpr const char* seenQuotesKey = "santa.seenQuotes.en";
inline constexpr const char* savedWishesKey = "wish.saved";
// A wish that asked for care: its care note is shown in place of Santa's reply, and waits (across
// restarts too) until it could be shown.
inline constexpr const char* careOwedKey = "wish.careOwed";

inline constexpr int savedWishLimit = 200;

// The random sources the pickers take: an index uniform in [0, n) for n > 0, and a real in [0, 1).
struct Random {
    std::function<int(int)> index;
    std::function<double()> unit;
};
// Drawn from the system's generator, without modulo bias.
Random systemRandom();

// "%04d-%02d-%02d" of the date in the Gregorian form of the calendar; a part it cannot give is 0.
std::string dayStamp(double date, const Calendar& calendar);
// Today's key. Cached for the day: a call after local midnight, after a change of the calendar's zone,
// or with the clock set back before the cached day computes it afresh.
std::string dayKey(double now, const Calendar& calendar);
// The calendar with its zone spelled out: an empty zone becomes the system's zone as it is now, so that a
// zone change while the program runs reaches the day key.
Calendar currentCalendar(const Calendar& calendar);

// The next gift kind: only a stored 1 or 2 counts; anything else reads as a letter.
GiftKind giftRotation(const platform::Defaults& defaults);
// Letter, wish, card, letter…
void advanceGiftRotation(platform::Defaults& defaults);
// No gift has been dropped today (an absent day counts as long ago).
bool giftDueToday(const platform::Defaults& defaults, double now, const Calendar& calendar);
bool wishSentToday(const platform::Defaults& defaults, double now, const Calendar& calendar);
// One more wish, sent today.
void recordWishSent(platform::Defaults& defaults, double now, const Calendar& calendar);

// A kept wish; lists tell them apart by day followed by text.
struct SavedWish {
    std::string day;
    std::string text;
    std::string identity() const { return day + text; }
    bool operator==(const SavedWish&) const = default;
};
// Puts the wish first; the list keeps the newest 200. Stored as JSON text.
void saveWish(platform::Defaults& defaults, const std::string& text, double now, const Calendar& calendar);
// Newest first; entries without a text are skipped, an unreadable list reads as empty.
std::vector<SavedWish> savedWishes(const platform::Defaults& defaults);
// Forgets every kept wish (the user asked); nothing else of the diary changes.
void deleteSavedWishes(platform::Defaults& defaults);

// Santa's answer to a wish for the user's name, one not seen lately.
std::string wishReply(platform::Defaults& defaults, const std::string& name, const Random& random);
// Today's letter for the user.
SantaLetters::Written composeLetter(platform::Defaults& defaults, const std::string& name, int snowmenBuilt,
    double now, const Calendar& calendar, const Random& random);
// A note from Santa, one not seen lately.
std::string nextQuote(platform::Defaults& defaults, const Random& random);

// A seen list as stored: none of its elements may be other than a whole number, else it reads as empty.
std::vector<int> seenList(const platform::Defaults& defaults, const char* key);
void storeSeenList(platform::Defaults& defaults, const char* key, const std::vector<int>& seen);

} // namespace SantaDiary
} // namespace kelvara::app
