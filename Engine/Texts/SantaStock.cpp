/*
 * Loads Santa's texts from JSON files, with built-in texts to fall back on, and chooses unseen
 * indexes. The first call of stocks runs loadStocks, which sends each file through loadOr and its
 * decoder; the accessors then return references into that one loaded object. Each file falls back
 * on its own, so a bad postscript file leaves the letters alone. The encoders write the form the
 * decoders read. freshIndex uses none of the stocks: it works on a count and a seen list, and the
 * caller stores the list it returns.
 */
#include "Engine/Texts/SantaStock.hpp"

#include "Engine/Core/JsonRead.hpp"

#include <algorithm>
#include <set>

namespace kelvara::SantaStock {
namespace {

using JsonRead::Json;
using SantaLetters::Letter;

// On failure the letter may be partly filled, which does no harm because decodeArray then drops
// the whole array. The error text is dropped too, as callers only learn whether decoding worked.
bool decodeLetter(const Json& item, Letter& letter)
{
    if (!item.is_object())
        return false;
    std::string error;
    std::string occasion;
    std::string needs;
    if (!JsonRead::requiredString(item, "occasion", occasion, error)
        || !JsonRead::requiredString(item, "needs", needs, error))
        return false;
    const std::optional<SantaLetters::Occasion> knownOccasion = SantaLetters::occasionFromString(occasion);
    const std::optional<SantaLetters::Needs> knownNeeds = SantaLetters::needsFromString(needs);
    if (!knownOccasion || !knownNeeds)
        return false;
    letter.occasion = *knownOccasion;
    letter.needs = *knownNeeds;
    return JsonRead::optionalString(item, "greeting", letter.greeting, error)
        && JsonRead::requiredStrings(item, "body", letter.body, error)
        && JsonRead::requiredString(item, "signOff", letter.signOff, error)
        && JsonRead::optionalString(item, "ps", letter.ps, error);
}

bool decodeCardIdeaGroup(const Json& item, CardIdeaGroup& group)
{
    if (!item.is_object())
        return false;
    std::string error;
    return JsonRead::requiredString(item, "name", group.name, error)
        && JsonRead::requiredStrings(item, "ideas", group.ideas, error);
}

// Decodes a top-level array element by element; one bad element refuses the whole array.
template <typename Element, typename DecodeElement>
std::optional<std::vector<Element>> decodeArray(std::string_view json, DecodeElement decodeElement)
{
    // Anything thrown while parsing or decoding becomes none, so loadOr can use its fallback and
    // the exception does not reach the caller.
    try {
        const std::optional<Json> document = JsonRead::parse(json);
        if (!document || !document->is_array())
            return std::nullopt;
        std::vector<Element> elements;
        elements.reserve(document->size());
        for (const Json& item : *document) {
            // A fresh element for each item, so an optional value such as a greeting cannot carry
            // over from the item before.
            Element element;
            if (!decodeElement(item, element))
                return std::nullopt;
            elements.push_back(std::move(element));
        }
        return elements;
    } catch (...) {
        return std::nullopt;
    }
}

template <typename Element, typename Decode>
std::vector<Element> loadOr(
    const EngineResources::Reader& read, const char* file, Decode decode, std::vector<Element> fallback)
{
    // An empty reader is treated like a file that could not be read.
    const std::optional<std::string> bytes = read ? read(file) : std::nullopt;
    if (!bytes)
        return fallback;
    std::optional<std::vector<Element>> decoded = decode(*bytes);
    // Only a failed decode brings in the fallback. A file holding "[]" decodes well and gives an
    // empty list, so users of the lists other than letters must cope with empty ones.
    return decoded ? std::move(*decoded) : std::move(fallback);
}

} // namespace

std::optional<std::vector<Letter>> decodeLetters(std::string_view json)
{
    return decodeArray<Letter>(json, decodeLetter);
}

std::optional<std::vector<std::string>> decodeTexts(std::string_view json)
{
    return decodeArray<std::string>(json, [](const Json& item, std::string& text) {
        if (!item.is_string())
            return false;
        text = item.get_ref<const std::string&>();
        return true;
    });
}

std::optional<std::vector<CardIdeaGroup>> decodeCardIdeas(std::string_view json)
{
    return decodeArray<CardIdeaGroup>(json, decodeCardIdeaGroup);
}

std::string encodeLetters(const std::vector<Letter>& letters)
{
    Json array = Json::array();
    for (const Letter& letter : letters) {
        // The names come from the same tables that decodeLetter looks them up in, so an encoded
        // occasion or need reads back as the same value.
        Json object = { { "occasion", SantaLetters::toString(letter.occasion) },
            { "needs", SantaLetters::toString(letter.needs) }, { "body", letter.body },
            { "signOff", letter.signOff } };
        if (letter.greeting)
            object["greeting"] = *letter.greeting;
        if (letter.ps)
            object["ps"] = *letter.ps;
        array.push_back(std::move(object));
    }
    return JsonRead::write(array);
}

std::string encodeCardIdeas(const std::vector<CardIdeaGroup>& groups)
{
    Json array = Json::array();
    for (const CardIdeaGroup& group : groups)
        array.push_back({ { "name", group.name }, { "ideas", group.ideas } });
    return JsonRead::write(array);
}

// Such a letter is eligible on every date and with all counts at zero, so pickLetter need not fall
// back on letters meant for other days. An empty stock is not usable.
bool isUsableLetterStock(const std::vector<Letter>& letters)
{
    return std::any_of(letters.begin(), letters.end(), [](const Letter& letter) {
        return letter.occasion == SantaLetters::Occasion::any && letter.needs == SantaLetters::Needs::nothing;
    });
}

Letter builtInLetter()
{
    // Occasion and needs keep their defaults, any and nothing, which is what makes this letter
    // pass isUsableLetterStock. With no greeting set, SantaLetters::write uses its default one.
    Letter letter;
    letter.body = { "The snow is falling just for you today, and I wanted you to know someone noticed." };
    letter.signOff = "With love,";
    letter.ps = "P.S. The elves say hello.";
    return letter;
}

std::vector<std::string> builtInPostscripts()
{
    return { "P.S. The elves say hello." };
}

std::vector<std::string> builtInWishReplies()
{
    return { "Your wish is safe with me. I'll keep it close." };
}

std::vector<CardIdeaGroup> builtInCardIdeas()
{
    return { { "Cozy", { "Wishing you a cozy, snowy Christmas!", "Hope this made you smile." } } };
}

Stocks loadStocks(const EngineResources::Reader& read)
{
    Stocks stocks;
    stocks.letters = loadOr<Letter>(read, lettersFile, decodeLetters, { builtInLetter() });
    // Catches a file that decodes well but holds, say, only letters for the eve. The whole stock
    // is replaced, not topped up.
    if (!isUsableLetterStock(stocks.letters))
        stocks.letters = { builtInLetter() };
    stocks.postscripts = loadOr<std::string>(read, postscriptsFile, decodeTexts, builtInPostscripts());
    stocks.wishReplies = loadOr<std::string>(read, wishRepliesFile, decodeTexts, builtInWishReplies());
    stocks.cardIdeas = loadOr<CardIdeaGroup>(read, cardIdeasFile, decodeCardIdeas, builtInCardIdeas());
    return stocks;
}

const Stocks& stocks()
{
    // Initialised once, even if several threads call at the same time, and never changed
    // afterwards. References from the accessors therefore stay valid, and edits to the files show
    // only in the next run.
    static const Stocks loaded = loadStocks(EngineResources::read);
    return loaded;
}

const std::vector<std::string>& postscripts()
{
    return stocks().postscripts;
}

const std::vector<std::string>& wishReplies()
{
    return stocks().wishReplies;
}

const std::vector<CardIdeaGroup>& cardIdeas()
{
    return stocks().cardIdeas;
}

std::optional<SeenPick> freshIndex(
    int count, const std::vector<int>& seen, const std::function<int(int)>& random)
{
    if (count < 1)
        return std::nullopt;
    // The set removes duplicates and sorts the result. Entries out of range are skipped so they
    // cannot distort the size test below: with count 3, seen {0, 0, 7} leaves {0}, not a full
    // round.
    std::set<int> used;
    for (int entry : seen) {
        if (entry >= 0 && entry < count)
            used.insert(entry);
    }
    // Clearing here guarantees at least one candidate, so last is never negative. The returned
    // list then holds just the new pick, which may be the index shown last.
    if (static_cast<int>(used.size()) >= count)
        used.clear();
    std::vector<int> candidates;
    candidates.reserve(static_cast<std::size_t>(count) - used.size());
    for (int i = 0; i < count; ++i) {
        if (!used.contains(i))
            candidates.push_back(i);
    }
    const int last = static_cast<int>(candidates.size()) - 1;
    // Without a random function the first candidate is taken. With count 5 and seen {1, 3} the
    // candidates are {0, 2, 4}; an answer of 1 chooses index 2 and the returned list is {1, 2, 3}.
    const int k = std::clamp(random ? random(last + 1) : 0, 0, last);
    const int chosen = candidates[static_cast<std::size_t>(k)];
    used.insert(chosen);
    return SeenPick { chosen, std::vector<int>(used.begin(), used.end()) };
}

} // namespace kelvara::SantaStock
