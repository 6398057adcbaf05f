// Saved snowmen through a long, busy run: twenty minutes of windows opened and closed over the whole screen
// (some landing on the snowmen), fireworks, and the weather switched off and on every six seconds. None of
// that removes a snowman on the ground; the visiting fox does, once a snowman has been left alone for its
// delay. A snowman on a window goes with its window: when the window goes while the weather is off, together
// with others, the world takes it for a switch of workspace and keeps the pile out of sight; ten minutes
// unseen, the pile is forgotten and the balls on it melt.

#include "Engine/Toys/SavedSnowman.hpp"
#include "Engine/Weathers/Fireworks.hpp"
#include "support/Scenario.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <random>

using namespace kelvara;

namespace {

SavedSnowman onGround(double x)
{
    SavedSnowman saved;
    saved.place = SavedSnowman::Place::ground();
    saved.x = x;
    saved.offset = x;
    saved.radii = { 20, 18, 16 };
    return saved;
}

// Twenty busy minutes of the desktop, the world's clock running only while the weather is on; how many of the
// three restored snowmen still stand at the end.
std::size_t standingAfterABusyRun(std::optional<double> visitorDelaySeconds)
{
    scenario::ScenarioDef def;
    def.windows = scenario::sampleWindows();
    scenario::Scenario run(def);
    run.start(12);
    Simulation& world = run.world();
    world.foxState.visitorDelaySeconds = visitorDelaySeconds;
    const std::vector<SavedSnowman> saved = { onGround(300), onGround(760), onGround(1250) };
    EXPECT_EQ(restoreSnowmen(world, saved), 3);
    std::vector<std::uint32_t> restored;
    for (const Snowman& snowman : world.toys.snowmen)
        restored.push_back(snowman.id);
    run.run(5);

    std::mt19937 random(69);
    std::uniform_real_distribution<double> across(0, def.width - 200);
    std::uniform_real_distribution<double> down(def.topInset, def.height - 100);
    std::uniform_real_distribution<double> size(150, 700);
    std::uint32_t nextID = 200;
    std::vector<WindowRect> windows = def.windows;
    bool on = true;
    for (int second = 0; second < 1200; ++second) {
        // A window opens, one closes; now and then one lands reaching the bottom of the screen.
        const double w = size(random);
        const double h = size(random) * 0.7;
        const double x = across(random);
        const double y = second % 5 == 0 ? def.height - h : down(random);
        windows.insert(windows.begin(), WindowRect::make(nextID++, x, y, w, h, true, true));
        if (windows.size() > 8)
            windows.pop_back();
        run.setWindows(windows);
        if (second % 6 == 0) {
            on = !on;
            world.isSnowing = on;
            if (on)
                world.pointerLeft();
        }
        if (second % 3 == 0)
            world.fireworks().launchRandom(world.width, world.height, world.topInset);
        // Switched off, the view stops: its world neither steps nor polls.
        if (on)
            run.run(1);
    }
    return std::size_t(std::count_if(
        world.toys.snowmen.begin(), world.toys.snowmen.end(), [&restored](const Snowman& snowman) {
            return std::find(restored.begin(), restored.end(), snowman.id) != restored.end();
        }));
}

TEST(LongRunSnowmen, WindowsFireworksAndTheWeatherSwitchedOffAndOnRemoveNoSnowman)
{
    EXPECT_EQ(standingAfterABusyRun(std::nullopt), 3u);
}

// The rule that does remove them: a snowman left alone for the visitor delay (five minutes by default) gets
// a visit from the fox, which knocks it over; one after another.
TEST(LongRunSnowmen, TheVisitingFoxKnocksOverEverySnowmanLeftAloneForFiveMinutes)
{
    EXPECT_LE(standingAfterABusyRun(300.0), 1u);
}

TEST(LongRunSnowmen, ASnowmanOnAWindowThatWentAwayLastsUntilThePileIsForgottenTenMinutesLater)
{
    scenario::ScenarioDef def;
    def.windows = scenario::sampleWindows();
    scenario::Scenario run(def);
    run.start(12);
    Simulation& world = run.world();
    // Window 102 (x 560 ... 1200, top 260) holds snow in front of the others.
    for (double& h : world.pile(102)->heights())
        h = 8;
    run.run(1);
    SavedSnowman saved;
    saved.place = SavedSnowman::Place::window(102);
    saved.windowWidth = 640;
    saved.offset = 300;
    saved.x = 860;
    saved.radii = { 20, 18, 16 };
    ASSERT_EQ(restoreSnowmen(world, std::vector { saved }), 1);
    const std::uint32_t id = world.toys.snowmen.back().id;
    const auto stands = [&world, id] {
        return std::any_of(world.toys.snowmen.begin(), world.toys.snowmen.end(),
            [id](const Snowman& snowman) { return snowman.id == id; });
    };
    run.run(5);
    ASSERT_TRUE(stands());

    // Off: the view stops. Meanwhile the user closes windows 101, 102 and 104.
    run.setWindows({ scenario::sampleWindows()[2] });
    world.pointerLeft(); // on again
    run.run(60);
    EXPECT_TRUE(stands()) << "kept with the pile, out of sight";
    run.run(530);
    EXPECT_TRUE(stands());
    run.run(20);
    EXPECT_FALSE(stands()) << "forgotten with its window's pile after ten minutes unseen";
}

} // namespace
