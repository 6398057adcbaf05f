/*
 * Checks how snowmen are turned into saved records and put back into a world. Two worlds with the
 * same snow are used: one is saved, the other restored from what was written, directly or through
 * the encoded file. A restore tries the pile a record names, then the ground, and a record that
 * finds no place goes on a waiting list so that a later restore can use it. Records with unusable
 * numbers are dropped instead, unless nothing may stand at all, when the list is kept as it is.
 */
#include "tests/Engine/Toys/ToyFixtures.hpp"

#include "Engine/Toys/SnowPlayFile.hpp"

#include <cmath>
#include <limits>

using namespace kelvara;
using namespace kelvara::testing;

namespace {

using Place = SavedSnowman::Place;

constexpr std::uint32_t windowID = 5;
constexpr WindowRect windowRect { windowID, 500, 400, 400, 300 };
constexpr WindowRect dockRect { dockWindowID, 900, 880, 400, 76 };

// A world with snow on the ground, on window 5 (x 500 ... 900, top at 400) and on the Dock (x 900 ... 1300).
void prepare(Simulation& world)
{
    // Snowfall and melting are switched off and the depths set by hand, so both worlds have the
    // same surfaces and heights can be compared exactly.
    world.isSnowing = false;
    world.bottomDriftMelt = 0;
    showGround(world);
    for (double& h : world.ground->heights())
        h = 10;
    for (const WindowRect& rect : { windowRect, dockRect }) {
        const auto pile = addVisiblePile(world, rect);
        pile->lastFrame = rect;
        for (double& h : pile->heights())
            h = 6;
    }
}

class SavedSnowmen : public ToyWorld {
protected:
    // Must stay declared before the world below, whose initializer uses it.
    std::shared_ptr<ScriptedEffect> otherEffect = std::make_shared<ScriptedEffect>();
    std::unique_ptr<Simulation> other = makeWorld(otherEffect);

    void SetUp() override
    {
        ToyWorld::SetUp();
        // Takes out the visible piles and hit boxes already there, so that the two worlds start
        // from the same ground, window and Dock.
        world->visiblePiles.clear();
        world->hitBoxes.clear();
        prepare(*world);
        prepare(*other);
    }

    // A snowman of radii 20, 18 and 16 standing on the pile at x, as a restore would put it.
    std::uint32_t standOn(std::uint32_t pileID, double x)
    {
        Pile& p = *world->pile(pileID);
        // y grows downwards: the centre lies one radius above the snow, then is lowered by the
        // depth the ball sinks in.
        Snowball& b
            = addBall(x, *p.surfaceY(x) - 20 + SnowballRules::sinkDepth(20), 20, Snowball::State::resting);
        b.surfaceID = pileID;
        // A ball holds its place twice, as x on the screen and as an offset from its pile, and the
        // two have to agree. Saving and restoring on a window or the Dock rely on the offset.
        b.offset = x - p.originX;
        const std::uint32_t bottom = b.id;
        const auto middle = restOn(bottom, 18);
        const auto top = restOn(middle, 16);
        return addSnowman(*world, bottom, middle, top, false, true, x);
    }

    // The window width is left out; a test about resized windows has to set it itself.
    static SavedSnowman saved(
        Place place, double x, double offset, std::vector<double> radii = { 20, 18, 16 })
    {
        return { place, x, offset, std::move(radii), -1, std::nullopt, Snowman::Hat::topHat };
    }

    const Snowball& bottomOf(const Simulation& w, std::size_t i)
    {
        // The snowman's bottom ball must still exist, since the result of the lookup is used
        // unchecked.
        return *findBall(w, w.toys.snowmen[i].bottomID);
    }
};

} // namespace

TEST_F(SavedSnowmen, AWorldsSnowmenRoundTripThroughTheFile)
{
    const auto onGround = standOn(groundWindowID, 300);
    // Hat and facing vary between the three, so records that were mixed up or filled with defaults
    // would not compare equal.
    findSnowman(*world, onGround)->hat = Snowman::Hat::topHat;
    findSnowman(*world, onGround)->facing = -1;
    findSnowman(*world, standOn(windowID, 700))->hat = Snowman::Hat::beanie;
    findSnowman(*world, standOn(dockWindowID, 1000))->hat = Snowman::Hat::noHat;

    const std::vector<SavedSnowman> written = savedSnowmen(*world);
    ASSERT_EQ(written.size(), 3u);
    EXPECT_EQ(written[0].place, Place::ground());
    EXPECT_EQ(written[0].facing, -1);
    EXPECT_EQ(written[0].hat, Snowman::Hat::topHat);
    EXPECT_EQ(written[1].place, Place::window(windowID));
    EXPECT_EQ(written[1].windowWidth, 400);
    EXPECT_EQ(written[1].radii, (std::vector<double> { 20, 18, 16 }));
    EXPECT_EQ(written[2].place, Place::dock());
    // Only the record for the window holds a width to compare with later; the Dock's does without.
    EXPECT_FALSE(written[2].windowWidth.has_value());

    SnowPlayFile file;
    file.displays["display-1"] = written;
    const auto bytes = file.encoded();
    ASSERT_TRUE(bytes.has_value());
    const auto result = SnowPlayFile::read(*bytes);
    ASSERT_EQ(result.kind, SnowPlayFile::ReadResult::Kind::read);
    EXPECT_FALSE(result.needsBackup());

    // A clock other than zero shows that restored balls are born at the time of the restore.
    other->time = 3;
    EXPECT_EQ(restoreSnowmen(*other, result.file.displays.at("display-1")), 3);
    EXPECT_TRUE(other->toys.unplacedSnowmen.empty());
    // Saving the restored world again and comparing whole records covers every saved field at
    // once.
    EXPECT_EQ(savedSnowmen(*other), written);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(other->toys.snowmen[i].age, Snowman::growTime); // grown at once
        EXPECT_EQ(bottomOf(*other, i).y, bottomOf(*world, i).y);
        EXPECT_EQ(bottomOf(*other, i).born, 3);
    }
    // Three snowmen of three balls each have used up nine ids.
    EXPECT_EQ(other->toys.nextBallID, 10u);
}

