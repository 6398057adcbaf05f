/*
 * Holds Santa's built-in notes and picks one the user has not seen. pickQuote gives the size of
 * the list, the caller's seen list and the random function to SantaStock::freshIndex, and the
 * index that comes back is a position in quotes. The caller has to store the returned seen list,
 * as none is kept here.
 */
#include "Engine/Texts/SantaQuotes.hpp"

#include "Engine/Texts/SantaStock.hpp"

namespace kelvara::SantaQuotes {

// The argument is ignored because there is one language. A second one needs its own case here, in
// languageFromString and in quotes.
const char* toString(Language)
{
    return "en";
}

// The match is exact, so "EN" gives none.
std::optional<Language> languageFromString(std::string_view text)
{
    if (text == "en")
        return Language::english;
    return std::nullopt;
}

const std::vector<std::string>& quotes(Language)
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. Stored seen lists refer to notes by position: add new ones at the end, since
    // inserting or reordering would make old entries point to other notes.
    static const std::vector<std::string> english = {
        "The best gifts can't be wrapped: a kind word, a little time, a warm laugh.",
        "Snow falls without a sound and still changes everything. So can you.",
        "Make one person smile today. That is plenty of magic for a day.",
        "Every snowflake is different, and every one of them belongs to the snow.",
        "Slow down. The cocoa is warm and the day can wait a minute.",
        "A little light in the window helps more people find their way than you know.",
        "Small steps in deep snow still get you home.",
        "Say thank you to someone who won't expect it.",
        "The cold makes warm hands feel even warmer. Hold on to the people you love.",
        "Rest is not wasted time. Even reindeer sleep after a long night.",
        "Your best idea this year may still be under the snow. Give it time.",
        "Tell someone your good news today. Happiness grows when it has company.",
        "Look up tonight. The same stars shine over everyone you miss.",
        "Be gentle with yourself. You have carried a lot this year.",
        "Kindness is funny: the more you give away, the more you seem to have.",
        "Nobody builds a snowman alone for long. Someone always comes to help.",
        "The world is a little brighter because you're in it.",
        "Leave the last cookie for someone else. Then watch their face.",
        "Even the longest night ends with a sunrise.",
        "Write to an old friend. They are probably thinking of you too.",
        "Every step leaves a track in fresh snow. Make yours a kind one.",
        "Courage is just one brave minute, then another.",
        "Laugh at yourself first. It saves everyone time.",
        "You don't need a chimney to bring someone a gift. A call will do.",
        "Today is a good day to forgive someone, maybe even yourself.",
        "A warm heart melts more snow than any fire.",
        "Some days you are the snowplough, some days the snowflake. Both are needed.",
        "Listen more than you talk this week. People will remember.",
        "Unwrap today slowly. Something good may be hiding in the tissue paper.",
        "Thank you for being good this year. Yes, I noticed.",
    };
    return english;
}

SeenPick pickQuote(const std::vector<int>& seen, const std::function<int(int)>& random)
{
    // Taken from the list itself, so added notes join the choice. With seen {0, 1, 45}, 45 is
    // dropped and the pick falls among 2 to 29.
    const int count = static_cast<int>(quotes(Language::english).size());
    // The list is never empty, so there is always a pick.
    return SantaStock::freshIndex(count, seen, random).value_or(SeenPick {});
}

} // namespace kelvara::SantaQuotes
