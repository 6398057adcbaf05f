#pragma once

#include "Engine/Christmas/ChristmasSeason.hpp"
#include "Engine/Christmas/Santa.hpp"
#include "Platform/Defaults.hpp"

#include <optional>
#include <string>

namespace kelvara::app {

// Santa's memory in the user defaults, as far as the overlay reads it: the day's gift, the gift kind that
// comes next and the day's wish. Days are the Gregorian day of the user's calendar.
namespace SantaDiary {

inline constexpr const char* lastGiftDayKey = "santa.lastGiftDay";
inline constexpr const char* giftRotationKey = "santa.giftRotation";
inline constexpr const char* wishDayKey = "wish.day";

// "YYYY-MM-DD" of the date; none when the calendar cannot answer.
std::optional<std::string> dayKey(double date, const Calendar& calendar);
// No gift has been dropped today (an absent day counts as long ago).
bool giftDueToday(const platform::Defaults& defaults, double now, const Calendar& calendar);
// The next gift kind; an absent or unknown value reads as a letter.
GiftKind giftRotation(const platform::Defaults& defaults);
bool wishSentToday(const platform::Defaults& defaults, double now, const Calendar& calendar);

} // namespace SantaDiary
} // namespace kelvara::app
