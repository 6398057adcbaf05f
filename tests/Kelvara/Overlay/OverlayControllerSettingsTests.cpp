/*
 * Puts an OverlayController on fake services and checks how changed settings travel to the
 * screens' simulations and views, and to the click monitor, the panels and the play state. A
 * setter does not act on the worlds itself: it leaves an application waiting on the scheduler, and
 * settle() runs it, so expectations come after settle(). Settings made before startWithServices()
 * need no settle(), since starting applies them. Simulated time and scheduler time are separate:
 * run() moves a single world, while scheduler.advance() moves the controller's timers such as the
 * wind-down.
 */
#include "Engine/Weathers/Aurora.hpp"
#include "Engine/Weathers/Fireflies.hpp"
#include "Engine/Weathers/Fireworks.hpp"
#include "Engine/Weathers/Leaves.hpp"
#include "Engine/Weathers/Rain.hpp"
#include "Engine/Weathers/Sakura.hpp"
#include "Engine/Weathers/Starfall.hpp"
#include "tests/Kelvara/Overlay/OverlayControllerFixture.hpp"

#include "Platform/Fakes/FakeClickMonitor.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara::app::testing {

namespace {

// Lets the world run for a while, as its frame loop would.
void run(Simulation& world, double seconds)
{
    // Steps of a sixtieth of a second, so 2 seconds are about 120 steps. The scheduler is not
    // advanced here, so a wind-down in progress comes no nearer to its end.
    for (double t = 0; t < seconds; t += 1.0 / 60.0)
        world.advance(1.0 / 60.0);
}

// Writes the height into the columns directly, past the snowfall and its limits, so that a test
// starts from a known amount of snow without simulating it.
void fillGround(Simulation& world, double height)
{
    for (double& h : world.ground->heights())
        h = height;
}

// Adds up column heights, so the result is a measure for comparing one world with itself before
// and after a step, not a volume to compare between screens of different widths.
double groundSnow(const Simulation& world)
{
    double total = 0;
    for (const double h : world.ground->heights())
        total += h;
    return total;
}

} // namespace

// Adds a click monitor to the base fixture, whose controller member it reuses. Members of a
// derived class are destroyed before those of its base, so without the destructor below the
// controller would outlive the monitor it holds a pointer to.
class SettingsApplicationTest : public OverlayControllerTest {
protected:
    // The controller goes before the click monitor it may have started.
    ~SettingsApplicationTest() override { controller.reset(); }

    // The controller with a click monitor and the reduce-motion preference.
    OverlayController& startWithServices()
    {
        // Assigning the new controller directly would construct it while the old one is still
        // alive on the same settings, scheduler and panels, so the old one goes first.
        controller.reset();
        OverlayServices services { scheduler, clock, notices, session, screens, defaults, factory, panels,
            folder() };
        services.clicks = &clicks;
        services.motion = &motion;
        // Reads foxArt when it is called, not now, so a test can change the art after the start.
        // The lambda keeps a pointer to the fixture.
        services.foxArt = [this] { return foxArt; };
        controller = std::make_unique<OverlayController>(debug, settings, power, playState, services);
        // The first application happens within the start: tests that set everything beforehand
        // read the worlds right after this without settle().
        controller->startWatching();
        return *controller;
    }

    // Runs the application the changes so far have asked for.
    void settle() { scheduler.advance(0); }

    // Looks the overlay up again on each call, so after the screens have been rebuilt it finds the
    // current one. Key "A" is display 11 and "B" is display 12.
    Simulation& world(const std::string& key) { return overlayOf(key).view->world(); }
    FakeOverlay& view(const std::string& key) { return fake(overlayOf(key)); }

    platform::FakeClickMonitor clicks;
};

