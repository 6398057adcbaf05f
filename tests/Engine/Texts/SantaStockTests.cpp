/*
 * Tests how the letter, postscript, wish-reply and card-idea stocks are decoded, when they fall
 * back to built-in text, and how a pick avoids what was already shown. loadStocks takes a reader
 * function, so a test hands it either an in-memory folder or the real source folder and then
 * compares the resulting vectors. Picks run on a fixed answer in place of a random one, which
 * makes each result exact. A pick returns its updated seen list, and the caller has to pass that
 * list into the next pick. The closing tests hold the shipped files to stricter rules than the
 * decoder does and check which paths the resource reader accepts.
 */
#include "Engine/Core/EngineResources.hpp"
#include "Engine/Texts/SantaQuotes.hpp"
#include "Engine/Texts/SantaStock.hpp"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace kelvara {
namespace {

using SantaLetters::Letter;
using SantaLetters::Needs;
using SantaLetters::Occasion;

// A resource folder held in memory.
EngineResources::Reader folderOf(std::map<std::string, std::string> files)
{
    // The lambda owns the moved map, so the reader stays usable after folderOf has returned. It is
    // called through a const operator, which is why the lookup uses find rather than the inserting
    // operator[].
    return [files = std::move(files)](const std::string& path) -> std::optional<std::string> {
        const auto found = files.find(path);
        if (found == files.end())
            return std::nullopt;
        return found->second;
    };
}

// Reads from a path fixed at build time instead of asking EngineResources::folder(), so the two
// can be compared with each other further down.
EngineResources::Reader sourceFolder()
{
    return [](const std::string& path) {
        return EngineResources::readFrom(KELVARA_SOURCE_ENGINE_RESOURCES, path);
    };
}

// Ignores the count it is given, so it can also return answers outside the valid range, which the
// clamping test relies on.
std::function<int(int)> always(int answer)
{
    return [answer](int) { return answer; };
}

// Combines occasion "any" with needs "nothing", the pairing that neither array in the
// unusable-stock test contains. Placed first in a broken array, it leaves the second entry as the
// reason for the fallback.
constexpr const char* plainLetter = R"({"occasion":"any","needs":"nothing","body":["Hi"],"signOff":"Love,"})";

TEST(SantaStock, WithoutAFolderEveryStockTakesItsFallback)
{
    const SantaStock::Stocks stocks = SantaStock::loadStocks(folderOf({}));
    // Stops the test here if the size is wrong, because the lines below index element 0.
    ASSERT_EQ(stocks.letters.size(), 1u);
    EXPECT_EQ(stocks.letters[0], SantaStock::builtInLetter());
    EXPECT_EQ(stocks.letters[0].occasion, Occasion::any);
    EXPECT_EQ(stocks.letters[0].needs, Needs::nothing);
    EXPECT_FALSE(stocks.letters[0].greeting.has_value());
    EXPECT_EQ(stocks.letters[0].ps, "P.S. The elves say hello.");
    EXPECT_EQ(stocks.postscripts, std::vector<std::string> { "P.S. The elves say hello." });
    EXPECT_EQ(
        stocks.wishReplies, std::vector<std::string> { "Your wish is safe with me. I'll keep it close." });
    ASSERT_EQ(stocks.cardIdeas.size(), 1u);
    EXPECT_EQ(stocks.cardIdeas[0].name, "Cozy");
    EXPECT_EQ(stocks.cardIdeas[0].ideas.size(), 2u);
}

TEST(SantaStock, OneBadLetterSetsAsideTheWholeFile)
{
    // The first eight cases put a good letter before a bad entry: unknown occasion, unknown need,
    // missing body, body of the wrong type, body holding a number, numeric greeting, wrong
    // capitalisation and a string in place of an object. The last three break the file itself: no
    // enclosing array, an unclosed array and empty text. In the first eight the good letter must
    // be dropped too, so a partly decoded file is not kept.
    const std::string badLetters[] = {
        R"([)" + std::string(plainLetter)
            + R"(,{"occasion":"summer","needs":"nothing","body":[],"signOff":"x"}])",
        R"([)" + std::string(plainLetter)
            + R"(,{"occasion":"any","needs":"cookies","body":[],"signOff":"x"}])",
        R"([)" + std::string(plainLetter) + R"(,{"occasion":"any","needs":"nothing","signOff":"x"}])",
        R"([)" + std::string(plainLetter)
            + R"(,{"occasion":"any","needs":"nothing","body":"x","signOff":"x"}])",
        R"([)" + std::string(plainLetter)
            + R"(,{"occasion":"any","needs":"nothing","body":[1],"signOff":"x"}])",
        R"([)" + std::string(plainLetter)
            + R"(,{"occasion":"any","needs":"nothing","body":[],"signOff":"x","greeting":3}])",
        R"([)" + std::string(plainLetter)
            + R"(,{"occasion":"Any","needs":"nothing","body":[],"signOff":"x"}])",
        R"([)" + std::string(plainLetter) + R"(,"a letter"])",
        std::string(plainLetter),
        R"([)" + std::string(plainLetter),
        "",
    };
    for (const std::string& letters : badLetters) {
        // A valid postscripts file sits beside the broken letters, so a fallback that spread from
        // one stock to the others would show up here.
        const SantaStock::Stocks stocks = SantaStock::loadStocks(folderOf(
            { { SantaStock::lettersFile, letters }, { SantaStock::postscriptsFile, R"(["P.S. Hi"])" } }));
        EXPECT_EQ(stocks.letters, std::vector<Letter> { SantaStock::builtInLetter() }) << letters;
        EXPECT_EQ(stocks.postscripts, std::vector<std::string> { "P.S. Hi" })
            << "other stocks are read on their own";
    }
}

TEST(SantaStock, ALetterStockWithoutALetterForEveryDayIsUnusable)
{
    // The second array decodes without error but still leaves gaps: its first letter is tied to
    // one occasion and its second to a need. On another day with no snowmen neither would fit, so
    // the built-in letter takes over.
    const char* unusable[] = {
        "[]",
        R"([{"occasion":"eve","needs":"nothing","body":["Tonight!"],"signOff":"Love,"},
            {"occasion":"any","needs":"snowmen","body":["Snowmen!"],"signOff":"Love,"}])",
    };
    for (const char* letters : unusable) {
        const SantaStock::Stocks stocks
            = SantaStock::loadStocks(folderOf({ { SantaStock::lettersFile, letters } }));
        EXPECT_EQ(stocks.letters, std::vector<Letter> { SantaStock::builtInLetter() }) << letters;
    }
}

