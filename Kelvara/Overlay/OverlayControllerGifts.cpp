// Santa's gifts, letters and wishes across the screens: sending Santa, noticing what each world did since
// the last snapshot, opening a gift as the kind the rotation says, the wish star and its reply, the care
// note that is never dropped, and the owed gift set down again (also after a restart).
#include "Kelvara/Overlay/OverlayController.hpp"

#include "Engine/Christmas/SantaState.hpp"
#include "Engine/Christmas/WishCare.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/State/HelplineNote.hpp"
#include "Kelvara/State/Settings.hpp"
#include "Platform/Defaults.hpp"
#include "Platform/UserNotices.hpp"

#include <QPointer>

#include <algorithm>

namespace kelvara::app {

namespace {

bool starOnItsWay(const Simulation& world)
{
    const SantaState& santa = world.santaState;
    return santa.wishStar.has_value() || (santa.santa && santa.santa->catchingWish);
}

} // namespace

Overlay* OverlayController::overlayOf(const ScreenOverlay* view)
{
    const auto found = std::find_if(overlays_.begin(), overlays_.end(),
        [view](const Overlay& overlay) { return overlay.view.get() == view; });
    return found == overlays_.end() ? nullptr : &*found;
}

void OverlayController::sendSanta()
{
    if (!santaArtLoaded()) {
        showPlayMessage(PlayMessages::missingPictures(QStringLiteral("sleigh")));
        return;
    }
    if (!inSeason())
        return; // the tile says when he comes
    const auto home = std::find_if(overlays_.begin(), overlays_.end(),
        [this](const Overlay& overlay) { return overlay.view->isRunning() && showsHome(overlay); });
    if (home == overlays_.end()) {
        showPlayMessage(PlayMessages::notSnowing());
        return;
    }
    Simulation& world = home->view->world();
    world.santaState.santaBringsGift = santaGiftDue();
    if (world.santaState.santa)
        showPlayMessage(QStringLiteral("Santa is flying by already."));
    else if (!kelvara::sendSanta(world))
        showPlayMessage(QStringLiteral("Santa comes where snow stays: not in this weather."));
}

Vec2 OverlayController::replyPoint(Overlay& overlay)
{
    const kelvara::Rect frame = overlay.view->frame();
    const Simulation& world = overlay.view->world();
    const double drop = std::max(world.topInset + 150, world.height * 0.22) + 260;
    return { frame.x + frame.width / 2, frame.minY() + drop };
}

void OverlayController::checkPlayCounters()
{
    platform::Defaults& defaults = services_.defaults;
    const auto nobodyBringsGifts = [this] {
        for (Overlay& each : overlays_)
            each.view->world().santaState.santaBringsGift = false;
    };
    for (std::size_t i = 0; i < overlays_.size(); ++i) {
        Overlay& overlay = overlays_[i];
        const Simulation& world = overlay.view->world();
        PlayCounters& counted = overlay.counted;
        if (world.santaState.giftsDropped > counted.giftsDropped) {
            counted.giftsDropped = world.santaState.giftsDropped;
            defaults.setObject(
                SantaDiary::lastGiftDayKey, SantaDiary::dayKey(services_.wallClock(), services_.calendar));
            defaults.setObject(giftWaitingKey, true);
            nobodyBringsGifts();
        }
        if (world.bellState.victories > counted.victories) {
            defaults.setObject(SantaDiary::bellsRungKey,
                defaults.integerValue(SantaDiary::bellsRungKey)
                    + (world.bellState.victories - counted.victories));
            counted.victories = world.bellState.victories;
        }
        // A visit's gift is owed like any other but leaves the day's gift to come.
        if (world.santaState.visitGiftsDropped > counted.visitGifts) {
            counted.visitGifts = world.santaState.visitGiftsDropped;
            defaults.setObject(giftWaitingKey, true);
            nobodyBringsGifts();
        }
        if (world.santaState.wishesCaught > counted.wishesCaught) {
            counted.wishesCaught = world.santaState.wishesCaught;
            if (defaults.boolValue(SantaDiary::careOwedKey)) {
                showCareNote(&overlay); // else it waits until it can be shown
            } else if (overlay.view->isRunning()) {
                const std::string name = settings_.santaName().toStdString();
                services_.panels.showQuote(SantaDiary::wishReply(defaults, name, santaRandom),
                    replyPoint(overlay), *overlay.view, replySeconds, nullptr);
            }
        }
        if (world.santaState.giftsOpened > counted.giftsOpened) {
            counted.giftsOpened = world.santaState.giftsOpened;
            openGift(overlay); // the gift stays owed until its window shows
        }
    }
    showWaitingCareNote();
    for (Overlay& overlay : overlays_)
        applyBells(overlay);
}

void OverlayController::openGift(Overlay& overlay)
{
    const ScreenOverlay* view = overlay.view.get();
    FloatingPanels& panels = services_.panels;
    const GiftKind kind = SantaDiary::giftRotation(services_.defaults);
    const std::function<void()> then = giftDone(view);
    if (kind == GiftKind::wish) {
        showWishSlip(overlay);
        return;
    }
    if (kind == GiftKind::card) {
        const bool shown = panels.showSnowCard(view, [self = QPointer(this), then] {
            if (self)
                self->services_.defaults.setObject(giftWaitingKey, false);
            then();
        });
        if (shown) {
            for (Overlay& each : overlays_) {
                applyBells(each);
                each.view->world().santaState.santaBringsGift = false;
            }
            watchGiftShown(view);
            return;
        }
    }
    // A letter; or, while the card's panel does not exist, Santa's note in its place.
    const std::optional<SantaGift>& gift = overlay.view->world().santaState.gift;
    if (!gift || !overlay.view->isRunning()) {
        then();
        return;
    }
    const kelvara::Rect frame = overlay.view->frame();
    const Vec2 at { frame.minX() + gift->x, frame.minY() + gift->y };
    if (kind == GiftKind::letter && panels.letterArtAvailable()) {
        const SantaLetters::Written letter
            = SantaDiary::composeLetter(services_.defaults, settings_.santaName().toStdString(),
                settings_.snowmenBuilt(), services_.wallClock(), services_.calendar, santaRandom);
        if (panels.showLetter(letter, { at.x, at.y - 38 }, view, then)) {
            watchGiftShown(view);
            return;
        }
    }
    // A note card needs no window check: it is used up as it opens. A letter is used up once its
    // window shows, as the card and the wish slip are.
    services_.defaults.setObject(giftWaitingKey, false);
    const std::string note = SantaDiary::nextQuote(services_.defaults, santaRandom);
    if (!panels.showQuote(note, { at.x, at.y - 76 }, *overlay.view, noteSeconds, then))
        then();
}

std::function<void()> OverlayController::giftDone(const ScreenOverlay* view)
{
    // A gift's panel may close after the controller has gone (as the program quits): the next gift is
    // still the next kind.
    return [self = QPointer(this), view, &defaults = services_.defaults] {
        if (self)
            self->finishGift(view);
        else
            SantaDiary::advanceGiftRotation(defaults);
    };
}

void OverlayController::watchGiftShown(const ScreenOverlay* view)
{
    giftOpening_ = ++giftOpenings_;
    lookForGiftWindow(view, giftOpening_, giftShowTries);
}

void OverlayController::lookForGiftWindow(const ScreenOverlay* view, std::uint64_t opening, int triesLeft)
{
    services_.scheduler.startOneShot(
        giftShowSeconds / giftShowTries, [self = QPointer(this), view, opening, triesLeft] {
            // The gift was closed, sent or set aside meanwhile, or another opened: nothing to look for.
            if (!self || self->giftOpening_ != opening)
                return;
            if (self->services_.panels.giftWindowShown()) {
                self->giftOpening_ = 0;
                self->services_.defaults.setObject(giftWaitingKey, false);
                return;
            }
            if (triesLeft > 1)
                self->lookForGiftWindow(view, opening, triesLeft - 1);
            else
                self->keepUnshownGift(view);
        });
}

void OverlayController::keepUnshownGift(const ScreenOverlay* view)
{
    giftOpening_ = 0;
    services_.panels.discardGiftWindow();
    platform::Defaults& defaults = services_.defaults;
    defaults.setObject(giftWaitingKey, true);
    // The opened box goes; the owed one is set down again on the next window poll.
    if (Overlay* overlay = overlayOf(view))
        fadeOpenGift(overlay->view->world());
    for (Overlay& overlay : overlays_) {
        overlay.waitingGiftDealt = false;
        applyBells(overlay);
    }
    if (services_.userNotices != nullptr)
        services_.userNotices->tell("gift window not shown", "Santa's gift could not open",
            "The window of Santa's gift did not appear on the screen, so the gift is kept: it waits on the "
            "ground for another try.");
}

void OverlayController::finishGift(const ScreenOverlay* view)
{
    giftOpening_ = 0;
    services_.defaults.setObject(giftWaitingKey, false);
    if (Overlay* overlay = overlayOf(view))
        fadeOpenGift(overlay->view->world());
    SantaDiary::advanceGiftRotation(services_.defaults);
    bellsReturnAt = services_.wallClock() + bellsAwayAfterGift;
    for (Overlay& overlay : overlays_)
        applyBells(overlay);
    // The bells come back once the pause is over.
    services_.scheduler.startOneShot(bellsAwayAfterGift + 0.1, [self = QPointer(this)] {
        if (!self)
            return;
        for (Overlay& overlay : self->overlays_)
            self->applyBells(overlay);
    });
}

void OverlayController::showWishSlip(Overlay& overlay)
{
    const ScreenOverlay* view = overlay.view.get();
    WishSlipHandlers handlers;
    handlers.sent = [self = QPointer(this), view](std::optional<std::string> words, Vec2 point) {
        if (self)
            self->wishSent(words, point, view);
    };
    handlers.dismissed = [self = QPointer(this), view] {
        if (self)
            self->wishDismissed(view);
    };
    if (!services_.panels.showWishSlip(view, std::move(handlers))) {
        // No slip in this build: Santa leaves a note and the rotation moves past the wish.
        const std::optional<SantaGift>& gift = overlay.view->world().santaState.gift;
        const kelvara::Rect frame = overlay.view->frame();
        const Vec2 at
            = gift ? Vec2 { frame.minX() + gift->x, frame.minY() + gift->y - 76 } : replyPoint(overlay);
        const std::function<void()> then = giftDone(view);
        if (!overlay.view->isRunning()
            || !services_.panels.showQuote(
                SantaDiary::nextQuote(services_.defaults, santaRandom), at, *overlay.view, noteSeconds, then))
            then();
        return;
    }
    for (Overlay& each : overlays_)
        applyBells(each);
    watchGiftShown(view);
}

void OverlayController::wishSent(
    const std::optional<std::string>& words, Vec2 point, const ScreenOverlay* view)
{
    finishGift(view);
    platform::Defaults& defaults = services_.defaults;
    defaults.setObject(giftWaitingKey, false);
    SantaDiary::recordWishSent(defaults, services_.wallClock(), services_.calendar);
    if (words) {
        if (settings_.keepWishes())
            SantaDiary::saveWish(defaults, *words, services_.wallClock(), services_.calendar);
        defaults.setObject(SantaDiary::careOwedKey, WishCare::needsCare(*words));
    }
    defaults.setObject(scrollWaitingKey, false);
    for (Overlay& overlay : overlays_)
        applyBells(overlay);

    Overlay* overlay = overlayOf(view);
    if (overlay != nullptr && overlay->view->isRunning()) {
        const kelvara::Rect frame = overlay->view->frame();
        const double x = std::min(std::max(point.x - frame.minX(), 40.0), frame.width - 40);
        const double y = std::min(std::max(point.y - frame.minY(), 80.0), frame.height - 40);
        launchWishStar(overlay->view->world(), x, y);
        return;
    }
    // No star can rise: a care note owed shows now, or waits.
    showWaitingCareNote();
}

void OverlayController::wishDismissed(const ScreenOverlay* view)
{
    giftOpening_ = 0;
    if (Overlay* overlay = overlayOf(view))
        placeWishScroll(overlay->view->world());
    services_.defaults.setObject(giftWaitingKey, true);
    services_.defaults.setObject(scrollWaitingKey, true);
    for (Overlay& overlay : overlays_)
        applyBells(overlay);
}

bool OverlayController::showCareNote(Overlay* overlay)
{
    if (overlay == nullptr || !overlay->view->isRunning())
        return false;
    const bool shown = services_.panels.showQuote(
        helplineNote(localeRegion()), replyPoint(*overlay), *overlay->view, careNoteSeconds, nullptr);
    // Cleared only once it is on screen: a note that cannot be shown now is shown later.
    if (shown)
        services_.defaults.setObject(SantaDiary::careOwedKey, false);
    return shown;
}

void OverlayController::showWaitingCareNote()
{
    if (!services_.defaults.boolValue(SantaDiary::careOwedKey))
        return;
    if (std::any_of(overlays_.begin(), overlays_.end(),
            [](const Overlay& overlay) { return starOnItsWay(overlay.view->world()); }))
        return;
    const auto running = [this](bool home) {
        return std::find_if(overlays_.begin(), overlays_.end(), [this, home](const Overlay& overlay) {
            return overlay.view->isRunning() && (!home || showsHome(overlay));
        });
    };
    auto target = running(true);
    if (target == overlays_.end())
        target = running(false);
    if (target != overlays_.end())
        showCareNote(&*target);
}

void OverlayController::placeWaitingGift(Overlay& overlay)
{
    const FloatingPanels& panels = services_.panels;
    Simulation& world = overlay.view->world();
    if (!services_.defaults.boolValue(giftWaitingKey) || panels.wishSlipOpen() || panels.snowCardOpen()
        || overlay.waitingGiftDealt || world.snowPlayMelts || !showsHome(overlay))
        return;
    // A gift lying in another world is the owed one: nothing is set down here while it lies there, and if
    // its screen goes, it comes back here.
    if (world.santaState.gift) {
        overlay.waitingGiftDealt = true;
        return;
    }
    if (std::any_of(overlays_.begin(), overlays_.end(),
            [](const Overlay& each) { return each.view->world().santaState.gift.has_value(); }))
        return;
    const bool scroll = services_.defaults.boolValue(scrollWaitingKey)
        && SantaDiary::giftRotation(services_.defaults) == GiftKind::wish;
    const bool placed = scroll ? placeWishScroll(world) : kelvara::placeWaitingGift(world);
    if (placed || world.santaState.gift)
        overlay.waitingGiftDealt = true;
}

} // namespace kelvara::app