TEST_F(SettingsApplicationTest, EverySettingReachesEveryWorldInOneApplication)
{
    startWithServices();
    // Starting has already applied the settings, so the count is compared with this baseline and
    // not with zero.
    const int before = view("A").viewSettingsApplied;
    // Forgets refreshes recorded during the start; the two expected at the end, one for each
    // screen, then come from the burst of setters alone.
    panels.treePanelRefreshedFor.clear();
    settings.setAmount(0.4);
    settings.setSpeed(1.5);
    settings.setWind(-0.6);
    settings.setSnowOverWindows(SnowOverWindows::full);
    settings.setBehindWindows(true);
    settings.setKeepWindowsClear(true);
    settings.setPlayWithSnow(false);
    settings.setFairyLights(true);
    settings.setSelfBuildSnowmen(false);
    settings.setFireworksAmount(0.3);
    settings.setRainAmount(0.2);
    settings.setLightning(false);
    settings.setSakuraAmount(0.35);
    settings.setLeavesAmount(0.45);
    settings.setFirefliesAmount(0.55);
    settings.setStarfallAmount(0.65);
    settings.setStarfallStars(false);
    settings.setAuroraBrightness(0.5);
    settings.setAuroraNightSky(false);
    EXPECT_EQ(view("A").viewSettingsApplied, before) << "nothing is applied before the setters returned";
    settle();

    for (const std::string key : { "A", "B" }) {
        SCOPED_TRACE(key);
        EXPECT_EQ(view(key).viewSettingsApplied, before + 1) << "a burst of changes is applied once";
        const Simulation& w = world(key);
        EXPECT_DOUBLE_EQ(w.amount, 0.4);
        EXPECT_DOUBLE_EQ(w.speed, 1.5);
        EXPECT_DOUBLE_EQ(w.windSlider, -0.6);
        EXPECT_EQ(w.windowMask->mode, SnowOverWindows::full);
        EXPECT_TRUE(w.windowMask->behindWindows);
        EXPECT_TRUE(w.keepWindowsClear);
        EXPECT_FALSE(w.foxState.selfBuildSnowmen);
        // The slingshot needs snow play, piling and falling snow together. Here snow play is the
        // one missing; other tests take away the other two.
        EXPECT_FALSE(w.toys.slingshotAllowed) << "no slingshot without snow play";
        EXPECT_FALSE(view(key).viewSettings.playWithSnow);
        EXPECT_TRUE(view(key).viewSettings.fairyLights);
        EXPECT_DOUBLE_EQ(w.fireworks().amount, 0.3);
        EXPECT_DOUBLE_EQ(w.rain().amount, 0.2);
        EXPECT_FALSE(w.rain().lightning);
        EXPECT_DOUBLE_EQ(w.sakura().amount, 0.35);
        EXPECT_DOUBLE_EQ(w.leaves().amount, 0.45);
        EXPECT_DOUBLE_EQ(w.fireflies().amount, 0.55);
        EXPECT_DOUBLE_EQ(w.starfall().amount, 0.65);
        EXPECT_FALSE(w.starfall().showStars);
        EXPECT_DOUBLE_EQ(w.aurora().brightness, 0.5);
        EXPECT_FALSE(w.aurora().nightSky);
    }
    EXPECT_EQ(panels.treePanelRefreshedFor.size(), 2u) << "an open tree panel shows the new settings";
}

// An application waits as a timer on the scheduler, so an unchanged number of pending timers shows
// that none was asked for. The second check, after settle(), confirms it from the view's side.
TEST_F(SettingsApplicationTest, SettingsThatTheWorldsDoNotUseStartNoApplication)
{
    startWithServices();
    const int before = view("A").viewSettingsApplied;
    const std::size_t timers = scheduler.pending(); // the save timer and the watch timer
    settings.setNewYearShow(false);
    settings.setSantaName(QStringLiteral("Ann"));
    settings.setCardFooter(false);
    settings.setSnowmenBuilt(4);
    settings.setHasOnboarded(true);
    EXPECT_EQ(scheduler.pending(), timers) << "no application task waits";
    settle();
    EXPECT_EQ(view("A").viewSettingsApplied, before);
}

// One weather with the values the controller must derive from it. In the rows below melting is the
// opposite of snowing, and the slingshot goes with snowing, because snow play melts where no snow
// falls.
struct EffectCase {
    const char* name;
    WeatherEffect effect;
    bool auroraSnow;
    bool melts;
    bool snowing;
    bool slingshot;
    // The setting itself, except under the aurora, where 0.3 applies whether its snow is on or
    // not.
    double amount; // with Settings.amount 0.8
    bool heavy; // with heavy snow and blizzard chosen
    bool blizzard;
};

class EffectDerivedTest : public SettingsApplicationTest,
                          public ::testing::WithParamInterface<EffectCase> { };

