#pragma once

#include "Engine/Texts/SantaLetters.hpp"

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Santa's one-line notes, a built-in list per language, chosen unseen-first.
namespace kelvara::SantaQuotes {

enum class Language { english };

inline constexpr Language allLanguages[] = { Language::english };

// The raw value ("en"); the app keeps one seen list per language under a key ending in it.
const char* toString(Language language);
std::optional<Language> languageFromString(std::string_view text);

// The 30 notes of the language, in their fixed order.
const std::vector<std::string>& quotes(Language language);

// An unseen note's index (0 ... 29); seen entries outside that range are ignored, and the choice
// starts over once all 30 were seen. `random` answers an index below the count it is given.
SeenPick pickQuote(const std::vector<int>& seen, const std::function<int(int)>& random);

} // namespace kelvara::SantaQuotes
