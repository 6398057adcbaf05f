/*
 * Feeds hand-written JSON texts to SnowPlayFile::read and checks what comes back: the kind of
 * result, the number of skipped entries, the newer and backup flags, and the decoded snowmen and
 * trees. Small string builders wrap one place, item or list in the document around it, so a table
 * row spells out just the part it is about. Whole documents are tested first, then single snowmen,
 * places and trees, each table driving one parameterized test. Two plain tests at the end cover
 * exact values with their order, and the size limit.
 */
#include "Engine/Toys/SnowPlayFile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace kelvara {
namespace {

using Kind = SnowPlayFile::ReadResult::Kind;
using Place = SavedSnowman::Place;

// The extra text goes in right after the facing value, so it must start with its own comma or be
// empty. The default adds a beanie; passing "" leaves the hat key out altogether. The place is raw
// JSON too, which lets a row pass a broken one.
std::string snowmanWith(const std::string& place, const std::string& extra = R"(,"hat":"beanie")")
{
    return R"({"place":)" + place + R"(,"x":100,"offset":40,"radii":[20,15,10],"facing":1)" + extra + "}";
}

const std::string ground = R"({"ground":{}})";
// Built from the constant above, which must stay defined first: globals of one source file are
// initialized in the order they are written.
const std::string good = snowmanWith(ground);
const std::string goodTree
    = R"({"place":{"dock":{}},"x":300,"offset":12,"size":"medium","ornaments":3,"seed":77})";

// The list is pasted in as the value of "display-1", without brackets of its own. Callers add "["
// and "]" themselves, and can therefore join several items with commas.
std::string displaysOf(const std::string& list)
{
    return R"({"version":1,"displays":{"display-1":)" + list + "}}";
}

// Sums the list sizes over all keys, so an empty map and a map of empty lists both give 0. The
// tests that must tell these apart check the map or its lists as well.
std::size_t countOf(const auto& lists)
{
    std::size_t count = 0;
    for (const auto& [key, items] : lists)
        count += items.size();
    return count;
}

// Names each case of a table after its `name`.
struct ByName {
    // GoogleTest puts this text into the test's full name, so names must be unique within a table
    // and hold just letters, digits and underscores.
    template <typename Case> std::string operator()(const testing::TestParamInfo<Case>& info) const
    {
        return info.param.name;
    }
};

// Prints a case of a table by its name.
template <typename Case>
requires requires(const Case& c)
{
    c.name;
}
// GoogleTest finds this overload through the namespace of the case type. Without it, a failing row
// would be shown as a dump of the struct's bytes. The constraint keeps it away from types that
// have no name member.
void PrintTo(const Case& c, std::ostream* out)
{
    *out << c.name;
}

struct ReadCase {
    const char* name;
    // An empty optional means there is no data at all, which is a different input from an empty
    // string: the first gives Kind::none, the second Kind::unreadable.
    std::optional<std::string> data;
    Kind kind;
    // Counts broken sections and broken lists as well as single items, each as one.
    int skipped;
    bool newer;
    bool needsBackup;
    std::size_t snowmen;
    std::size_t trees;
};

class SnowPlayFileRead : public testing::TestWithParam<ReadCase> { };

TEST_P(SnowPlayFileRead, ReportsWhatItCouldRead)
{
    const ReadCase& c = GetParam();
    // Both arms need the same optional type, hence the explicit nullopt. The view points into the
    // parameter's own string, which outlives the call.
    const auto result = SnowPlayFile::read(c.data ? std::optional<std::string_view>(*c.data) : std::nullopt);
    EXPECT_EQ(result.kind, c.kind);
    EXPECT_EQ(result.skipped, c.skipped);
    EXPECT_EQ(result.newer, c.newer);
    EXPECT_EQ(result.needsBackup(), c.needsBackup);
    EXPECT_EQ(countOf(result.file.displays), c.snowmen);
    EXPECT_EQ(countOf(result.file.trees), c.trees);
    // A key must not survive with nothing under it. This matters for "emptyList" and "allBad",
    // where the counts alone would be 0 with or without a leftover key.
    for (const auto& [key, list] : result.file.displays)
        EXPECT_FALSE(list.empty()) << key;
    for (const auto& [key, list] : result.file.trees)
        EXPECT_FALSE(list.empty()) << key;
}

// "cap" is not a hat name, and one wrong field costs the whole snowman, so this item adds one to
// the skipped count.
const std::string bad = snowmanWith(ground, R"(,"hat":"cap")");

// In these rows a backup is needed when the text is unreadable, the version is newer, or something
// was skipped; missing data needs none. A number beyond the range of a double, 1e400, spoils the
// whole document instead of one item. Version 2 and the largest 64-bit value count as newer, while
// 2.5 and "2" do not. In "badItemsInBothSections" the hat gives 1 skip, the two numbers under "a"
// give 2 and the string under "b" gives 1, so 4 in all, and the good tree under "e" is still read.
INSTANTIATE_TEST_SUITE_P(Inputs, SnowPlayFileRead,
    testing::Values(
        // Whole documents
        ReadCase { "missing", std::nullopt, Kind::none, 0, false, false, 0, 0 },
        ReadCase { "empty", "", Kind::unreadable, 0, false, true, 0, 0 },
        ReadCase { "notJSON", "snowmen", Kind::unreadable, 0, false, true, 0, 0 },
        ReadCase { "cutShort", R"({"version":1,"displays":{)", Kind::unreadable, 0, false, true, 0, 0 },
        ReadCase { "array", "[]", Kind::unreadable, 0, false, true, 0, 0 },
        ReadCase { "string", R"("displays")", Kind::unreadable, 0, false, true, 0, 0 },
        ReadCase { "trailingGarbage", "{} x", Kind::unreadable, 0, false, true, 0, 0 },
        ReadCase { "numberTooLarge",
            displaysOf(R"([{"place":{"ground":{}},"x":1e400,"offset":0,"radii":[1],"facing":1}])"),
            Kind::unreadable, 0, false, true, 0, 0 },
        ReadCase { "emptyObject", "{}", Kind::read, 0, false, false, 0, 0 },
        ReadCase { "emptyDisplays", R"({"version":1,"displays":{}})", Kind::read, 0, false, false, 0, 0 },
        ReadCase { "nullSections", R"({"version":null,"displays":null,"trees":null})", Kind::read, 0, false,
            false, 0, 0 },
        ReadCase { "unknownKeys",
            R"({"version":1,"wind":[1],"displays":{"d":[)" + snowmanWith(ground, R"(,"scarf":"red")") + "]}}",
            Kind::read, 0, false, false, 1, 0 },
        // Versions
        ReadCase { "newer", R"({"version":2,"displays":{"d":[)" + good + R"(]},"moons":{}})", Kind::read, 0,
            true, true, 1, 0 },
        ReadCase { "older", R"({"version":0})", Kind::read, 0, false, false, 0, 0 },
        ReadCase { "negativeVersion", R"({"version":-3})", Kind::read, 0, false, false, 0, 0 },
        ReadCase { "hugeVersion", R"({"version":18446744073709551615})", Kind::read, 0, true, true, 0, 0 },
        ReadCase { "fractionalVersion", R"({"version":2.5})", Kind::read, 0, false, false, 0, 0 },
        ReadCase { "textVersion", R"({"version":"2"})", Kind::read, 0, false, false, 0, 0 },
        // Broken sections
        ReadCase { "displaysArray", R"({"version":1,"displays":[]})", Kind::read, 1, false, true, 0, 0 },
        ReadCase { "bothBroken", R"({"displays":[],"trees":5})", Kind::read, 2, false, true, 0, 0 },
        ReadCase { "treesBroken", R"({"displays":{"d":[)" + good + R"(]},"trees":"x"})", Kind::read, 1, false,
            true, 1, 0 },
        ReadCase {
            "displayNumber", R"({"displays":{"d":3,"e":[)" + good + "]}}", Kind::read, 1, false, true, 1, 0 },
        ReadCase { "displayObject", R"({"displays":{"d":{}}})", Kind::read, 1, false, true, 0, 0 },
        ReadCase { "emptyList", R"({"displays":{"d":[]}})", Kind::read, 0, false, false, 0, 0 },
        // Bad items
        ReadCase { "oneBadHat", displaysOf("[" + good + "," + bad + "," + good + "]"), Kind::read, 1, false,
            true, 2, 0 },
        ReadCase { "allBad", displaysOf("[" + bad + ",7,null]"), Kind::read, 3, false, true, 0, 0 },
        ReadCase { "goodTree", R"({"displays":{},"trees":{"d":[)" + goodTree + "]}}", Kind::read, 0, false,
            false, 0, 1 },
        ReadCase { "badTreeSize",
            R"({"trees":{"d":[)" + goodTree
                + R"(,{"place":{"ground":{}},"x":1,"offset":1,"size":"huge","ornaments":0,"seed":1}]}})",
            Kind::read, 1, false, true, 0, 1 },
        ReadCase { "badItemsInBothSections",
            R"({"displays":{"d":[)" + bad + R"(]},"trees":{"a":[1,2],"b":"c","e":[)" + goodTree + "]}}",
            Kind::read, 4, false, true, 0, 1 }),
    ByName {});

// One item changed at a time: whether it still decodes.
struct ItemCase {
    const char* name;
    std::string item;
    // Expected outcome for the item on its own; the snowman and the tree tests both use this
    // struct.
    bool decodes;
};

class SnowmanItem : public testing::TestWithParam<ItemCase> { };

TEST_P(SnowmanItem, DecodesOnlyTheExpectedShape)
{
    const ItemCase& c = GetParam();
    // The item is the sole entry of its list, so the skipped count and the snowman count must be 0
    // and 1 or 1 and 0. A bad item never turns the document itself unreadable.
    const auto result = SnowPlayFile::read(displaysOf("[" + c.item + "]"));
    ASSERT_EQ(result.kind, Kind::read);
    EXPECT_EQ(result.skipped, c.decodes ? 0 : 1);
    EXPECT_EQ(countOf(result.file.displays), c.decodes ? 1u : 0u);
}

const std::string place = R"({"ground":{}})";

// Leaving out place, x, radii or facing loses the snowman, while windowWidth and hat may be absent
// or null. An optional key that is present with the wrong type still fails: it is not treated as
// absent. Whole numbers are accepted for x, offset and facing, and an empty radii list is fine,
// but a single text among the radii is not. Hat names are matched by exact case, so "TopHat"
// fails.
INSTANTIATE_TEST_SUITE_P(Items, SnowmanItem,
    testing::Values(ItemCase { "complete", good, true },
        ItemCase {
            "integersAsNumbers", R"({"place":{"dock":{}},"x":1,"offset":0,"radii":[],"facing":-1})", true },
        ItemCase { "noX", R"({"place":{"ground":{}},"offset":0,"radii":[1,1,1],"facing":1})", false },
        ItemCase { "noPlace", R"({"x":1,"offset":0,"radii":[1,1,1],"facing":1})", false },
        ItemCase { "noRadii", R"({"place":{"ground":{}},"x":1,"offset":0,"facing":1})", false },
        ItemCase { "noFacing", R"({"place":{"ground":{}},"x":1,"offset":0,"radii":[1]})", false },
        ItemCase { "xText", R"({"place":{"ground":{}},"x":"1","offset":0,"radii":[1],"facing":1})", false },
        ItemCase {
            "facingNull", R"({"place":{"ground":{}},"x":1,"offset":0,"radii":[1],"facing":null})", false },
        ItemCase { "radiiNumber", R"({"place":{"ground":{}},"x":1,"offset":0,"radii":3,"facing":1})", false },
        ItemCase {
            "radiusText", R"({"place":{"ground":{}},"x":1,"offset":0,"radii":[3,"2"],"facing":1})", false },
        ItemCase { "windowWidthNull", snowmanWith(place, R"(,"windowWidth":null)"), true },
        ItemCase { "windowWidthText", snowmanWith(place, R"(,"windowWidth":"wide")"), false },
        ItemCase { "hatNull", snowmanWith(place, R"(,"hat":null)"), true },
        ItemCase { "hatAbsent", snowmanWith(place, ""), true },
        ItemCase { "hatNone", snowmanWith(place, R"(,"hat":"none")"), true },
        ItemCase { "hatNumber", snowmanWith(place, R"(,"hat":1)"), false },
        ItemCase { "hatWrongCase", snowmanWith(place, R"(,"hat":"TopHat")"), false },
        ItemCase { "notAnObject", "[1,2]", false }, ItemCase { "text", R"("snowman")", false }),
    ByName {});

// Places: each decodes to the given place, or makes its snowman unreadable.
struct PlaceCase {
    const char* name;
    std::string json;
    // Empty when the JSON must not decode.
    std::optional<Place> place;
};

class SnowmanPlace : public testing::TestWithParam<PlaceCase> { };

TEST_P(SnowmanPlace, DecodesOrMakesTheSnowmanUnreadable)
{
    const PlaceCase& c = GetParam();
    const auto result = SnowPlayFile::read(displaysOf("[" + snowmanWith(c.json) + "]"));
    ASSERT_EQ(result.kind, Kind::read);
    // Without an expected place there is nothing to compare, and the dereference further down
    // would be invalid, so this branch returns early. The display's key must be gone too, since
    // its one snowman was skipped.
    if (!c.place) {
        EXPECT_EQ(result.skipped, 1);
        EXPECT_TRUE(result.file.displays.empty());
        return;
    }
    EXPECT_EQ(result.skipped, 0);
    // Stops the test here if the snowman is not there, because at() would throw on a missing key.
    ASSERT_EQ(countOf(result.file.displays), 1u);
    EXPECT_EQ(result.file.displays.at("display-1")[0].place, *c.place);
}

// A window number must be written as a plain integer from 0 to 4294967295, the largest 32-bit
// value. One more fails, and so do 1.0 and 1e2, although their values are whole. Unknown keys are
// ignored beside a known place, yet two known places together are refused as ambiguous. The value
// of a place must be an object: true, null and a bare 7 all fail.
INSTANTIATE_TEST_SUITE_P(Places, SnowmanPlace,
    testing::Values(PlaceCase { "ground", R"({"ground":{}})", Place::ground() },
        PlaceCase { "dock", R"({"dock":{}})", Place::dock() },
        PlaceCase { "window", R"({"window":{"_0":7}})", Place::window(7) },
        PlaceCase { "windowZero", R"({"window":{"_0":0}})", Place::window(0) },
        PlaceCase { "windowLargest", R"({"window":{"_0":4294967295}})", Place::window(4294967295u) },
        PlaceCase { "otherKeysIgnored", R"({"dock":{"extra":1},"stairs":{}})", Place::dock() },
        PlaceCase { "groundAndDock", R"({"ground":{},"dock":{}})", std::nullopt },
        PlaceCase { "windowNegative", R"({"window":{"_0":-1}})", std::nullopt },
        PlaceCase { "windowTooLarge", R"({"window":{"_0":4294967296}})", std::nullopt },
        PlaceCase { "windowFraction", R"({"window":{"_0":1.0}})", std::nullopt },
        PlaceCase { "windowExponent", R"({"window":{"_0":1e2}})", std::nullopt },
        PlaceCase { "windowText", R"({"window":{"_0":"7"}})", std::nullopt },
        PlaceCase { "windowWithoutID", R"({"window":{}})", std::nullopt },
        PlaceCase { "windowBare", R"({"window":7})", std::nullopt },
        PlaceCase { "groundNotObject", R"({"ground":true})", std::nullopt },
        PlaceCase { "groundNull", R"({"ground":null})", std::nullopt },
        PlaceCase { "emptyObject", "{}", std::nullopt }, PlaceCase { "name", R"("ground")", std::nullopt },
        PlaceCase { "null", "null", std::nullopt }),
    ByName {});

// Tree items: the required keys with values of the right kind.
class TreeItem : public testing::TestWithParam<ItemCase> { };

TEST_P(TreeItem, DecodesOnlyTheExpectedShape)
{
    const ItemCase& c = GetParam();
    // There is no version or displays key here; neither is needed for the trees to be read.
    const auto result = SnowPlayFile::read(R"({"trees":{"d":[)" + c.item + "]}}");
    ASSERT_EQ(result.kind, Kind::read);
    EXPECT_EQ(result.skipped, c.decodes ? 0 : 1);
    EXPECT_EQ(countOf(result.file.trees), c.decodes ? 1u : 0u);
}

// The fixed part ends in a comma, so the fields must not be empty and must not start with a comma,
// unlike the extra text of snowmanWith.
std::string treeWith(const std::string& fields)
{
    return R"({"place":{"ground":{}},"x":300,"offset":12,)" + fields + "}";
}

// Size, ornaments and seed are required; windowWidth, height, behindDock and topper may be absent
// or null. Ornaments may be negative, as -2 shows, but 1.5 and 4294967296 are refused. The seed
// takes the full unsigned 32-bit range, so 0 and 4294967295 pass while -1 and 4294967296 fail. A
// bad place loses the tree just as it loses a snowman.
INSTANTIATE_TEST_SUITE_P(Items, TreeItem,
    testing::Values(ItemCase { "required", goodTree, true },
        ItemCase { "everything",
            treeWith(
                R"("windowWidth":400,"size":"large","height":390.5,"behindDock":true,"topper":"spire","ornaments":0,"seed":4294967295)"),
            true },
        ItemCase { "optionalNulls",
            treeWith(
                R"("windowWidth":null,"size":"bonsai","height":null,"behindDock":null,"topper":null,"ornaments":-2,"seed":0)"),
            true },
        ItemCase { "noSize", treeWith(R"("ornaments":1,"seed":1)"), false },
        ItemCase { "noSeed", treeWith(R"("size":"small","ornaments":1)"), false },
        ItemCase { "noOrnaments", treeWith(R"("size":"small","seed":1)"), false },
        ItemCase { "sizeUnknown", treeWith(R"("size":"huge","ornaments":1,"seed":1)"), false },
        ItemCase { "seedFraction", treeWith(R"("size":"small","ornaments":1,"seed":1.5)"), false },
        ItemCase { "seedNegative", treeWith(R"("size":"small","ornaments":1,"seed":-1)"), false },
        ItemCase { "seedTooLarge", treeWith(R"("size":"small","ornaments":1,"seed":4294967296)"), false },
        ItemCase { "ornamentsFraction", treeWith(R"("size":"small","ornaments":1.5,"seed":1)"), false },
        ItemCase {
            "ornamentsTooLarge", treeWith(R"("size":"small","ornaments":4294967296,"seed":1)"), false },
        ItemCase {
            "topperUnknown", treeWith(R"("size":"small","topper":"angel","ornaments":1,"seed":1)"), false },
        ItemCase { "behindDockText", treeWith(R"("size":"small","behindDock":"yes","ornaments":1,"seed":1)"),
            false },
        ItemCase {
            "heightText", treeWith(R"("size":"small","height":"tall","ornaments":1,"seed":1)"), false },
        ItemCase { "badPlace",
            R"({"place":{"window":{"_0":-4}},"x":1,"offset":1,"size":"small","ornaments":1,"seed":1})",
            false }),
    ByName {});

TEST(SnowPlayFileReadValues, KeepsTheReadableItemsInOrderWithTheirValues)
{
    // Differs from the first snowman in each field and has four radii instead of three, so a
    // mixed-up field or a fixed radius count would show.
    const std::string second = R"({"place":{"window":{"_0":12}},"x":-3.5,"offset":0.25,"radii":[30,20,10,5],)"
                               R"("facing":-1,"windowWidth":640,"hat":"topHat"})";
    // The bad item sits in the middle: the good ones must close up around it, with the second
    // moving to index 1.
    const auto result = SnowPlayFile::read(displaysOf("[" + good + "," + bad + "," + second + "]"));
    ASSERT_EQ(result.kind, Kind::read);
    ASSERT_EQ(result.skipped, 1);
    const std::vector<SavedSnowman>& list = result.file.displays.at("display-1");
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(
        list[0], (SavedSnowman { Place::ground(), 100, 40, { 20, 15, 10 }, 1, {}, Snowman::Hat::beanie }));
    EXPECT_EQ(list[1],
        (SavedSnowman { Place::window(12), -3.5, 0.25, { 30, 20, 10, 5 }, -1, 640, Snowman::Hat::topHat }));
}

TEST(SnowPlayFileReadValues, ReadsUpToSixteenMegabytesAndNoMore)
{
    std::string data = R"({"displays":{"d":[)" + good + "]}}";
    // Spaces after a JSON document are allowed, so padding changes the length and nothing else.
    // The limit must be larger than the document, or resize would cut it short.
    data.resize(SnowPlayFile::maxBytes, ' ');
    const auto atLimit = SnowPlayFile::read(data);
    EXPECT_EQ(atLimit.kind, Kind::read);
    EXPECT_EQ(countOf(atLimit.file.displays), 1u);
    // One byte over the limit is enough to refuse text that is otherwise still valid.
    data.push_back(' ');
    const auto over = SnowPlayFile::read(data);
    EXPECT_EQ(over.kind, Kind::unreadable);
    EXPECT_TRUE(over.needsBackup());
    EXPECT_TRUE(over.file.displays.empty());
}

} // namespace
} // namespace kelvara