// The settings are in place before the controller exists, so this covers the values derived at the
// start; later changes of effect are covered by other tests. The last checks make sure that a
// weather is on only under its own effect, so two never run together.
TEST_P(EffectDerivedTest, EffectDecidesSnowfallMeltingAndTheSlingshot)
{
    const EffectCase& c = GetParam();
    settings.setAmount(0.8);
    settings.setHeavySnow(true);
    settings.setBlizzard(true);
    settings.setAuroraSnow(c.auroraSnow);
    settings.setEffect(c.effect);
    startWithServices();
    for (const std::string key : { "A", "B" }) {
        SCOPED_TRACE(key);
        const Simulation& w = world(key);
        EXPECT_EQ(w.snowPlayMelts, c.melts);
        EXPECT_EQ(w.isSnowing, c.snowing);
        EXPECT_EQ(w.toys.slingshotAllowed, c.slingshot);
        EXPECT_DOUBLE_EQ(w.amount, c.amount);
        EXPECT_EQ(w.heavySnow, c.heavy);
        EXPECT_EQ(w.blizzard, c.blizzard);
        EXPECT_EQ(w.fireworks().autoShow(), c.effect == WeatherEffect::fireworks);
        EXPECT_EQ(w.rain().isRaining(), c.effect == WeatherEffect::rain);
        EXPECT_EQ(w.sakura().isFalling(), c.effect == WeatherEffect::sakura);
        EXPECT_EQ(w.leaves().isFalling(), c.effect == WeatherEffect::leaves);
        EXPECT_EQ(w.fireflies().isOn(), c.effect == WeatherEffect::fireflies);
        EXPECT_EQ(w.starfall().isOn(), c.effect == WeatherEffect::starfall);
        EXPECT_EQ(w.aurora().isOn, c.effect == WeatherEffect::aurora);
    }
}

// The rain to leaves rows have auroraSnow on and still do not snow: that choice counts under the
// aurora alone. Heavy snow stays set under those weathers while the blizzard does not, and the
// aurora drops both. The last argument names the cases, and googletest accepts only letters,
// digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Effects, EffectDerivedTest,
    ::testing::Values(EffectCase { "snow", WeatherEffect::snow, true, false, true, true, 0.8, true, true },
        EffectCase { "rain", WeatherEffect::rain, true, true, false, false, 0.8, true, false },
        EffectCase { "fireworks", WeatherEffect::fireworks, true, true, false, false, 0.8, true, false },
        EffectCase { "sakura", WeatherEffect::sakura, true, true, false, false, 0.8, true, false },
        EffectCase { "leaves", WeatherEffect::leaves, true, true, false, false, 0.8, true, false },
        EffectCase { "auroraWithSnow", WeatherEffect::aurora, true, false, true, true, 0.3, false, false },
        EffectCase { "auroraAlone", WeatherEffect::aurora, false, true, false, false, 0.3, false, false }),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(SettingsApplicationTest, AWelcomeFlurryRaisesOnlyTheSnowAmount)
{
    settings.setAmount(0.5);
    OverlayController& overlay = startWithServices();
    // The flag is set by hand and effectiveAmount() is asked directly. It works from the settings
    // as they are at the call, so the effect changes below need no settle().
    overlay.flurry = true;
    EXPECT_DOUBLE_EQ(overlay.effectiveAmount(), 1.4);
    settings.setEffect(WeatherEffect::rain);
    EXPECT_DOUBLE_EQ(overlay.effectiveAmount(), 0.5);
    settings.setEffect(WeatherEffect::aurora);
    // The aurora's amount wins over both the flurry's 1.4 and the setting's 0.5.
    EXPECT_DOUBLE_EQ(overlay.effectiveAmount(), 0.3);
}

