/*
 * Chooses a letter that suits the date and what the user has done, then writes it out with the
 * name and counts filled in. pickLetter turns the date into an occasion, filters the stock by
 * occasion and need, and prefers letters not seen yet. Its index goes to write, which fills the
 * placeholders. No seen state is kept here: the caller must pass the returned list back in next
 * time. Indexes are positions in the stock, so both calls and the stored list have to refer to the
 * same stock.
 */
#include "Engine/Texts/SantaLetters.hpp"

#include "Engine/Core/UnicodeText.hpp"
#include "Engine/Texts/SantaStock.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace kelvara::SantaLetters {
namespace {

// Must stay in the order of the Occasion enum: toString uses the enum value as an index here and
// occasionFromString casts the index back. The letter files spell occasions with these names too.
constexpr std::array<const char*, 6> occasionNames
    = { "any", "beforeEve", "eve", "day", "afterChristmas", "newYear" };
// Tied to the order of the Needs enum in the same way.
constexpr std::array<const char*, 4> needsNames = { "nothing", "snowmen", "bells", "wish" };

constexpr int nameLimit = 20;
constexpr const char* plainPostscript = "P.S. The elves say hello.";

bool needsMet(Needs needs, int snowmenBuilt, int bellsRung, int wishesSent)
{
    // The thresholds differ: three snowmen, two bell rings or one wish.
    switch (needs) {
    case Needs::nothing:
        return true;
    case Needs::snowmen:
        return snowmenBuilt > 2;
    case Needs::bells:
        return bellsRung >= 2;
    case Needs::wish:
        return wishesSent >= 1;
    }
    // Reached only by a value outside the enum, which counts as a need that is not met.
    return false;
}

bool contains(const std::vector<int>& list, int value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

std::string fill(std::string text, const std::string& name, int snowmen, int bells, std::string_view part)
{
    text = UnicodeText::replaceAll(std::move(text), "{name}", name);
    text = UnicodeText::replaceAll(std::move(text), "{snowmen}", std::to_string(snowmen));
    text = UnicodeText::replaceAll(std::move(text), "{bells}", std::to_string(bells));
    return UnicodeText::replaceAll(std::move(text), "{daypart}", part);
}

} // namespace

const char* toString(Occasion occasion)
{
    return occasionNames.at(static_cast<std::size_t>(occasion));
}

const char* toString(Needs needs)
{
    return needsNames.at(static_cast<std::size_t>(needs));
}

std::optional<Occasion> occasionFromString(std::string_view text)
{
    for (std::size_t i = 0; i < occasionNames.size(); ++i) {
        if (text == occasionNames[i])
            return static_cast<Occasion>(i);
    }
    return std::nullopt;
}

std::optional<Needs> needsFromString(std::string_view text)
{
    for (std::size_t i = 0; i < needsNames.size(); ++i) {
        if (text == needsNames[i])
            return static_cast<Needs>(i);
    }
    return std::nullopt;
}

const std::vector<Letter>& letters()
{
    return SantaStock::stocks().letters;
}

Occasion occasion(double date, const Calendar& calendar)
{
    const std::optional<GregorianMoment> moment = ChristmasSeason::gregorianMoment(date, calendar);
    // An unreadable date counts as an ordinary day, so pickLetter then looks first for letters
    // marked any.
    if (!moment)
        return Occasion::any;
    if (moment->month == 12) {
        if (moment->day <= 23)
            return Occasion::beforeEve;
        if (moment->day == 24)
            return Occasion::eve;
        if (moment->day == 25)
            return Occasion::day;
        // Only days 26 to 31 get this far, since the tests above have returned for the rest of
        // December.
        return Occasion::afterChristmas;
    }
    if (moment->month == 1 && moment->day <= 6)
        return Occasion::newYear;
    return Occasion::any;
}

const char* daypart(int hour)
{
    // Each test relies on the ones before it having returned: 12 fails the morning test and passes
    // the afternoon one. A negative hour reads as night.
    if (hour < 5)
        return "night";
    if (hour <= 11)
        return "morning";
    if (hour <= 16)
        return "afternoon";
    if (hour <= 20)
        return "evening";
    return "night";
}

std::string cleanName(std::string_view name)
{
    icu::UnicodeString clean
        = UnicodeText::trim(UnicodeText::fromUtf8(name), UnicodeText::isWhitespaceOrNewline);
    // Trimming has already removed line breaks at the ends, so this joins the inner ones with a
    // space. It must come before the split below, which looks for spaces only.
    clean.findAndReplace(icu::UnicodeString(u"\n"), icu::UnicodeString(u" "));
    // Counts graphemes, not code units, so an accented letter or emoji made of several code points
    // counts once and is not cut in half. "Captain of the Northern Snow" has 28 and becomes
    // "Captain"; a single word over the limit is cut to 20.
    if (UnicodeText::graphemeCount(clean) > nameLimit) {
        // The first word: split on spaces, empty pieces dropped.
        int32_t begin = 0;
        while (begin < clean.length() && clean.charAt(begin) == u' ')
            ++begin;
        int32_t end = clean.indexOf(u' ', begin);
        if (end < 0)
            end = clean.length();
        clean = UnicodeText::graphemePrefix(icu::UnicodeString(clean, begin, end - begin), nameLimit);
    }
    // A name made of whitespace alone ends up here after the trim.
    if (clean.isEmpty())
        return "friend";
    return UnicodeText::toUtf8(clean);
}

SeenPick pickLetter(const std::vector<Letter>& stock, double date, const std::vector<int>& seen,
    int snowmenBuilt, int bellsRung, int wishesSent, const Calendar& calendar, double random)
{
    if (stock.empty())
        return { 0, seen };
    const Occasion today = occasion(date, calendar);
    std::vector<int> eligible;
    for (int i = 0; i < static_cast<int>(stock.size()); ++i) {
        const Letter& letter = stock[static_cast<std::size_t>(i)];
        if ((letter.occasion == Occasion::any || letter.occasion == today)
            && needsMet(letter.needs, snowmenBuilt, bellsRung, wishesSent))
            eligible.push_back(i);
    }
    // A stock without a letter for every day still gives the user something to read.
    if (eligible.empty()) {
        for (int i = 0; i < static_cast<int>(stock.size()); ++i)
            eligible.push_back(i);
    }

    std::vector<int> candidates;
    // On a day with its own occasion, unseen letters written for that day come first. On an
    // ordinary day this pass is skipped and the next one does the choosing.
    if (today != Occasion::any) {
        for (int i : eligible) {
            if (stock[static_cast<std::size_t>(i)].occasion == today && !contains(seen, i))
                candidates.push_back(i);
        }
    }
    // Today's letters are used up or there are none: take any eligible letter not seen yet.
    if (candidates.empty()) {
        for (int i : eligible) {
            if (!contains(seen, i))
                candidates.push_back(i);
        }
    }
    std::vector<int> newSeen = seen;
    // Every eligible letter was seen, so the round starts over for these letters only. With
    // eligible {0, 2} and seen {0, 2, 5}, the list shrinks to {5}: letter 5, not eligible today,
    // still counts as seen when its day comes.
    if (candidates.empty()) {
        std::erase_if(newSeen, [&](int i) { return contains(eligible, i); });
        candidates = eligible;
    }

    // Keeps the index inside the list: a random of 1.0 is lowered to 0.999, which with four
    // candidates gives 3.996 and so index 3.
    const double r = random >= 0 ? std::min(random, 0.999) : 0.0; // a NaN reads as 0
    const int count = static_cast<int>(candidates.size());
    const int k = std::min(count - 1, static_cast<int>(count * r));
    const int chosen = candidates[static_cast<std::size_t>(k)];
    newSeen.push_back(chosen);
    return { chosen, std::move(newSeen) };
}

SeenPick pickLetter(double date, const std::vector<int>& seen, int snowmenBuilt, int bellsRung,
    int wishesSent, const Calendar& calendar, double random)
{
    return pickLetter(letters(), date, seen, snowmenBuilt, bellsRung, wishesSent, calendar, random);
}

Written write(const std::vector<Letter>& stock, const std::vector<std::string>& postscripts, int index,
    std::string_view name, int snowmen, int bells, std::string_view part,
    const std::optional<std::string>& postscript)
{
    // Must come before the clamp, whose upper bound would be -1 for an empty stock. This letter
    // holds no placeholders, so it skips fill.
    if (stock.empty())
        return { 0, "Dear friend,", { "The snow is falling just for you today." }, "With love,",
            plainPostscript, false };
    const int clamped = std::clamp(index, 0, static_cast<int>(stock.size()) - 1);
    const Letter& letter = stock[static_cast<std::size_t>(clamped)];
    const std::string cleaned = cleanName(name);

    Written written;
    written.index = clamped;
    // The default greeting contains a placeholder itself, so it has to go through fill like a
    // greeting from the stock.
    written.greeting = fill(letter.greeting.value_or("Dear {name},"), cleaned, snowmen, bells, part);
    written.body.reserve(letter.body.size());
    for (const std::string& paragraph : letter.body)
        written.body.push_back(fill(paragraph, cleaned, snowmen, bells, part));
    written.signOff = fill(letter.signOff, cleaned, snowmen, bells, part);
    // Order of preference: the letter's own postscript, the one passed in, the first of the list,
    // and the plain one if all of these are absent.
    std::string ps = plainPostscript;
    if (letter.ps)
        ps = *letter.ps;
    else if (postscript)
        ps = *postscript;
    else if (!postscripts.empty())
        ps = postscripts.front();
    written.postscript = fill(std::move(ps), cleaned, snowmen, bells, part);
    // True for indexes 1, 4, 7 and so on. It depends on the index alone, so writing the same
    // letter again gives the same answer.
    written.niceList = clamped % 3 == 1;
    return written;
}

Written write(int index, std::string_view name, int snowmen, int bells, std::string_view part,
    const std::optional<std::string>& postscript)
{
    return write(letters(), SantaStock::postscripts(), index, name, snowmen, bells, part, postscript);
}

} // namespace kelvara::SantaLetters
