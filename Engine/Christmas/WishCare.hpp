#pragma once

#include <string>
#include <string_view>

// The rules for a sent wish's text: how it is kept and whether it asks for a care note.
namespace kelvara::WishCare {

inline constexpr int maxWishLength = 80; // user-perceived characters

// Whether the wish holds one of the care phrases anywhere, also inside a longer word. Compares after
// NFC normalisation and full case folding, with typographic apostrophes read as plain ones, so written
// forms that look alike match alike. UTF-8 in; malformed bytes never match a phrase.
bool needsCare(std::string_view wish);

// The wish as kept and shown: every line feed becomes a space, then the first 80 characters.
std::string cleanWish(std::string_view text);

} // namespace kelvara::WishCare
