/*
 * Turns JSON text into values and copies typed members out of them, reporting trouble through a
 * bool and a message. The readers look a member up with find(), test its type before converting
 * it, and build their messages through fail() or in the same "key: problem" form. A decoder can
 * return at the first false and use at() to add the place of the enclosing array element.
 */
#include "Engine/Core/JsonRead.hpp"

#include <cmath>
#include <limits>

namespace kelvara::JsonRead {
namespace {

// The member, or null when the object lacks it.
const Json* find(const Json& object, const char* key)
{
    // On a value that is not an object, find() gives end(), so the member counts as missing. The
    // pointer refers into `object` and holds only while that stays alive and unchanged.
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool fail(std::string& error, const char* key, const char* problem)
{
    error = std::string(key) + ": " + problem;
    return false;
}

// A required array whose every item passes `isElement`.
template <typename Element, typename Convert>
bool requiredArray(const Json& object, const char* key, std::vector<Element>& out, std::string& error,
    const char* elementKind, bool (Json::*isElement)() const noexcept, Convert convert)
{
    const Json* member = find(object, key);
    if (!member || member->is_null())
        return fail(error, key, "missing");
    if (!member->is_array())
        return fail(error, key, "not an array");
    // Cleared only once the member is known to be an array, so a missing one leaves `out` as it
    // was. A bad item further on leaves the items before it in `out`.
    out.clear();
    out.reserve(member->size());
    for (const Json& item : *member) {
        // The test must come before convert(), since get_ref() throws on a value of another type.
        if (!(item.*isElement)()) {
            error = std::string(key) + ": holds something that is not " + elementKind;
            return false;
        }
        out.push_back(convert(item));
    }
    return true;
}

} // namespace

std::optional<Json> parse(std::string_view text)
{
    try {
        // With exceptions turned off, malformed text yields a discarded value; the catch covers
        // other failures, such as running out of memory.
        Json value = Json::parse(text.begin(), text.end(), nullptr, false);
        if (value.is_discarded())
            return std::nullopt;
        return value;
    } catch (...) {
        return std::nullopt;
    }
}

std::string write(const Json& value)
{
    try {
        return value.dump(2, ' ', false, Json::error_handler_t::replace);
    } catch (...) {
        return {};
    }
}

bool requiredString(const Json& object, const char* key, std::string& out, std::string& error)
{
    const Json* member = find(object, key);
    if (!member || member->is_null())
        return fail(error, key, "missing");
    if (!member->is_string())
        return fail(error, key, "not a string");
    out = member->get_ref<const std::string&>();
    return true;
}

bool optionalString(const Json& object, const char* key, std::optional<std::string>& out, std::string& error)
{
    const Json* member = find(object, key);
    if (!member || member->is_null()) {
        // Absence clears the old value here, whereas the optional number readers leave `out`
        // untouched.
        out.reset();
        return true;
    }
    if (!member->is_string())
        return fail(error, key, "not a string");
    out = member->get_ref<const std::string&>();
    return true;
}

bool requiredNumber(const Json& object, const char* key, double& out, std::string& error)
{
    const Json* member = find(object, key);
    // Absence has to be refused here because optionalNumber() accepts it; the type check is left
    // to that call.
    if (!member || member->is_null())
        return fail(error, key, "missing");
    return optionalNumber(object, key, out, error);
}

bool optionalNumber(const Json& object, const char* key, double& out, std::string& error)
{
    const Json* member = find(object, key);
    if (!member || member->is_null())
        return true;
    if (!member->is_number())
        return fail(error, key, "not a number");
    out = member->get<double>();
    return true;
}

bool optionalInteger(const Json& object, const char* key, int& out, std::string& error)
{
    const Json* member = find(object, key);
    if (!member || member->is_null())
        return true;
    if (member->is_number_integer()) {
        // Unsigned values are compared as unsigned first: 18446744073709551615 read as int64 would
        // become -1 and pass the range check.
        if (member->is_number_unsigned()) {
            const auto value = member->get<std::uint64_t>();
            if (value > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
                return fail(error, key, "out of range");
            out = static_cast<int>(value);
            return true;
        }
        const auto value = member->get<std::int64_t>();
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
            return fail(error, key, "out of range");
        out = static_cast<int>(value);
        return true;
    }
    if (!member->is_number())
        return fail(error, key, "not a number");
    const double value = member->get<double>();
    // Whole numbers in floating form are accepted: 3.0 gives 3, while 2.5 is refused.
    if (std::trunc(value) != value)
        return fail(error, key, "not an integer");
    // Must precede the cast, which is undefined for a value outside int, such as 1e20.
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return fail(error, key, "out of range");
    out = static_cast<int>(value);
    return true;
}

bool requiredStrings(const Json& object, const char* key, std::vector<std::string>& out, std::string& error)
{
    return requiredArray(object, key, out, error, "a string", &Json::is_string,
        [](const Json& item) { return item.get_ref<const std::string&>(); });
}

bool requiredNumbers(const Json& object, const char* key, std::vector<double>& out, std::string& error)
{
    return requiredArray(object, key, out, error, "a number", &Json::is_number,
        [](const Json& item) { return item.get<double>(); });
}

std::string at(const char* arrayName, std::size_t index, const std::string& error)
{
    // at("parts", 3, "name: missing") gives "parts[3].name: missing".
    return std::string(arrayName) + "[" + std::to_string(index) + "]." + error;
}

} // namespace kelvara::JsonRead
