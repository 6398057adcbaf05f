#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Sending a snow card by e-mail: reading the address field, checking each address, and the mailto:
// link used when no mail composer is at hand. Text is UTF-8; lengths count user-perceived characters.
namespace kelvara::SnowCardEmail {

inline constexpr int maxRecipients = 10;
inline constexpr int fieldLimit = 600;

struct Parsed {
    std::vector<std::string> valid; // as typed, each address once regardless of letter case
    std::vector<std::string> invalid; // every other piece, repeats included

    bool tooMany() const { return valid.size() > static_cast<std::size_t>(maxRecipients); }
    bool isAcceptable() const { return invalid.empty() && !tooMany(); }

    bool operator==(const Parsed&) const = default;
};

// Splits at white space, line breaks, "," and ";", and sorts the pieces into valid and invalid.
Parsed parse(std::string_view text);

bool isValidAddress(std::string_view address);

// "mailto:" + recipients + "?subject=" + subject + "&body=" + body, percent-encoded as UTF-8 bytes;
// "@" stays as it is in the recipients. None when the subject or body is not valid UTF-8.
std::optional<std::string> mailtoURL(
    const std::vector<std::string>& recipients, std::string_view subject, std::string_view body);

} // namespace kelvara::SnowCardEmail