TEST_F(SavedSnowmen, RadiiAreCutToTheLargestBallAndToTheBallBelow)
{
    // 60 is cut to the limit of 42, and 50 may then be no larger than the 42 below it. The 10 fits
    // already and stays.
    ASSERT_EQ(restoreSnowmen(*world, std::vector { saved(Place::ground(), 600, 600, { 60, 50, 10 }) }), 1);
    const Snowman& s = world->toys.snowmen[0];
    EXPECT_EQ(findBall(*world, s.bottomID)->radius, 42);
    EXPECT_EQ(findBall(*world, s.middleID)->radius, 42);
    EXPECT_EQ(findBall(*world, s.topID)->radius, 10);
    EXPECT_EQ(findBall(*world, s.topID)->onBallID, s.middleID);
    EXPECT_EQ(findBall(*world, s.middleID)->onBallID, s.bottomID);
    EXPECT_EQ(s.facing, -1);
    EXPECT_EQ(s.hat, Snowman::Hat::topHat);
}

TEST_F(SavedSnowmen, AWindowWhoseWidthChangedSendsItsSnowmanToTheGround)
{
    struct Case {
        double savedWidth;
        bool onWindow;
    };
    // The window is 400 wide. Half a point of difference either way still counts as the same
    // width; a whole point does not.
    for (const Case c :
        { Case { 400.5, true }, Case { 399.5, true }, Case { 401, false }, Case { 390, false } }) {
        SCOPED_TRACE(c.savedWidth);
        // Each case starts empty, since snowmen left from the case before would take up the place
        // and count towards the limit.
        world->toys.snowmen.clear();
        world->toys.balls.clear();
        // The offset and x name different places, so the position below tells which of the two was
        // used.
        SavedSnowman s = saved(Place::window(windowID), 700, 150);
        s.windowWidth = c.savedWidth;
        ASSERT_EQ(restoreSnowmen(*world, std::vector { s }), 1);
        const Snowball& bottom = bottomOf(*world, 0);
        if (c.onWindow) {
            EXPECT_EQ(bottom.surfaceID, windowID);
            EXPECT_EQ(bottom.x, world->pile(windowID)->originX + 150); // at its offset, not its x
        } else {
            EXPECT_EQ(bottom.surfaceID, groundWindowID);
            EXPECT_EQ(bottom.x, 700);
        }
    }
}

TEST_F(SavedSnowmen, AMissingPileSendsTheSnowmanToTheNearestFreeGroundSpot)
{
    restOnGround(700, 10); // keeps 54 points clear around it
    const std::vector list { saved(Place::window(99), 700, 10), saved(Place::dock(), 100, 9999) };
    ASSERT_EQ(restoreSnowmen(*world, list), 2);
    // The wanted spot at 700 is taken, and 646 is the first free one to the left, 54 points away.
    EXPECT_EQ(bottomOf(*world, 0).x, 646);
    EXPECT_EQ(bottomOf(*world, 0).surfaceID, groundWindowID);
    EXPECT_EQ(bottomOf(*world, 1).x, 100); // the Dock offset lies beyond its snow
    EXPECT_EQ(bottomOf(*world, 1).surfaceID, groundWindowID);
}

TEST_F(SavedSnowmen, WithoutBottomSnowASnowmanWithoutItsPileIsKeptForLater)
{
    world->bottomDrift = false;
    const std::vector list { saved(Place::window(99), 700, 10), saved(Place::dock(), 1000, 100),
        saved(Place::ground(), 300, 300) };
    EXPECT_EQ(restoreSnowmen(*world, list), 1); // the Dock's
    // The waiting list keeps the records unchanged and in their order, with the placed one taken
    // out.
    EXPECT_EQ(world->toys.unplacedSnowmen, (std::vector { list[0], list[2] }));
    // The next restore starts afresh.
    world->bottomDrift = true;
    world->toys.snowmen.clear();
    // Window 99 is still missing, but the ground can hold snow again and takes the snowman. The
    // two records that waited are gone from the list: a restore replaces it and does not add to
    // it.
    EXPECT_EQ(restoreSnowmen(*world, std::vector { list[0] }), 1);
    EXPECT_TRUE(world->toys.unplacedSnowmen.empty());
}

