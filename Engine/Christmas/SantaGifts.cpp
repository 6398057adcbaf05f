/*
 * Carries the one gift in santaState.gift from placement to removal: falling, resting, opening,
 * open, fading. The owner calls stepGift once per time step; it hands falling and resting to
 * fallGift and restGift, and times the later states itself. Landing, placing and resting take
 * their height from giftFootprintTop, so they agree on where the snow is. y grows downward, so the
 * highest snow has the smallest y, and a gift's y is its bottom edge. stepGift, fallGift and
 * restGift need a gift to be present, because they dereference the optional unchecked.
 */
#include "Engine/Christmas/Santa.hpp"

#include "Engine/Christmas/TreeLayout.hpp"
#include "Engine/World/Simulation.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara {

namespace {

constexpr double half = Simulation::giftHalfWidth;
constexpr double gravity = 900;
constexpr double fastestFall = 1400;
constexpr double hardLanding = 200; // pt/s: faster than this, a first landing bounces
// Applied as pow(sideDecay, dt), so the slowdown over a second doesn't depend on how many steps it
// is cut into.
constexpr double sideDecay = 0.6; // of the sideways speed kept per second
constexpr double dockSlideSpeed = 500;
constexpr double setDownDrop = 40; // a placed box starts this far above its spot
constexpr double scrollDrop = 30;

// Spans are half-open: a point at maxX is not held, so two spans that meet never both claim it.
bool anySpanHolds(const Pile& pile, double x)
{
    return std::any_of(
        pile.spans.begin(), pile.spans.end(), [x](const Span& s) { return s.minX <= x && x < s.maxX; });
}

} // namespace

std::optional<double> giftFootprintTop(const Pile& under, double x)
{
    // Without snow at x itself there is no result, even if a neighbouring sample would find some.
    auto top = under.surfaceY(x);
    if (!top)
        return std::nullopt;
    // Samples every 2 pt from x - 24.5 to x + 23.5 and keeps the smallest y, so the gift sits on
    // the highest bump beneath it instead of sinking in.
    for (int k = 0; k < 25; ++k) {
        if (const auto s = under.surfaceY(x - 24.5 + 2 * k))
            top = std::min(*top, *s);
    }
    return top;
}

bool giftSpotClear(const Simulation& sim, std::uint32_t surfaceID, double x, double top, double halfWidth)
{
    // Only trees in front on the same surface count. A tree 80 pt wide with a halfWidth of 30
    // needs its centre at least 40 + 30 + 6 = 76 pt away.
    for (const ChristmasTree& tree : sim.treeState.trees) {
        if (tree.surfaceID != surfaceID || tree.behindDock)
            continue;
        if (tree.shape().width / 2 + halfWidth + 6 > std::fabs(tree.x - x))
            return false;
    }
    // Snowballs are not matched by surface but by height: one within 160 pt of the top blocks the
    // spot, while a melting one is ignored.
    return std::none_of(sim.toys.balls.begin(), sim.toys.balls.end(), [&](const Snowball& ball) {
        return ball.state != Snowball::State::melting && ball.radius + halfWidth + 4 > std::fabs(ball.x - x)
            && std::fabs(ball.y - top) < 160;
    });
}

// Tries random places, so a crowded screen can yield none although a gap exists; callers must
// handle that. Dock snow is preferred over the ground.
std::optional<GiftSpot> giftSpot(Simulation& sim)
{
    const Pile* dockPile = sim.dockBox ? sim.pile(dockWindowID) : nullptr;
    if (dockPile && dockPile->hasSpans()) {
        for (int attempt = 0; attempt < 30; ++attempt) {
            const double x = sim.effect->random(
                sim.dockBox->x + 0.25 * sim.dockBox->width, sim.dockBox->x + 0.75 * sim.dockBox->width);
            const auto top = giftFootprintTop(*dockPile, x);
            if (top && giftSpotClear(sim, dockWindowID, x, *top, half))
                return GiftSpot { x, *top };
        }
    }
    for (int attempt = 0; attempt < 80; ++attempt) {
        // The first 40 tries stay in the middle half of the screen; the other 40 reach to 75 pt
        // from its sides.
        const double x = attempt < 40 ? sim.effect->random(0.25 * sim.width, 0.75 * sim.width)
                                      : sim.effect->random(75, sim.width - 75);
        const auto footprint = giftFootprintTop(*sim.ground, x);
        const double top = footprint ? *footprint : sim.height;
        // Both edges of the gift need ground beneath them, so it can't hang over a gap or the end
        // of a span.
        if (anySpanHolds(*sim.ground, x - half) && anySpanHolds(*sim.ground, x + half)
            && giftSpotClear(sim, groundWindowID, x, top, half))
            return GiftSpot { x, top };
    }
    return std::nullopt;
}