TEST(SantaStock, AnEmptyArrayIsAValidStockForTheOthers)
{
    // For these three stocks an empty array is kept and not replaced by the fallback. Code that
    // draws from them must therefore cope with an empty vector.
    const SantaStock::Stocks stocks = SantaStock::loadStocks(folderOf({ { SantaStock::wishRepliesFile, "[]" },
        { SantaStock::postscriptsFile, "[]" }, { SantaStock::cardIdeasFile, "[]" } }));
    EXPECT_TRUE(stocks.wishReplies.empty());
    EXPECT_TRUE(stocks.postscripts.empty());
    EXPECT_TRUE(stocks.cardIdeas.empty());
}

TEST(SantaStock, ReadsOptionalKeysAndIgnoresUnknownOnes)
{
    // The first letter has a null greeting and no ps key, and both read as nullopt. The unknown
    // "mood" key is skipped, and the second letter shows that body may be an empty array even
    // though the key itself is required.
    const auto letters = SantaStock::decodeLetters(R"([
        {"occasion":"newYear","needs":"wish","greeting":null,"body":["A","B"],"signOff":"Love,","mood":"merry"},
        {"occasion":"day","needs":"bells","greeting":"Hi {name}","body":[],"signOff":"Yours,","ps":"P.S. {bells}"}])");
    ASSERT_TRUE(letters.has_value());
    ASSERT_EQ(letters->size(), 2u);
    EXPECT_EQ((*letters)[0],
        (Letter { Occasion::newYear, Needs::wish, std::nullopt, { "A", "B" }, "Love,", std::nullopt }));
    EXPECT_EQ(
        (*letters)[1], (Letter { Occasion::day, Needs::bells, "Hi {name}", {}, "Yours,", "P.S. {bells}" }));
}

