#pragma once

#include "Engine/Christmas/Santa.hpp"
#include "Engine/Core/Vec2.hpp"
#include "Engine/World/Pile.hpp"

#include <cstdint>
#include <optional>

namespace kelvara {

class Simulation;

// Santa's flights and gifts in one screen's world, and the wish star the user sends him.
struct SantaState {
    std::optional<WishStar> wishStar;
    int wishesCaught = 0;
    bool wishCornerStar = false;
    int visitGiftsDropped = 0;
    std::optional<SantaFlight> santa;
    std::optional<SantaGift> gift;
    bool santaVisits = false;
    bool santaBringsGift = false;
    std::optional<double> nextSantaAt;
    int giftsDropped = 0;
    int giftsOpened = 0;
};

// ---- Santa's flights
void stepSanta(Simulation& sim, double dt);
// The user's command: false (and nothing changes) while a flight is out or snow play melts.
bool sendSanta(Simulation& sim);
void startSantaFlight(Simulation& sim, bool sent);
// The y the sleigh keeps: 54 pt above the Dock's or the ground's highest snow, never nearer the top
// than the team's height below the menu-bar band.
double santaCruiseY(const Simulation& sim);
void stepSantaFlight(Simulation& sim, double dt);
void startWishCatch(Simulation& sim, const WishStar& star);
void stepWishCatch(Simulation& sim, SantaFlight& flight, double dt);
void santaSparkleTrail(Simulation& sim, const SantaFlight& flight, double dt);

// ---- Santa's visit after a victory
void sendSantaVisit(Simulation& sim);
void stepSantaVisit(Simulation& sim, SantaFlight& flight, double dt);
// Lets the visit's parachute gift go; false, placing nothing, while an unopened gift is out.
bool dropVisitGift(Simulation& sim, const SantaFlight& flight);
// One step of a parachute descent; the pile it landed on and the bottom y there, or none.
std::optional<PileSurface> stepParachuteGift(Simulation& sim, SantaGift& gift, double dt);

// ---- Santa's gifts
// A free spot on the Dock's snow or the ground where a gift may land, or none.
std::optional<GiftSpot> giftSpot(Simulation& sim);
// Whether a gift of halfWidth at (x, top) on that surface keeps clear of trees and snowballs.
bool giftSpotClear(const Simulation& sim, std::uint32_t surfaceID, double x, double top, double halfWidth);
// The highest snow top under a gift's footprint at x on the pile; none where the pile has none at x.
std::optional<double> giftFootprintTop(const Pile& pile, double x);
void stepGift(Simulation& sim, double dt);
// A closed box still waiting from last time; false when nothing was placed (a gift is out or no spot).
bool placeWaitingGift(Simulation& sim);
// A wish-reply scroll; false when nothing was placed (an unopened gift is out or no spot).
bool placeWishScroll(Simulation& sim);
bool giftHit(const Simulation& sim, double x, double y);
// Opens the resting, visible gift; the caller hit-tests first.
bool openGift(Simulation& sim);
void fadeOpenGift(Simulation& sim);
// Santa's gift: where a gift crossing from oldY to newY at x meets the snow (or the screen's bottom),
// a closed box set down above a spot, and the falling and resting steps.
std::optional<PileSurface> giftLanding(Simulation& sim, double x, double oldY, double newY);
void setDownBox(Simulation& sim, GiftSpot spot);
void fallGift(Simulation& sim, double dt);
void restGift(Simulation& sim, double dt);

// ---- The wish star
void stepWishStar(Simulation& sim, double dt);
void launchWishStar(Simulation& sim, double x, double y);
// The height the star rises to.
double wishStarTopY(const Simulation& sim);
bool pointerOnCornerStar(const Simulation& sim);
Vec2 cornerStarCenter(Vec2 anchor);

} // namespace kelvara