TEST_F(SettingsApplicationTest, ThePileCapGrowsWithTheScreenHeightUpToHalfAgain)
{
    // The cap is the pile height times the screen height over 956, with the factor held at 1.5.
    // For 60 that gives 60 at 956 and 75.31 at 1200; 1440 would give a factor of 1.506 and 2160
    // one of 2.26, so both stop at 90.
    screens.list[0].frame.height = 956;
    screens.list[1].frame.height = 1200;
    screens.list.push_back(fakeScreen("C", 13, 2560));
    screens.list[2].frame.height = 1440;
    screens.list.push_back(fakeScreen("D", 14, 3840));
    screens.list[3].frame.height = 2160;
    settings.setPileHeight(60);
    startWithServices();
    const std::pair<const char*, double> expected[]
        = { { "A", 60 }, { "B", 60 * 1200 / 956.0 }, { "C", 90 }, { "D", 90 } };
    for (const auto& [key, cap] : expected) {
        SCOPED_TRACE(key);
        EXPECT_NEAR(world(key).maxPileHeight(), cap, 1e-9);
        EXPECT_NEAR(world(key).bottomDriftMaxHeight(), cap, 1e-9);
    }
    EXPECT_NEAR(world("B").maxPileHeight(), 75.31, 0.01);

    // A lower cap takes the snow above it off at once.
    fillGround(world("A"), 50);
    // Screen A has a factor of 1, so its cap becomes exactly 20. The columns at 50 must end at 20
    // and not at 0: snow is cut down to the cap, not cleared.
    settings.setPileHeight(20);
    settle();
    EXPECT_DOUBLE_EQ(world("A").bottomDriftMaxHeight(), 20);
    const std::vector<double>& heights = world("A").ground->heights();
    EXPECT_DOUBLE_EQ(*std::max_element(heights.begin(), heights.end()), 20);
}

// The timers expected for a choice of visitor minutes. An empty visitorDelay stands for no visits
// at all, which is different from a delay of zero.
struct PlayTimerCase {
    int minutes;
    bool shortTimers;
    std::optional<double> visitorDelay;
    double selfBuildIdle;
};

class PlayTimerTest : public SettingsApplicationTest, public ::testing::WithParamInterface<PlayTimerCase> { };

TEST_P(PlayTimerTest, VisitorDelayFollowsTheMinutesAndShortTimers)
{
    const PlayTimerCase& c = GetParam();
    debug.setShortTimers(c.shortTimers);
    settings.setVisitorMinutes(c.minutes);
    startWithServices();
    for (const std::string key : { "A", "B" }) {
        EXPECT_EQ(world(key).foxState.visitorDelaySeconds, c.visitorDelay) << key;
        EXPECT_DOUBLE_EQ(world(key).foxState.selfBuildIdleSeconds, c.selfBuildIdle) << key;
    }
}

// Minutes become seconds, so 5 gives 300 and 10 gives 600. Short timers replace that with 30 and
// also bring the self-build idle time from 600 down to 30, but 0 minutes stays empty with them:
// they shorten visits and do not switch them on.
INSTANTIATE_TEST_SUITE_P(Minutes, PlayTimerTest,
    ::testing::Values(PlayTimerCase { 0, false, std::nullopt, 600 },
        PlayTimerCase { 0, true, std::nullopt, 30 }, PlayTimerCase { 5, false, 300.0, 600 },
        PlayTimerCase { 5, true, 30.0, 30 }, PlayTimerCase { 10, false, 600.0, 600 }));

// Writing piling as off empties the ground, so an application that wrote it each time would wipe
// snow on any change of a setting. The controller has to compare with the world's present value
// first.
TEST_F(SettingsApplicationTest, PilingIsWrittenOnlyWhenItChanges)
{
    settings.setPiling(false);
    startWithServices();
    EXPECT_FALSE(world("A").piling());
    // Snow and a snowman that reached the world while piling was off (a carried-over world, a restore).
    fillGround(world("A"), 5);
    world("A").toys.snowmen.push_back(Snowman {});
    const double snow = groundSnow(world("A"));
    settings.setAmount(0.3);
    settle();
    EXPECT_DOUBLE_EQ(groundSnow(world("A")), snow) << "an unrelated change must not clear the piles again";
    EXPECT_EQ(world("A").toys.snowmen.size(), 1u);
}

TEST_F(SettingsApplicationTest, SwitchingPilingOffEmptiesEveryScreenAndDisallowsTheSlingshot)
{
    startWithServices();
    // Different heights on the two screens, both above zero, so that the zero sums below can only
    // come from the clearing.
    fillGround(world("A"), 5);
    fillGround(world("B"), 7);
    EXPECT_TRUE(world("A").toys.slingshotAllowed);
    settings.setPiling(false);
    settle();
    for (const std::string key : { "A", "B" }) {
        EXPECT_FALSE(world(key).piling()) << key;
        EXPECT_DOUBLE_EQ(groundSnow(world(key)), 0) << key;
        EXPECT_FALSE(world(key).toys.slingshotAllowed) << key;
    }
}

