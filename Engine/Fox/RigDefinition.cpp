/*
 * Turns a rig's JSON text into a RigDefinition and back, and converts motion channels to and from
 * their names. Decoding runs in stages: parse, read each field, then check the structure. The
 * first failure stops it and becomes the error message, with array elements reported by their key
 * and index. The small read functions return false and fill the error text, while the structural
 * checks return a problem or nothing.
 */
#include "Engine/Fox/RigDefinition.hpp"

#include "Engine/Core/JsonRead.hpp"

#include <cmath>
#include <set>

namespace kelvara {
namespace {

using JsonRead::Json;

// The order must match the MotionChannel values, because toString and fromString cast between
// position and value. A missing name would leave a null pointer at the end for fromString to
// compare with.
constexpr std::array<const char*, MotionChannels::count> channelNames
    = { "body", "head", "tail1", "tail2", "tail3", "frontNearUpper", "frontNearLower", "frontFarUpper",
          "frontFarLower", "backNearUpper", "backNearLower", "backFarUpper", "backFarLower", "bob" };

// True means no error, not that a motion was found: an absent name leaves out empty and still
// succeeds, while an unknown name fails.
bool readMotion(const Json& object, std::optional<MotionChannel>& out, std::string& error)
{
    std::optional<std::string> name;
    if (!JsonRead::optionalString(object, "motion", name, error))
        return false;
    out.reset();
    if (!name)
        return true;
    out = MotionChannels::fromString(*name);
    if (!out) {
        error = "motion: no channel is named \"" + *name + "\"";
        return false;
    }
    return true;
}

bool readPart(const Json& item, RigDefinition::Part& part, std::string& error)
{
    if (!item.is_object()) {
        error = "not an object";
        return false;
    }
    // The chain stops at the first field that fails, so the error speaks of that one. The part may
    // then be half filled, which is harmless because readArray drops it.
    return JsonRead::requiredString(item, "name", part.name, error)
        && JsonRead::requiredString(item, "image", part.image, error)
        && JsonRead::requiredNumbers(item, "size", part.size, error)
        && JsonRead::requiredNumbers(item, "anchor", part.anchor, error)
        && JsonRead::requiredNumbers(item, "at", part.at, error)
        && JsonRead::requiredNumber(item, "scale", part.scale, error)
        && JsonRead::optionalNumber(item, "angle", part.angle, error)
        && JsonRead::optionalInteger(item, "z", part.z, error)
        && JsonRead::optionalNumber(item, "shade", part.shade, error)
        && JsonRead::optionalString(item, "parent", part.parent, error)
        && readMotion(item, part.motion, error);
}

// Unlike a part, a pose has no optional fields, so each one must be present.
bool readPose(const Json& item, RigDefinition::Pose& pose, std::string& error)
{
    if (!item.is_object()) {
        error = "not an object";
        return false;
    }
    return JsonRead::requiredString(item, "name", pose.name, error)
        && JsonRead::requiredString(item, "image", pose.image, error)
        && JsonRead::requiredNumbers(item, "size", pose.size, error)
        && JsonRead::requiredNumbers(item, "anchor", pose.anchor, error)
        && JsonRead::requiredNumber(item, "scale", pose.scale, error);
}

// Reads the array member `key` element by element; absent or null is allowed only when optional.
template <typename Element, typename ReadElement>
bool readArray(const Json& object, const char* key, bool required, std::vector<Element>& out,
    std::string& error, ReadElement readElement)
{
    // Cleared first, so an optional array that is absent gives an empty list and not old contents.
    out.clear();
    const auto member = object.find(key);
    if (member == object.end() || member->is_null()) {
        if (required)
            error = std::string(key) + ": missing";
        return !required;
    }
    if (!member->is_array()) {
        error = std::string(key) + ": not an array";
        return false;
    }
    out.reserve(member->size());
    for (std::size_t i = 0; i < member->size(); ++i) {
        Element element;
        std::string elementError;
        // The reader knows only its own element; the key and index are added here, so the message
        // tells which one is bad.
        if (!readElement((*member)[i], element, elementError)) {
            error = JsonRead::at(key, i, elementError);
            return false;
        }
        out.push_back(std::move(element));
    }
    return true;
}

// Returns a problem, so an empty result is the good case. Extra numbers are accepted: three pass,
// one does not.
std::optional<std::string> pairProblem(const char* place, const std::vector<double>& pair)
{
    if (pair.size() < 2)
        return std::string(place) + ": needs two numbers";
    return std::nullopt;
}

} // namespace

// Built once, on the first call. It counts from 0 to count - 1, so the enum's values must run
// without gaps.
const std::array<MotionChannel, MotionChannels::count>& MotionChannels::allCases()
{
    static const std::array<MotionChannel, count> cases = [] {
        std::array<MotionChannel, count> all {};
        for (int i = 0; i < count; ++i)
            all[static_cast<std::size_t>(i)] = static_cast<MotionChannel>(i);
        return all;
    }();
    return cases;
}

const char* MotionChannels::toString(MotionChannel channel)
{
    // at() throws std::out_of_range for a value outside the table instead of reading past it.
    return channelNames.at(static_cast<std::size_t>(index(channel)));
}

// The match is exact, including case: "tail1" is found and "Tail1" is not.
std::optional<MotionChannel> MotionChannels::fromString(std::string_view text)
{
    for (std::size_t i = 0; i < channelNames.size(); ++i) {
        if (text == channelNames[i])
            return static_cast<MotionChannel>(i);
    }
    return std::nullopt;
}

// Scales about the anchor, so the anchor point ends up at the origin. With scale 0.5,
// pixelsPerPoint 2 and anchor 40, 80, s is 0.25 and the offsets are -10 and -20. pixelsPerPoint
// must not be 0.
Affine RigDefinition::Pose::transform(double pixelsPerPoint) const
{
    const double s = scale / pixelsPerPoint;
    // A missing coordinate counts as 0, so a pose that has not been through structuralProblem can
    // still be used here.
    const double anchorX = anchor.size() > 0 ? anchor[0] : 0;
    const double anchorY = anchor.size() > 1 ? anchor[1] : 0;
    return { s, 0, 0, s, -s * anchorX, -s * anchorY };
}

// Reports the first problem found, or nothing when the definition passes. It needs no JSON, so it
// works on a definition built in code too.
std::optional<std::string> RigDocument::structuralProblem(const RigDefinition& definition)
{
    if (auto problem = pairProblem("ground", definition.ground))
        return problem;
    // The isfinite test is needed for NaN, which would slip through the comparison with 0.
    if (!std::isfinite(definition.rigPixelsPerPoint) || definition.rigPixelsPerPoint <= 0)
        return std::string("rigPixelsPerPoint: must be a positive number");
    std::set<std::string> names;
    for (std::size_t i = 0; i < definition.parts.size(); ++i) {
        const RigDefinition::Part& part = definition.parts[i];
        // Pairs each field's name with a pointer to its numbers, so one loop checks them all
        // without copying the vectors.
        for (auto [place, pair] : { std::pair { "size", &part.size }, std::pair { "anchor", &part.anchor },
                 std::pair { "at", &part.at } }) {
            if (auto problem = pairProblem(place, *pair))
                return JsonRead::at("parts", i, *problem);
        }
        // insert reports false for a name already in the set, so the later part is blamed: a name
        // at indexes 0 and 3 is reported at 3.
        if (!names.insert(part.name).second)
            return JsonRead::at("parts", i, "name: \"" + part.name + "\" is used twice");
    }
    for (std::size_t i = 0; i < definition.poses.size(); ++i) {
        const RigDefinition::Pose& pose = definition.poses[i];
        for (auto [place, pair] :
            { std::pair { "size", &pose.size }, std::pair { "anchor", &pose.anchor } }) {
            if (auto problem = pairProblem(place, *pair))
                return JsonRead::at("poses", i, *problem);
        }
    }
    return std::nullopt;
}

// The result holds either a definition with an empty error or no definition and a message, so
// callers should test the definition before using it.
RigDecoding RigDocument::decode(std::string_view json)
{
    try {
        const std::optional<Json> document = JsonRead::parse(json);
        if (!document)
            return { std::nullopt, "not valid JSON" };
        if (!document->is_object())
            return { std::nullopt, "not a JSON object" };
        RigDefinition definition;
        std::string error;
        // Parts are required, though the array may be empty; poses may be left out altogether.
        const bool read = JsonRead::requiredNumbers(*document, "ground", definition.ground, error)
            && JsonRead::requiredNumber(*document, "rigPixelsPerPoint", definition.rigPixelsPerPoint, error)
            && readArray(*document, "parts", true, definition.parts, error, readPart)
            && readArray(*document, "poses", false, definition.poses, error, readPose);
        if (!read)
            return { std::nullopt, error };
        // Runs only after all fields were read, since it looks at the vectors' lengths and
        // compares names across parts.
        if (std::optional<std::string> problem = structuralProblem(definition))
            return { std::nullopt, *problem };
        // Exceptions thrown while reading also end as an ordinary error result, so callers handle
        // bad input in one way.
        return { std::move(definition), {} };
    } catch (...) {
        return { std::nullopt, "unreadable document" };
    }
}

// Writes the same keys that decode reads, so the two must change together. Unlike decode it
// catches nothing: a motion outside the channel table throws to the caller.
std::string RigDocument::encode(const RigDefinition& definition)
{
    Json parts = Json::array();
    for (const RigDefinition::Part& part : definition.parts) {
        Json object = { { "name", part.name }, { "image", part.image }, { "size", part.size },
            { "anchor", part.anchor }, { "at", part.at }, { "scale", part.scale }, { "angle", part.angle },
            { "z", part.z }, { "shade", part.shade } };
        // An unset parent or motion is left out of the object, which decode reads back as unset.
        if (part.parent)
            object["parent"] = *part.parent;
        if (part.motion)
            object["motion"] = MotionChannels::toString(*part.motion);
        parts.push_back(std::move(object));
    }
    Json poses = Json::array();
    for (const RigDefinition::Pose& pose : definition.poses) {
        poses.push_back({ { "name", pose.name }, { "image", pose.image }, { "size", pose.size },
            { "anchor", pose.anchor }, { "scale", pose.scale } });
    }
    // Poses are written even when there are none, as an empty array, which decode accepts just
    // like a missing one.
    const Json document
        = { { "ground", definition.ground }, { "rigPixelsPerPoint", definition.rigPixelsPerPoint },
              { "parts", std::move(parts) }, { "poses", std::move(poses) } };
    return JsonRead::write(document);
}

} // namespace kelvara
