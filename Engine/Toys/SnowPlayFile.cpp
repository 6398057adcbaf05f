#include "Engine/Toys/SnowPlayFile.hpp"

#include "Engine/Core/JsonRead.hpp"

#include <nlohmann/json.hpp>

#include <cmath>
#include <cstdint>
#include <limits>

namespace kelvara {
namespace {

using Json = nlohmann::json;
// Written documents keep their keys in the order they are set.
using Written = nlohmann::ordered_json;

constexpr std::uint32_t maxWindowID = std::numeric_limits<std::uint32_t>::max();

// ---- Writing: each step returns false when a value cannot be written as it is.

bool putNumber(Written& object, const char* key, double value)
{
    if (!std::isfinite(value))
        return false;
    object[key] = value;
    return true;
}

bool putNumber(Written& object, const char* key, const std::optional<double>& value)
{
    return !value || putNumber(object, key, *value);
}

// {"ground":{}}, {"dock":{}} or {"window":{"_0":id}}.
bool putPlace(Written& object, const SavedSnowman::Place& place)
{
    Written inner = Written::object();
    const char* key = nullptr;
    switch (place.kind) {
    case SavedSnowman::Place::Kind::window:
        inner["_0"] = place.windowID;
        key = "window";
        break;
    case SavedSnowman::Place::Kind::dock:
        key = "dock";
        break;
    case SavedSnowman::Place::Kind::ground:
        key = "ground";
        break;
    }
    if (!key)
        return false;
    Written result = Written::object();
    result[key] = std::move(inner);
    object["place"] = std::move(result);
    return true;
}

bool putName(Written& object, const char* key, std::string_view name)
{
    if (name.empty())
        return false;
    object[key] = std::string(name);
    return true;
}

bool snowmanJson(const SavedSnowman& snowman, Written& out)
{
    out = Written::object();
    if (!putPlace(out, snowman.place) || !putNumber(out, "x", snowman.x)
        || !putNumber(out, "offset", snowman.offset))
        return false;
    Written radii = Written::array();
    for (const double radius : snowman.radii) {
        if (!std::isfinite(radius))
            return false;
        radii.push_back(radius);
    }
    out["radii"] = std::move(radii);
    if (!putNumber(out, "facing", snowman.facing) || !putNumber(out, "windowWidth", snowman.windowWidth))
        return false;
    return !snowman.hat || putName(out, "hat", hatName(*snowman.hat));
}

bool treeJson(const SavedTree& tree, Written& out)
{
    out = Written::object();
    if (!putPlace(out, tree.place) || !putNumber(out, "x", tree.x) || !putNumber(out, "offset", tree.offset)
        || !putNumber(out, "windowWidth", tree.windowWidth) || !putName(out, "size", toString(tree.size))
        || !putNumber(out, "height", tree.height))
        return false;
    if (tree.behindDock)
        out["behindDock"] = *tree.behindDock;
    if (tree.topper && !putName(out, "topper", toString(*tree.topper)))
        return false;
    out["ornaments"] = tree.ornaments;
    out["seed"] = tree.seed;
    return true;
}

template <typename Item, typename Encode>
bool sectionJson(const std::map<std::string, std::vector<Item>>& lists, Encode encode, Written& out)
{
    out = Written::object();
    for (const auto& [key, items] : lists) {
        Written list = Written::array();
        for (const Item& item : items) {
            Written element;
            if (!encode(item, element))
                return false;
            list.push_back(std::move(element));
        }
        out[key] = std::move(list);
    }
    return true;
}

// ---- Reading: an item that fails any check is none; nothing here throws.

const Json* member(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it == object.end() ? nullptr : &*it;
}

bool isAbsent(const Json* value)
{
    return !value || value->is_null();
}

// A JSON number as a finite double. The parser already refuses numbers beyond a double's range; the
// check keeps what is read writable whatever the parser does.
std::optional<double> number(const Json* value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    const double result = value->get<double>();
    if (!std::isfinite(result))
        return std::nullopt;
    return result;
}

// Absent or null: an empty value; anything but a finite number: false.
bool optionalNumber(const Json* value, std::optional<double>& out)
{
    if (isAbsent(value))
        return true;
    out = number(value);
    return out.has_value();
}

// A JSON integer (never a number with a fraction part or an exponent) within [low, high].
std::optional<std::int64_t> integer(const Json* value, std::int64_t low, std::int64_t high)
{
    if (!value || !value->is_number_integer())
        return std::nullopt;
    if (value->is_number_unsigned()) {
        const auto unsignedValue = value->get<std::uint64_t>();
        if (high < 0 || unsignedValue > static_cast<std::uint64_t>(high))
            return std::nullopt;
        const auto result = static_cast<std::int64_t>(unsignedValue);
        return result >= low ? std::optional(result) : std::nullopt;
    }
    const auto result = value->get<std::int64_t>();
    return result >= low && result <= high ? std::optional(result) : std::nullopt;
}

// A string member that one of `named` accepts; absent or null gives an empty value, anything else false.
template <typename Enum>
bool optionalName(const Json* value, std::optional<Enum> (*named)(std::string_view), std::optional<Enum>& out)
{
    if (isAbsent(value))
        return true;
    if (!value->is_string())
        return false;
    out = named(value->get_ref<const std::string&>());
    return out.has_value();
}

// An object holding exactly one of "ground", "dock" and "window" (other keys are ignored), whose value
// is an object; a window's holds its id as "_0".
std::optional<SavedSnowman::Place> readPlace(const Json* value)
{
    if (!value || !value->is_object())
        return std::nullopt;
    const Json* ground = member(*value, "ground");
    const Json* dock = member(*value, "dock");
    const Json* window = member(*value, "window");
    if ((ground != nullptr) + (dock != nullptr) + (window != nullptr) != 1)
        return std::nullopt;
    if (ground)
        return ground->is_object() ? std::optional(SavedSnowman::Place::ground()) : std::nullopt;
    if (dock)
        return dock->is_object() ? std::optional(SavedSnowman::Place::dock()) : std::nullopt;
    if (!window->is_object())
        return std::nullopt;
    const auto id = integer(member(*window, "_0"), 0, static_cast<std::int64_t>(maxWindowID));
    if (!id)
        return std::nullopt;
    return SavedSnowman::Place::window(static_cast<std::uint32_t>(*id));
}

// What snowmen and trees share: where they stand. None when the item is not an object or any of it
// fails to decode.
struct Standing {
    SavedSnowman::Place place;
    double x = 0;
    double offset = 0;
    std::optional<double> windowWidth;
};

std::optional<Standing> readStanding(const Json& value)
{
    if (!value.is_object())
        return std::nullopt;
    const auto place = readPlace(member(value, "place"));
    const auto x = number(member(value, "x"));
    const auto offset = number(member(value, "offset"));
    if (!place || !x || !offset)
        return std::nullopt;
    Standing standing { *place, *x, *offset, std::nullopt };
    if (!optionalNumber(member(value, "windowWidth"), standing.windowWidth))
        return std::nullopt;
    return standing;
}

template <typename Item> void setStanding(const Standing& standing, Item& item)
{
    item.place = standing.place;
    item.x = standing.x;
    item.offset = standing.offset;
    item.windowWidth = standing.windowWidth;
}

std::optional<SavedSnowman> readSnowman(const Json& value)
{
    const auto standing = readStanding(value);
    if (!standing)
        return std::nullopt;
    const auto facing = number(member(value, "facing"));
    const Json* radii = member(value, "radii");
    if (!facing || !radii || !radii->is_array())
        return std::nullopt;
    SavedSnowman snowman;
    setStanding(*standing, snowman);
    snowman.facing = *facing;
    snowman.radii.reserve(radii->size());
    for (const Json& radius : *radii) {
        const auto r = number(&radius);
        if (!r)
            return std::nullopt;
        snowman.radii.push_back(*r);
    }
    if (!optionalName(member(value, "hat"), hatNamed, snowman.hat))
        return std::nullopt;
    return snowman;
}

std::optional<SavedTree> readTree(const Json& value)
{
    const auto standing = readStanding(value);
    if (!standing)
        return std::nullopt;
    const Json* sizeValue = member(value, "size");
    const auto size = sizeValue && sizeValue->is_string()
        ? treeSizeFromString(sizeValue->get_ref<const std::string&>())
        : std::nullopt;
    const auto ornaments = integer(
        member(value, "ornaments"), std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
    const auto seed = integer(member(value, "seed"), 0, static_cast<std::int64_t>(maxWindowID));
    if (!size || !ornaments || !seed)
        return std::nullopt;
    SavedTree tree;
    setStanding(*standing, tree);
    tree.size = *size;
    tree.ornaments = static_cast<int>(*ornaments);
    tree.seed = static_cast<std::uint32_t>(*seed);
    const Json* behindDock = member(value, "behindDock");
    if (!isAbsent(behindDock)) {
        if (!behindDock->is_boolean())
            return std::nullopt;
        tree.behindDock = behindDock->get<bool>();
    }
    if (!optionalNumber(member(value, "height"), tree.height)
        || !optionalName(member(value, "topper"), treeTopperFromString, tree.topper))
        return std::nullopt;
    return tree;
}

// A version is an integer; anything else (a fraction, a string, null) names none.
bool isNewer(const Json* version)
{
    if (!version || !version->is_number_integer())
        return false;
    if (version->is_number_unsigned())
        return version->get<std::uint64_t>() > static_cast<std::uint64_t>(SnowPlayFile::currentVersion);
    return version->get<std::int64_t>() > SnowPlayFile::currentVersion;
}

// One section ("displays" or "trees"): screen key → list. A section that is not an object counts once;
// a key whose value is not a list counts once; every element that does not decode counts once. Keys
// left without a readable item are dropped.
template <typename Item, typename Decode>
void readSection(const Json& document, const char* key, Decode decode,
    std::map<std::string, std::vector<Item>>& out, int& skipped)
{
    const Json* section = member(document, key);
    if (isAbsent(section))
        return;
    if (!section->is_object()) {
        ++skipped;
        return;
    }
    for (const auto& [screen, list] : section->items()) {
        if (!list.is_array()) {
            ++skipped;
            continue;
        }
        std::vector<Item> items;
        for (const Json& element : list) {
            if (std::optional<Item> item = decode(element))
                items.push_back(std::move(*item));
            else
                ++skipped;
        }
        if (!items.empty())
            out[screen] = std::move(items);
    }
}

} // namespace

std::optional<std::string> SnowPlayFile::encoded() const
{
    try {
        Written document = Written::object();
        document["version"] = currentVersion;
        Written section;
        if (!sectionJson(displays, snowmanJson, section))
            return std::nullopt;
        document["displays"] = std::move(section);
        if (!trees.empty()) {
            if (!sectionJson(trees, treeJson, section))
                return std::nullopt;
            document["trees"] = std::move(section);
        }
        // Strict: a key that is not UTF-8 fails the encoding instead of being changed.
        return document.dump(-1, ' ', false, Written::error_handler_t::strict);
    } catch (...) {
        return std::nullopt;
    }
}

SnowPlayFile::ReadResult SnowPlayFile::read(std::optional<std::string_view> data)
{
    ReadResult result;
    if (!data)
        return result;
    result.kind = ReadResult::Kind::unreadable;
    if (data->size() > maxBytes)
        return result;
    try {
        const std::optional<Json> document = JsonRead::parse(*data);
        if (!document || !document->is_object())
            return result;
        SnowPlayFile file;
        int skipped = 0;
        readSection(*document, "displays", readSnowman, file.displays, skipped);
        readSection(*document, "trees", readTree, file.trees, skipped);
        result.kind = ReadResult::Kind::read;
        result.file = std::move(file);
        result.skipped = skipped;
        result.newer = isNewer(member(*document, "version"));
        return result;
    } catch (...) {
        // Only running out of memory gets here.
        return ReadResult { ReadResult::Kind::unreadable, {}, 0, false };
    }
}

} // namespace kelvara