TEST_F(SettingsApplicationTest, ChangingTheEffectLetsTheOldOneFinishWithoutClearingIt)
{
    settings.setEffect(WeatherEffect::rain);
    startWithServices();
    run(world("A"), 2);
    const std::size_t drops = world("A").rain().drops.size();
    // Without drops in the air the equality after the change would hold trivially. settle()
    // advances no world, so the count must match exactly, not roughly.
    ASSERT_GT(drops, 0u);
    settings.setEffect(WeatherEffect::leaves);
    settle();
    const Simulation& w = world("A");
    EXPECT_FALSE(w.rain().isRaining());
    EXPECT_EQ(w.rain().drops.size(), drops) << "the drops in the air finish on their own";
    EXPECT_TRUE(w.leaves().isFalling());
    EXPECT_FALSE(w.isSnowing);
    EXPECT_TRUE(view("A").running);
    // Time for the first leaves to appear, which shows that the new weather produces something and
    // is not merely flagged as on.
    run(world("A"), 3);
    EXPECT_GT(world("A").leaves().leaves.size(), 0u);
}

TEST_F(SettingsApplicationTest, SwitchingOffAndOnWithinTwoSecondsKeepsEverything)
{
    settings.setEffect(WeatherEffect::sakura);
    startWithServices();
    run(world("A"), 3);
    fillGround(world("A"), 6);
    const std::size_t petals = world("A").sakura().petals.size();
    ASSERT_GT(petals, 0u);
    const double snow = groundSnow(world("A"));

    settings.setIsOn(false);
    settle();
    EXPECT_FALSE(world("A").sakura().isFalling()) << "the weather stops at once";
    EXPECT_TRUE(controller->windingDown());
    // Still within the 2 second wind-down, so the controller has to call it off and not start
    // again from cleared effects.
    scheduler.advance(1.5);
    EXPECT_TRUE(view("A").running) << "the windows stay until the wind-down ends";
    settings.setIsOn(true);
    settle();
    EXPECT_FALSE(controller->windingDown());
    // Runs well past the moment the first wind-down would have ended. A timer left over from it
    // would stop the views or clear the petals here.
    scheduler.advance(5);
    for (const std::string key : { "A", "B" })
        EXPECT_TRUE(view(key).running) << key;
    EXPECT_TRUE(controller->overlaysActive);
    EXPECT_EQ(world("A").sakura().petals.size(), petals) << "no effect was cleared";
    EXPECT_DOUBLE_EQ(groundSnow(world("A")), snow);
    EXPECT_TRUE(world("A").sakura().isFalling());
}

TEST_F(SettingsApplicationTest, SwitchingOffWindsDownThenTakesTheWindowsAwayAndKeepsThePiles)
{
    settings.setEffect(WeatherEffect::fireworks);
    startWithServices();
    Simulation& a = world("A");
    // A show of 10 seconds run for 4 still has about 6 left, so the zero after switching off comes
    // from the application and not from the show running out.
    a.fireworks().showRemaining = 10;
    run(a, 4);
    run(world("B"), 4);
    fillGround(a, 6);
    const double snow = groundSnow(a);
    EXPECT_TRUE(a.isSnowing == false);

    settings.setIsOn(false);
    settle();
    EXPECT_DOUBLE_EQ(a.fireworks().showRemaining, 0) << "a running show ends at once";
    EXPECT_TRUE(view("A").running);
    scheduler.advance(1.9);
    EXPECT_TRUE(view("A").running);
    // 1.9 and 0.1 make the full 2 seconds. Only now do the views stop and the leftover sparks and
    // queued rockets go; the ground is not part of that clearing.
    scheduler.advance(0.1);
    EXPECT_FALSE(controller->overlaysActive);
    EXPECT_FALSE(controller->windingDown());
    for (const std::string key : { "A", "B" }) {
        SCOPED_TRACE(key);
        EXPECT_FALSE(view(key).running);
        const Simulation& w = world(key);
        EXPECT_TRUE(w.fireworks().sparks.empty());
        EXPECT_TRUE(w.fireworks().queue.empty());
        EXPECT_DOUBLE_EQ(w.aurora().level, 0);
    }
    EXPECT_DOUBLE_EQ(groundSnow(a), snow);

    // Switching off while off starts nothing.
    settings.setAmount(0.2);
    settle();
    EXPECT_FALSE(controller->windingDown());

    // Effect and switch are changed before one settle(), so the worlds go straight from off to
    // snowing and the fireworks do not start in between.
    settings.setEffect(WeatherEffect::snow);
    settings.setIsOn(true);
    settle();
    EXPECT_TRUE(view("A").running);
    EXPECT_TRUE(world("A").isSnowing);
    EXPECT_DOUBLE_EQ(groundSnow(world("A")), snow) << "the piles are back with the weather";
}

