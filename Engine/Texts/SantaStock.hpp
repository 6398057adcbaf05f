#pragma once

#include "Engine/Core/EngineResources.hpp"
#include "Engine/Texts/SantaLetters.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Santa's text stocks: letters, postscripts, wish replies and snow-card ideas. Each is a JSON array
// in the model's resource folder, read once per run; any file that cannot be used is replaced by a
// built-in fallback, so Santa always has something to say.
namespace kelvara::SantaStock {

struct CardIdeaGroup {
    std::string name;
    std::vector<std::string> ideas;

    bool operator==(const CardIdeaGroup&) const = default;
};

struct Stocks {
    std::vector<SantaLetters::Letter> letters;
    std::vector<std::string> postscripts;
    std::vector<std::string> wishReplies;
    std::vector<CardIdeaGroup> cardIdeas;
};

// The files in the resource folder.
inline constexpr const char* lettersFile = "santa/letters.json";
inline constexpr const char* postscriptsFile = "santa/postscripts.json";
inline constexpr const char* wishRepliesFile = "santa/wish-replies.json";
inline constexpr const char* cardIdeasFile = "santa/card-ideas.json";

// Decoders: the whole array, or none when the text is not JSON, not an array, or any element has a
// wrong type, misses a required key or names an unknown occasion or need.
std::optional<std::vector<SantaLetters::Letter>> decodeLetters(std::string_view json);
std::optional<std::vector<std::string>> decodeTexts(std::string_view json);
std::optional<std::vector<CardIdeaGroup>> decodeCardIdeas(std::string_view json);

// Encoders with the same keys; "greeting" and "ps" are left out when absent.
std::string encodeLetters(const std::vector<SantaLetters::Letter>& letters);
std::string encodeCardIdeas(const std::vector<CardIdeaGroup>& groups);

// A letter stock is usable when it holds a letter for any day that needs nothing.
bool isUsableLetterStock(const std::vector<SantaLetters::Letter>& letters);

SantaLetters::Letter builtInLetter();
std::vector<std::string> builtInPostscripts();
std::vector<std::string> builtInWishReplies();
std::vector<CardIdeaGroup> builtInCardIdeas();

// Reads the four files through `read` and applies the fallbacks.
Stocks loadStocks(const EngineResources::Reader& read);

// The stocks of this run, loaded from the model's resource folder on first use.
const Stocks& stocks();
const std::vector<std::string>& postscripts();
const std::vector<std::string>& wishReplies();
const std::vector<CardIdeaGroup>& cardIdeas();

// Chooses an index below `count` that is not in `seen`, starting over when every index was seen.
// `random` answers an index below the count it is given (clamped into range). The returned seen
// list is sorted and holds only indexes below the count. None for an empty stock (count below 1);
// the caller's seen list then stays as it is.
std::optional<SeenPick> freshIndex(
    int count, const std::vector<int>& seen, const std::function<int(int)>& random);

} // namespace kelvara::SantaStock
