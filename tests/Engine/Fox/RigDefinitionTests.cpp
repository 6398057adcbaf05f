/*
 * Checks how a fox rig is read from JSON and written back, and that motion channels keep their
 * slots. Decoding gives an optional definition and an error text: a good document fills the
 * definition, and a broken one leaves it empty and says why. The round trip compares values, not
 * text, because the encoder writes some defaults that the source left out. The last test ties the
 * number, order and names of the channels together.
 */
#include "Engine/Fox/RigDefinition.hpp"

#include <gtest/gtest.h>

#include <string>

namespace kelvara {
namespace {

// The parts differ on purpose. The body leaves out angle, z, shade and parent and has a third size
// number. The tail sets them all and adds a key the rig does not know. The ear has a null angle, a
// whole z written as 2.0 and a parent that does not exist.
constexpr const char* minimalRig = R"({
  "ground": [100, 200],
  "rigPixelsPerPoint": 2,
  "parts": [
    {"name": "body", "image": "fox-body", "size": [120, 60, 9], "anchor": [60, 30], "at": [100, 150],
     "scale": 1, "motion": "body"},
    {"name": "tail", "image": "fox-tail", "size": [40, 20], "anchor": [0, 10], "at": [40, 140],
     "scale": 0.5, "angle": -10, "z": -1, "shade": 0.8, "parent": "body", "motion": "tail1", "note": "fluffy"},
    {"name": "ear", "image": "fox-ear", "size": [10, 10], "anchor": [5, 5], "at": [1, 2], "scale": 1,
     "z": 2.0, "parent": "hat", "angle": null}
  ]
})";

// A failed decode is recorded with its error text, and an empty rig is returned so that the test
// can go on. Callers that index into the parts must check their number first.
RigDefinition decodeOrFail(const std::string& json)
{
    const RigDecoding decoded = RigDocument::decode(json);
    EXPECT_TRUE(decoded.definition.has_value()) << decoded.error;
    return decoded.definition.value_or(RigDefinition {});
}

TEST(RigDefinition, DecodesWithDefaults)
{
    const RigDefinition rig = decodeOrFail(minimalRig);
    EXPECT_EQ(rig.ground, (std::vector<double> { 100, 200 }));
    EXPECT_EQ(rig.rigPixelsPerPoint, 2);
    EXPECT_TRUE(rig.poses.empty()) << "no poses key means none";
    // This has to stop the test on failure, because the lines below index three parts.
    ASSERT_EQ(rig.parts.size(), 3u);
    const RigDefinition::Part& body = rig.parts[0];
    EXPECT_EQ(body.angle, 0);
    EXPECT_EQ(body.z, 0);
    EXPECT_EQ(body.shade, 1.0);
    EXPECT_FALSE(body.parent.has_value());
    EXPECT_EQ(body.motion, MotionChannel::body);
    EXPECT_EQ(body.size, (std::vector<double> { 120, 60, 9 })) << "further numbers are kept but never used";
    const RigDefinition::Part& tail = rig.parts[1];
    EXPECT_EQ(tail.angle, -10);
    EXPECT_EQ(tail.z, -1);
    EXPECT_EQ(tail.shade, 0.8);
    EXPECT_EQ(tail.parent, "body");
    EXPECT_EQ(tail.motion, MotionChannel::tail1);
    EXPECT_EQ(rig.parts[2].z, 2) << "a whole number written with a point is an integer";
    EXPECT_EQ(rig.parts[2].parent, "hat") << "an unknown parent is not an error";
}

TEST(RigDefinition, RefusesBrokenDocuments)
{
    // The closing brace is left off so that a case can add one more key before it closes the part.
    const std::string part = R"({"name":"a","image":"a","size":[1,1],"anchor":[0,0],"at":[0,0],"scale":1)";
    // The extra text goes behind the parts array, inside the outer object, so it has to begin with
    // a comma.
    const auto rigWith = [](const std::string& parts, const std::string& extra = "") {
        return R"({"ground":[0,0],"rigPixelsPerPoint":1,"parts":[)" + parts + "]" + extra + "}";
    };
    // Each case spoils a document in one way and carries a label for the failure message. Together
    // they set the limits: number lists need at least two numbers, z must be whole and fit its
    // integer, part names must be unique, and rigPixelsPerPoint must be there and not zero. An
    // absent poses key is fine, but one that is not an array is refused.
    const std::pair<std::string, std::string> cases[] = {
        { "unknown motion", rigWith(part + R"(,"motion":"wag"})") },
        { "fractional z", rigWith(part + R"(,"z":1.5})") },
        { "z as text", rigWith(part + R"(,"z":"1"})") },
        { "z too large", rigWith(part + R"(,"z":1e12})") },
        { "scale missing", rigWith(R"({"name":"a","image":"a","size":[1,1],"anchor":[0,0],"at":[0,0]})") },
        { "scale as text",
            rigWith(R"({"name":"a","image":"a","size":[1,1],"anchor":[0,0],"at":[0,0],"scale":"1"})") },
        { "size of one number",
            rigWith(R"({"name":"a","image":"a","size":[1],"anchor":[0,0],"at":[0,0],"scale":1})") },
        { "anchor of one number",
            rigWith(R"({"name":"a","image":"a","size":[1,1],"anchor":[0],"at":[0,0],"scale":1})") },
        { "at of no numbers",
            rigWith(R"({"name":"a","image":"a","size":[1,1],"anchor":[0,0],"at":[],"scale":1})") },
        { "pair not an array",
            rigWith(R"({"name":"a","image":"a","size":1,"anchor":[0,0],"at":[0,0],"scale":1})") },
        { "pair of text",
            rigWith(R"({"name":"a","image":"a","size":["1","1"],"anchor":[0,0],"at":[0,0],"scale":1})") },
        { "two parts of one name", rigWith(part + "}," + part + "}") },
        { "name missing", rigWith(R"({"image":"a","size":[1,1],"anchor":[0,0],"at":[0,0],"scale":1})") },
        { "part not an object", rigWith("7") },
        { "motion not text", rigWith(part + R"(,"motion":3})") },
        { "pose anchor of one number",
            rigWith("", R"(,"poses":[{"name":"sit","image":"s","size":[1,1],"anchor":[1],"scale":1}])") },
        { "pose missing scale",
            rigWith("", R"(,"poses":[{"name":"sit","image":"s","size":[1,1],"anchor":[1,1]}])") },
        { "poses not an array", rigWith("", R"(,"poses":{})") },
        { "ground of one number", R"({"ground":[0],"rigPixelsPerPoint":1,"parts":[]})" },
        { "no rig pixels per point", R"({"ground":[0,0],"parts":[]})" },
        { "zero rig pixels per point", R"({"ground":[0,0],"rigPixelsPerPoint":0,"parts":[]})" },
        { "no parts", R"({"ground":[0,0],"rigPixelsPerPoint":1})" },
        { "parts null", R"({"ground":[0,0],"rigPixelsPerPoint":1,"parts":null})" },
        { "an array", "[]" },
        { "not JSON", "{\"ground\": [0, 0" },
        { "nothing", "" },
    };
    for (const auto& [problem, json] : cases) {
        const RigDecoding decoded = RigDocument::decode(json);
        EXPECT_FALSE(decoded.definition.has_value()) << problem;
        // A refusal without a message counts as a failure too, since the error text is all the
        // caller gets to explain it.
        EXPECT_FALSE(decoded.error.empty()) << problem;
    }
}