TEST_F(SettingsApplicationTest, AWindDownThatEndsWhileTheWeatherIsOnAgainDoesNotBlockTheNextSwitchOff)
{
    startWithServices();
    settings.setIsOn(false);
    // Just as the wind-down ends the weather is switched on and off again, and only then applied.
    scheduler.startOneShot(OverlayController::windDownSeconds, [this] { settings.setIsOn(true); });
    // This applies the switch-off and so starts the wind-down timer between the two one-shots. All
    // three fall due at the same moment, and the test relies on the scheduler running them in the
    // order they were started: on, end of the wind-down, off.
    settle();
    scheduler.startOneShot(OverlayController::windDownSeconds, [this] { settings.setIsOn(false); });
    scheduler.advance(OverlayController::windDownSeconds);
    EXPECT_TRUE(view("A").running) << "the wind-down found the weather on and left the windows";
    // The switch-off from the second one-shot is applied after the first wind-down has ended. If
    // that ending left its state behind, the controller would take itself to be winding down
    // already and the windows would never go.
    EXPECT_TRUE(controller->windingDown()) << "the last switch-off winds down afresh";
    scheduler.advance(OverlayController::windDownSeconds);
    EXPECT_FALSE(controller->overlaysActive);
    EXPECT_FALSE(view("A").running) << "the last switch-off takes the windows away";
}

// With nothing on show there is nothing to wind down, so no timer is needed. The overlays are
// built all the same, which is why their views and worlds can be asked.
TEST_F(SettingsApplicationTest, StartedWithTheWeatherOffShowsNothingAndWaitsForNothing)
{
    settings.setIsOn(false);
    startWithServices();
    EXPECT_FALSE(controller->overlaysActive);
    EXPECT_FALSE(controller->windingDown());
    EXPECT_FALSE(view("A").running);
    EXPECT_FALSE(world("A").isSnowing);
}

// A choice of settings and whether the controller should hold a click monitor for it.
struct MonitorCase {
    const char* name;
    bool isOn;
    WeatherEffect effect;
    bool clickToLaunch;
    bool clickForMeteor;
    bool wanted;
};

class ClickMonitorTest : public SettingsApplicationTest,
                         public ::testing::WithParamInterface<MonitorCase> { };

TEST_P(ClickMonitorTest, TheMonitorExistsExactlyWhenWanted)
{
    const MonitorCase& c = GetParam();
    startWithServices();
    // The default settings want no monitor, so one found running after settle() was made by the
    // change.
    EXPECT_FALSE(clicks.running);
    settings.setClickToLaunch(c.clickToLaunch);
    settings.setClickForMeteor(c.clickForMeteor);
    settings.setEffect(c.effect);
    settings.setIsOn(c.isOn);
    settle();
    EXPECT_EQ(clicks.running, c.wanted);
    EXPECT_EQ(controller->hasClickMonitor(), c.wanted);
}

