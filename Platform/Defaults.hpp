#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace kelvara::platform {

// One stored object of the user defaults.
using DefaultsValue = std::variant<bool, std::int64_t, double, std::string, std::vector<std::string>>;

// The application's user defaults: keys with stored objects, over a registration domain that answers for
// keys holding nothing. Registered values live for this run only and are never written.
//
// Typed reads convert an object of another kind the way user defaults do: a number read as a boolean is
// whether it is non-zero, a text read as a boolean is true when it begins with Y, y, T or t or reads as a
// non-zero number, a text read as a number is parsed ("inf", "-inf" and "nan" included), and a missing or
// unconvertible object gives false, 0, none or the empty list.
class Defaults {
public:
    virtual ~Defaults() = default;

    // The object stored under the key, ignoring the registration domain.
    virtual std::optional<DefaultsValue> storedObject(const std::string& key) const = 0;
    virtual void setObject(const std::string& key, const DefaultsValue& value) = 0;
    virtual void removeObject(const std::string& key) = 0;

    void registerDefaults(const std::map<std::string, DefaultsValue>& values);
    // The stored object, else the registered one.
    std::optional<DefaultsValue> object(const std::string& key) const;

    bool boolValue(const std::string& key) const;
    double doubleValue(const std::string& key) const;
    std::int64_t integerValue(const std::string& key) const;
    std::optional<std::string> stringValue(const std::string& key) const;
    std::optional<std::vector<std::string>> stringArrayValue(const std::string& key) const;

private:
    std::map<std::string, DefaultsValue> registered_;
};

// The conversions behind the typed reads, shared by the implementations.
namespace DefaultsConversion {
bool toBool(const DefaultsValue& value);
double toDouble(const DefaultsValue& value);
std::int64_t toInteger(const DefaultsValue& value);
std::optional<std::string> toString(const DefaultsValue& value);
// Shortest text that reads back as the same double; non-finite values as "inf", "-inf" and "nan".
std::string formatDouble(double value);
// Whole text as a double (surrounding spaces allowed); none when it is not a number.
std::optional<double> parseDouble(const std::string& text);
} // namespace DefaultsConversion

} // namespace kelvara::platform
