// The weather view's frame loop on fakes: budgets, frame rates, the first tick, running and the
// aurora step.
#include "Engine/Weathers/Aurora.hpp"
#include "tests/Kelvara/View/WeatherViewFixture.hpp"

#include "Kelvara/Gpu/SnowRenderer.hpp"
#include "Kelvara/View/FrameLog.hpp"

#include <cmath>

namespace kelvara::app::testing {
namespace {

// Drives a weather view's frame loop with a hand-moved clock and checks what comes out of it. Two
// tables cover the particle budgets and frame rates that applyFrameRate() works out; the other
// tests fire ticks and look at the link's life, the world's time, the carried snowball, the frame
// log and the aurora panel. A tick reaches the view either through the fake link or by calling
// frame() directly, and the gap between its timestamps decides how far the world moves, except on
// a first tick, which is one fixed step.
struct BudgetCase {
    const char* name;
    double width;
    double height;
    bool heavySnow;
    bool blizzard;
    bool powerSaving;
    int budget;
    int storage;
};

class Budgets : public WeatherViewTest, public ::testing::WithParamInterface<BudgetCase> { };

TEST_P(Budgets, FollowScreenAreaWeatherAndPower)
{
    const BudgetCase& c = GetParam();
    auto view = makeShownView(c.width, c.height);
    view->heavySnow = c.heavySnow;
    view->blizzard = c.blizzard;
    view->powerSaving = c.powerSaving;
    // The three fields are set after the view was built, so the budgets are worked out again here.
    view->applyFrameRate();
    EXPECT_EQ(view->simulation().particleLimit(), c.budget);
    EXPECT_EQ(view->simulation().layers.stores[0].capacity, c.storage);
    EXPECT_DOUBLE_EQ(view->simulation().spawnScale, c.powerSaving ? 0.5 : 1.0);
}

// The budget grows with the area from 1500 at 1470 × 956 and stays within 1500 to 6000: 2560 ×
// 1440 is 2.623 times that area, which gives 3934. Heavy snow or a blizzard doubles it and power
// saving halves it, so both together cancel out. Storage stays the same for a screen size in all
// weathers, large enough for the doubled budget.
INSTANTIATE_TEST_SUITE_P(WeatherView, Budgets,
    ::testing::Values(BudgetCase { "designScreen", 1470, 956, false, false, false, 1500, 3000 },
        BudgetCase { "designScreenHeavy", 1470, 956, true, false, false, 3000, 3000 },
        BudgetCase { "designScreenBlizzardSaving", 1470, 956, false, true, true, 1500, 3000 },
        BudgetCase { "designScreenSaving", 1470, 956, false, false, true, 750, 3000 },
        BudgetCase { "small", 800, 600, false, false, false, 1500, 3000 },
        BudgetCase { "fiveK", 5120, 2880, false, false, false, 6000, 12000 },
        BudgetCase { "fiveKHeavy", 5120, 2880, true, false, false, 12000, 12000 },
        BudgetCase { "fiveKSaving", 5120, 2880, false, false, true, 3000, 12000 },
        BudgetCase { "fiveKHeavySaving", 5120, 2880, true, false, true, 6000, 12000 },
        BudgetCase { "wide", 2560, 1440, false, false, false, 3934, 7870 }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

struct RateCase {
    const char* name;
    double refresh;
    double fps; // "debug.fps", 0 unset
    bool powerSaving;
    platform::FrameRateRange range;
    double target;
    // 0 means no cap, so rows without one can leave it out.
    double rendererCap = 0;
};

class FrameRates : public WeatherViewTest, public ::testing::WithParamInterface<RateCase> { };

TEST_P(FrameRates, LinkRangeAndGovernorTarget)
{
    const RateCase& c = GetParam();
    // Set before the view joins the window, so the view meets this refresh rate from the start.
    window.refresh = c.refresh;
    ViewDefaults defaults;
    defaults.fps = c.fps;
    defaults.rendererCap = c.rendererCap;
    auto view = makeShownView(1470, 956, defaults);
    view->powerSaving = c.powerSaving;
    view->applyFrameRate();
    // Stops here if there is no link, since the next line reads through the pointer.
    ASSERT_NE(clock.link(), nullptr);
    EXPECT_EQ(clock.link()->range, c.range);
    // The target is a rate the display can show evenly: at 144 Hz 60 becomes 144 / 3 = 48, because
    // 144 / 2 = 72 is too fast, and at 120 Hz 45 becomes 120 / 3 = 40. Rates of 30 or less stay as
    // asked in these rows, such as 25 at 60 Hz.
    EXPECT_NEAR(view->governor().targetFPS(), c.target, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(WeatherView, FrameRates,
    ::testing::Values(RateCase { "at60Hz", 60, 0, false, { 30, 60, 60 }, 60 },
        RateCase { "at120Hz", 120, 0, false, { 30, 60, 60 }, 60 },
        RateCase { "at144Hz", 144, 0, false, { 30, 60, 60 }, 48 },
        RateCase { "unknownRefresh", 0, 0, false, { 30, 60, 60 }, 60 },
        RateCase { "powerSaving", 60, 0, true, { 30, 30, 30 }, 30 },
        RateCase { "debug25At60Hz", 60, 25, false, { 25, 25, 25 }, 25 },
        RateCase { "debug45At120Hz", 120, 45, false, { 30, 45, 45 }, 40 },
        RateCase { "debugWinsOverPowerSaving", 60, 60, true, { 30, 60, 60 }, 60 },
        RateCase { "softwareCapAt60Hz", 60, 0, false, { 30, 30, 30 }, 30, 30 },
        RateCase { "softwareCapAt144Hz", 144, 0, false, { 30, 30, 30 }, 30, 30 },
        RateCase { "softwareCapInPowerSaving", 60, 0, true, { 30, 30, 30 }, 30, 30 }),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(WeatherViewTest, DrawsFireworksOnlyWithAFireworksDrawer)
{
    auto view = makeView();
    EXPECT_FALSE(view->drawsFireworks());
    view->renderer().setDrawer(
        DrawerKind::rain, std::make_unique<RecordingDrawer>("rain", gpu, DrawerCounts {}));
    // Another kind of drawer does not count.
    EXPECT_FALSE(view->drawsFireworks());
    view->renderer().setDrawer(
        DrawerKind::fireworks, std::make_unique<RecordingDrawer>("fireworks", gpu, DrawerCounts {}));
    EXPECT_TRUE(view->drawsFireworks());
}

TEST_F(WeatherViewTest, NoLinkUntilTheViewIsInAWindow)
{
    auto view = makeView();
    // Asking for a link without a window does nothing; joining the window is what makes one.
    view->startFrameLink();
    EXPECT_FALSE(view->hasFrameLink());
    view->moveToWindow(&window);
    EXPECT_TRUE(view->hasFrameLink());
    view->moveToWindow(nullptr);
    EXPECT_FALSE(view->hasFrameLink());
    // The link is gone from the clock too, so it cannot tick a view that has left its window.
    EXPECT_TRUE(clock.links.empty());
}

TEST_F(WeatherViewTest, LinkTicksDriveTheView)
{
    auto view = makeShownView();
    std::vector<double> frames;
    view->onFrame = [&frames](double ts) { frames.push_back(ts); };
    clock.link()->fire(200.0);
    clock.link()->fire(200.5);
    EXPECT_EQ(frames, (std::vector<double> { 200.0, 200.5 }));
    EXPECT_EQ(view->lastTimestamp(), 200.5);
}

// One fixed step, whatever the time since the link last ticked.
void expectOneStep(WeatherView& view, double timestamp)
{
    const double before = view.simulation().time;
    view.frame(timestamp);
    EXPECT_NEAR(view.simulation().time - before, 1.0 / 60.0, 1e-9);
}

TEST_F(WeatherViewTest, FirstTickAfterCreationRestartAndLinkRestartIsOneStep)
{
    auto view = makeShownView();
    // The accumulator holds time not yet stepped. It must come out of the first tick unchanged, so
    // that tick adds exactly one step and no remainder.
    const double accumulator = view->simulation().accumulator;
    expectOneStep(*view, 500);
    EXPECT_NEAR(view->simulation().accumulator, accumulator, 1e-9);

    view->frame(500.05); // three steps' worth
    view->setRunning(false);
    view->setRunning(true);
    // With the old timestamp forgotten, 9000 is not measured against 500.05, which would be a jump
    // of about 8500 seconds.
    EXPECT_FALSE(view->lastTimestamp());
    expectOneStep(*view, 9000);

    view->restartFrameLink();
    // The first link and this restart make two; stopping and running again kept the same link.
    EXPECT_EQ(clock.linksMade, 2);
    expectOneStep(*view, 12000);
}

TEST_F(WeatherViewTest, RunningPausesTheLinkAndResetsPacing)
{
    auto view = makeShownView();
    // Set without applyFrameRate(): running again must pick it up, which shows as the spawn scale
    // of 0.5 below.
    view->powerSaving = true;
    view->setRunning(false);
    EXPECT_TRUE(clock.link()->paused());
    clock.time = 321;
    view->setRunning(true);
    EXPECT_FALSE(clock.link()->paused());
    // The time of the restart becomes the last frame time, so the pause itself is not taken for
    // one long frame.
    EXPECT_EQ(view->lastFrameTime(), 321);
    EXPECT_DOUBLE_EQ(view->governor().factor(), 1);
    EXPECT_EQ(view->smoothing().samples(), 0);
    EXPECT_DOUBLE_EQ(view->simulation().spawnScale, 0.5);
    EXPECT_FALSE(view->simulation().pointer.present);
}

TEST_F(WeatherViewTest, LinkMadeWhileStoppedStartsPaused)
{
    auto view = makeView();
    // There is no link to pause yet; the view has to remember the state until the window brings
    // one.
    view->setRunning(false);
    view->moveToWindow(&window);
    EXPECT_TRUE(clock.link()->paused());
}

TEST_F(WeatherViewTest, SkippedFrameStillAdvancesTheWorld)
{
    auto view = makeShownView();
    // With no target to draw into the frame is skipped, but the world must still move on.
    gpu.targetMissing = true;
    const double before = view->simulation().time;
    tick(*view);
    EXPECT_GT(view->simulation().time, before);
}

TEST_F(WeatherViewTest, PloughFinishingFiresOnce)
{
    auto view = makeShownView();
    int finished = 0;
    view->onPloughFinished = [&finished] { ++finished; };
    view->simulation().toys.plough = Plough {};
    tick(*view);
    // The callback belongs to the change from a plough to none, so the second tick fires it and
    // the third, with none before or after, does not.
    view->simulation().toys.plough.reset();
    tick(*view);
    tick(*view);
    EXPECT_EQ(finished, 1);
}

class CarriedBall : public WeatherViewTest {
protected:
    void SetUp() override
    {
        view = makeShownView();
        view->update({}, false, false, {}, {}, 0, 0); // lays out the ground
        Simulation& world = view->simulation();
        // Snow 15 points deep everywhere lets the scoop below, 13 points above the bottom edge,
        // reach into it.
        std::fill(world.ground->heights().begin(), world.ground->heights().end(), 15.0);
        // A fatal failure in SetUp keeps the test body from running, so both tests can rely on a
        // held ball.
        ASSERT_TRUE(scoopSnowball(world, 400, world.height - 13));
    }
    std::unique_ptr<WeatherView> view;
};

TEST_F(CarriedBall, LeavingTheWindowWithTheButtonDownHandsItToTheController)
{
    int carried = 0;
    std::optional<HandedBall> handed;
    // Stands in for the controller: it takes the ball out of this view's world and returns true to
    // say it was taken.
    view->onCarryOut = [&](WeatherView& from) {
        ++carried;
        handed = handOffHeldSnowball(from.simulation());
        return true;
    };
    pointer.moveTo(2000, 300); // off this screen
    pointer.setLeftDown(true);
    tick(*view);
    // The ball has gone by now, so a second tick outside must not call the controller again.
    tick(*view);
    EXPECT_EQ(carried, 1);
    EXPECT_TRUE(handed);
    EXPECT_FALSE(view->simulation().toys.heldBallID);
}

TEST_F(CarriedBall, BallCarriedInIsLetGoWhenTheButtonIsUp)
{
    // Within the view, so the ball is held here and not carried out.
    pointer.moveTo(400, 300);
    pointer.setLeftDown(true);
    tick(*view);
    EXPECT_TRUE(view->simulation().toys.heldBallID); // held, though this view did not grab it
    pointer.setLeftDown(false);
    tick(*view);
    EXPECT_FALSE(view->simulation().toys.heldBallID);
}

TEST_F(WeatherViewTest, FrameLogHearsEveryTickWithTheTargetRate)
{
    const std::string path = ::testing::TempDir() + "view-frame-log.csv";
    // The log adds to an existing file, so one left by an earlier run would be continued.
    std::remove(path.c_str());
    // The view gets a plain pointer to the log. Declared first, the log is destroyed after the
    // view.
    FrameLog log(path);
    WeatherViewServices services { clock, sharedPointer, gpu, ViewDefaults {}, &log, nullptr };
    WeatherView view(9, std::nullopt, store, Rect { 0, 0, 800, 600 }, 0, services);
    view.moveToWindow(&window);
    view.powerSaving = true;
    view.frame(10);
    // Power saving sets the target to 30, so the limit is 0.05 seconds and 0.06 is late. The ticks
    // lie well within one ten-second window, so the counters have not been reset when they are
    // read.
    view.frame(10.06); // later than 1.5 frames at 30
    ASSERT_EQ(log.counts().count(9), 1u);
    EXPECT_EQ(log.counts().at(9).frames, 2);
    // The first tick has no earlier one to be late against.
    EXPECT_EQ(log.counts().at(9).late, 1);
    std::remove(path.c_str());
}

class AuroraSteps : public WeatherViewTest {
protected:
    void SetUp() override
    {
        view = makeShownView();
        view->auroraPanel = &panel;
    }
    std::unique_ptr<WeatherView> view;
    FakeAuroraPanel panel;
};

TEST_F(AuroraSteps, IdleAuroraAndNoFogKeepThePanelOut)
{
    // Starts visible, so there is something to take out; the second tick finds it hidden and
    // leaves it alone.
    panel.visible = true;
    tick(*view);
    EXPECT_EQ(panel.outs, 1);
    EXPECT_EQ(panel.draws, 0);
    tick(*view);
    EXPECT_EQ(panel.outs, 1); // already out
    // Idle ticks do not advance the aurora's own frame count.
    EXPECT_EQ(view->auroraFrame(), 0);
}

TEST_F(AuroraSteps, EverySecondTickAbove30FramesAlwaysWhenBroughtIn)
{
    view->simulation().aurora().isOn = true;
    for (int i = 0; i < 6; ++i)
        tick(*view);
    // The panel stays visible after the first tick, so it is not brought to the front again.
    EXPECT_EQ(panel.fronts, 1);
    // Tick 1 brings the panel in; then ticks 2, 4 and 6.
    EXPECT_EQ(panel.draws, 4);
}

TEST_F(AuroraSteps, FadingAuroraAndFogAloneStillDraw)
{
    view->simulation().aurora().isOn = false;
    // Switched off but not yet faded out: a level above 0 is enough to keep drawing.
    view->simulation().aurora().level = 0.4;
    // Takes the panel off the view, which leaves the steps called below with the panel passed in.
    view->auroraPanel = nullptr;
    view->stepAurora(panel);
    EXPECT_EQ(panel.draws, 1);
    view->simulation().aurora().level = 0;
    view->simulation().fogLevel = 0.3;
    view->stepAurora(panel);
    // Fog alone keeps the panel in, even with the aurora at 0.
    EXPECT_EQ(panel.outs, 0);
    EXPECT_EQ(view->auroraFrame(), 2);
}

TEST_F(WeatherViewTest, AuroraEveryTickAt30FramesOrInPowerSaving)
{
    struct Case {
        double fps;
        bool saving;
        double rendererCap;
    };
    // The four rows reach a rate of 30 or less in different ways: power saving, a debug rate of 30
    // or 25, and the software renderer's cap.
    for (const auto& [fps, saving, cap] : { Case { 0, true, 0 }, Case { 30, false, 0 }, Case { 25, false, 0 },
             Case { 0, false, ViewDefaults::softwareRendererCap } }) {
        ViewDefaults defaults;
        defaults.fps = fps;
        defaults.rendererCap = cap;
        auto view = makeShownView(800, 600, defaults);
        view->powerSaving = saving;
        FakeAuroraPanel panel;
        view->simulation().aurora().isOn = true;
        for (int i = 0; i < 5; ++i)
            view->stepAurora(panel);
        // Drawing on alternate ticks would give 3: the first, which brings the panel in, then 2
        // and 4.
        EXPECT_EQ(panel.draws, 5) << "fps " << fps;
    }
}

} // namespace
} // namespace kelvara::app::testing