// The fireworks rows show that clickToLaunch decides under that effect and clickForMeteor does not
// stand in for it. The other two have both choices on and still want no monitor, because of the
// effect in one and the switch in the other.
INSTANTIATE_TEST_SUITE_P(Choices, ClickMonitorTest,
    ::testing::Values(MonitorCase { "fireworksClick", true, WeatherEffect::fireworks, true, false, true },
        MonitorCase { "fireworksNoClick", true, WeatherEffect::fireworks, false, true, false },
        MonitorCase { "snowBoth", true, WeatherEffect::snow, true, true, false },
        MonitorCase { "weatherOff", false, WeatherEffect::fireworks, true, true, false }),
    [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST_F(SettingsApplicationTest, TheClickMonitorComesAndGoesWithTheSettings)
{
    settings.setEffect(WeatherEffect::fireworks);
    settings.setClickToLaunch(true);
    startWithServices();
    EXPECT_TRUE(clicks.running);
    EXPECT_EQ(clicks.installs, 1);
    settings.setAmount(0.5);
    settle();
    EXPECT_EQ(clicks.installs, 1) << "a wanted monitor is kept, not made again";

    settings.setIsOn(false);
    settle();
    EXPECT_FALSE(clicks.running) << "switching off removes the monitor in the same application";

    // A desktop that refuses the monitor is asked again at the next application.
    clicks.available = false;
    // The refusal must not be remembered as a success: hasClickMonitor() stays false, so the next
    // application, caused by an unrelated setting, tries again.
    settings.setIsOn(true);
    settle();
    EXPECT_FALSE(clicks.running);
    EXPECT_FALSE(controller->hasClickMonitor());
    clicks.available = true;
    settings.setFireworksAmount(0.4);
    settle();
    EXPECT_TRUE(clicks.running);

    controller.reset();
    EXPECT_FALSE(clicks.running) << "a gone controller hears no clicks";
}

TEST_F(SettingsApplicationTest, ReduceMotionEndsShowersAndSteadiesTheLights)
{
    settings.setEffect(WeatherEffect::sakura);
    settings.setFairyLights(true);
    startWithServices();
    // Set by hand, so that there is a shower to end without waiting for one to come about.
    world("A").sakura().showerLeft = 5;
    world("B").fireworks().showRemaining = 0;
    EXPECT_FALSE(view("A").viewSettings.steadyFairyLights);

    motion.reduce = true;
    // Called directly because changing the fake preference announces nothing. It applies at once,
    // without the scheduler, so no settle() follows.
    controller->applySettings(); // what the desktop's reduce-motion notice runs
    for (const std::string key : { "A", "B" }) {
        SCOPED_TRACE(key);
        const Simulation& w = world(key);
        EXPECT_DOUBLE_EQ(w.sakura().showerLeft, 0);
        EXPECT_TRUE(w.sakura().reduceMotion());
        EXPECT_TRUE(w.leaves().reduceMotion());
        EXPECT_TRUE(w.rain().reduceMotion);
        EXPECT_TRUE(w.fireworks().reduceFlashing);
        EXPECT_TRUE(w.starfall().reduceMotion);
        EXPECT_TRUE(w.aurora().reduceMotion);
        EXPECT_TRUE(w.reduceMotion);
        EXPECT_TRUE(view(key).viewSettings.steadyFairyLights);
    }
}

// The view and the world each keep a heavy-snow flag, and both have to follow the effect. The
// setting itself stays on throughout.
TEST_F(SettingsApplicationTest, HeavySnowStaysUnderOtherWeathersButNotUnderTheAurora)
{
    settings.setHeavySnow(true);
    startWithServices();
    EXPECT_TRUE(view("A").viewSettings.heavySnow);
    settings.setEffect(WeatherEffect::rain);
    settle();
    EXPECT_TRUE(view("A").viewSettings.heavySnow);
    EXPECT_TRUE(world("A").heavySnow);
    settings.setEffect(WeatherEffect::aurora);
    settle();
    EXPECT_FALSE(view("A").viewSettings.heavySnow);
    EXPECT_FALSE(world("A").heavySnow);
}

TEST_F(SettingsApplicationTest, OnlyWeathersWithRocketsMeteorsOrLightningReadyTheirDrawingAhead)
{
    startWithServices();
    struct Case {
        WeatherEffect effect;
        bool lightning;
        bool on;
        bool ahead;
    };
    // One controller goes through the cases in turn, so each also checks the change from the one
    // before. Fireworks prepare ahead without regard to lightning, rain only with it, and neither
    // does so once the weather is off.
    for (const Case& c :
        { Case { WeatherEffect::snow, true, true, false }, Case { WeatherEffect::aurora, true, true, false },
            Case { WeatherEffect::sakura, true, true, false },
            Case { WeatherEffect::fireworks, false, true, true },
            Case { WeatherEffect::rain, true, true, true }, Case { WeatherEffect::rain, false, true, false },
            Case { WeatherEffect::fireworks, true, false, false } }) {
        SCOPED_TRACE(static_cast<int>(c.effect));
        settings.setEffect(c.effect);
        settings.setLightning(c.lightning);
        settings.setIsOn(c.on);
        settle();
        EXPECT_EQ(view("A").viewSettings.flashesAhead, c.ahead);
    }
}

TEST_F(SettingsApplicationTest, SantasNoteCardClosesOnlyWhereSnowPlayMelts)
{
    startWithServices();
    settings.setSpeed(0.8);
    settle();
    // A change that leaves snow play as it was must not close a card the user may be reading.
    EXPECT_TRUE(panels.quoteCardClosedFor.empty());
    settings.setEffect(WeatherEffect::leaves);
    settle();
    // The vector also fixes the order and the number: one closing for each display in a single
    // application.
    EXPECT_EQ(panels.quoteCardClosedFor, (std::vector<std::uint32_t> { 11, 12 }));
}

TEST_F(SettingsApplicationTest, TheFoxStaysOnlyOnTheHomeScreenWhileTheWeatherIsOn)
{
    settings.setFoxStays(true);
    startWithServices();
    EXPECT_TRUE(world("A").residentFox());
    EXPECT_FALSE(world("B").residentFox());
    settings.setFoxStays(false);
    settle();
    EXPECT_FALSE(world("A").residentFox());
    settings.setFoxStays(true);
    // Both changes land in one application; the weather being off outweighs the wish for the fox
    // to stay.
    settings.setIsOn(false);
    settle();
    EXPECT_FALSE(world("A").residentFox());
}

TEST_F(SettingsApplicationTest, ChangedScreensOffRebuildsAndAppliesAgainEvenForTheSameKeysReordered)
{
    startWithServices();
    settings.setScreensOff({ QStringLiteral("B") });
    settle();
    ASSERT_EQ(controller->overlays().size(), 1u);
    EXPECT_EQ(controller->appliedScreensOff, QStringList { QStringLiteral("B") });

    // Neither key belongs to a screen, so both overlays come back. This gives a list of two
    // entries that can be reordered without changing which screens are shown.
    settings.setScreensOff({ QStringLiteral("X"), QStringLiteral("Y") });
    settle();
    ASSERT_EQ(controller->overlays().size(), 2u);
    const int refits = view("A").refits;
    const int applied = view("A").viewSettingsApplied;
    settings.setScreensOff({ QStringLiteral("Y"), QStringLiteral("X") });
    settle();
    EXPECT_EQ(view("A").refits, refits + 1) << "another order is another list";
    // The rebuild and the waiting application must not both apply the settings, which would make
    // this two.
    EXPECT_EQ(view("A").viewSettingsApplied, applied + 1) << "the rebuild applies the settings once";
    EXPECT_EQ(view("B").viewSettings, view("A").viewSettings);
}

TEST_F(SettingsApplicationTest, ShowingOverFullScreenWindowsResumesTheirScreenAtOnce)
{
    startWithServices();
    // Stands in for what a window poll would find: a full-screen window on display 12, screen B.
    // applyVisibility() then stops that view and notes the pause in the play state.
    controller->fullScreenDisplays = { 12 };
    controller->applyVisibility();
    EXPECT_FALSE(view("B").running);
    EXPECT_EQ(playState.fullScreenPaused(), (std::set<std::uint32_t> { 12 }));
    settings.setHideOverFullScreen(false);
    settle();
    // No poll has run since, so the application itself must lift the pause, in the view and in the
    // play state alike.
    EXPECT_TRUE(view("B").running);
    EXPECT_TRUE(playState.fullScreenPaused().empty());
}

TEST_F(SettingsApplicationTest, ASettingChangeEndsByStartingWhatMayRun)
{
    startWithServices();
    controller->restingDisplays.insert(11);
    controller->applyVisibility();
    EXPECT_FALSE(view("A").running);
    // Clearing the set starts nothing by itself and applyVisibility() is not called again, so the
    // view stays stopped until the wind change brings an application.
    controller->restingDisplays.clear(); // as waking the resting screens does
    settings.setWind(0.4);
    settle();
    EXPECT_TRUE(view("A").running) << "the application ends by starting what may run";
}

} // namespace kelvara::app::testing