TEST(SantaStock, CardIdeasNeedANameAndIdeas)
{
    // A group may have no ideas, but the key has to be there.
    EXPECT_TRUE(SantaStock::decodeCardIdeas(R"([{"name":"A","ideas":[]}])").has_value());
    EXPECT_FALSE(SantaStock::decodeCardIdeas(R"([{"name":"A"}])").has_value());
    EXPECT_FALSE(SantaStock::decodeCardIdeas(R"([{"ideas":["x"]}])").has_value());
    EXPECT_FALSE(SantaStock::decodeCardIdeas(R"([{"name":"A","ideas":[true]}])").has_value());
    // A single null rejects the whole array, including the valid "a" before it.
    EXPECT_FALSE(SantaStock::decodeTexts(R"(["a", null])").has_value());
}

TEST(SantaStock, EncodingAndDecodingGivesBackTheSameRecords)
{
    // One letter lacks both optional fields and the other has both, so each optional key should be
    // written exactly once.
    const std::vector<Letter> letters = {
        { Occasion::eve, Needs::bells, std::nullopt, { "One", "Two" }, "Love,", std::nullopt },
        { Occasion::any, Needs::nothing, "Dear {name},", { "Snow \u2744" }, "Yours,", "P.S. Hi" },
    };
    const std::string encoded = SantaStock::encodeLetters(letters);
    // The decoder returns an optional, so this comparison also fails when decoding yields nothing.
    EXPECT_EQ(SantaStock::decodeLetters(encoded), letters);
    // Equal positions from the front and the back mean the key does not occur twice. The round
    // trip above already shows that the second letter's greeting was written.
    EXPECT_EQ(encoded.find("\"greeting\""), encoded.rfind("\"greeting\"")) << "written only when present";
    EXPECT_EQ(encoded.find("\"ps\""), encoded.rfind("\"ps\""));

    const std::vector<SantaStock::CardIdeaGroup> groups = { { "Cozy", { "A", "B" } }, { "Empty", {} } };
    EXPECT_EQ(SantaStock::decodeCardIdeas(SantaStock::encodeCardIdeas(groups)), groups);
}

TEST(SantaStock, FreshIndexPicksAnUnseenIndex)
{
    // With 0 and 2 seen out of 3, only 1 is left. The returned list includes the new pick and is
    // in ascending order.
    EXPECT_EQ(SantaStock::freshIndex(3, { 0, 2 }, always(0)), (SeenPick { 1, { 0, 1, 2 } }));
    // The unseen indices are 1, 2 and 3, so answer 1 selects the second of them, index 2. The
    // answer is a position among the candidates and not an index into the stock.
    EXPECT_EQ(SantaStock::freshIndex(5, { 4, 0 }, always(1)), (SeenPick { 2, { 0, 2, 4 } }))
        << "the second unseen one";
}

TEST(SantaStock, FreshIndexStartsOverOnceEverythingWasSeen)
{
    // When nothing is unseen, every index becomes a candidate again and the old list is discarded.
    // Only the new pick remains in it, so answer 2 gives index 2 with seen { 2 }.
    for (int answer = 0; answer < 3; ++answer)
        EXPECT_EQ(SantaStock::freshIndex(3, { 2, 0, 1 }, always(answer)), (SeenPick { answer, { answer } }));
}

TEST(SantaStock, FreshIndexDropsSeenEntriesOutsideTheStock)
{
    // Valid indices for a stock of 3 are 0 to 2, so 7, -1 and 3 are removed from the returned list
    // as well as ignored for the pick.
    EXPECT_EQ(SantaStock::freshIndex(3, { 0, 7, -1, 3 }, always(0)), (SeenPick { 1, { 0, 1 } }));
    // Entries left from a longer stock do not count towards having seen everything.
    EXPECT_EQ(SantaStock::freshIndex(2, { 0, 5, 6 }, always(0)), (SeenPick { 1, { 0, 1 } }));
}

