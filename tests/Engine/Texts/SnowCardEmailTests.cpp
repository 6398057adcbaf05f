/*
 * Tests how typed text becomes a list of mail recipients and then a mailto link. isValidAddress
 * judges one address, parse splits free text into valid and invalid pieces and drops repeated
 * addresses, and mailtoURL percent-encodes recipients, subject and body. Many cases sit right at a
 * limit, with a partner one step beyond it.
 */
#include "Engine/Texts/SnowCardEmail.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kelvara {
namespace {

// The numbers keep the addresses distinct, so parse does not merge them and the count stays exact.
// The trailing separator adds no invalid piece.
std::string addresses(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "friend" + std::to_string(i) + "@example.com, ";
    return text;
}

TEST(SnowCardEmail, ChecksAddresses)
{
    // The longest accepted local part is 64 bytes and the longest domain label is 63. The table
    // also holds each of them one character longer, which must fail.
    const std::string local64(64, 'a');
    const std::string label63(63, 'b');
    // Each pair holds an address and the expected verdict. Letters outside ASCII are accepted on
    // both sides of the @, while the last label needs at least two characters and may not contain
    // a digit as in "c0m".
    const std::pair<std::string, bool> cases[] = {
        { "anna@example.com", true },
        { "anna.maria+cards@mail.example.co", true },
        { "o'brien!#$&'*+-/=?^_`{|}~@example.org", true },
        { "j\xC3\xBCrgen@m\xC3\xBCnchen.de", true },
        { local64 + "@example.com", true },
        { "a@" + label63 + ".com", true },
        { "a" + local64 + "@example.com", false },
        { ".anna@example.com", false },
        { "anna.@example.com", false },
        { "an..na@example.com", false },
        { "anna@localhost", false },
        { "anna@example..com", false },
        { "anna@.example.com", false },
        { "anna@-example.com", false },
        { "anna@example-.com", false },
        { "anna@" + std::string(64, 'b') + ".com", false },
        { "anna@example.c", false },
        { "anna@example.c0m", false },
        { "anna@ex@ample.com", false },
        { "annaexample.com", false },
        { "@example.com", false },
        { "anna@", false },
        { "an na@example.com", false },
        { "anna(x)@example.com", false },
        { "anna@exa_mple.com", false },
        { "", false },
    };
    for (const auto& [address, valid] : cases)
        EXPECT_EQ(SnowCardEmail::isValidAddress(address), valid) << address;
}

TEST(SnowCardEmail, RefusesAnOverlongAddressBeforeAnythingElse)
{
    const std::string label(63, 'd');
    // The parts add up to 2 + 3 * 64 + 56 + 4 = 254 bytes. Putting one more "a" in front keeps the
    // local part and every label within their own limits, so only the total length can cause the
    // refusal.
    const std::string longest
        = "a@" + label + "." + label + "." + label + "." + std::string(56, 'd') + ".com";
    ASSERT_EQ(longest.size(), 254u);
    EXPECT_TRUE(SnowCardEmail::isValidAddress(longest));
    EXPECT_FALSE(SnowCardEmail::isValidAddress("a" + longest));
}

TEST(SnowCardEmail, ParseSortsPiecesKeepingTheFirstFormOfEachAddress)
{
    const SnowCardEmail::Parsed parsed
        = SnowCardEmail::parse("Anna@Example.com; bad, anna@example.COM\nben@example.org\tbad,,;  ");
    EXPECT_EQ(parsed.valid, (std::vector<std::string> { "Anna@Example.com", "ben@example.org" }));
    // Invalid pieces are not merged, so "bad" is listed twice.
    EXPECT_EQ(parsed.invalid, (std::vector<std::string> { "bad", "bad" }));
    EXPECT_FALSE(parsed.isAcceptable());
}

TEST(SnowCardEmail, ParseComparesAfterNormalisation)
{
    // "é" precomposed and as "e" with a combining accent are one address.
    const SnowCardEmail::Parsed parsed
        = SnowCardEmail::parse("ren\xC3\xA9@example.com REN\x45\xCC\x81@example.com");
    // \x45 is a plain capital E, so the second address differs in case as well as in composition.
    // Both differences are levelled out for comparing, while the stored text keeps its original
    // bytes.
    EXPECT_EQ(parsed.valid, (std::vector<std::string> { "ren\xC3\xA9@example.com" }));
    EXPECT_TRUE(parsed.invalid.empty());
}

TEST(SnowCardEmail, ParseOfOnlySeparatorsIsEmptyAndAcceptable)
{
    const SnowCardEmail::Parsed parsed = SnowCardEmail::parse(" ,;\n, ;\t");
    EXPECT_TRUE(parsed.valid.empty());
    EXPECT_TRUE(parsed.invalid.empty());
    // Acceptable does not mean that there is a recipient, so a caller that needs one must also
    // check valid for emptiness.
    EXPECT_TRUE(parsed.isAcceptable());
    EXPECT_FALSE(parsed.tooMany());
}

TEST(SnowCardEmail, AtMostTenRecipients)
{
    const SnowCardEmail::Parsed ten = SnowCardEmail::parse(addresses(10));
    EXPECT_EQ(ten.valid.size(), 10u);
    EXPECT_FALSE(ten.tooMany());
    EXPECT_TRUE(ten.isAcceptable());
    const SnowCardEmail::Parsed eleven = SnowCardEmail::parse(addresses(11));
    EXPECT_TRUE(eleven.tooMany());
    EXPECT_FALSE(eleven.isAcceptable());
}

TEST(SnowCardEmail, MailtoEncodesEverythingButTheSafeCharacters)
{
    // The plus sign, ampersand, equals sign and question mark are encoded so that they cannot be
    // read as link syntax. Spaces become %20, line breaks %0A, and the snowflake its three UTF-8
    // bytes.
    const std::optional<std::string> url
        = SnowCardEmail::mailtoURL({ "anna+cards@example.com", "ben@example.org" },
            "A snow card for you \u2744", "Hi,\n\nSee you & bye=1?");
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(*url,
        "mailto:anna%2Bcards@example.com,ben@example.org"
        "?subject=A%20snow%20card%20for%20you%20%E2%9D%84"
        "&body=Hi%2C%0A%0ASee%20you%20%26%20bye%3D1%3F");
}

TEST(SnowCardEmail, MailtoOfUnencodableText)
{
    // The byte 0xFF never occurs in UTF-8. The comma stays, so the other recipient is still
    // listed.
    EXPECT_EQ(SnowCardEmail::mailtoURL({ std::string("a\xFF@example.com"), "b@example.com" }, "s", "b"),
        "mailto:,b@example.com?subject=s&body=b")
        << "a recipient that cannot be encoded becomes empty";
    EXPECT_EQ(SnowCardEmail::mailtoURL({}, "a@b", ""), "mailto:?subject=a%40b&body=");
    // \xC3 starts a two-byte character that never finishes. In the subject this voids the whole
    // link, unlike in a recipient.
    EXPECT_FALSE(SnowCardEmail::mailtoURL({ "a@example.com" }, std::string("\xC3"), "b").has_value());
}

} // namespace
} // namespace kelvara
