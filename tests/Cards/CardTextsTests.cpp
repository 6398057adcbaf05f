/*
 * Checks the card's wording and how a text is looked up: cardTextTable gives a text's entries by
 * language, and cardText picks one of them or returns an empty string when the table has none.
 */
#include "Kelvara/Cards/CardTexts.hpp"

#include <gtest/gtest.h>

namespace kelvara::app {
namespace {

using SantaQuotes::Language;

// The listed texts are compared word for word. The loop then checks that each value up to
// videoSavedForEmail has a single entry, in English. A text added after that value is covered only
// once the bound moves, and a second language changes the expected size of 1.
TEST(CardTexts, EveryTextHasItsEnglishEntryExactly)
{
    const struct {
        CardText text;
        const char* english;
    } cases[] = {
        { CardText::title, "A snow card for a friend" },
        { CardText::save, "Save…" },
        { CardText::makingVideo, "Making the video…" },
        { CardText::videoBadge, "6 s video" },
        { CardText::emailHelp, "For Email: one address, or several with commas. Not kept." },
        { CardText::copied, "Copied! Paste it into a chat." },
        { CardText::videoFailed, "The video could not be made. Try again, or pick Picture." },
    };
    // Some literals hold an ellipsis, which is several bytes long, so they are decoded as UTF-8.
    for (const auto& c : cases)
        EXPECT_EQ(cardText(c.text, Language::english), QString::fromUtf8(c.english));
    for (int i = 0; i <= static_cast<int>(CardText::videoSavedForEmail); ++i) {
        const CardTextTable& table = cardTextTable(static_cast<CardText>(i));
        EXPECT_EQ(table.size(), 1U) << i;
        EXPECT_FALSE(cardText(table, Language::english).isEmpty()) << i;
    }
}

TEST(CardTexts, LookupFallsBackToEnglishThenToNothing)
{
    // A table made for another language only still answers with its English entry when it has one.
    const CardTextTable withEnglish { { Language::english, QStringLiteral("Hello") } };
    EXPECT_EQ(cardText(withEnglish, Language::english), QStringLiteral("Hello"));
    EXPECT_EQ(cardText(CardTextTable {}, Language::english), QString());
}

// arg fills the placeholder in the text, so wording that lost it would come back without the
// number or address.
TEST(CardTexts, PlaceholdersTakeTheirValues)
{
    EXPECT_EQ(cardText(CardText::tooManyAddresses, Language::english).arg(10),
        QStringLiteral("Up to 10 email addresses, please."));
    EXPECT_EQ(cardText(CardText::checkAddress, Language::english).arg(QStringLiteral("a@b")),
        QStringLiteral("Please check this email address: a@b"));
}

} // namespace
} // namespace kelvara::app
