/*
 * Sorts typed e-mail addresses into accepted and rejected ones, and builds a mailto: link. Text
 * arrives and leaves as UTF-8, but the address rules work on ICU strings by whole code points.
 * parse cuts the field into pieces and passes each to isValidAddress, which splits it at "@" and
 * applies separate rules to the two halves. mailtoURL stands apart: it encodes what it is given
 * without checking the recipients' form. Nothing is kept between calls.
 */
#include "Engine/Texts/SnowCardEmail.hpp"

#include "Engine/Core/UnicodeText.hpp"

#include <set>

namespace kelvara::SnowCardEmail {
namespace {

constexpr int addressLimit = 254;
constexpr int localPartLimit = 64;
constexpr int labelLimit = 63;

bool isSeparator(UChar32 c)
{
    return c == u',' || c == u';' || UnicodeText::isWhitespaceOrNewline(c);
}

// The pieces between `separator` code points, empty ones kept.
std::vector<icu::UnicodeString> split(const icu::UnicodeString& text, UChar32 separator)
{
    std::vector<icu::UnicodeString> pieces;
    int32_t start = 0;
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        if (text.char32At(i) == separator) {
            pieces.emplace_back(text, start, i - start);
            // Stepping by one UTF-16 unit is enough only because the separators passed in, "@" and
            // ".", take one unit each. Two in a row give an empty piece: "a..b" becomes "a", "",
            // "b".
            start = i + 1;
        }
    }
    pieces.emplace_back(text, start, text.length() - start);
    return pieces;
}

// True for empty text, so callers must rule out an empty part themselves.
template <typename Allowed> bool allOf(const icu::UnicodeString& text, Allowed allowed)
{
    for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
        if (!allowed(text.char32At(i)))
            return false;
    }
    return true;
}

bool isLocalPartCharacter(UChar32 c)
{
    static const icu::UnicodeString symbols(u"!#$&'*+-/=?^_`{|}~.");
    return UnicodeText::isAlphanumeric(c) || symbols.indexOf(c) >= 0;
}

bool isLabelCharacter(UChar32 c)
{
    return c == u'-' || UnicodeText::isAlphanumeric(c);
}

// Dots may only stand between other characters: "a.b" passes, while ".a", "a." and "a..b" fail.
bool isLocalPartValid(const icu::UnicodeString& local)
{
    return !local.isEmpty() && UnicodeText::graphemeCount(local) <= localPartLimit && !local.startsWith(u".")
        && !local.endsWith(u".") && local.indexOf(u"..") < 0 && allOf(local, isLocalPartCharacter);
}

bool isDomainValid(const icu::UnicodeString& domain)
{
    const std::vector<icu::UnicodeString> labels = split(domain, u'.');
    if (labels.size() < 2)
        return false;
    const icu::UnicodeString& last = labels.back();
    if (UnicodeText::graphemeCount(last) < 2 || !allOf(last, UnicodeText::isLetter))
        return false;
    for (const icu::UnicodeString& label : labels) {
        if (label.isEmpty() || UnicodeText::graphemeCount(label) > labelLimit || label.startsWith(u"-")
            || label.endsWith(u"-") || !allOf(label, isLabelCharacter))
            return false;
    }
    return true;
}

bool isUnreserved(unsigned char byte)
{
    return (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9')
        || byte == '-' || byte == '.' || byte == '_' || byte == '~';
}

// Percent-encodes UTF-8 bytes; none when the text is not valid UTF-8.
std::optional<std::string> percentEncoded(std::string_view text, bool keepAt)
{
    if (!UnicodeText::isValidUtf8(text))
        return std::nullopt;
    static constexpr char hex[] = "0123456789ABCDEF";
    std::string out;
    // The worst case is three output characters for each byte, as in "%20" for a space.
    out.reserve(text.size() * 3);
    for (const char character : text) {
        // A plain char may be negative for bytes above 0x7F, which would make the table index
        // below negative. As unsigned values, the two bytes of "é" give "%C3%A9".
        const auto byte = static_cast<unsigned char>(character);
        if (isUnreserved(byte) || (keepAt && byte == '@')) {
            out.push_back(character);
            continue;
        }
        out.push_back('%');
        out.push_back(hex[byte >> 4]);
        out.push_back(hex[byte & 0x0F]);
    }
    return out;
}

} // namespace

Parsed parse(std::string_view text)
{
    const icu::UnicodeString all = UnicodeText::fromUtf8(text);
    Parsed parsed;
    std::set<std::string> seen;
    int32_t start = 0;
    const auto take = [&](int32_t end) {
        if (end <= start)
            return;
        const std::string piece = UnicodeText::toUtf8(icu::UnicodeString(all, start, end - start));
        if (!isValidAddress(piece)) {
            parsed.invalid.push_back(piece);
            return;
        }
        if (seen.insert(UnicodeText::caselessKey(UnicodeText::fromUtf8(piece))).second)
            parsed.valid.push_back(piece);
    };
    for (int32_t i = 0; i < all.length(); i = all.moveIndex32(i, 1)) {
        if (isSeparator(all.char32At(i))) {
            take(i);
            start = all.moveIndex32(i, 1);
        }
    }
    // No separator follows the last piece, so it is taken here.
    take(all.length());
    return parsed;
}

bool isValidAddress(std::string_view address)
{
    const icu::UnicodeString text = UnicodeText::fromUtf8(address);
    if (UnicodeText::graphemeCount(text) > addressLimit)
        return false;
    const std::vector<icu::UnicodeString> parts = split(text, u'@');
    // Exactly two parts means exactly one "@".
    return parts.size() == 2 && isLocalPartValid(parts[0]) && isDomainValid(parts[1]);
}

std::optional<std::string> mailtoURL(
    const std::vector<std::string>& recipients, std::string_view subject, std::string_view body)
{
    std::string url = "mailto:";
    for (std::size_t i = 0; i < recipients.size(); ++i) {
        if (i > 0)
            url += ',';
        // The comma between recipients stays bare because it separates them; one inside a
        // recipient would become "%2C".
        url += percentEncoded(recipients[i], true).value_or(std::string());
    }
    const std::optional<std::string> encodedSubject = percentEncoded(subject, false);
    const std::optional<std::string> encodedBody = percentEncoded(body, false);
    if (!encodedSubject || !encodedBody)
        return std::nullopt;
    return url + "?subject=" + *encodedSubject + "&body=" + *encodedBody;
}

} // namespace kelvara::SnowCardEmail