// Tests the whole path of a step, not just its end, so a fast fall can't pass through a surface.
// Where several are crossed, the highest wins.
std::optional<PileSurface> giftLanding(Simulation& sim, double x, double oldY, double newY)
{
    std::optional<PileSurface> landing;
    for (const auto& candidate : sim.visiblePiles) {
        // The 1 pt of slack still catches a gift that starts just below the top: with the top at
        // 500, a step from 500.5 to 510 lands.
        const auto top = giftFootprintTop(*candidate, x);
        if (top && *top + 1 >= oldY && *top <= newY && (!landing || *top < landing->surfaceY))
            landing = PileSurface { candidate.get(), *top };
    }
    // The last resort where no snow was met: the screen's bottom stops the gift, which then
    // belongs to the ground pile.
    if (!landing && newY >= sim.height)
        landing = PileSurface { sim.ground.get(), sim.height - 2 };
    return landing;
}

void setDownBox(Simulation& sim, GiftSpot spot)
{
    SantaGift box;
    box.x = spot.x;
    box.y = spot.top - setDownDrop;
    // A fall of 40 pt from rest reaches about 268 pt/s, above hardLanding, so without this the box
    // would bounce. The scroll's 30 pt drop, at about 232, needs it too.
    box.bounced = true;
    sim.santaState.gift = box;
}

void stepGift(Simulation& sim, double dt)
{
    SantaGift& g = *sim.santaState.gift;
    g.stateTime += dt;
    switch (g.state) {
    case SantaGift::State::falling:
        fallGift(sim, dt);
        return;
    case SantaGift::State::resting:
        restGift(sim, dt);
        return;
    case SantaGift::State::opening:
        if (g.stateTime >= Simulation::giftOpeningSeconds) {
            g.state = SantaGift::State::open;
            g.stateTime = 0;
            // Boxes are counted when the opening ends, so one faded during its opening is not.
            // Scrolls skip this state and are counted in openGift.
            sim.santaState.giftsOpened += 1;
        }
        return;
    case SantaGift::State::open:
        if (g.stateTime >= Simulation::giftOpenSeconds) {
            g.state = SantaGift::State::fading;
            g.stateTime = 0;
        }
        return;
    case SantaGift::State::fading:
        // The reset ends the life of what g refers to, so nothing may use g after it.
        if (g.stateTime >= Simulation::giftFadeSeconds)
            sim.santaState.gift.reset();
        return;
    }
}

void fallGift(Simulation& sim, double dt)
{
    SantaGift& g = *sim.santaState.gift;
    if (g.parachute) {
        if (const auto landed = stepParachuteGift(sim, g, dt)) {
            g.y = landed->surfaceY;
            g.state = SantaGift::State::resting;
            g.stateTime = 0;
            g.surfaceID = landed->pile->windowID;
            g.offset = g.x - landed->pile->originX;
            g.spin = 0;
            g.parachute = false;
            g.landedByChute = true;
            sim.effect->burst(10, sim.layers, g.x, g.y, 0, -1);
        }
    } else {
        const double oldY = g.y;
        g.vy = std::min(g.vy + gravity * dt, fastestFall);
        g.x += g.vx * dt;
        g.y += g.vy * dt;
        g.vx *= std::pow(sideDecay, dt);
        g.spin += 0.4 * g.vx * dt;
        if (const auto landed = giftLanding(sim, g.x, oldY, g.y)) {
            g.y = landed->surfaceY;
            // Only the first hard landing bounces: at 400 pt/s down, the gift leaves at 100 pt/s
            // up with half its sideways speed. The next landing rests it.
            if (g.vy > hardLanding && !g.bounced) {
                g.bounced = true;
                g.vx *= 0.5;
                g.vy *= -0.25;
            } else {
                g.state = SantaGift::State::resting;
                g.stateTime = 0;
                g.surfaceID = landed->pile->windowID;
                g.offset = g.x - landed->pile->originX;
                g.vx = 0;
                g.vy = 0;
                g.spin = 0;
                sim.effect->burst(8, sim.layers, g.x, g.y, 0, -1);
            }
        }
    }
    if (g.x > -40 && g.x < sim.width + 40)
        return;
    // Off the screen's side: set down afresh at a free spot, or brought back in at the nearer side
    // when there is none, so an unopened gift is never lost.
    if (const auto spot = giftSpot(sim)) {
        setDownBox(sim, *spot);
        return;
    }
    // The inner max keeps the upper bound from falling below the lower one on a very narrow
    // screen, which std::clamp requires. State and surface are reset because the gift may have
    // landed in this same step.
    g.x = std::clamp(g.x, half, std::max(half, sim.width - half));
    g.vx = 0;
    g.state = SantaGift::State::falling;
    g.surfaceID.reset();
}

