/*
 * Checks what SnowPlayFile::encoded writes, down to the exact bytes, and when it gives nothing at
 * all. Two helpers build a typical snowman and tree, which the tests put under display keys and
 * then change one value at a time. The last part goes the other way, passing written bytes and
 * names back through the readers and comparing them with what went in.
 */
#include "Engine/Toys/SnowPlayFile.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

namespace kelvara {
namespace {

using Kind = SnowPlayFile::ReadResult::Kind;
using Place = SavedSnowman::Place;

constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

SavedSnowman snowman(Place place, double x, std::optional<double> windowWidth = {},
    std::optional<Snowman::Hat> hat = Snowman::Hat::beanie)
{
    // The offset differs from x by 20, so swapping the two would show in the output: x 100.5 gives
    // offset 80.5.
    return { place, x, x - 20, { 24.5, 18, 11.25 }, -1, windowWidth, hat };
}

SavedTree tree(Place place, double x)
{
    // The fields not set here keep their defaults, and the exact-text test expects no keys for
    // them.
    SavedTree result;
    result.place = place;
    result.x = x;
    result.offset = 8;
    result.size = ChristmasTree::Size::medium;
    result.ornaments = 5;
    result.seed = 123456789;
    return result;
}

TEST(SnowPlayFileWrite, WritesTheExactCompactShape)
{
    SnowPlayFile file;
    file.displays["display-1"] = { snowman(Place::ground(), 100.5, {}, Snowman::Hat::topHat) };
    // Added second but expected first in the output, since keys are written in sorted order and
    // "A" comes before "d". Its first snowman has no hat value and gets no hat key, while noHat is
    // a value of its own and is written as "none".
    file.displays["A1B2"] = { snowman(Place::window(4294967295u), 60, 800, std::nullopt),
        snowman(Place::dock(), 40, {}, Snowman::Hat::noHat) };
    // Whole doubles keep a ".0", as in 60.0, but the window number, ornaments and seed are written
    // as integers.
    EXPECT_EQ(file.encoded(),
        R"({"version":1,"displays":{"A1B2":[)"
        R"({"place":{"window":{"_0":4294967295}},"x":60.0,"offset":40.0,"radii":[24.5,18.0,11.25],"facing":-1.0,"windowWidth":800.0},)"
        R"({"place":{"dock":{}},"x":40.0,"offset":20.0,"radii":[24.5,18.0,11.25],"facing":-1.0,"hat":"none"}],)"
        R"("display-1":[)"
        R"({"place":{"ground":{}},"x":100.5,"offset":80.5,"radii":[24.5,18.0,11.25],"facing":-1.0,"hat":"topHat"}]}})");
}

TEST(SnowPlayFileWrite, AlwaysWritesDisplaysAndTreesOnlyWhenThereAreSome)
{
    EXPECT_EQ(SnowPlayFile {}.encoded(), R"({"version":1,"displays":{}})");

    SnowPlayFile file;
    SavedTree full = tree(Place::window(9), 210);
    full.windowWidth = 512;
    full.size = ChristmasTree::Size::bonsai;
    full.height = 100.25;
    full.behindDock = true;
    full.topper = ChristmasTree::Topper::heart;
    file.trees["s"] = { tree(Place::ground(), 50), full };
    EXPECT_EQ(file.encoded(),
        R"({"version":1,"displays":{},"trees":{"s":[)"
        R"({"place":{"ground":{}},"x":50.0,"offset":8.0,"size":"medium","ornaments":5,"seed":123456789},)"
        R"({"place":{"window":{"_0":9}},"x":210.0,"offset":8.0,"windowWidth":512.0,"size":"bonsai","height":100.25,)"
        R"("behindDock":true,"topper":"heart","ornaments":5,"seed":123456789}]}})");
}

// Any value that JSON cannot hold as it is fails the whole encoding: no bytes, never a null.
TEST(SnowPlayFileWrite, FailsOnNumbersThatAreNotFinite)
{
    // Builds a fresh file for each call, so one broken value can't leak into the next check. The
    // change gets references to the stored items, and encoding happens after it.
    const auto broken = [](auto change) {
        SnowPlayFile file;
        file.displays["d"] = { snowman(Place::window(3), 10, 300) };
        file.trees["d"] = { tree(Place::dock(), 30) };
        change(file.displays["d"][0], file.trees["d"][0]);
        return file.encoded();
    };
    // The unchanged file must encode, otherwise the checks that follow would pass for the wrong
    // reason.
    ASSERT_TRUE(broken([](SavedSnowman&, SavedTree&) {}).has_value());
    EXPECT_EQ(broken([](SavedSnowman& s, SavedTree&) { s.x = nan; }), std::nullopt);
    EXPECT_EQ(broken([](SavedSnowman& s, SavedTree&) { s.offset = -infinity; }), std::nullopt);
    EXPECT_EQ(broken([](SavedSnowman& s, SavedTree&) { s.radii[2] = infinity; }), std::nullopt);
    EXPECT_EQ(broken([](SavedSnowman& s, SavedTree&) { s.facing = nan; }), std::nullopt);
    EXPECT_EQ(broken([](SavedSnowman& s, SavedTree&) { s.windowWidth = infinity; }), std::nullopt);
    EXPECT_EQ(broken([](SavedSnowman&, SavedTree& t) { t.x = nan; }), std::nullopt);
    EXPECT_EQ(broken([](SavedSnowman&, SavedTree& t) { t.offset = infinity; }), std::nullopt);
    EXPECT_EQ(broken([](SavedSnowman&, SavedTree& t) { t.windowWidth = nan; }), std::nullopt);
    EXPECT_EQ(broken([](SavedSnowman&, SavedTree& t) { t.height = -infinity; }), std::nullopt);
}

TEST(SnowPlayFileWrite, FailsOnValuesOutsideTheirNamesOrKeysThatAreNotUTF8)
{
    SnowPlayFile hat;
    // The cast makes a hat value that has no name to write. Encoding has to fail rather than leave
    // the key out.
    hat.displays["d"] = { snowman(Place::ground(), 10, {}, static_cast<Snowman::Hat>(7)) };
    EXPECT_EQ(hat.encoded(), std::nullopt);

    SnowPlayFile size;
    size.trees["d"] = { tree(Place::ground(), 10) };
    size.trees["d"][0].size = static_cast<ChristmasTree::Size>(-1);
    EXPECT_EQ(size.encoded(), std::nullopt);

    SnowPlayFile place;
    place.displays["d"] = { snowman({ static_cast<Place::Kind>(9), 0 }, 10) };
    EXPECT_EQ(place.encoded(), std::nullopt);

    SnowPlayFile key;
    // The byte 0xFF never occurs in valid UTF-8, and JSON text has to be valid UTF-8.
    key.displays["display-\xff"] = { snowman(Place::ground(), 10) };
    EXPECT_EQ(key.encoded(), std::nullopt);
}

TEST(SnowPlayFileWrite, WhatIsWrittenReadsBackUnchanged)
{
    SnowPlayFile file;
    // Hard cases for number text: 0.1 has no exact binary form, -0.0 has a sign to keep and 1e-300
    // is tiny. The key below adds the largest finite double, where subtracting 20 for the offset
    // changes nothing.
    file.displays["display-1"] = { snowman(Place::ground(), 0.1), snowman(Place::dock(), -0.0),
        snowman(Place::window(0), 1e-300, 1920.75, std::nullopt) };
    file.displays["7E1A-UUID"] = { snowman(Place::window(4294967295u), 1.7976931348623157e308, 2),
        SavedSnowman { Place::ground(), 3, 4, {}, 1, {}, Snowman::Hat::noHat } };
    SavedTree full = tree(Place::window(77), 1.0 / 3.0);
    full.windowWidth = 300;
    full.height = 519.999;
    full.behindDock = false;
    full.topper = ChristmasTree::Topper::star;
    full.ornaments = -1;
    full.seed = 4294967295u;
    file.trees["display-1"] = { tree(Place::dock(), 20), full };
    file.trees["display-2"] = { tree(Place::ground(), 20) };

    const std::optional<std::string> bytes = file.encoded();
    ASSERT_TRUE(bytes.has_value());
    const auto result = SnowPlayFile::read(*bytes);
    EXPECT_EQ(result.kind, Kind::read);
    EXPECT_EQ(result.skipped, 0);
    EXPECT_FALSE(result.newer);
    EXPECT_FALSE(result.needsBackup());
    EXPECT_EQ(result.file, file);
    // Comparing doubles treats 0.0 and -0.0 as equal, so the file comparison can't notice a lost
    // sign. Encoding again and comparing the text can.
    EXPECT_EQ(result.file.encoded(), bytes);
}

TEST(SnowPlayFileWrite, EveryHatAndTreeNameRoundTrips)
{
    for (const Snowman::Hat hat : { Snowman::Hat::noHat, Snowman::Hat::beanie, Snowman::Hat::topHat })
        EXPECT_EQ(hatNamed(hatName(hat)), hat);
    // The bounds are written by hand: values 0 to 3 for sizes and 0 to 5 for toppers. A new
    // enumerator is not covered until its bound is raised.
    for (int size = 0; size < 4; ++size)
        EXPECT_EQ(treeSizeFromString(toString(static_cast<ChristmasTree::Size>(size))),
            static_cast<ChristmasTree::Size>(size));
    for (int topper = 0; topper < 6; ++topper)
        EXPECT_EQ(treeTopperFromString(toString(static_cast<ChristmasTree::Topper>(topper))),
            static_cast<ChristmasTree::Topper>(topper));
    // Names must match in full and in case; anything else gives no value instead of a default.
    EXPECT_EQ(hatNamed(""), std::nullopt);
    EXPECT_EQ(treeSizeFromString("Small"), std::nullopt);
    EXPECT_EQ(treeTopperFromString("stars"), std::nullopt);
}

TEST(SnowPlayFileWrite, ResultFileIsEmptyUnlessRead)
{
    // Missing data and a document that is not an object both leave the file empty, but missing
    // data asks for no backup, as there is nothing to keep.
    EXPECT_EQ(SnowPlayFile::read(std::nullopt).file, SnowPlayFile {});
    EXPECT_EQ(SnowPlayFile::read("[1]").file, SnowPlayFile {});
    EXPECT_FALSE(SnowPlayFile::read(std::nullopt).needsBackup());
}

} // namespace
} // namespace kelvara