TEST(SantaStock, FreshIndexClampsTheRandomAnswer)
{
    // The candidates are 0, 2 and 3, so 99 is pulled down to the last position, which holds index
    // 3. Below, -5 is raised to position 0 of 1, 2 and 3, giving index 1.
    EXPECT_EQ(SantaStock::freshIndex(4, { 1 }, always(99))->index, 3);
    EXPECT_EQ(SantaStock::freshIndex(4, { 0 }, always(-5))->index, 1);
    int askedFor = 0;
    // The comma expression stores the requested count and then answers 0. Of 6 entries 2 are seen,
    // which leaves 4 to choose from.
    SantaStock::freshIndex(6, { 1, 2 }, [&](int count) { return askedFor = count, 0; });
    EXPECT_EQ(askedFor, 4) << "asks for an index below the number of candidates";
}

TEST(SantaStock, FreshIndexOnAnEmptyStockAnswersNone)
{
    // A count of zero or less has no valid index, so the result is nullopt whatever the seen list
    // holds.
    EXPECT_FALSE(SantaStock::freshIndex(0, { 0, 1 }, always(0)).has_value());
    EXPECT_FALSE(SantaStock::freshIndex(-3, {}, always(0)).has_value());
}

TEST(SantaQuotes, HasThirtyNotesInTheirOrder)
{
    // Seen lists store positions, so reordering the notes would make an existing list refer to
    // different ones. The checks at the front, middle and back pin that order.
    const std::vector<std::string>& quotes = SantaQuotes::quotes(SantaQuotes::Language::english);
    ASSERT_EQ(quotes.size(), 30u);
    EXPECT_EQ(quotes.front(), "The best gifts can't be wrapped: a kind word, a little time, a warm laugh.");
    EXPECT_EQ(quotes[16], "The world is a little brighter because you're in it.");
    EXPECT_EQ(quotes.back(), "Thank you for being good this year. Yes, I noticed.");
    // A set drops duplicates, so a size of 30 means no note is repeated.
    EXPECT_EQ(std::set<std::string>(quotes.begin(), quotes.end()).size(), 30u);
}

TEST(SantaQuotes, PicksUnseenNotesFirstAndStartsOverAfterAll)
{
    // Only 29 is a real position in a list of 30; 31 and -2 lie outside it.
    std::vector<int> seen = { 29, 31, -2 };
    std::set<int> shown;
    // 29 was seen already: 29 picks show every other note once.
    for (int i = 0; i < 29; ++i) {
        const SeenPick pick = SantaQuotes::pickQuote(seen, always(0));
        EXPECT_TRUE(shown.insert(pick.index).second) << "note " << pick.index << " shown twice";
        // Carrying the list forward is what prevents repeats. Without this line each round would
        // pick note 0 again.
        seen = pick.seen;
        if (i == 0) {
            EXPECT_EQ(pick.index, 0);
            EXPECT_EQ(pick.seen, (std::vector<int> { 0, 29 })) << "entries outside the list are ignored";
        }
    }
    EXPECT_EQ(shown.size(), 29u);
    EXPECT_FALSE(shown.contains(29));
    EXPECT_EQ(SantaQuotes::pickQuote(seen, always(7)), (SeenPick { 7, { 7 } })) << "all 30 seen: starts over";
}

TEST(SantaQuotes, LanguageReadsFromItsRawValue)
{
    // An unknown or empty string gives nullopt and does not default to English, so the caller
    // chooses what to do then.
    EXPECT_EQ(SantaQuotes::languageFromString("en"), SantaQuotes::Language::english);
    EXPECT_FALSE(SantaQuotes::languageFromString("de").has_value());
    EXPECT_FALSE(SantaQuotes::languageFromString("").has_value());
    EXPECT_STREQ(SantaQuotes::toString(SantaQuotes::Language::english), "en");
}

