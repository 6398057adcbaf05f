/*
 * Looks up settings and converts them between kinds. Each typed read goes through object(), which
 * asks the implementation's store first and the registered values second, then hands what it finds
 * to DefaultsConversion. Numbers in texts are read strictly by parseDouble and leniently by
 * leadingNumber, which tries the strict reading first. Whole numbers made from doubles or texts
 * pass through saturatedInteger, so no out-of-range cast takes place.
 */
#include "Platform/Defaults.hpp"

#include <charconv>
#include <cmath>
#include <limits>

namespace kelvara::platform {

namespace DefaultsConversion {

namespace {

// The result is a view into the caller's characters, so it must not outlive them. Text of nothing
// but spaces, tabs and line ends gives an empty view.
std::string_view trimmed(std::string_view text)
{
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

// The leading number of a text, as user defaults read numbers out of texts ("12px" is 12, "x" is 0).
double leadingNumber(const std::string& text)
{
    std::string_view rest = trimmed(text);
    // The strict reading fails on "12px" because of the tail; the prefix reading below then stops
    // at the p and gives 12.
    if (const auto whole = parseDouble(std::string(rest)))
        return *whole;
    // from_chars accepts a minus sign but no plus.
    if (!rest.empty() && rest.front() == '+')
        rest.remove_prefix(1);
    double value = 0.0;
    // The error is not needed: when no number is found, from_chars leaves value at 0.
    std::from_chars(rest.data(), rest.data() + rest.size(), value);
    return value;
}

// Drops the fraction towards zero, so -2.7 becomes -2. Infinities and nan give 0, not a limit.
std::int64_t saturatedInteger(double value)
{
    if (!std::isfinite(value))
        return 0;
    // Just below 2^63 (about 9.223e18), since casting a double beyond the integer's range is
    // undefined. Anything from here on goes to the limit.
    constexpr double limit = 9.2e18;
    if (value >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

} // namespace

std::optional<double> parseDouble(const std::string& text)
{
    std::string_view rest = trimmed(text);
    if (rest.empty())
        return std::nullopt;
    bool negative = false;
    std::string_view unsignedPart = rest;
    if (rest.front() == '-' || rest.front() == '+') {
        negative = rest.front() == '-';
        unsignedPart.remove_prefix(1);
    }
    if (unsignedPart == "inf" || unsignedPart == "infinity")
        return negative ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
    if (unsignedPart == "nan")
        return std::numeric_limits<double>::quiet_NaN();
    if (rest.front() == '+')
        rest.remove_prefix(1);
    double value = 0.0;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), value);
    // Both checks matter: the error catches text without a number or out of range such as "1e999",
    // the end catches a tail as in "12px".
    if (error != std::errc() || end != rest.data() + rest.size())
        return std::nullopt;
    return value;
}

std::string formatDouble(double value)
{
    if (std::isnan(value))
        return "nan";
    if (std::isinf(value))
        return value > 0 ? "inf" : "-inf";
    // The shortest form of a double needs at most 24 characters, as in "-2.2250738585072014e-308".
    // No terminator is written, so the length comes from end.
    char buffer[32];
    const auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    if (error != std::errc())
        return "0";
    return std::string(buffer, end);
}

bool toBool(const DefaultsValue& value)
{
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag;
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return *integer != 0;
    if (const auto* number = std::get_if<double>(&value))
        return *number != 0.0;
    if (const auto* text = std::get_if<std::string>(&value)) {
        const std::string_view rest = trimmed(*text);
        if (!rest.empty()
            && (rest.front() == 'Y' || rest.front() == 'y' || rest.front() == 'T' || rest.front() == 't'))
            return true;
        // "no" has no leading number and is false; "3 items" is true.
        return saturatedInteger(leadingNumber(*text)) != 0;
    }
    return false;
}

double toDouble(const DefaultsValue& value)
{
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag ? 1.0 : 0.0;
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return static_cast<double>(*integer);
    if (const auto* number = std::get_if<double>(&value))
        return *number;
    if (const auto* text = std::get_if<std::string>(&value))
        return leadingNumber(*text);
    // Only a list of texts gets this far.
    return 0.0;
}

std::int64_t toInteger(const DefaultsValue& value)
{
    // Returned directly because a double cannot hold each integer above 2^53; 9007199254740993
    // would come back one lower.
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return *integer;
    return saturatedInteger(toDouble(value));
}

// A list has no text form and gives none; booleans become "1" or "0".
std::optional<std::string> toString(const DefaultsValue& value)
{
    if (const auto* text = std::get_if<std::string>(&value))
        return *text;
    if (const auto* flag = std::get_if<bool>(&value))
        return std::string(*flag ? "1" : "0");
    if (const auto* integer = std::get_if<std::int64_t>(&value))
        return std::to_string(*integer);
    if (const auto* number = std::get_if<double>(&value))
        return formatDouble(*number);
    return std::nullopt;
}

} // namespace DefaultsConversion

// Repeated calls add up: a key named again takes the newer value, the others stay.
void Defaults::registerDefaults(const std::map<std::string, DefaultsValue>& values)
{
    for (const auto& [key, value] : values)
        registered_.insert_or_assign(key, value);
}

std::optional<DefaultsValue> Defaults::object(const std::string& key) const
{
    // A stored object hides the registered one even if its kind does not suit the read: a stored
    // list read as a boolean is false, whatever was registered.
    if (auto stored = storedObject(key))
        return stored;
    const auto registered = registered_.find(key);
    if (registered == registered_.end())
        return std::nullopt;
    return registered->second;
}

bool Defaults::boolValue(const std::string& key) const
{
    const auto value = object(key);
    return value ? DefaultsConversion::toBool(*value) : false;
}

double Defaults::doubleValue(const std::string& key) const
{
    const auto value = object(key);
    return value ? DefaultsConversion::toDouble(*value) : 0.0;
}

std::int64_t Defaults::integerValue(const std::string& key) const
{
    const auto value = object(key);
    return value ? DefaultsConversion::toInteger(*value) : 0;
}

std::optional<std::string> Defaults::stringValue(const std::string& key) const
{
    const auto value = object(key);
    if (!value)
        return std::nullopt;
    return DefaultsConversion::toString(*value);
}

std::optional<std::vector<std::string>> Defaults::stringArrayValue(const std::string& key) const
{
    const auto value = object(key);
    if (!value)
        return std::nullopt;
    // No conversion here: a single text is not turned into a list of one.
    if (const auto* list = std::get_if<std::vector<std::string>>(&*value))
        return *list;
    return std::nullopt;
}

} // namespace kelvara::platform