TEST_F(SavedSnowmen, WhileNothingMayStandEverySavedSnowmanIsKept)
{
    // The last record has two radii and would normally be dropped. It is kept here because whether
    // anything may stand is settled before the records are looked at.
    std::vector list { saved(Place::ground(), 300, 300), saved(Place::window(windowID), 700, 150),
        saved(Place::ground(), 300, 300, { 20, 18 }) };
    // An entry left from before, which must not turn up a second time next to the new list.
    world->toys.unplacedSnowmen.push_back(list[0]);
    world->setPiling(false);
    EXPECT_EQ(restoreSnowmen(*world, list), 0);
    EXPECT_EQ(world->toys.unplacedSnowmen, list);
    EXPECT_TRUE(world->toys.snowmen.empty());

    world->setPiling(true);
    // Piling is allowed again, so this setting alone now holds the snowmen back.
    world->snowPlayMelts = true;
    EXPECT_EQ(restoreSnowmen(*world, list), 0);
    EXPECT_EQ(world->toys.unplacedSnowmen, list);
    EXPECT_TRUE(world->toys.balls.empty());
}

TEST_F(SavedSnowmen, AtMostFiveStandAndTheRestWaits)
{
    std::vector<SavedSnowman> seven;
    for (int i = 0; i < 7; ++i)
        seven.push_back(saved(Place::ground(), 100 + 150 * i, 0));
    EXPECT_EQ(restoreSnowmen(*world, seven), 5);
    EXPECT_EQ(world->toys.snowmen.size(), 5u);
    // Places are given in list order, so the sixth and seventh wait, at x 850 and 1000.
    EXPECT_EQ(world->toys.unplacedSnowmen, std::vector(seven.begin() + 5, seven.end()))
        << "no room is no reason to lose them";
    // The five from the first call still stand and fill the limit, so the whole list waits this
    // time.
    EXPECT_EQ(restoreSnowmen(*world, seven), 0);
    EXPECT_EQ(world->toys.snowmen.size(), 5u);
    EXPECT_EQ(world->toys.unplacedSnowmen, seven);
}

TEST_F(SavedSnowmen, NonsenseIsSkippedWithoutATrace)
{
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    // In turn: a ball missing, a ball too small, a radius that is not a number, an x that is not a
    // number, and an infinite offset. The ground is free, so the values themselves are the reason
    // for the refusal.
    const std::vector list { saved(Place::ground(), 300, 300, { 20, 18 }),
        saved(Place::ground(), 300, 300, { 20, 18, 1 }), saved(Place::ground(), 300, 300, { 20, nan, 10 }),
        saved(Place::ground(), nan, 300),
        saved(Place::ground(), 300, std::numeric_limits<double>::infinity()) };
    EXPECT_EQ(restoreSnowmen(*world, list), 0);
    EXPECT_TRUE(world->toys.unplacedSnowmen.empty());
    EXPECT_TRUE(world->toys.balls.empty());
}

TEST_F(SavedSnowmen, ASnowmanWalkingInIsSavedAtItsTargetAndComesBackThere)
{
    ASSERT_EQ(summonSnowmen(*world), 3);
    // Few enough steps that the snowmen are still on their way and their arrivals can be read
    // below.
    steps(5);
    const std::vector<SavedSnowman> written = savedSnowmen(*world);
    ASSERT_EQ(written.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(written[i].place, Place::ground());
        EXPECT_EQ(written[i].x, world->toys.arrivals[i].toX);
    }
    ASSERT_EQ(restoreSnowmen(*other, written), 3);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(bottomOf(*other, i).x, world->toys.arrivals[i].toX);
        // The walk is not saved: in the other world they stand at their targets at once.
        EXPECT_EQ(bottomOf(*other, i).state, Snowball::State::resting);
    }
}

TEST_F(SavedSnowmen, AMeltingOrBrokenSnowmanIsNotSaved)
{
    const auto melting = standOn(groundWindowID, 300);
    const auto broken = standOn(groundWindowID, 600);
    standOn(groundWindowID, 900);
    findBall(*world, findSnowman(*world, melting)->bottomID)->state = Snowball::State::melting;
    // The snowman stays in the list with its top ball gone. No step runs before the save, so
    // saving has to notice the gap itself.
    std::erase_if(
        world->toys.balls, [&](const Snowball& b) { return b.id == findSnowman(*world, broken)->topID; });
    const auto written = savedSnowmen(*world);
    ASSERT_EQ(written.size(), 1u);
    EXPECT_EQ(written[0].x, 900);
}
