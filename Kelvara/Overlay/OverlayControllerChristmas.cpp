// Santa's visits and the jingle bells on every overlay: the settings, the season, the day's gift and the
// open gift panels decide what each world may do.
#include "Kelvara/Overlay/OverlayController.hpp"

#include "Engine/Christmas/ChristmasSeason.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/State/DebugOptions.hpp"
#include "Kelvara/State/SantaDiary.hpp"
#include "Kelvara/State/Settings.hpp"

#include <algorithm>

namespace kelvara::app {

// Turns the settings, the wall clock, the stored defaults and the open panels into flags on each
// overlay's world. The flags are worked out afresh on each call, so repeating a call picks up what
// has changed. The housekeeping pass refreshes the gift flag and the bells every time but the
// visits only when the season turns, so a changed visit setting needs its own applySantaVisits
// call.
bool OverlayController::inSeason() const
{
    return settings_.santaAnyTime() || ChristmasSeason::isSeason(services_.wallClock(), services_.calendar);
}

bool OverlayController::showsHome(const Overlay& overlay) const
{
    const std::optional<std::uint32_t> home = homeDisplay();
    // With no home display this is false for every overlay.
    return home && *home == overlay.view->displayID();
}

// The quote card does not count: a note card may stay open while the next gift comes.
bool OverlayController::santaGiftDue() const
{
    const FloatingPanels& panels = services_.panels;
    return SantaDiary::giftDueToday(services_.defaults, services_.wallClock(), services_.calendar)
        && !services_.defaults.boolValue(giftWaitingKey) && !panels.letterOpen() && !panels.wishSlipOpen()
        && !panels.snowCardOpen();
}

void OverlayController::applySantaVisits(Overlay& overlay)
{
    Simulation& world = overlay.view->world();
    world.santaState.santaVisits
        = settings_.isOn() && settings_.santaVisits() && santaArtLoaded() && inSeason() && showsHome(overlay);
    // The world forgets its planned flight only when the range really changes.
    world.setSantaDelaySeconds(
        debug_.shortTimers() ? SecondsRange { 60, 90 } : SecondsRange { 10800, 14400 });
    world.santaState.santaBringsGift = santaGiftDue();
}

void OverlayController::applyBells(Overlay& overlay)
{
    Simulation& world = overlay.view->world();
    BellState& bells = world.bellState;
    const FloatingPanels& panels = services_.panels;
    const double now = services_.wallClock();
    // Looks at all screens' worlds, so a slingshot or victory on one screen affects the bells on
    // the others too.
    const auto anyWorld = [this](auto&& test) {
        return std::any_of(overlays_.begin(), overlays_.end(),
            [&test](const Overlay& each) { return test(each.view->world()); });
    };

    bells.bellsEnabled = settings_.isOn() && settings_.bellsShow() && inSeason();
    bells.bellsDecoration = !anyWorld(hasStandingSlingshot) && showsHome(overlay);
    // Unlike santaGiftDue, an open quote card counts here.
    bells.bellsWin = santaArtLoaded() && !services_.defaults.boolValue(giftWaitingKey)
        && !panels.quoteCardOpen() && !panels.letterOpen() && !panels.wishSlipOpen()
        && !panels.snowCardOpen();
    // The limit is exclusive: with bellsReturnAt at 1003, a now of 1002 blocks and 1003 does not.
    bells.bellsBlocked
        = now < bellsReturnAt || anyWorld([](const Simulation& each) { return victoryUnderway(each); });
    bells.nextGiftKind = SantaDiary::giftRotation(services_.defaults);
    world.santaState.wishCornerStar
        = bells.bellsEnabled && SantaDiary::wishSentToday(services_.defaults, now, services_.calendar);
    // Stored before bellsHintPending is worked out, so a hint already shown clears it in the same
    // pass.
    if (bells.bellsHintAt)
        services_.defaults.setObject(bellsHintShownKey, true);
    // The scan catches a hint in a world whose own applyBells has not yet stored the key.
    bells.bellsHintPending = !services_.defaults.boolValue(bellsHintShownKey)
        && !anyWorld([](const Simulation& each) { return each.bellState.bellsHintAt.has_value(); });
}

void OverlayController::applyChristmasHousekeeping()
{
    const bool season = inSeason();
    // An empty appliedSeason differs from both true and false, so the first pass applies the
    // visits even out of season.
    if (appliedSeason != season) {
        appliedSeason = season;
        for (Overlay& overlay : overlays_)
            applySantaVisits(overlay);
    }
    const bool giftDue = santaGiftDue();
    for (Overlay& overlay : overlays_) {
        overlay.view->world().santaState.santaBringsGift = giftDue;
        applyBells(overlay);
    }
}

} // namespace kelvara::app
