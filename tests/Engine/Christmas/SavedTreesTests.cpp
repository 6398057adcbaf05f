/*
 * Takes trees through saving and restoring. savedTrees turns a world's trees into records,
 * followed by those that found no room at the last restore; SnowPlayFile writes and reads them as
 * JSON; restoreTrees stands them up again. A record names its place, and its offset from the
 * pile's origin counts when that window or Dock can be used; otherwise the tree goes by its x on
 * the ground. Windows and the Dock must therefore be set up before restoreTrees is called.
 */
#include "tests/Engine/Christmas/TreeFixtures.hpp"

#include "Engine/Toys/SnowPlayFile.hpp"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>

namespace kelvara::testing {
namespace {

using Place = SavedSnowman::Place;
using State = ChristmasTree::State;

class SavedTrees : public TreeWorld {
public:
    // A saved medium tree with a star, baubles and lights.
    static SavedTree record(Place place, double x, double offset)
    {
        // Height, window width and behindDock are left unset, so a restored tree gets the medium
        // size's own height unless a test fills one in.
        SavedTree saved;
        saved.place = place;
        saved.x = x;
        saved.offset = offset;
        saved.size = ChristmasTree::Size::medium;
        saved.topper = ChristmasTree::Topper::star;
        saved.ornaments = 3;
        saved.seed = 77;
        return saved;
    }
};

TEST_F(SavedTrees, EachTreeIsSavedWithThePlaceItStandsOn)
{
    const auto window = addWindow(42, 700, 400, 400, 300);
    const auto dock = addDock();
    const std::uint32_t onGround = add();
    const std::uint32_t onWindow = add();
    const std::uint32_t behind = add();
    standOn(onWindow, *window, 900);
    standOn(behind, *dock, 500, true);
    // The shift comes before the or: 512 + 3 = 515, which must reach the record unchanged.
    tree(onGround).ornaments = ChristmasTree::Ornaments(1 << 9 | 3); // unknown bits are kept

    const std::vector<SavedTree> saved = savedTrees(*world);
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].place, Place::ground());
    // A ground tree has neither a window width nor a Dock side. A window record needs the width to
    // tell at restore whether the window is still the same.
    EXPECT_EQ(saved[0].windowWidth, std::nullopt);
    EXPECT_EQ(saved[0].behindDock, std::nullopt);
    EXPECT_EQ(saved[0].ornaments, 515);
    EXPECT_EQ(saved[1].place, Place::window(42));
    EXPECT_EQ(saved[1].windowWidth, 400);
    EXPECT_EQ(saved[1].offset, 900 - window->originX);
    EXPECT_EQ(saved[1].x, 900);
    EXPECT_EQ(saved[2].place, Place::dock());
    EXPECT_EQ(saved[2].behindDock, true);
    EXPECT_EQ(saved[2].offset, 500 - dock->originX);

    // The file's shape of one tree: every required key, the height always, no nulls.
    SnowPlayFile file;
    file.trees["screen"] = { saved[0] };
    char expected[400];
    // The text is compared whole, so key order and number form count too. The seed is read from
    // the tree because the test does not set it.
    std::snprintf(expected, sizeof expected,
        R"({"version":1,"displays":{},"trees":{"screen":[{"place":{"ground":{}},"x":480.0,"offset":480.0,)"
        R"("size":"medium","height":260.0,"topper":"star","ornaments":515,"seed":%u}]}})",
        static_cast<unsigned>(tree(onGround).seed));
    EXPECT_EQ(file.encoded(), std::string(expected));
}

TEST_F(SavedTrees, AHeldOrFallingTreeIsSavedOnTheGroundAndAFlyingStarStillCounts)
{
    const std::uint32_t held = add();
    const std::uint32_t bare = add();
    // A plain nullopt leaves a property as it is, while an empty optional of Topper asks for no
    // topper. The bonsai size brings its own height of 90.
    editTree(*world, bare, ChristmasTree::Size::bonsai, std::nullopt, std::optional<ChristmasTree::Topper>(),
        std::nullopt);
    ASSERT_TRUE(pickUpTree(*world, held, 480, 800));
    dragHeldTree(*world, 900, 500);
    // The star is knocked into the air, yet the record still has it, so a save during its flight
    // does not lose it.
    knockStarToward(*world, held, 100, 900);
    const std::vector<SavedTree> saved = savedTrees(*world);
    EXPECT_EQ(saved[0].place, Place::ground());
    EXPECT_EQ(saved[0].x, 900);
    EXPECT_EQ(saved[0].topper, ChristmasTree::Topper::star);
    EXPECT_EQ(saved[1].size, ChristmasTree::Size::bonsai);
    EXPECT_EQ(saved[1].height, 90);
    EXPECT_EQ(saved[1].topper, std::nullopt);
}

