#pragma once

#include <unicode/unistr.h>

#include <string>
#include <string_view>

// Text helpers over ICU for the rules that count what users see as characters (grapheme clusters)
// and compare after NFC normalisation. Input is UTF-8; malformed bytes read as U+FFFD.
namespace kelvara::UnicodeText {

icu::UnicodeString fromUtf8(std::string_view text);
std::string toUtf8(const icu::UnicodeString& text);

// Whether the UTF-8 text is well formed.
bool isValidUtf8(std::string_view text);

// User-perceived characters.
int graphemeCount(const icu::UnicodeString& text);
// The first `limit` user-perceived characters (all of them when there are fewer).
icu::UnicodeString graphemePrefix(const icu::UnicodeString& text, int limit);
// The longest prefix that ends on a character boundary and takes at most `maxBytes` in UTF-8.
icu::UnicodeString utf8BytePrefix(const icu::UnicodeString& text, int maxBytes);

// Space separators and the tab.
bool isWhitespace(UChar32 c);
// Every separator, line feed to carriage return, and next line.
bool isWhitespaceOrNewline(UChar32 c);
// Letters and marks.
bool isLetter(UChar32 c);
// Letters, marks and numbers.
bool isAlphanumeric(UChar32 c);
// Control and format characters.
bool isControl(UChar32 c);

// Removes, from both ends, the code points for which `strip` is true.
template <typename Predicate> icu::UnicodeString trim(const icu::UnicodeString& text, Predicate strip)
{
    int32_t begin = 0;
    int32_t end = text.length();
    while (begin < end && strip(text.char32At(begin)))
        begin = text.moveIndex32(begin, 1);
    while (end > begin) {
        const int32_t previous = text.moveIndex32(end, -1);
        if (!strip(text.char32At(previous)))
            break;
        end = previous;
    }
    return icu::UnicodeString(text, begin, end - begin);
}

// Lower case, NFC: the form in which two texts that differ only in letter case or in their
// Unicode composition compare equal.
std::string caselessKey(const icu::UnicodeString& text);

// NFC, full case folding, NFC again: the form for caseless matching, where precomposed and combining
// forms and letter cases compare equal (also ß and ss, ς and σ).
icu::UnicodeString foldedKey(const icu::UnicodeString& text);

// Every "\r\n" and then every remaining "\n" becomes one space.
icu::UnicodeString lineBreaksToSpaces(const icu::UnicodeString& text);

// Every occurrence of `placeholder` replaced by `value`.
std::string replaceAll(std::string text, std::string_view placeholder, std::string_view value);

} // namespace kelvara::UnicodeText
