/*
 * Free functions over the user defaults that the caller passes in; the random engine and the
 * cached day are the state held in the process itself. Questions about today compare a stored day
 * text with dayKey. The text pickers share one cycle: load a seen list, hand it to the picker with
 * a random source, store the list that comes back and return the chosen text. Seen lists are
 * stored as lists of number texts, kept wishes as one JSON text.
 */
#include "Kelvara/State/SantaDiary.hpp"

#include "Engine/Texts/SantaQuotes.hpp"
#include "Engine/Texts/SantaStock.hpp"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTimeZone>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <random>

namespace kelvara::app::SantaDiary {

namespace {

// Seeded once, on first use, and shared by every Random that systemRandom hands out.
std::mt19937_64& generator()
{
    static std::mt19937_64 engine { std::random_device {}() };
    return engine;
}

// One computed day: the stamp holds for from <= now < until, and only for the zone it was computed
// in.
struct DayCache {
    std::string stamp;
    double from = 0;
    double until = 0;
    std::string zone;
};

std::optional<DayCache>& dayCache()
{
    static std::optional<DayCache> cache;
    return cache;
}

// An absent entry is never today, which makes a gift due and a wish not yet sent.
bool storedIsToday(const platform::Defaults& defaults, const char* key, double now, const Calendar& calendar)
{
    const std::optional<std::string> stored = defaults.stringValue(key);
    return stored && *stored == dayKey(now, calendar);
}

std::optional<int> wholeNumber(const std::string& text)
{
    int value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // The whole text must be the number: "12" gives 12, while "12x" stops early and a value too
    // big for int sets the error, and both give none.
    if (error != std::errc() || stop != end || text.empty())
        return std::nullopt;
    return value;
}

// A moment the calendar cannot give is treated as hour 0.
const char* daypartOf(double now, const Calendar& calendar)
{
    const std::optional<GregorianMoment> moment = ChristmasSeason::gregorianMoment(now, calendar);
    return SantaLetters::daypart(moment ? moment->hour : 0);
}

} // namespace

Random systemRandom()
{
    // The distribution needs a range that is not empty, so an n of 0 or less gives 0 without
    // drawing.
    return Random {
        [](int n) { return n > 0 ? std::uniform_int_distribution<int>(0, n - 1)(generator()) : 0; },
        [] { return std::uniform_real_distribution<double>(0.0, 1.0)(generator()); },
    };
}

std::string dayStamp(double date, const Calendar& calendar)
{
    const std::optional<GregorianMoment> moment = ChristmasSeason::gregorianMoment(date, calendar);
    const GregorianMoment parts = moment.value_or(GregorianMoment {});
    // Three ints of at most 11 characters, two dashes and the terminator come to 36, so 48 is
    // enough.
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", parts.year, parts.month, parts.day);
    return text;
}

Calendar currentCalendar(const Calendar& calendar)
{
    // A zone that is already named is kept; the system is asked only for an empty one.
    if (!calendar.timeZone.empty())
        return calendar;
    Calendar resolved = calendar;
    resolved.timeZone = QTimeZone::systemTimeZoneId().toStdString();
    return resolved;
}

std::string dayKey(double now, const Calendar& calendar)
{
    const Calendar resolved = currentCalendar(calendar);
    std::optional<DayCache>& cache = dayCache();
    // The zone is compared after it was resolved, so a change of the system's zone misses the
    // cache even though the caller's calendar still has an empty zone. There is a single slot:
    // calls that alternate between two zones recompute each time.
    if (cache && cache->from <= now && now < cache->until && cache->zone == resolved.timeZone)
        return cache->stamp;
    const std::optional<ChristmasSeason::DayBounds> bounds = ChristmasSeason::dayBounds(now, resolved);
    // A day the calendar cannot bound is asked again a minute later.
    cache = DayCache { dayStamp(now, resolved), bounds ? bounds->from : now,
        bounds ? bounds->until : now + 60, resolved.timeZone };
    return cache->stamp;
}

GiftKind giftRotation(const platform::Defaults& defaults)
{
    // The settings file gives numbers back as texts: a text that reads as 1 or 2 counts, any other reads as
    // a letter.
    const std::optional<platform::DefaultsValue> stored = defaults.storedObject(giftRotationKey);
    // A stored bool is turned away before the conversion to a number, so true does not count as 1.
    if (!stored || std::holds_alternative<bool>(*stored))
        return GiftKind::letter;
    return GiftKinds::fromStored(platform::DefaultsConversion::toInteger(*stored));
}

void advanceGiftRotation(platform::Defaults& defaults)
{
    // With nothing stored the current kind is a letter, so the first advance stores the kind after
    // it.
    const GiftKind next = GiftKinds::next(giftRotation(defaults));
    defaults.setObject(giftRotationKey, static_cast<std::int64_t>(next));
}

bool giftDueToday(const platform::Defaults& defaults, double now, const Calendar& calendar)
{
    // Tests for a different day, not an earlier one: a stored day that lies ahead, as after the
    // clock was set back, also makes a gift due.
    return !storedIsToday(defaults, lastGiftDayKey, now, calendar);
}

bool wishSentToday(const platform::Defaults& defaults, double now, const Calendar& calendar)
{
    return storedIsToday(defaults, wishDayKey, now, calendar);
}

void recordWishSent(platform::Defaults& defaults, double now, const Calendar& calendar)
{
    // The count is a running total that composeLetter reads; the day written next is what
    // wishSentToday compares.
    defaults.setObject(wishesSentKey, defaults.integerValue(wishesSentKey) + 1);
    defaults.setObject(wishDayKey, dayKey(now, calendar));
}

namespace {

// The stored list, or none when it is not a JSON array of objects whose values are all texts.
std::optional<QJsonArray> storedWishes(const platform::Defaults& defaults)
{
    const std::optional<platform::DefaultsValue> stored = defaults.storedObject(savedWishesKey);
    // Points into stored, which has to stay alive while text is used. A value of another type
    // gives null.
    const std::string* text = stored ? std::get_if<std::string>(&*stored) : nullptr;
    if (text == nullptr)
        return std::nullopt;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(*text));
    if (!document.isArray())
        return std::nullopt;
    const QJsonArray list = document.array();
    // One bad entry or field makes the whole list unreadable, so callers can rely on each entry
    // being an object of texts.
    for (const QJsonValue& entry : list) {
        if (!entry.isObject())
            return std::nullopt;
        const QJsonObject object = entry.toObject();
        for (auto field = object.begin(); field != object.end(); ++field)
            if (!field.value().isString())
                return std::nullopt;
    }
    return list;
}

} // namespace

