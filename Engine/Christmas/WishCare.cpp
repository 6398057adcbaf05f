/*
 * Searches a wish for a fixed list of phrases and prepares its text for keeping. Wish and phrases
 * pass through the same matchForm, so the list may be written in ordinary spelling. The two public
 * functions don't call each other: a phrase beyond the length limit is found only if needsCare
 * gets the uncut text.
 */
#include "Engine/Christmas/WishCare.hpp"

#include "Engine/Core/UnicodeText.hpp"

#include <array>

namespace kelvara::WishCare {

namespace {

// In the order they are searched: English, then Hindi.
constexpr std::array<std::string_view, 34> carePhrases {
    "suicide",
    "suicidal",
    "kill myself",
    "killing myself",
    "end my life",
    "end it all",
    "want to die",
    "wanna die",
    "wish i was dead",
    "wish i were dead",
    "better off dead",
    "self harm",
    "self-harm",
    "hurt myself",
    "cut myself",
    "no reason to live",
    "can't go on",
    "cant go on",
    "don't want to live",
    "dont want to live",
    "not want to live",
    "आत्महत्या",
    "ख़ुदकुशी",
    "खुदकुशी",
    "मर जाना",
    "मरना चाहता",
    "मरना चाहती",
    "जीना नहीं चाहता",
    "जीना नहीं चाहती",
    "खुद को नुकसान",
    "ख़ुद को नुकसान",
    "ज़िंदगी खत्म",
    "जिंदगी खत्म",
    "जान दे",
};

// Apostrophes as people and keyboards type them; each reads as "'".
constexpr std::array<UChar32, 5> apostrophes { 0x2019, 0x2018, 0x201B, 0x02BC, 0xFF07 };

// Typing "CAN’T GO ON" with a curly apostrophe gives "can't go on", the form its list entry takes
// too.
icu::UnicodeString matchForm(std::string_view text)
{
    icu::UnicodeString form = UnicodeText::foldedKey(UnicodeText::fromUtf8(text));
    for (const UChar32 mark : apostrophes)
        form.findAndReplace(icu::UnicodeString(mark), icu::UnicodeString(u"'"));
    return form;
}

} // namespace

bool needsCare(std::string_view wish)
{
    const icu::UnicodeString text = matchForm(wish);
    for (const std::string_view phrase : carePhrases) {
        // indexOf returns -1 when nothing is found, and 0 is a match at the very start.
        if (text.indexOf(matchForm(phrase)) >= 0)
            return true;
    }
    return false;
}

// Cutting by user-perceived characters keeps a Hindi letter and its vowel sign together, where
// cutting by bytes could split them.
std::string cleanWish(std::string_view text)
{
    icu::UnicodeString kept = UnicodeText::fromUtf8(text);
    kept.findAndReplace(icu::UnicodeString(u"\n"), icu::UnicodeString(u" "));
    return UnicodeText::toUtf8(UnicodeText::graphemePrefix(kept, maxWishLength));
}

} // namespace kelvara::WishCare
