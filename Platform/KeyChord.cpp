/*
 * Turns key chords into text and back, so that what chordText writes chordFromText can read. Both
 * work from one table: writing uses its first entries in order, reading searches the whole of it.
 * Both pass the key through normalisedKey, so "f" and "F" give the same chord.
 */
#include "Platform/KeyChord.hpp"

#include <algorithm>
#include <cctype>
#include <iterator>

namespace kelvara::platform {

namespace {

struct ModifierName {
    const char* name;
    std::uint8_t bit;
};

// The names written, in order, followed by other names read.
constexpr ModifierName modifierNames[] = {
    { "Ctrl", modifierControl },
    { "Alt", modifierAlt },
    { "Shift", modifierShift },
    { "Super", modifierSuper },
    { "Control", modifierControl },
    { "Meta", modifierSuper },
};
// Counts the leading table entries that chordText may write; aliases must stay after them, or a
// modifier would be written twice.
constexpr size_t writtenNames = 4;

bool sameLetters(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    });
}

std::string normalisedKey(std::string_view key)
{
    std::string out(key);
    if (out.size() == 1)
        out[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(out[0])));
    return out;
}

} // namespace

std::string chordText(const KeyChord& chord)
{
    std::string text;
    for (size_t i = 0; i < writtenNames; ++i)
        if (chord.modifiers & modifierNames[i].bit)
            text.append(modifierNames[i].name).append("+");
    return text + normalisedKey(chord.key);
}

std::optional<KeyChord> chordFromText(std::string_view text)
{
    KeyChord chord;
    while (true) {
        // Searching from index 1 lets "Ctrl++" work: "Ctrl" is cut off, and the remaining "+"
        // becomes the key.
        const size_t plus = text.find('+', 1); // a lone "+" may be the key itself
        if (plus == std::string_view::npos)
            break;
        const std::string_view part = text.substr(0, plus);
        const auto* found = std::find_if(std::begin(modifierNames), std::end(modifierNames),
            [&](const ModifierName& m) { return sameLetters(part, m.name); });
        if (found == std::end(modifierNames))
            return std::nullopt;
        chord.modifiers |= found->bit;
        text.remove_prefix(plus + 1);
    }
    // "Ctrl+" ends here with empty text, as does an empty input.
    if (text.empty() || text.find_first_of(" \t\r\n") != std::string_view::npos)
        return std::nullopt;
    chord.key = normalisedKey(text);
    return chord;
}

} // namespace kelvara::platform
