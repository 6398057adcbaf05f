/*
 * Turns what the user typed into the words on a card, a file name and the subject and body of an
 * e-mail, and maps designs and sizes to and from their names. Typed text first goes through
 * cleaned, which flattens line breaks and limits the length; compose, subject and body use field,
 * which also trims it. A name therefore reads the same on the card and in the e-mail, and one made
 * only of spaces counts as missing.
 */
#include "Engine/Texts/SnowCardText.hpp"

#include "Engine/Core/UnicodeText.hpp"
#include "Engine/Texts/SantaStock.hpp"

#include <array>

namespace kelvara {
namespace {

// Enumeration values index these tables, so the order here must follow the enumerations in the
// header.
constexpr std::array<const char*, 4> designNames = { "windowSnow", "kraft", "nightSky", "snowGlobe" };
constexpr std::array<const char*, 2> sizeNames = { "square", "story" };

// Most file systems hold at most this many bytes in one name.
constexpr int fileNameBytes = 255;

template <std::size_t count> int indexOf(const std::array<const char*, count>& names, std::string_view text)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (text == names[i])
            return static_cast<int>(i);
    }
    return -1;
}

icu::UnicodeString cleaned(std::string_view text, int limit)
{
    return UnicodeText::graphemePrefix(UnicodeText::lineBreaksToSpaces(UnicodeText::fromUtf8(text)), limit);
}

// Cleaned and trimmed of spaces and tabs.
std::string field(std::string_view text, int limit)
{
    // Trimming comes after the cut, so leading spaces use up the limit: two spaces and 30 letters
    // cut to 24 leave 22 letters.
    return UnicodeText::toUtf8(UnicodeText::trim(cleaned(text, limit), UnicodeText::isWhitespace));
}

bool isUnsafeInFileName(UChar32 c)
{
    switch (c) {
    case u'/':
    case u':':
    case u'\\':
    case u'?':
    case u'%':
    case u'*':
    case u'|':
    case u'"':
    case u'<':
    case u'>':
        return true;
    default:
        return UnicodeText::isControl(c);
    }
}

// Dots are trimmed as well as blanks, so "Ann." does not end up with two dots before the
// extension.
bool isFileNameEdge(UChar32 c)
{
    return c == u' ' || c == u'\t' || c == u'.';
}

} // namespace

const char* SnowCardDesigns::toString(SnowCardDesign design)
{
    // A value outside the enumeration makes at() throw std::out_of_range.
    return designNames.at(static_cast<std::size_t>(design));
}

std::optional<SnowCardDesign> SnowCardDesigns::fromString(std::string_view text)
{
    // The match is exact, including letter case.
    const int index = indexOf(designNames, text);
    return index < 0 ? std::nullopt : std::optional(static_cast<SnowCardDesign>(index));
}

const char* SnowCardSizes::toString(SnowCardSize size)
{
    return sizeNames.at(static_cast<std::size_t>(size));
}

std::optional<SnowCardSize> SnowCardSizes::fromString(std::string_view text)
{
    const int index = indexOf(sizeNames, text);
    return index < 0 ? std::nullopt : std::optional(static_cast<SnowCardSize>(index));
}

PixelSize SnowCardSizes::pixels(SnowCardSize size)
{
    return size == SnowCardSize::square ? PixelSize { 1080, 1080 } : PixelSize { 1080, 1920 };
}

std::string SnowCardText::clean(std::string_view text, int limit)
{
    return UnicodeText::toUtf8(cleaned(text, limit));
}

SnowCardWords SnowCardText::compose(std::string_view to, std::string_view message, std::string_view from)
{
    const std::string name = field(to, toLimit);
    const std::string words = field(message, messageLimit);
    const std::string sender = field(from, fromLimit);
    SnowCardWords card;
    // Greeting and toName are set together or both left out.
    if (!name.empty()) {
        card.greeting = "Dear " + name + ",";
        card.toName = name;
    }
    card.message = words.empty() ? "Merry Christmas!" : words;
    if (!sender.empty())
        card.signOff = "With love, " + sender;
    return card;
}

std::string SnowCardText::fileName(std::string_view to, std::string_view fileExtension)
{
    icu::UnicodeString name = cleaned(to, toLimit);
    for (int32_t i = 0; i < name.length(); i = name.moveIndex32(i, 1)) {
        const UChar32 c = name.char32At(i);
        if (isUnsafeInFileName(c))
            name.replace(i, U16_LENGTH(c), u' ');
    }
    name = UnicodeText::trim(name, isFileNameEdge);
    // The extension is expected without its dot and is used unchanged.
    const std::string plain = "Snow card." + std::string(fileExtension);
    if (name.isEmpty())
        return plain;
    // The fixed text takes 15 bytes, so "png" leaves 255 - 15 - 3 = 237 for the name. The limit of
    // 24 characters does not ensure this, because one user-perceived character can consist of many
    // bytes.
    const int room
        = fileNameBytes - static_cast<int>(std::string("Snow card for .").size() + fileExtension.size());
    if (room <= 0)
        return plain;
    // The cut can expose a space or dot at the new end, hence the second trim and the second test
    // for an empty name.
    name = UnicodeText::trim(UnicodeText::utf8BytePrefix(name, room), isFileNameEdge);
    if (name.isEmpty())
        return plain;
    return "Snow card for " + UnicodeText::toUtf8(name) + "." + std::string(fileExtension);
}

std::vector<std::string> SnowCardText::ideas()
{
    std::vector<std::string> all;
    for (const SantaStock::CardIdeaGroup& group : SantaStock::cardIdeas())
        all.insert(all.end(), group.ideas.begin(), group.ideas.end());
    return all;
}

std::string SnowCardText::subject(std::string_view from)
{
    const std::string sender = field(from, fromLimit);
    if (sender.empty())
        return "A snow card for you \u2744";
    // The result is plain UTF-8 text ending in a snowflake; nothing is percent-encoded here.
    return "A snow card from " + sender + " \u2744";
}

std::string SnowCardText::body(std::string_view to, std::string_view from)
{
    const std::string name = field(to, toLimit);
    const std::string sender = field(from, fromLimit);
    std::string text = name.empty() ? "Hi," : "Hi " + name + ",";
    text += "\n\nI made you a snow card. Hope it brings a little snow your way!";
    // Without a sender the text ends after the message, with no trailing blank lines.
    if (!sender.empty())
        text += "\n\n" + sender;
    return text;
}

} // namespace kelvara