TEST(RigDefinition, ErrorNamesThePlace)
{
    // The first part is valid and only the second has the unknown motion, so the index in the
    // message must be 1, counted from zero.
    const RigDecoding decoded = RigDocument::decode(
        R"({"ground":[0,0],"rigPixelsPerPoint":1,"parts":[
            {"name":"a","image":"a","size":[1,1],"anchor":[0,0],"at":[0,0],"scale":1},
            {"name":"b","image":"b","size":[1,1],"anchor":[0,0],"at":[0,0],"scale":1,"motion":"wag"}]})");
    EXPECT_NE(decoded.error.find("parts[1]"), std::string::npos) << decoded.error;
    EXPECT_NE(decoded.error.find("wag"), std::string::npos) << decoded.error;
}

TEST(RigDefinition, EncodingAndDecodingGivesBackTheSameValues)
{
    RigDefinition rig = decodeOrFail(minimalRig);
    // The sample has no poses, so one is added here; otherwise the round trip would not cover
    // them.
    rig.poses.push_back({ "sit", "fox-sit", { 80, 90 }, { 40, 88 }, 0.9 });
    const std::string encoded = RigDocument::encode(rig);
    EXPECT_EQ(decodeOrFail(encoded), rig);
    // The search text includes the space after the colon, so a change in the encoder's spacing
    // fails here even if the values are right.
    EXPECT_NE(encoded.find("\"angle\": 0"), std::string::npos) << "a part without angle comes back with 0";

    const std::string noPoses = RigDocument::encode(decodeOrFail(minimalRig));
    EXPECT_NE(noPoses.find("\"poses\": []"), std::string::npos) << "written also when empty";
}

TEST(RigDefinition, EncodingLeavesOutAbsentParentAndMotion)
{
    RigDefinition rig;
    rig.ground = { 0, 0 };
    // The two empty values at the end are parent and motion. The searches below go through the
    // whole text, so the name and image must not contain those words; "a" does not.
    rig.parts.push_back({ "a", "a", { 1, 1 }, { 0, 0 }, { 0, 0 }, 1, 0, 0, 1, std::nullopt, std::nullopt });
    const std::string encoded = RigDocument::encode(rig);
    EXPECT_EQ(encoded.find("parent"), std::string::npos);
    EXPECT_EQ(encoded.find("motion"), std::string::npos);
    // Shade is written even at its default of 1. Only the optional values are left out.
    EXPECT_NE(encoded.find("shade"), std::string::npos);
}

TEST(MotionChannel, SlotsFollowTheDeclarationOrder)
{
    // A new channel changes this count, so the number has to be updated along with the
    // declaration.
    EXPECT_EQ(MotionChannels::count, 14);
    const auto& all = MotionChannels::allCases();
    for (int i = 0; i < MotionChannels::count; ++i) {
        const MotionChannel channel = all[static_cast<std::size_t>(i)];
        EXPECT_EQ(MotionChannels::index(channel), i);
        // The name is turned back into an optional channel. A name that is not recognised gives an
        // empty one, which is unequal to the channel and fails the check.
        EXPECT_EQ(MotionChannels::fromString(MotionChannels::toString(channel)), channel);
    }
    // The loop above would still pass if the declaration and the list were reordered together.
    // These fixed slots catch that.
    EXPECT_EQ(MotionChannels::index(MotionChannel::tail1), 2);
    EXPECT_EQ(MotionChannels::index(MotionChannel::backFarLower), 12);
    EXPECT_STREQ(MotionChannels::toString(MotionChannel::bob), "bob");
    // Names are matched by case: "body" is a channel, "Body" is not, and the result is empty
    // rather than a default channel.
    EXPECT_FALSE(MotionChannels::fromString("Body").has_value());
}

} // namespace
} // namespace kelvara