void restGift(Simulation& sim, double dt)
{
    SantaGift& g = *sim.santaState.gift;
    // The pile is looked up by ID at each step, since it may have gone; the gift then falls again,
    // without a bounce.
    const Pile* under = g.surfaceID ? sim.pile(*g.surfaceID) : nullptr;
    if (!under) {
        g.state = SantaGift::State::falling;
        g.surfaceID.reset();
        g.bounced = true;
        return;
    }
    // The offset from the pile's origin makes the gift move with its window. It is kept half a
    // gift from both ends, or centred on a pile too narrow for that, and the corrected value is
    // stored.
    g.offset = under->innerWidth > 2 * half ? std::min(under->innerWidth - half, std::max(g.offset, half))
                                            : under->innerWidth / 2;
    g.x = under->originX + g.offset;

    if (under == sim.ground.get() && sim.dockBox && sim.dockBox->x < g.x + half
        && sim.dockBox->x + sim.dockBox->width > g.x - half) {
        // The Dock covers the box: it slides out to the nearer side, or climbs onto the Dock's snow.
        const double middle = sim.dockBox->x + sim.dockBox->width / 2;
        // The 2 pt beyond the Dock's edge end the overlap, so the slide stops once the target is
        // reached.
        const double target
            = g.x < middle ? sim.dockBox->x - half - 2 : sim.dockBox->x + sim.dockBox->width + half + 2;
        const Pile* dockPile = sim.pile(dockWindowID);
        if (target >= half && target <= sim.width - half) {
            const double step = dockSlideSpeed * dt;
            // Limits the move to 500 pt/s without overshooting: at 60 steps a second, at most
            // about 8.3 pt each.
            g.x += std::clamp(target - g.x, -step, step);
            g.offset = g.x - under->originX;
        } else if (dockPile && dockPile->hasSpans()) {
            g.x = dockPile->innerWidth < 2 * half
                ? dockPile->originX + dockPile->innerWidth / 2
                : std::clamp(g.x, dockPile->originX + half, dockPile->originX + dockPile->innerWidth - half);
            g.surfaceID = dockWindowID;
            g.offset = g.x - dockPile->originX;
            // The height lookup below must use the Dock's snow from now on, not the ground's.
            under = dockPile;
        }
    }

    if (const auto top = giftFootprintTop(*under, g.x)) {
        g.y = *top;
        g.hidden = false;
        return;
    }
    g.y = under->edgeY;
    // With no snow at x, a gift on a window or the Dock is hidden; on the ground it stays visible
    // while a span holds x. Hidden gifts can be neither hit nor opened.
    g.hidden = under == sim.ground.get() ? !anySpanHolds(*under, g.x) : true;
}

bool placeWaitingGift(Simulation& sim)
{
    // Stricter than placeWishScroll: even an opened or fading gift blocks the box.
    if (sim.santaState.gift)
        return false;
    const auto spot = giftSpot(sim);
    if (!spot)
        return false;
    setDownBox(sim, *spot);
    return true;
}

bool placeWishScroll(Simulation& sim)
{
    if (sim.santaState.gift && sim.santaState.gift->isUnopened())
        return false; // the gift that is out stays; the caller keeps the scroll waiting
    std::optional<GiftSpot> place;
    // An opened gift is replaced where it lies, with no search for a free spot.
    if (sim.santaState.gift)
        place = GiftSpot { sim.santaState.gift->x, sim.santaState.gift->y };
    else
        place = giftSpot(sim);
    if (!place)
        return false;
    SantaGift scroll;
    scroll.x = place->x;
    scroll.y = place->top - scrollDrop;
    scroll.bounced = true;
    scroll.scroll = true;
    sim.santaState.gift = scroll;
    return true;
}

bool giftHit(const Simulation& sim, double x, double y)
{
    // The same conditions as in openGift, so a gift that can be hit can also be opened.
    if (sim.snowPlayMelts || !sim.santaState.gift || sim.santaState.gift->state != SantaGift::State::resting
        || sim.santaState.gift->hidden)
        return false;
    const SantaGift& g = *sim.santaState.gift;
    // The scroll's area is lopsided about g.x, 26 pt to the left and 110 to the right; the box's
    // reaches 37 pt each way.
    if (g.scroll)
        return x >= g.x - 26 && x <= g.x + 110 && y >= g.y - 44 && y <= g.y + 3;
    return std::fabs(x - g.x) <= 37 && y >= g.y - 78 && y <= g.y + 3;
}

bool openGift(Simulation& sim)
{
    if (sim.snowPlayMelts || !sim.santaState.gift || sim.santaState.gift->state != SantaGift::State::resting
        || sim.santaState.gift->hidden)
        return false;
    SantaGift& g = *sim.santaState.gift;
    g.stateTime = 0;
    if (g.scroll) {
        g.state = SantaGift::State::open;
        sim.santaState.giftsOpened += 1;
    } else {
        g.state = SantaGift::State::opening;
        sim.effect->burst(12, sim.layers, g.x, g.y - SantaLayout::giftHeight, 0, -1);
    }
    sim.foxState.lastPlayTime = sim.time;
    return true;
}

void fadeOpenGift(Simulation& sim)
{
    if (!sim.santaState.gift
        || (sim.santaState.gift->state != SantaGift::State::opening
            && sim.santaState.gift->state != SantaGift::State::open))
        return;
    // The state time restarts so that the fade runs its full length in stepGift.
    sim.santaState.gift->state = SantaGift::State::fading;
    sim.santaState.gift->stateTime = 0;
}

} // namespace kelvara