void saveWish(platform::Defaults& defaults, const std::string& text, double now, const Calendar& calendar)
{
    // An unreadable list counts as empty here, so the new wish then becomes the whole stored list.
    QJsonArray list = storedWishes(defaults).value_or(QJsonArray {});
    list.prepend(QJsonObject { { QStringLiteral("day"), QString::fromStdString(dayKey(now, calendar)) },
        { QStringLiteral("text"), QString::fromStdString(text) } });
    // A full list of 200 grows to 201 and loses its last, oldest entry. The loop matters for a
    // longer list, which is cut back to 200 in one save.
    while (list.size() > savedWishLimit)
        list.removeLast();
    defaults.setObject(savedWishesKey, QJsonDocument(list).toJson(QJsonDocument::Compact).toStdString());
}

std::vector<SavedWish> savedWishes(const platform::Defaults& defaults)
{
    std::vector<SavedWish> wishes;
    const std::optional<QJsonArray> list = storedWishes(defaults);
    if (!list)
        return wishes;
    // A list written by hand may hold far more than are ever kept: the newest 200 are read, as a save keeps.
    wishes.reserve(static_cast<std::size_t>(std::min<qsizetype>(list->size(), savedWishLimit)));
    for (const QJsonValue& entry : *list) {
        // Counts the wishes taken, not the entries passed, so an entry skipped for want of a text
        // uses up no place.
        if (wishes.size() == std::size_t(savedWishLimit))
            break;
        const QJsonObject object = entry.toObject();
        if (!object.contains(QStringLiteral("text")))
            continue;
        // An entry without a day is still listed, with an empty day.
        wishes.push_back({ object.value(QStringLiteral("day")).toString().toStdString(),
            object.value(QStringLiteral("text")).toString().toStdString() });
    }
    return wishes;
}

void deleteSavedWishes(platform::Defaults& defaults)
{
    defaults.removeObject(savedWishesKey);
}

