/*
 * Checks both directions between a key chord and its text: writing puts the modifiers in one
 * order, and reading accepts other spellings but refuses text that does not name exactly one key.
 */
#include "Platform/KeyChord.hpp"

#include <gtest/gtest.h>

using namespace kelvara::platform;

namespace {

TEST(KeyChord, TextIsWrittenInAFixedOrder)
{
    EXPECT_EQ(chordText({ modifierSuper | modifierAlt | modifierControl, "f" }), "Ctrl+Alt+Super+F");
    EXPECT_EQ(chordText({ modifierShift | modifierControl, "F5" }), "Ctrl+Shift+F5");
    EXPECT_EQ(chordText({ 0, "space" }), "space");
}

TEST(KeyChord, TextIsReadBack)
{
    // "Ctrl++" is the edge case for splitting at plus signs: its last plus is the key itself,
    // whereas "Ctrl+" ends in a separator with no key after it.
    const struct {
        const char* text;
        std::optional<KeyChord> chord;
    } cases[] = {
        { "Ctrl+Alt+Super+F", KeyChord { modifierControl | modifierAlt | modifierSuper, "F" } },
        { "control+ALT+meta+s", KeyChord { modifierControl | modifierAlt | modifierSuper, "S" } },
        { "Ctrl++", KeyChord { modifierControl, "+" } },
        { "Shift+F12", KeyChord { modifierShift, "F12" } },
        { "", std::nullopt },
        { "Ctrl+", std::nullopt },
        { "Hyper+F", std::nullopt },
        { "Ctrl+two words", std::nullopt },
    };
    for (const auto& c : cases)
        EXPECT_EQ(chordFromText(c.text), c.chord) << c.text;
}

} // namespace
