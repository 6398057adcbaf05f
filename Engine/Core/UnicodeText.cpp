/*
 * Converts between UTF-8 and ICU strings, counts and cuts text by grapheme cluster, classifies
 * code points and builds comparison keys. The cluster functions share characterBreaks() and walk
 * its boundaries, which are UTF-16 offsets into the text. The classifiers test general categories
 * through inCategories(). When ICU cannot supply a break iterator or normaliser, each function
 * falls back to a simpler result instead of reporting an error.
 */
#include "Engine/Core/UnicodeText.hpp"

#include <unicode/brkiter.h>
#include <unicode/locid.h>
#include <unicode/normalizer2.h>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

#include <memory>

namespace kelvara::UnicodeText {
namespace {

std::unique_ptr<icu::BreakIterator> characterBreaks(const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::BreakIterator> breaks(
        icu::BreakIterator::createCharacterInstance(icu::Locale::getRoot(), status));
    if (U_FAILURE(status) || !breaks)
        return nullptr;
    // The iterator keeps a reference to `text`, so the string must outlive it and stay unchanged.
    // The root locale above keeps the boundaries independent of the user's settings.
    breaks->setText(text);
    return breaks;
}

bool inCategories(UChar32 c, uint32_t mask)
{
    return (U_GET_GC_MASK(c) & mask) != 0;
}

} // namespace

icu::UnicodeString fromUtf8(std::string_view text)
{
    return icu::UnicodeString::fromUTF8(icu::StringPiece(text.data(), static_cast<int32_t>(text.size())));
}

std::string toUtf8(const icu::UnicodeString& text)
{
    std::string out;
    text.toUTF8String(out);
    return out;
}

bool isValidUtf8(std::string_view text)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    const auto length = static_cast<int32_t>(text.size());
    int32_t i = 0;
    while (i < length) {
        UChar32 c = 0;
        // U8_NEXT moves i past what it read and makes c negative for an ill-formed sequence. A
        // correctly encoded U+FFFD is still valid.
        U8_NEXT(bytes, i, length, c);
        if (c < 0)
            return false;
    }
    return true;
}

int graphemeCount(const icu::UnicodeString& text)
{
    std::unique_ptr<icu::BreakIterator> breaks = characterBreaks(text);
    // The fallback counts code points, so "e" with a combining accent counts as 2 instead of 1.
    if (!breaks)
        return text.countChar32();
    int count = 0;
    // The walk starts at offset 0, so each boundary returned ends one cluster; empty text gives
    // DONE at once and a count of 0.
    for (int32_t at = breaks->next(); at != icu::BreakIterator::DONE; at = breaks->next())
        ++count;
    return count;
}

icu::UnicodeString graphemePrefix(const icu::UnicodeString& text, int limit)
{
    if (limit <= 0)
        return {};
    std::unique_ptr<icu::BreakIterator> breaks = characterBreaks(text);
    if (!breaks)
        return icu::UnicodeString(text, 0, text.moveIndex32(0, limit));
    int count = 0;
    for (int32_t at = breaks->next(); at != icu::BreakIterator::DONE; at = breaks->next()) {
        if (++count == limit)
            return icu::UnicodeString(text, 0, at);
    }
    return text;
}

icu::UnicodeString utf8BytePrefix(const icu::UnicodeString& text, int maxBytes)
{
    std::unique_ptr<icu::BreakIterator> breaks = characterBreaks(text);
    int32_t kept = 0;
    int bytes = 0;
    int32_t start = 0;
    // Without an iterator the loop is skipped and the result is empty, which still respects the
    // byte limit.
    for (int32_t at = breaks ? breaks->next() : icu::BreakIterator::DONE; at != icu::BreakIterator::DONE;
         at = breaks->next()) {
        bytes += static_cast<int>(toUtf8(icu::UnicodeString(text, start, at - start)).size());
        // A cluster that does not fit is dropped whole: "aéb" with maxBytes 2 keeps "a", as é
        // would bring the total to 3.
        if (bytes > maxBytes)
            break;
        kept = at;
        start = at;
    }
    return icu::UnicodeString(text, 0, kept);
}

bool isWhitespace(UChar32 c)
{
    // The tab is a control character, not a space separator, so it is named separately.
    return c == 0x09 || inCategories(c, U_GC_ZS_MASK);
}

bool isWhitespaceOrNewline(UChar32 c)
{
    // The line-ending controls lie outside the Z categories; the Z mask adds U+2028 and U+2029.
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || isWhitespace(c) || inCategories(c, U_GC_Z_MASK);
}

bool isLetter(UChar32 c)
{
    return inCategories(c, U_GC_L_MASK | U_GC_M_MASK);
}

bool isAlphanumeric(UChar32 c)
{
    return inCategories(c, U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK);
}

bool isControl(UChar32 c)
{
    // Format characters include the zero-width joiner, which occurs inside joined emoji.
    return inCategories(c, U_GC_CC_MASK | U_GC_CF_MASK);
}

std::string caselessKey(const icu::UnicodeString& text)
{
    icu::UnicodeString lower(text);
    // The root locale makes "I" become "i" under any user language. This is lower-casing, not
    // folding, so ß and ss stay different.
    lower.toLower(icu::Locale::getRoot());
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || !nfc)
        return toUtf8(lower);
    icu::UnicodeString normal = nfc->normalize(lower, status);
    return toUtf8(U_FAILURE(status) ? lower : normal);
}

icu::UnicodeString foldedKey(const icu::UnicodeString& text)
{
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* nfc = icu::Normalizer2::getNFCInstance(status);
    if (U_FAILURE(status) || !nfc) {
        icu::UnicodeString folded(text);
        return folded.foldCase(U_FOLD_CASE_DEFAULT);
    }
    icu::UnicodeString folded = nfc->normalize(text, status);
    if (U_FAILURE(status))
        folded = text;
    folded.foldCase(U_FOLD_CASE_DEFAULT);
    // ICU calls do nothing when passed a failed status, so an earlier failure must be cleared. The
    // second pass is needed because folding can leave text outside NFC.
    status = U_ZERO_ERROR;
    icu::UnicodeString normal = nfc->normalize(folded, status);
    return U_FAILURE(status) ? folded : normal;
}

icu::UnicodeString lineBreaksToSpaces(const icu::UnicodeString& text)
{
    icu::UnicodeString out(text);
    // The pair goes first, or each "\r\n" would leave its "\r" behind. A lone "\r" is kept.
    out.findAndReplace(icu::UnicodeString(u"\r\n"), icu::UnicodeString(u" "));
    out.findAndReplace(icu::UnicodeString(u"\n"), icu::UnicodeString(u" "));
    return out;
}

std::string replaceAll(std::string text, std::string_view placeholder, std::string_view value)
{
    // An empty placeholder matches at every position, so the loop would never end.
    if (placeholder.empty())
        return text;
    // The search resumes after the inserted text, so a value containing the placeholder is not
    // expanded again: "a" to "aa" turns "aba" into "aabaa".
    for (std::size_t at = text.find(placeholder); at != std::string::npos;
         at = text.find(placeholder, at + value.size()))
        text.replace(at, placeholder.size(), value);
    return text;
}

} // namespace kelvara::UnicodeText