TEST_F(SavedTrees, SavedTreesComeBackWhereTheyStoodWithTheirLook)
{
    const auto window = addWindow(42, 700, 400, 400, 300);
    const auto dock = addDock();
    add();
    const std::uint32_t onWindow = add();
    const std::uint32_t behind = add();
    standOn(onWindow, *window, 900);
    standOn(behind, *dock, 500, true);
    editTree(
        *world, onWindow, std::nullopt, 150, ChristmasTree::Topper::spire, ChristmasTree::Ornaments(200));
    const std::vector<SavedTree> saved = savedTrees(*world);

    TreeDesk next;
    next.addWindow(42, 700, 400, 400, 300);
    next.addDock();
    next.world->time = 50;
    EXPECT_EQ(restoreTrees(*next.world, saved), 3);
    ASSERT_EQ(next.world->treeState.trees.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ChristmasTree& a = world->treeState.trees[i];
        const ChristmasTree& b = next.world->treeState.trees[i];
        // IDs are given afresh from 1, so after three trees the next one is 4. Sway, birth time
        // and knock age also start anew and do not come from the record.
        EXPECT_EQ(b.id, i + 1);
        EXPECT_EQ(b.state, State::standing);
        EXPECT_EQ(b.surfaceID, a.surfaceID);
        EXPECT_EQ(b.behindDock, a.behindDock);
        EXPECT_EQ(b.x, a.x);
        EXPECT_EQ(b.y, a.y);
        EXPECT_EQ(b.height, a.height);
        EXPECT_EQ(b.topper, a.topper);
        EXPECT_EQ(b.ornaments, a.ornaments);
        EXPECT_EQ(b.seed, a.seed);
        EXPECT_EQ(b.swayStrength, 0);
        EXPECT_EQ(b.born, 50);
        EXPECT_TRUE(std::isinf(b.knockAge));
    }
    EXPECT_EQ(next.world->treeState.nextTreeID, 4u);
}

TEST_F(SavedTrees, HeightsAreClampedAndAMissingHeightIsTheSizesOwn)
{
    SavedTree tall = record(Place::ground(), 300, 0);
    // Heights are held to at most 520. A missing height and one that is not a number both give the
    // size's own: 90 for bonsai, 180 for small.
    tall.height = 1000;
    SavedTree plain = record(Place::ground(), 900, 0);
    plain.size = ChristmasTree::Size::bonsai;
    SavedTree tiny = record(Place::ground(), 1200, 0);
    tiny.height = std::numeric_limits<double>::quiet_NaN();
    tiny.size = ChristmasTree::Size::small;
    const SavedTree list[] = { tall, plain, tiny };
    EXPECT_EQ(restoreTrees(*world, list), 3);
    EXPECT_EQ(world->treeState.trees[0].height, 520);
    EXPECT_EQ(world->treeState.trees[1].height, 90);
    EXPECT_EQ(world->treeState.trees[2].height, 180);
}

TEST_F(SavedTrees, RecordsWithABadToppperAreDroppedByTheFileAndTheRestAreRestored)
{
    // An unknown topper makes its record unreadable, while a record without one is fine. The bad
    // one is counted in skipped and the read as a whole still succeeds.
    const auto read = SnowPlayFile::read(std::string(R"({"trees":{"s":[)")
        + R"({"place":{"ground":{}},"x":300,"offset":300,"size":"small","topper":"crown","ornaments":1,"seed":5},)"
        + R"({"place":{"ground":{}},"x":900,"offset":900,"size":"small","ornaments":1,"seed":6}]}})");
    ASSERT_EQ(read.kind, SnowPlayFile::ReadResult::Kind::read);
    EXPECT_EQ(read.skipped, 1);
    EXPECT_EQ(restoreTrees(*world, read.file.trees.at("s")), 1);
    EXPECT_EQ(world->treeState.trees[0].seed, 6u);
    EXPECT_EQ(world->treeState.trees[0].topper, std::nullopt);
    EXPECT_EQ(world->treeState.trees[0].x, 900);
}

TEST_F(SavedTrees, AtMostThreeStandAndTheRestAreKeptForTheNextSave)
{
    std::vector<SavedTree> list;
    for (int i = 0; i < 5; ++i) {
        SavedTree r = record(Place::ground(), 100 + 300 * i, 0);
        r.seed = static_cast<std::uint32_t>(i);
        list.push_back(r);
    }
    list[1].x = std::numeric_limits<double>::infinity(); // never placed, never kept
    list.push_back(list[4]);
    list[5].seed = 5;
    list[5].height = std::numeric_limits<double>::quiet_NaN();
    // Records 0, 2 and 3 stand, 1 is dropped for its infinite x, and 4 and 5 wait in
    // unplacedTrees. savedTrees gives the standing trees first, so the waiting ones come out at 3
    // and 4.
    EXPECT_EQ(restoreTrees(*world, list), 3);
    ASSERT_EQ(world->treeState.unplacedTrees.size(), 2u);
    EXPECT_EQ(world->treeState.unplacedTrees[0].seed, 4u);
    const std::vector<SavedTree> saved = savedTrees(*world);
    ASSERT_EQ(saved.size(), 5u);
    EXPECT_EQ(saved[3], list[4]);
    EXPECT_EQ(saved[4].seed, 5u);
    // JSON has no form for NaN, so the unusable height is kept as a missing one.
    EXPECT_EQ(saved[4].height, std::nullopt);
    // What is kept can always be written again.
    SnowPlayFile file;
    file.trees["s"] = saved;
    EXPECT_TRUE(file.encoded().has_value());

    world->treeState.trees.clear();
    // A restore starts the waiting list anew, so an empty list of records clears it.
    EXPECT_EQ(restoreTrees(*world, {}), 0);
    EXPECT_TRUE(world->treeState.unplacedTrees.empty());
}

