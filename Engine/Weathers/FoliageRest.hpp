#pragma once

#include "Engine/Core/SplitMix64.hpp"
#include "Engine/Weathers/Foliage.hpp"
#include "Engine/Weathers/FoliageInputs.hpp"
#include "Engine/World/Particles.hpp"
#include "Engine/World/Wind.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

// What the leaves and the sakura share: the falling loop, landing, the resting loop and the window hooks.
// Each weather supplies its constants and a relaunch that turns a resting item back into a falling one
// (returning it, or null when the falling cap is reached).
namespace kelvara::FoliageRest {

struct Rules {
    double pushSpeed = 90; // pointer speed above which it pushes and flicks, pt/s
    double pushRadius = 55;
    double flickRadius = 30;
    double flickLift = 4; // a flicked item starts this far above its rest line
    double dropLift = 3; // after sliding off, and in the window hooks
    double restLift = 1; // the rest line above the snow
    double gustDecay = 0.6; // per second
    double breezeGain = 1;
    double windGain = 1.4;
    double removeBelow = 60;
    double removeBeyond = 360;
};

inline constexpr double airFactor[] = { 0.55, 1.0, 1.5 };
static_assert(std::size(airFactor) == depthCount);

// The y an item lies on at x: lift above the snow of the column under x, or above the edge outside them.
double restY(const Pile& pile, double x, double lift);

bool pointerCanPush(const WeatherPointer& pointer, double speed);

// The touchdown attitude and motion of a landing item.
struct Touchdown {
    double yaw = 0;
    double pitch = 0;
    double heading = 0;
    double elevation = 0;
    double x = 0;
    double vx = 0;
};

struct Landing {
    Lying place;
    double lifeDraw = 0; // the last of the landing's draws, for the weather's life rule
};

// Draws, in order, the resting elevation, the rock's sign, its size and the life draw.
Landing land(const Pile& pile, const Touchdown& touch, SplitMix64& rng, double slideLimit, double rockBase,
    double rockGain);

// The steady fall of one depth: items enter along a line above the screen that reaches upwind as far as
// the wind carries an item while it falls the screen; those drawn beyond an edge enter at that edge, lower
// down. make(x, y, drift) appends one item; it is called only while hasRoom() holds.
struct SteadyFall {
    double rate = 0; // items/s per (width + 2 × margin) pt
    double spawnAbove = 0; // the line's height above topInset
    double meanSpeed = 1; // typical fall speed, for the wind's reach
    double airFactor = 1;
    double windGain = 1.4;
    double margin = 220;
};

template <typename HasRoom, typename Make>
void spawnSteady(const FoliageInputs& in, const SteadyFall& fall, double amount, double& carry,
    SplitMix64& rng, HasRoom&& hasRoom, Make&& make)
{
    const double width = in.screen.width;
    const double height = in.screen.height;
    const double top = in.screen.topInset - fall.spawnAbove;
    const double wind = in.wind;
    const double drift = fall.airFactor * fall.windGain * wind;
    const double reach
        = std::min(std::fabs(drift) * (height - top) / std::max(1.0, fall.meanSpeed), 3 * width);
    const double left = drift > 0 ? -fall.margin - reach : -fall.margin;
    const double right = drift < 0 ? width + fall.margin + reach : width + fall.margin;
    const double span = right - left;
    carry += fall.rate * amount * in.rateScale * (span / (width + 2 * fall.margin)) * in.dt;
    while (carry >= 1) {
        carry -= 1;
        if (!hasRoom())
            continue; // owed while full: dropped, not kept for later
        double x = left + rng.unit() * span;
        double y = top;
        if (x < -fall.margin) {
            y = top + (-fall.margin - x) * (height - top) / reach;
            x = -fall.margin;
        } else if (x > width + fall.margin) {
            y = top + (x - width - fall.margin) * (height - top) / reach;
            x = width + fall.margin;
        }
        make(x, y, drift);
    }
}

// Makes room on a pile for a landing item; false when it is not kept. At a full pile (or all resting
// slots taken) the item with least life on that pile gives way.
template <typename Rest>
bool makeRoom(std::vector<Rest>& resting, std::uint32_t pileID, std::size_t pileCap, std::size_t totalCap)
{
    std::size_t count = 0;
    std::size_t weakest = resting.size();
    for (std::size_t i = 0; i < resting.size(); ++i) {
        if (resting[i].place.pileID != pileID)
            continue;
        ++count;
        if (weakest == resting.size() || resting[i].life < resting[weakest].life)
            weakest = i;
    }
    if (count < pileCap && resting.size() < totalCap)
        return true;
    if (weakest == resting.size())
        return false;
    resting[weakest] = resting.back();
    resting.pop_back();
    return true;
}

// Air, kick easing, pointer push, motion, removal and landing of the falling items. land(item, pile) is
// called for a middle-depth item that reaches a pile; the item then leaves the list.
template <typename Item, typename Land>
void stepFalling(
    std::vector<Item>& items, const Rules& rules, const FoliageInputs& in, double time, Land&& land)
{
    const double dt = in.dt;
    const double wind = in.wind;
    const WeatherPointer& pointer = in.pointer;
    const bool canPush = pointerCanPush(pointer, rules.pushSpeed);
    const double pointerSpeed = pointer.speed();
    const double gustKeep = std::exp(-rules.gustDecay * dt);
    const double airBlend = std::min(2 * dt, 1.0);
    const double kickBlend = 1 - std::exp(-1.5 * dt);
    const double bottom = in.screen.height + rules.removeBelow;
    const double right = in.screen.width + rules.removeBeyond;
    std::size_t j = 0;
    while (j < items.size()) {
        Item& item = items[j];
        item.gust *= gustKeep;
        const double target
            = (item.gust + rules.breezeGain * Wind::breeze(item.x, item.y, time) + rules.windGain * wind)
            * airFactor[static_cast<int>(item.depth)];
        item.air += (target - item.air) * airBlend;
        const Vec2 fall = item.advance(dt);
        if (!item.kicked) {
            item.vx = item.air + fall.x;
            item.vy = fall.y;
        } else {
            item.vx += (item.air + fall.x - item.vx) * kickBlend;
            item.vy += 300 * dt;
            if (item.vy > fall.y) {
                item.vy += (fall.y - item.vy) * 3 * dt;
                if (std::fabs(item.vx - (item.air + fall.x)) < 25) {
                    item.kicked = false;
                    item.air = item.vx - fall.x;
                }
            }
        }
        if (canPush) {
            const double dx = item.x - pointer.x;
            const double dy = item.y - pointer.y;
            const double distance = std::sqrt(dx * dx + dy * dy);
            if (distance <= rules.pushRadius) {
                const double d = std::max(distance, 1.0);
                const double sign = dy * pointer.vx - dx * pointer.vy >= 0 ? 1.0 : -1.0;
                const double f = 1 - d / rules.pushRadius;
                const double k = pointerSpeed * sign * 0.05 * f;
                item.vx += 0.08 * pointer.vx - k * dy / d;
                item.vy += 0.08 * pointer.vy - 20 + k * dx / d;
                item.plate.nudge(0.8 * sign * f);
                item.kicked = true;
            }
        }
        const double previousY = item.y;
        item.x += item.vx * dt;
        item.y += item.vy * dt;
        const bool gone = item.y > bottom || (item.x < -rules.removeBeyond && item.vx < 0)
            || (item.x > right && item.vx > 0);
        if (gone) {
            item = items.back();
            items.pop_back();
            continue;
        }
        if (item.depth == Depth::middle && item.vy > 0) {
            if (const auto hit = in.piles.pileAt(item.x, item.y, previousY)) {
                land(item, *hit->pile);
                items[j] = items.back();
                items.pop_back();
                continue;
            }
        }
        ++j;
    }
}

// Ages, animates, flicks and drops the resting items. ruffle(rest, pile) runs for each one that stays.
template <typename Rest, typename Relaunch, typename Ruffle>
void stepResting(std::vector<Rest>& resting, const Rules& rules, const FoliageInputs& in, SplitMix64& rng,
    Relaunch&& relaunch, Ruffle&& ruffle)
{
    const double dt = in.dt;
    const WeatherPointer& pointer = in.pointer;
    const bool canPush = pointerCanPush(pointer, rules.pushSpeed);
    std::size_t j = 0;
    while (j < resting.size()) {
        Rest& rest = resting[j];
        rest.life -= dt;
        rest.place.advance(dt);
        Pile* pile = rest.life <= 0 ? nullptr : in.piles.pile(rest.place.pileID);
        if (!pile) {
            rest = resting.back();
            resting.pop_back();
            continue;
        }
        const double x = pile->originX + rest.place.offset;
        if (rest.place.offset >= 0 && rest.place.offset <= pile->innerWidth) {
            if (canPush && pile->hasSpans()) {
                const double y = restY(*pile, x, rules.restLift);
                const double dx = x - pointer.x;
                const double dy = y - pointer.y;
                if (std::sqrt(dx * dx + dy * dy) <= rules.flickRadius) {
                    const double a = rng.uniform(0.4, 0.8);
                    const double b = rng.uniform(-60, 60);
                    const double c = rng.uniform(0, 140);
                    if (auto* item = relaunch(rest, x, y - rules.flickLift)) {
                        item->vx = b + a * pointer.vx;
                        item->vy = 0.3 * pointer.vy - 120 - c;
                        item->kicked = true;
                    }
                    rest = resting.back();
                    resting.pop_back();
                    continue;
                }
            }
        } else {
            if (pile->hasSpans()) {
                const double y
                    = restY(*pile, std::min(std::max(x, pile->originX), pile->maxX() - 0.01), rules.restLift);
                if (auto* item = relaunch(rest, x, y - rules.dropLift)) {
                    item->vx = 0.8 * rest.place.slide;
                    item->vy = 0;
                    item->kicked = true;
                }
            }
            rest = resting.back();
            resting.pop_back();
            continue;
        }
        ruffle(rest, *pile);
        ++j;
    }
}

// After the window sync re-laid the piles: items follow a resized pile and fall off the ends it lost.
template <typename Rest, typename Relaunch>
void followPiles(std::vector<Rest>& resting, const Rules& rules, const PileView& piles, SplitMix64& rng,
    Relaunch&& relaunch)
{
    std::size_t j = 0;
    while (j < resting.size()) {
        Rest& rest = resting[j];
        Pile* pile = piles.pile(rest.place.pileID);
        if (!pile) {
            ++j; // the step removes it
            continue;
        }
        if (pile->resizeShift != 0)
            rest.place.offset -= pile->resizeShift;
        const bool offLeft = rest.place.offset < 0;
        if (!offLeft && !(rest.place.offset > pile->innerWidth)) {
            ++j;
            continue;
        }
        const double x = pile->originX + rest.place.offset;
        const double y
            = restY(*pile, std::min(std::max(x, pile->originX), pile->maxX() - 0.01), rules.restLift);
        if (auto* item = relaunch(rest, x, y - rules.dropLift)) {
            const double speed = rng.uniform(20, 50);
            item->vx = offLeft ? -speed : speed;
            item->vy = 0;
            item->kicked = true;
        }
        rest = resting.back();
        resting.pop_back();
    }
}

// A window moving fast throws a share of its snow: each item on it goes along with chance 1.4 × share.
template <typename Rest, typename Relaunch>
void flingResting(std::vector<Rest>& resting, const Rules& rules, const Pile& pile, double share, double vx,
    double vy, SplitMix64& rng, Relaunch&& relaunch)
{
    std::size_t j = 0;
    while (j < resting.size()) {
        Rest& rest = resting[j];
        if (rest.place.pileID != pile.windowID || !(rng.unit() < 1.4 * share)) {
            ++j;
            continue;
        }
        const double x = pile.originX + rest.place.offset;
        const double y = restY(pile, x, rules.restLift) - rules.dropLift;
        const double c = rng.uniform(0.5, 0.9);
        const double b = rng.uniform(-60, 60);
        const double a = rng.uniform(60, 180);
        if (auto* item = relaunch(rest, x, y)) {
            item->vx = b + c * vx;
            item->vy = 0.5 * vy - a;
            item->kicked = true;
        }
        rest = resting.back();
        resting.pop_back();
    }
}

// A pile goes away: its items are removed; those in sight fall again.
template <typename Rest, typename Relaunch>
void dropResting(
    std::vector<Rest>& resting, const Rules& rules, const Pile& pile, SplitMix64& rng, Relaunch&& relaunch)
{
    std::size_t j = 0;
    while (j < resting.size()) {
        Rest& rest = resting[j];
        if (rest.place.pileID != pile.windowID) {
            ++j;
            continue;
        }
        const double x = pile.originX + rest.place.offset;
        if (pile.isInSpans(x)) {
            if (auto* item = relaunch(rest, x, restY(pile, x, rules.restLift) - rules.dropLift)) {
                item->vx = rng.uniform(-30, 30);
                item->vy = 0;
                item->kicked = true;
            }
        }
        rest = resting.back();
        resting.pop_back();
    }
}

} // namespace kelvara::FoliageRest