std::vector<int> seenList(const platform::Defaults& defaults, const char* key)
{
    const std::optional<platform::DefaultsValue> stored = defaults.storedObject(key);
    const auto* texts = stored ? std::get_if<std::vector<std::string>>(&*stored) : nullptr;
    std::vector<int> seen;
    if (texts == nullptr)
        return seen;
    seen.reserve(texts->size());
    for (const std::string& text : *texts) {
        const std::optional<int> index = wholeNumber(text);
        // A partial list is never returned: "3", "x", "5" reads as empty, not as 3 and 5.
        if (!index)
            return {};
        seen.push_back(*index);
    }
    return seen;
}

void storeSeenList(platform::Defaults& defaults, const char* key, const std::vector<int>& seen)
{
    // Written as decimal texts because seenList accepts nothing but a list of texts.
    std::vector<std::string> texts;
    texts.reserve(seen.size());
    for (int index : seen)
        texts.push_back(std::to_string(index));
    defaults.setObject(key, texts);
}

// Draws a reply, stores the updated seen list and puts the cleaned name in place of each
// placeholder. Without a pick the fixed line is returned and the seen list stays as it was.
std::string wishReply(platform::Defaults& defaults, const std::string& name, const Random& random)
{
    const std::vector<std::string>& replies = SantaStock::wishReplies();
    const std::optional<SeenPick> pick = SantaStock::freshIndex(
        static_cast<int>(replies.size()), seenList(defaults, seenRepliesKey), random.index);
    if (!pick)
        return "Your wish is safe with me.";
    storeSeenList(defaults, seenRepliesKey, pick->seen);
    std::string reply = replies[static_cast<std::size_t>(pick->index)];
    const std::string shown = SantaLetters::cleanName(name);
    static constexpr std::string_view placeholder = "{name}";
    // The search resumes behind the inserted name, so a name that itself contains "{name}" cannot
    // loop forever. In "Hi {name}!" with "Ann", the match is at 3 and the next search starts at 6.
    for (std::size_t at = reply.find(placeholder); at != std::string::npos;
         at = reply.find(placeholder, at + shown.size()))
        reply.replace(at, placeholder.size(), shown);
    return reply;
}

// Picks the letter first, since that decides whether a stock postscript is wanted, and then has
// the text written with the same counts the pick was based on.
SantaLetters::Written composeLetter(platform::Defaults& defaults, const std::string& name, int snowmenBuilt,
    double now, const Calendar& calendar, const Random& random)
{
    const int bells = static_cast<int>(defaults.integerValue(bellsRungKey));
    const int wishes = static_cast<int>(defaults.integerValue(wishesSentKey));
    // Calling an empty std::function throws, so a Random without unit gives 0.0 instead.
    const double r = random.unit ? random.unit() : 0.0;
    const SeenPick pick = SantaLetters::pickLetter(
        now, seenList(defaults, seenLettersKey), snowmenBuilt, bells, wishes, calendar, r);
    storeSeenList(defaults, seenLettersKey, pick.seen);

    std::optional<std::string> extra;
    const std::vector<SantaLetters::Letter>& letters = SantaLetters::letters();
    // Checked before the index is used on the list; for an index out of range no postscript is
    // looked up or added.
    const bool validIndex = pick.index >= 0 && pick.index < static_cast<int>(letters.size());
    const bool ownPostscript = validIndex && letters[static_cast<std::size_t>(pick.index)].ps.has_value();
    const std::vector<std::string>& postscripts = SantaStock::postscripts();
    // A postscript is drawn only for a letter that has none of its own, so none is marked as seen
    // without being passed on.
    if (validIndex && !ownPostscript && !postscripts.empty()) {
        const std::optional<SeenPick> ps = SantaStock::freshIndex(
            static_cast<int>(postscripts.size()), seenList(defaults, seenPostscriptsKey), random.index);
        if (ps) {
            storeSeenList(defaults, seenPostscriptsKey, ps->seen);
            extra = postscripts[static_cast<std::size_t>(ps->index)];
        }
    }
    return SantaLetters::write(pick.index, name, snowmenBuilt, bells, daypartOf(now, calendar), extra);
}

std::string nextQuote(platform::Defaults& defaults, const Random& random)
{
    const SeenPick pick = SantaQuotes::pickQuote(seenList(defaults, seenQuotesKey), random.index);
    storeSeenList(defaults, seenQuotesKey, pick.seen);
    const std::vector<std::string>& quotes = SantaQuotes::quotes(SantaQuotes::Language::english);
    // The remainder keeps the index within the English list, whatever length the picker reckoned
    // with; the list must not be empty.
    return quotes[static_cast<std::size_t>(pick.index) % quotes.size()];
}

} // namespace kelvara::app::SantaDiary