// The stocks we ship.

TEST(ShippedStocks, LoadWithoutFallingBack)
{
    const SantaStock::Stocks stocks = SantaStock::loadStocks(sourceFolder());
    // Each built-in fallback holds a single entry, so more than one shows that the file was read
    // and accepted.
    EXPECT_GT(stocks.letters.size(), 1u);
    EXPECT_GT(stocks.postscripts.size(), 1u);
    EXPECT_GT(stocks.wishReplies.size(), 1u);
    EXPECT_GT(stocks.cardIdeas.size(), 1u);
    EXPECT_NE(stocks.wishReplies, SantaStock::builtInWishReplies());
}

TEST(ShippedStocks, LettersCoverEveryOccasionAndEveryNeed)
{
    const std::vector<Letter> letters = SantaStock::loadStocks(sourceFolder()).letters;
    std::set<Occasion> occasions;
    std::set<Needs> needs;
    for (const Letter& letter : letters) {
        occasions.insert(letter.occasion);
        needs.insert(letter.needs);
        // The decoder accepts an empty body, so this rule for shipped letters is enforced only
        // here.
        EXPECT_FALSE(letter.body.empty());
        EXPECT_FALSE(letter.signOff.empty());
    }
    // The sets count distinct values, so these numbers have to be raised when a new occasion or
    // need is to be covered.
    EXPECT_EQ(occasions.size(), 6u);
    EXPECT_EQ(needs.size(), 4u);
    EXPECT_TRUE(SantaStock::isUsableLetterStock(letters));
}

TEST(ShippedStocks, WishRepliesAddressTheUser)
{
    // The loop binds to a member of the temporary Stocks, which keeps the whole temporary alive
    // until the loop ends.
    for (const std::string& reply : SantaStock::loadStocks(sourceFolder()).wishReplies)
        EXPECT_NE(reply.find("{name}"), std::string::npos) << reply;
}

TEST(ShippedStocks, AreWhatTheProgramFindsInItsResourceFolder)
{
    // Reading from an empty folder name yields nothing, so without this check a missing folder
    // would only show up later as a confusing mismatch with the fallbacks.
    ASSERT_FALSE(EngineResources::folder().empty());
    const SantaStock::Stocks expected = SantaStock::loadStocks(sourceFolder());
    // These accessors take no reader and use the program's own folder, unlike the expected value,
    // which comes from the source folder.
    EXPECT_EQ(SantaStock::stocks().letters, expected.letters);
    EXPECT_EQ(SantaStock::postscripts(), expected.postscripts);
    EXPECT_EQ(SantaStock::wishReplies(), expected.wishReplies);
    EXPECT_EQ(SantaStock::cardIdeas(), expected.cardIdeas);
}

TEST(EngineResources, ReadsOnlyInsideTheFolder)
{
    EXPECT_TRUE(
        EngineResources::readFrom(KELVARA_SOURCE_ENGINE_RESOURCES, SantaStock::lettersFile).has_value());
    // A path containing ".." is refused even though this one would resolve to a place inside the
    // folder.
    EXPECT_FALSE(EngineResources::readFrom(KELVARA_SOURCE_ENGINE_RESOURCES, "santa/../santa/letters.json"));
    EXPECT_FALSE(EngineResources::readFrom(KELVARA_SOURCE_ENGINE_RESOURCES, "/etc/hostname"));
    // Naming a directory, a missing file or an empty root gives nullopt like any other failed
    // read, so callers have one case to handle.
    EXPECT_FALSE(EngineResources::readFrom(KELVARA_SOURCE_ENGINE_RESOURCES, "santa"));
    EXPECT_FALSE(EngineResources::readFrom(KELVARA_SOURCE_ENGINE_RESOURCES, "santa/nothing.json"));
    EXPECT_FALSE(EngineResources::readFrom("", SantaStock::lettersFile));
}

} // namespace
} // namespace kelvara
