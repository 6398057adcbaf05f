#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Strict, exception-free reading of JSON members for the model's document decoders. Each reader
// returns false and leaves a message naming the key in `error` when the member is missing (for a
// required key) or has the wrong type. Optional members that are absent or null keep their default.
namespace kelvara::JsonRead {

using Json = nlohmann::json;

// Parses UTF-8 JSON; none when malformed.
std::optional<Json> parse(std::string_view text);

// Writes JSON as UTF-8; text that is not valid UTF-8 is written with replacement characters.
std::string write(const Json& value);

bool requiredString(const Json& object, const char* key, std::string& out, std::string& error);
bool optionalString(const Json& object, const char* key, std::optional<std::string>& out, std::string& error);
bool requiredNumber(const Json& object, const char* key, double& out, std::string& error);
bool optionalNumber(const Json& object, const char* key, double& out, std::string& error);
// An integer: a JSON number with no fractional part that fits an int.
bool optionalInteger(const Json& object, const char* key, int& out, std::string& error);
bool requiredStrings(const Json& object, const char* key, std::vector<std::string>& out, std::string& error);
bool requiredNumbers(const Json& object, const char* key, std::vector<double>& out, std::string& error);

// Prefixes an element's place ("parts[3]") to a message from the readers above.
std::string at(const char* arrayName, std::size_t index, const std::string& error);

} // namespace kelvara::JsonRead