TEST_F(SavedTrees, AHeldTreeComesBackStandingOnTheGroundAtItsX)
{
    // x and offset disagree here: on the ground x decides, and the offset of 12 is not used.
    SavedTree r = record(Place::ground(), 1000, 12);
    const SavedTree list[] = { r };
    ASSERT_EQ(restoreTrees(*world, list), 1);
    const ChristmasTree& t = world->treeState.trees[0];
    EXPECT_EQ(t.state, State::standing);
    EXPECT_EQ(t.surfaceID, groundWindowID);
    EXPECT_EQ(t.x, 1000);
    EXPECT_EQ(t.y, 903);
}

// A tree whose place is gone stands on the ground where it stood, or on the free ground nearest to it.
TEST_F(SavedTrees, ATreeWhosePlaceIsGoneStandsOnTheGroundWhereItStood)
{
    const auto window = addWindow(42, 700, 400, 402, 300);
    SavedTree resized = record(Place::window(42), 900, 900 - window->originX);
    // The window is now 402 pt wide. A saved width of 400 is 2 pt off and counts as another
    // window, while 401.5 is half a point off and is accepted.
    resized.windowWidth = 400;
    SavedTree same = resized;
    same.windowWidth = 401.5;
    same.seed = 8;
    // Saved on the Dock of a screen whose bottom panel is now its floor: no Dock, no Dock pile.
    SavedTree dockGone = record(Place::dock(), 400, 320);
    const SavedTree list[] = { resized, same, dockGone };
    ASSERT_EQ(restoreTrees(*world, list), 3);
    const auto& trees = world->treeState.trees;
    EXPECT_EQ(trees[0].surfaceID, groundWindowID);
    EXPECT_EQ(trees[0].x, 636) << "under the window it would be hidden: the nearest free ground beside it";
    EXPECT_EQ(trees[1].surfaceID, 42u);
    EXPECT_EQ(trees[1].x, 900);
    EXPECT_EQ(trees[2].surfaceID, groundWindowID);
    EXPECT_EQ(trees[2].x, 400);

    world->treeState.trees.clear();
    const SavedTree closed[] = { record(Place::window(43), 300, 100) };
    ASSERT_EQ(restoreTrees(*world, closed), 1);
    EXPECT_EQ(trees[0].surfaceID, groundWindowID);
    EXPECT_EQ(trees[0].x, 300);
}

TEST_F(SavedTrees, BehindTheDockNeedsNoSnowButOnTheDockDoes)
{
    const auto dock = addDock();
    // The snow is narrowed so that 708 lies outside it. The tree behind the Dock still stands
    // there, at y 830 + 54 + 4 = 888, below the Dock's top.
    dock->spans.assign(1, Span { 900, 1000 });
    SavedTree behind = record(Place::dock(), 0, 300);
    behind.behindDock = true;
    SavedTree onDock = record(Place::dock(), 0, 300);
    const SavedTree list[] = { behind, onDock };
    ASSERT_EQ(restoreTrees(*world, list), 2);
    EXPECT_TRUE(world->treeState.trees[0].behindDock);
    EXPECT_EQ(world->treeState.trees[0].x, dock->originX + 300);
    EXPECT_EQ(world->treeState.trees[0].y, 830 + 0.2 * 270 + 4); // no saved height: the medium size's own 270
    EXPECT_FALSE(world->treeState.trees[1].behindDock);
    EXPECT_EQ(world->treeState.trees[1].surfaceID, groundWindowID); // x 708 is not on the Dock's visible snow
}

TEST_F(SavedTrees, WithNoFreeSpotATreeStandsOnTheGroundInsideTheScreen)
{
    // Without spans no ground is free, so the last resort is the saved x held inside the 1440 pt
    // screen by pot + 5: -400 becomes about 58.39 and 5000 becomes about 1381.61.
    world->ground->spans.clear();
    const SavedTree list[] = { record(Place::ground(), -400, 0), record(Place::ground(), 5000, 0) };
    ASSERT_EQ(restoreTrees(*world, list), 2);
    const double pot = 53.3876805; // the nominal medium tree's
    EXPECT_DOUBLE_EQ(world->treeState.trees[0].x, pot + 5);
    EXPECT_DOUBLE_EQ(world->treeState.trees[1].x, 1440 - pot - 5);
    EXPECT_EQ(world->treeState.trees[1].surfaceID, groundWindowID);
}

} // namespace
} // namespace kelvara::testing
