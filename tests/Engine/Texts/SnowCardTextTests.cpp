/*
 * Pins down the texts and choices of a snow card: the words written on it, the name of its file,
 * the mail's subject and body, and the names and pixel sizes of its designs and sizes. The calls
 * are static and the tests share no state, so they can run in any order. Names and messages arrive
 * raw, and the tests fix how they are cut, trimmed and joined before being set into a phrase. When
 * nothing is left of a name, the phrase around it changes or goes as well, leaving no gap.
 */
#include "Engine/Texts/SantaStock.hpp"
#include "Engine/Texts/SnowCardText.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kelvara {
namespace {

// U+1F1F3 U+1F1F4: one flag, one character.
const std::string flag = "\xF0\x9F\x87\xB3\xF0\x9F\x87\xB4";
// "e" followed by a combining acute accent: one character.
const std::string accented = "e\xCC\x81";

std::string repeat(const std::string& piece, int times)
{
    std::string out;
    for (int i = 0; i < times; ++i)
        out += piece;
    return out;
}

TEST(SnowCardText, ComposeOfNothingIsTheDefaultMessageAlone)
{
    const SnowCardWords words = SnowCardText::compose("", "", "");
    // The fields are greeting, recipient's name, message and sign-off. A missing name gives
    // nullopt for both greeting and name rather than an empty string, while the message falls back
    // to a default.
    EXPECT_EQ(words, (SnowCardWords { std::nullopt, std::nullopt, "Merry Christmas!", std::nullopt }));
    EXPECT_EQ(SnowCardText::compose("   ", " \t ", "  "), words) << "blank names count as empty";
}

TEST(SnowCardText, ComposeWritesGreetingAndSignOff)
{
    EXPECT_EQ(SnowCardText::compose(" Anna ", "  Stay warm!\n", "Ben"),
        (SnowCardWords { "Dear Anna,", "Anna", "Stay warm!", "With love, Ben" }));
}

TEST(SnowCardText, ComposeJoinsLinesAndCutsBeforeTrimming)
{
    EXPECT_EQ(SnowCardText::compose("Anna\nMaria", "", "").toName, "Anna Maria");
    EXPECT_EQ(SnowCardText::compose(std::string(30, 'a'), "", "").toName, std::string(24, 'a'));
    // Shows the order of the steps: 22 spaces and "Anna" make 26 characters, the cut at 24 leaves
    // the spaces and "An", and trimming leaves "An". Trimming first would have kept the whole
    // name.
    EXPECT_EQ(SnowCardText::compose(std::string(22, ' ') + "Anna", "", "").toName, "An");
    EXPECT_EQ(SnowCardText::compose("", std::string(130, 'm'), "").message, std::string(120, 'm'));
}

TEST(SnowCardText, CleanCountsUserPerceivedCharacters)
{
    // A flag is two code points in eight bytes. A limit that counted code points would leave 12
    // flags here, and one that counted bytes would leave three.
    EXPECT_EQ(SnowCardText::clean(repeat(flag, 30), 24), repeat(flag, 24));
    EXPECT_EQ(SnowCardText::clean(repeat(accented, 5), 3), repeat(accented, 3));
    // A carriage return with its line feed becomes one space, not two, so the pair has to be
    // handled as a unit.
    EXPECT_EQ(SnowCardText::clean("a\r\nb\nc\rd", 10), "a b c\rd") << "a lone carriage return stays";
    EXPECT_EQ(SnowCardText::clean("  ab", 3), "  a") << "clean does not trim";
    EXPECT_EQ(SnowCardText::clean("abc", 0), "");
}

TEST(SnowCardText, FileNames)
{
    // Characters that file systems or paths give a meaning to, control characters and the
    // right-to-left override U+202E turn into spaces, then dots and spaces go from both ends. So
    // "../../etc" comes down to "etc", and " . . " to nothing, which drops the "for" too.
    const std::pair<std::string, std::string> cases[] = {
        { "Anna", "Snow card for Anna.png" },
        { "Anna/Ben", "Snow card for Anna Ben.png" },
        { "a:b\\c?d%e*f|g\"h<i>j", "Snow card for a b c d e f g h i j.png" },
        { "..Anna..", "Snow card for Anna.png" },
        { " . . ", "Snow card.png" },
        { "", "Snow card.png" },
        { "../../etc", "Snow card for etc.png" },
        { "Anna\nBen", "Snow card for Anna Ben.png" },
        { std::string("An\x01na\x7F", 6), "Snow card for An na.png" },
        { "Anna\xE2\x80\xAEgnp", "Snow card for Anna gnp.png" },
        { std::string(30, 'x'), "Snow card for " + std::string(24, 'x') + ".png" },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(SnowCardText::fileName(name, "png"), expected) << name;
    EXPECT_EQ(SnowCardText::fileName("Anna", "mp4"), "Snow card for Anna.mp4");
}

TEST(SnowCardText, FileNameStaysWithinWhatFileSystemsHold)
{
    // 24 characters, each a letter with 40 combining marks.
    const std::string heavy = "a" + repeat("\xCC\x81", 40);
    // Each heavy character takes 81 bytes and the fixed parts take 18. Two characters make 180
    // bytes, a third would make 261, so the limit of 24 characters alone does not keep the name
    // within 255 bytes.
    const std::string name = SnowCardText::fileName(repeat(heavy, 24), "png");
    EXPECT_LE(name.size(), 255u);
    EXPECT_EQ(name.rfind("Snow card for ", 0), 0u);
    EXPECT_EQ(name.substr(name.size() - 4), ".png");
    EXPECT_EQ((name.size() - std::string("Snow card for .png").size()) % heavy.size(), 0u)
        << "cut at a character boundary";
}

TEST(SnowCardText, Subject)
{
    EXPECT_EQ(SnowCardText::subject(""), "A snow card for you \u2744");
    EXPECT_EQ(SnowCardText::subject("  "), "A snow card for you \u2744");
    EXPECT_EQ(SnowCardText::subject(" Ben "), "A snow card from Ben \u2744");
}

TEST(SnowCardText, Body)
{
    EXPECT_EQ(SnowCardText::body("Anna", "Ben"),
        "Hi Anna,\n\nI made you a snow card. Hope it brings a little snow your way!\n\nBen");
    EXPECT_EQ(
        SnowCardText::body("", ""), "Hi,\n\nI made you a snow card. Hope it brings a little snow your way!");
}

TEST(SnowCardText, IdeasAreTheCardIdeaStockInOrder)
{
    std::vector<std::string> expected;
    for (const SantaStock::CardIdeaGroup& group : SantaStock::cardIdeas())
        expected.insert(expected.end(), group.ideas.begin(), group.ideas.end());
    // Two empty lists would be equal, so without this check the comparison below could pass on an
    // empty stock.
    EXPECT_FALSE(expected.empty());
    EXPECT_EQ(SnowCardText::ideas(), expected);
}

TEST(SnowCardChoices, DesignsAndSizes)
{
    for (SnowCardDesign design : SnowCardDesigns::allCases)
        EXPECT_EQ(SnowCardDesigns::fromString(SnowCardDesigns::toString(design)), design);
    // The round trip above would hold for any consistent set of names, so one spelling is fixed
    // here as well.
    EXPECT_STREQ(SnowCardDesigns::toString(SnowCardDesign::nightSky), "nightSky");
    EXPECT_FALSE(SnowCardDesigns::fromString("glitter").has_value());
    for (SnowCardSize size : SnowCardSizes::allCases)
        EXPECT_EQ(SnowCardSizes::fromString(SnowCardSizes::toString(size)), size);
    EXPECT_EQ(SnowCardSizes::pixels(SnowCardSize::square), (PixelSize { 1080, 1080 }));
    EXPECT_EQ(SnowCardSizes::pixels(SnowCardSize::story), (PixelSize { 1080, 1920 }));
}

} // namespace
} // namespace kelvara
