#pragma once

#include "Engine/Christmas/ChristmasSeason.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kelvara {

// A text chosen unseen-first: its index and the seen list the caller stores for next time.
struct SeenPick {
    int index = 0;
    std::vector<int> seen;

    bool operator==(const SeenPick&) const = default;
};

// Santa's letters: which letter of the stock fits the day and the user, and the letter written out.
// Placeholders "{name}", "{snowmen}", "{bells}" and "{daypart}" are filled in wherever they occur.
namespace SantaLetters {

enum class Occasion { any, beforeEve, eve, day, afterChristmas, newYear };
enum class Needs { nothing, snowmen, bells, wish };

const char* toString(Occasion occasion);
const char* toString(Needs needs);
std::optional<Occasion> occasionFromString(std::string_view text);
std::optional<Needs> needsFromString(std::string_view text);

// One letter of the stock.
struct Letter {
    Occasion occasion = Occasion::any;
    Needs needs = Needs::nothing;
    std::optional<std::string> greeting; // none: "Dear {name},"
    std::vector<std::string> body; // paragraphs
    std::string signOff;
    std::optional<std::string> ps; // the letter's own postscript

    bool operator==(const Letter&) const = default;
};

// A letter ready to show.
struct Written {
    int index = 0;
    std::string greeting;
    std::vector<std::string> body;
    std::string signOff;
    std::string postscript;
    bool niceList = false;

    bool operator==(const Written&) const = default;
};

// The letter stock of this run (the resource "letters", else the built-in letter).
const std::vector<Letter>& letters();

// The day's occasion by the Gregorian rule: December 1-23 beforeEve, 24 eve, 25 day, 26-31
// afterChristmas, January 1-6 newYear, any other day (or an unreadable date) any.
Occasion occasion(double date, const Calendar& calendar);

// "night" below 5, "morning" 5-11, "afternoon" 12-16, "evening" 17-20, "night" from 21.
const char* daypart(int hour);

// The name as a letter uses it: trimmed, one line, at most 20 characters (else its first word, cut),
// "friend" when nothing is left.
std::string cleanName(std::string_view name);

// Chooses a letter unseen-first, letters written for today before letters for any day. `random` is
// in [0, 1). With no eligible letter at all every letter of the stock is eligible; with an empty stock
// the answer is index 0 and the seen list unchanged.
SeenPick pickLetter(const std::vector<Letter>& stock, double date, const std::vector<int>& seen,
    int snowmenBuilt, int bellsRung, int wishesSent, const Calendar& calendar, double random);
SeenPick pickLetter(double date, const std::vector<int>& seen, int snowmenBuilt, int bellsRung,
    int wishesSent, const Calendar& calendar, double random);

// Writes letter `index` (clamped into the stock). `postscript` is used when the letter has none of
// its own, else the first of `postscripts`.
Written write(const std::vector<Letter>& stock, const std::vector<std::string>& postscripts, int index,
    std::string_view name, int snowmen, int bells, std::string_view daypart,
    const std::optional<std::string>& postscript);
Written write(int index, std::string_view name, int snowmen, int bells, std::string_view daypart,
    const std::optional<std::string>& postscript);

} // namespace SantaLetters
} // namespace kelvara
