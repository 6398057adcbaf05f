// The settings a weather view takes from the overlay controller.
#include "tests/Kelvara/View/WeatherViewFixture.hpp"

#include "Engine/Weathers/Fireworks.hpp"
#include "Kelvara/Drawers/FairyLightsDrawing.hpp"
#include "Kelvara/Drawers/WeatherDrawers.hpp"
#include "Kelvara/Gpu/SnowRenderer.hpp"

#include <algorithm>

namespace kelvara::app::testing {
namespace {

TEST_F(WeatherViewTest, HeavySnowAndBlizzardReachTheWorldAndTheBudgetOnlyWhenTheyChange)
{
    auto view = makeShownView(1470, 956);
    Simulation& world = view->simulation();
    ASSERT_EQ(world.particleLimit(), 1500);

    view->applySettings(ViewSettings { true, true, false, false, false });
    EXPECT_TRUE(view->heavySnow);
    EXPECT_TRUE(world.heavySnow);
    EXPECT_EQ(world.particleLimit(), 3000) << "heavy snow raises the flake budget";

    // The same value again leaves the budget as it stands.
    world.setParticleLimit(1234);
    view->applySettings(ViewSettings { true, true, false, false, false });
    EXPECT_EQ(world.particleLimit(), 1234);

    view->applySettings(ViewSettings { true, true, true, false, false });
    EXPECT_TRUE(world.blizzard);
    EXPECT_EQ(world.particleLimit(), 3000);

    view->applySettings(ViewSettings { true, false, false, false, false });
    EXPECT_FALSE(world.heavySnow);
    EXPECT_FALSE(world.blizzard);
    EXPECT_EQ(world.particleLimit(), 1500);
}

TEST_F(WeatherViewTest, GivingUpSnowPlayEndsAPressInProgress)
{
    auto view = makeShownView(1470, 956);
    view->update({}, false, false, {}, {}, 0, 0); // lays out the ground
    Simulation& world = view->simulation();
    std::fill(world.ground->heights().begin(), world.ground->heights().end(), 15.0);
    pointAt(700, world.height - 13);
    view->updateHover(view->pointerInView());
    view->mouseDown();
    ASSERT_TRUE(view->grabbing());

    view->applySettings(ViewSettings { true, false, false, false, false });
    EXPECT_TRUE(view->grabbing()) << "snow play still on: the press goes on";
    view->applySettings(ViewSettings { false, false, false, false, false });
    EXPECT_FALSE(view->playWithSnow);
    EXPECT_FALSE(view->grabbing());
    EXPECT_FALSE(world.toys.heldBallID);
}

TEST_F(WeatherViewTest, FairyLightsReachTheRenderer)
{
    auto view = makeShownView(1470, 956);
    view->applySettings(ViewSettings { true, false, false, true, true });
    EXPECT_TRUE(view->fairyLights);
    EXPECT_TRUE(view->renderer().showFairyLights);
    EXPECT_TRUE(view->steadyFairyLights);
    view->applySettings(ViewSettings { true, false, false, false, false });
    EXPECT_FALSE(view->renderer().showFairyLights);
    EXPECT_FALSE(view->steadyFairyLights);
}

// A click may launch a rocket, the sky may strike: what draws them is readied in the frames before,
// not in the frame of the first flash, and plain snow readies nothing.
TEST_F(WeatherViewTest, FlashesAheadReadyTheCostlyDrawsEveryFrameAndPlainSnowNever)
{
    auto view = makeShownView(1470, 956);
    const auto readied = [&] {
        gpu.calls.clear();
        tick(*view);
        return std::count(gpu.calls.begin(), gpu.calls.end(), "expect costly");
    };
    EXPECT_EQ(readied(), 0);

    ViewSettings flashes;
    flashes.flashesAhead = true;
    view->applySettings(flashes);
    EXPECT_EQ(readied(), 1);
    EXPECT_EQ(readied(), 1) << "asked again each frame, for a context that was not current";

    view->applySettings(ViewSettings {});
    EXPECT_EQ(readied(), 0);
    view->simulation().fireworks().setAutoShow(true);
    EXPECT_EQ(readied(), 1) << "the automatic show readies them on its own";
}

// The program fills each view's renderer with its drawers: then it can show fireworks (the New Year
// show waits for that) and its lights hold still under reduce motion.
TEST_F(WeatherViewTest, InstalledDrawersDrawFireworksAndHoldTheLightsSteady)
{
    EXPECT_FALSE(makeView()->drawsFireworks());
    WeatherViewServices services { clock, sharedPointer, gpu, ViewDefaults {}, nullptr, nullptr,
        installWeatherDrawers };
    WeatherView view(7, std::nullopt, store, Rect { 0, 0, 1470, 956 }, 0, services);
    EXPECT_TRUE(view.drawsFireworks());
    auto* lights = dynamic_cast<FairyLightsDrawing*>(view.renderer().drawer(DrawerKind::lights));
    ASSERT_NE(lights, nullptr);
    view.applySettings(ViewSettings { true, false, false, true, true });
    EXPECT_TRUE(lights->steady());
    view.applySettings(ViewSettings { true, false, false, true, false });
    EXPECT_FALSE(lights->steady());
}

} // namespace
} // namespace kelvara::app::testing
