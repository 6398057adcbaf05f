// The controller's settings: written into every screen's view, world and weathers after each change, the
// weather switched on and off with a short wind-down, and the click monitor kept exactly while wanted.
#include "Kelvara/Overlay/OverlayController.hpp"

#include "Engine/Weathers/Aurora.hpp"
#include "Engine/Weathers/Fireflies.hpp"
#include "Engine/Weathers/Fireworks.hpp"
#include "Engine/Weathers/Leaves.hpp"
#include "Engine/Weathers/Rain.hpp"
#include "Engine/Weathers/Sakura.hpp"
#include "Engine/Weathers/Starfall.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/State/DebugOptions.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Platform/ClickMonitor.hpp"
#include "Platform/MotionPreference.hpp"

#include <QPointer>

#include <algorithm>

namespace kelvara::app {

namespace {

// The settings whose change applies the settings again; the others (names, counters, pictures, the New
// Year show) are read where they are used.
using K = SettingKey;
constexpr SettingKey appliedSettings[] = {
    K::isOn,
    K::amount,
    K::speed,
    K::wind,
    K::pileHeight,
    K::piling,
    K::hideOverFullScreen,
    K::snowOverWindows,
    K::behindWindows,
    K::keepWindowsClear,
    K::playWithSnow,
    K::heavySnow,
    K::blizzard,
    K::selfBuildSnowmen,
    K::visitorMinutes,
    K::foxStays,
    K::santaVisits,
    K::santaAnyTime,
    K::bellsShow,
    K::screensOff,
    K::effect,
    K::fireworksAmount,
    K::fireworksShow,
    K::clickToLaunch,
    K::fairyLights,
    K::rainAmount,
    K::lightning,
    K::sakuraAmount,
    K::leavesAmount,
    K::firefliesAmount,
    K::starfallAmount,
    K::starfallStars,
    K::clickForMeteor,
    K::auroraBrightness,
    K::auroraSnow,
    K::auroraNightSky,
};

// Screens taller than the reference get deeper piles, up to half as deep again.
constexpr double pileReferenceHeight = 956;

// What falls and melts, worked out once per application.
struct Derived {
    bool melts = false;
    bool snowing = false;
    bool slingshotAllowed = false;
    bool heavy = false;
    bool blizzard = false;
    bool flashesAhead = false;
};

Derived derive(const Settings& settings)
{
    const WeatherEffect effect = settings.effect();
    Derived out;
    out.melts = effect == WeatherEffect::aurora ? !settings.auroraSnow() : effect != WeatherEffect::snow;
    out.snowing = settings.isOn()
        && (effect == WeatherEffect::snow || (effect == WeatherEffect::aurora && settings.auroraSnow()));
    out.slingshotAllowed = settings.isOn() && !out.melts && settings.playWithSnow() && settings.piling();
    out.heavy = settings.heavySnow() && effect != WeatherEffect::aurora;
    out.blizzard = settings.blizzard() && effect == WeatherEffect::snow;
    out.flashesAhead = settings.isOn()
        && (effect == WeatherEffect::fireworks || effect == WeatherEffect::starfall
            || (effect == WeatherEffect::rain && settings.lightning()));
    return out;
}

bool switchOf(const Settings& settings, WeatherEffect effect)
{
    return settings.isOn() && settings.effect() == effect;
}

} // namespace

void OverlayController::observeSettings()
{
    for (const SettingKey key : appliedSettings)
        connect(&settings_, Settings::changedSignal(key), this, &OverlayController::settingChanged);
}

double OverlayController::effectiveAmount() const
{
    const WeatherEffect effect = settings_.effect();
    if (effect == WeatherEffect::aurora)
        return 0.3;
    if (flurry && effect == WeatherEffect::snow)
        return std::max(flurryAmount, settings_.amount());
    return settings_.amount();
}

void OverlayController::applySettings()
{
    if (settings_.screensOff() != appliedScreensOff) {
        rebuildOverlays(); // which applies the settings again once the overlays match the list
        return;
    }
    const bool reduceMotion = services_.motion != nullptr && services_.motion->reduceMotion();
    for (Overlay& overlay : overlays_)
        applySettings(overlay, reduceMotion);
    if (settings_.isOn())
        switchOn();
    else
        switchOff();
    installClickMonitor();
    wakeRestingScreens("a setting changed");
    applyVisibility();
}

// The order matters: some of these setters do work of their own.
void OverlayController::applySettings(Overlay& overlay, bool reduceMotion)
{
    const Derived derived = derive(settings_);
    Simulation& world = overlay.view->world();

    world.amount = effectiveAmount();
    world.speed = settings_.speed();
    world.windSlider = settings_.wind();
    const double pileCap = settings_.pileHeight() * std::clamp(world.height / pileReferenceHeight, 1.0, 1.5);
    world.setMaxPileHeight(pileCap);
    world.setBottomDriftMaxHeight(pileCap);
    // Switching piling off empties every pile and clears the toys: never repeat it when nothing changed.
    if (world.piling() != settings_.piling())
        world.setPiling(settings_.piling());
    world.windowMask->mode = settings_.snowOverWindows();
    world.windowMask->behindWindows = settings_.behindWindows();
    world.keepWindowsClear = settings_.keepWindowsClear();
    world.snowPlayMelts = derived.melts;
    world.toys.slingshotAllowed = derived.slingshotAllowed;
    overlay.view->applyViewSettings(ViewSettings { settings_.playWithSnow(), derived.heavy, derived.blizzard,
        settings_.fairyLights(), reduceMotion, derived.flashesAhead });
    applyPlayTimers(world);
    services_.panels.refreshTreePanelFor(*overlay.view);
    if (world.snowPlayMelts)
        services_.panels.closeQuoteCardFor(*overlay.view);
    applyResidentFox(overlay);
    applySantaVisits(overlay);
    applyBells(overlay);

    Fireworks& fireworks = world.fireworks();
    fireworks.amount = settings_.fireworksAmount();
    fireworks.setAutoShow(switchOf(settings_, WeatherEffect::fireworks) && settings_.fireworksShow());
    fireworks.reduceFlashing = reduceMotion;

    Rain& rain = world.rain();
    rain.setRaining(switchOf(settings_, WeatherEffect::rain));
    rain.amount = settings_.rainAmount();
    rain.lightning = settings_.lightning();
    rain.reduceMotion = reduceMotion;

    world.reduceMotion = reduceMotion;

    // Reduced motion ends a running shower or gust at once.
    world.sakura().setFalling(switchOf(settings_, WeatherEffect::sakura));
    world.sakura().amount = settings_.sakuraAmount();
    world.sakura().setReduceMotion(reduceMotion);

    world.leaves().setFalling(switchOf(settings_, WeatherEffect::leaves));
    world.leaves().amount = settings_.leavesAmount();
    world.leaves().setReduceMotion(reduceMotion);

    world.fireflies().setOn(switchOf(settings_, WeatherEffect::fireflies));
    world.fireflies().amount = settings_.firefliesAmount();

    Starfall& starfall = world.starfall();
    starfall.setIsOn(switchOf(settings_, WeatherEffect::starfall));
    starfall.amount = settings_.starfallAmount();
    starfall.showStars = settings_.starfallStars();
    starfall.reduceMotion = reduceMotion;

    Aurora& aurora = world.aurora();
    aurora.isOn = switchOf(settings_, WeatherEffect::aurora);
    aurora.brightness = settings_.auroraBrightness();
    aurora.nightSky = settings_.auroraNightSky();
    aurora.reduceMotion = reduceMotion;
}

void OverlayController::applyPlayTimers(Simulation& world)
{
    const bool shortTimers = debug_.shortTimers();
    world.foxState.selfBuildSnowmen = settings_.selfBuildSnowmen();
    world.foxState.selfBuildIdleSeconds = shortTimers ? 30 : 600;
    const int minutes = settings_.visitorMinutes();
    if (minutes == 0 || !foxArtLoaded())
        world.foxState.visitorDelaySeconds.reset();
    else
        world.foxState.visitorDelaySeconds = shortTimers ? 30.0 : minutes * 60.0;
}

void OverlayController::applyResidentFox(Overlay& overlay)
{
    overlay.view->world().setResidentFox(
        settings_.isOn() && settings_.foxStays() && foxArtLoaded() && showsHome(overlay));
}

void OverlayController::switchOn()
{
    if (switchOffTimer_ != 0) {
        services_.scheduler.cancel(switchOffTimer_);
        switchOffTimer_ = 0;
    }
    const bool snowing = derive(settings_).snowing;
    for (Overlay& overlay : overlays_)
        overlay.view->world().isSnowing = snowing;
    overlaysActive = true;
}

// New flakes and a running show stop at once; what is already out finishes, and the windows go when the
// wind-down ends. The piles and the snow play stay in memory for the next switch-on.
void OverlayController::switchOff()
{
    for (Overlay& overlay : overlays_) {
        Simulation& world = overlay.view->world();
        world.isSnowing = false;
        world.fireworks().stopShow();
    }
    if (!overlaysActive || switchOffTimer_ != 0)
        return;
    switchOffTimer_ = services_.scheduler.startOneShot(windDownSeconds, [self = QPointer(this)] {
        if (self)
            self->windDown();
    });
}

void OverlayController::windDown()
{
    // The timer has fired: it no longer holds off a later switch-off, whatever happens here.
    switchOffTimer_ = 0;
    if (settings_.isOn())
        return; // the application already on its way switches on
    for (Overlay& overlay : overlays_) {
        Simulation& world = overlay.view->world();
        world.fireworks().clear();
        world.rain().clear();
        world.sakura().clear();
        world.leaves().clear();
        world.fireflies().clear();
        world.starfall().clear();
        world.aurora().reset();
    }
    overlaysActive = false;
    applyVisibility();
}

bool OverlayController::hasClickMonitor() const
{
    return services_.clicks != nullptr && services_.clicks->isRunning();
}

void OverlayController::installClickMonitor()
{
    if (services_.clicks == nullptr)
        return;
    const WeatherEffect effect = settings_.effect();
    const bool wanted = settings_.isOn()
        && ((effect == WeatherEffect::fireworks && settings_.clickToLaunch())
            || (effect == WeatherEffect::starfall && settings_.clickForMeteor()));
    const bool installed = services_.clicks->isRunning();
    if (wanted && !installed) {
        // A refused monitor is tried again at the next application.
        services_.clicks->start([self = QPointer(this)](platform::GlobalClick click) {
            if (self)
                self->globalClick(click);
        });
    } else if (!wanted && installed) {
        services_.clicks->stop();
    }
}

void OverlayController::endSettingsWork()
{
    if (switchOffTimer_ != 0)
        services_.scheduler.cancel(switchOffTimer_);
    switchOffTimer_ = 0;
    if (services_.clicks != nullptr)
        services_.clicks->stop();
}

} // namespace kelvara::app
