#pragma once

#include "Engine/Core/Vec2.hpp"
#include "Engine/Toys/Plough.hpp"
#include "Engine/Toys/SavedSnowman.hpp"
#include "Engine/Toys/Slingshot.hpp"
#include "Engine/Toys/SnowChunk.hpp"
#include "Engine/Toys/Snowball.hpp"
#include "Engine/Toys/SnowballFight.hpp"
#include "Engine/Toys/Snowman.hpp"
#include "Engine/Toys/Splat.hpp"
#include "Engine/World/Pile.hpp"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace kelvara {

class Pile;
class Simulation;
struct WindowRect;

// A held ball handed to another screen's world.
struct HandedBall {
    double radius = 0;
    double spin = 0;
};

// How a flying ball met the snow: not at all, landed or bounced, or burst (the ball goes).
enum class BallLanding : int { none = 0, landed = 1, burst = 2 };

// The part of the slingshot under the pointer.
enum class SlingshotPart : int { frame, pouch };

// The snow toys of one screen's world: snowballs and the snowmen built of them, their walks and fights,
// splats, props and chunks, the plough and the slingshot. Held by value and referred to by id.
struct SnowToys {
    std::vector<Snowball> balls;
    std::optional<std::uint32_t> heldBallID;
    std::uint32_t nextBallID = 1;
    std::vector<Splat> splats;
    std::vector<Snowman> snowmen;
    std::vector<SnowmanArrival> arrivals;
    std::optional<SnowballFight> fight;
    std::vector<FightBall> fightBalls;
    double nextFightCheck = 20;
    std::optional<std::uint32_t> heldSnowmanID;
    Vec2 heldSnowmanOffset;
    std::uint32_t nextSnowmanID = 1;
    int snowmenCompleted = 0;
    bool santaHats = false;
    std::vector<SnowmanProp> snowmanProps;
    std::vector<SnowChunk> snowChunks;
    std::optional<Plough> plough;
    std::optional<Slingshot> slingshot;
    std::vector<Vec2> slingshotArc;
    bool slingshotAllowed = true;
    int slingshotShots = 0;
    std::vector<SavedSnowman> unplacedSnowmen;
};

// ---- Snowballs in the hand
void recordPointer(Simulation& sim, double x, double y);
Vec2 throwVelocity(const Simulation& sim);
std::optional<std::size_t> snowballAt(const Simulation& sim, double x, double y);
bool pickUpSnowball(Simulation& sim, double x, double y);
bool scoopSnowball(Simulation& sim, double x, double y);
void dragHeld(Simulation& sim, double x, double y, double dt);
std::optional<PileSurface> pileUnderBall(Simulation& sim, double x, double y, double radius);
std::optional<Vec2> dockPushOut(Simulation& sim, const Snowball& ball, bool sidewaysOnly);
bool pushSnowballs(Simulation& sim, Snowball& ball, bool sideways, Vec2 previous, double dt);
void releaseSnowball(Simulation& sim);
void throwSnowman(Simulation& sim, Snowman snowman, double vx, double vy);
void meltSurplusSnowball(Simulation& sim, std::span<const std::uint32_t> keep);
void touchSnowman(Simulation& sim, std::uint32_t ballID);
bool isInSnowman(const Simulation& sim, std::uint32_t ballID);
void releaseStacked(Simulation& sim, std::uint32_t ballID);
std::optional<HandedBall> handOffHeldSnowball(Simulation& sim);
bool receiveHeldSnowball(Simulation& sim, double radius, double spin, double x, double y);
Snowball* findBall(Simulation& sim, std::uint32_t id);
const Snowball* findBall(const Simulation& sim, std::uint32_t id);
std::optional<std::size_t> ballIndex(const Simulation& sim, std::uint32_t id);
Snowman* findSnowman(Simulation& sim, std::uint32_t id);
// Appends a ball made by hand and holds it.
void holdNewBall(Simulation& sim, double x, double y, double radius, double spin);

// ---- Snowball flight, collisions and landing
BallLanding landSnowball(Simulation& sim, Snowball& ball, double previousBottom);
void settleSnowball(Simulation& sim, Snowball& ball, double dt, double friction);
void collideRollingBalls(Simulation& sim, Snowball& ball, Pile& pile);
std::optional<Snowman> snowmanHit(const Simulation& sim, const Snowball& ball, Vec2 previous);
void knockSnowball(Simulation& sim, std::size_t index, const Snowball& hitter, Vec2 previous);
std::optional<std::uint32_t> stackSurfaceID(const Simulation& sim, const Snowball& ball);
bool isStackedOn(const Simulation& sim, const Snowball& ball, std::uint32_t id);
bool isBehindWindow(const Simulation& sim, const Snowball& ball, std::uint32_t surfaceID);
void stepSnowballs(Simulation& sim, double dt);
bool flySnowball(Simulation& sim, Snowball& ball, double dt, double drag);
bool sweepTrees(Simulation& sim, Snowball& ball, Vec2 previous);
void followBallBelow(Simulation& sim, Snowball& ball, double dt, double stackFactor);
bool meltIntoPile(Simulation& sim, Snowball& ball, double dt);
double supportHeight(const Pile& pile, double x, double halfWidth, double fallback);

// ---- Snowmen
void tickSnowmanTimers(Simulation& sim, double dt);
void hopSnowman(Simulation& sim, std::uint32_t snowmanID);
void startleSnowmen(Simulation& sim, double x, double y);
Snowman::Mood snowmanMood(const Simulation& sim, const Snowman& snowman);
// Raise of the first and the second arm, in degrees.
Vec2 snowmanArms(const Simulation& sim, const Snowman& snowman);
std::uint32_t addSnowman(Simulation& sim, std::uint32_t bottomID, std::uint32_t middleID, std::uint32_t topID,
    bool selfBuilt, bool counted, double x);
void smashSnowman(Simulation& sim, Snowman snowman, double dx, double amount);
// Lays amount (pt²) of snow over the pile's columns within radius of x, most at x.
void spreadSnow(Simulation& sim, Pile& pile, double amount, double x, double radius);
void stepSnowmen(Simulation& sim, double dt);
void stepSnowmanLife(Simulation& sim, double dt);
void shakeSnowmen(Simulation& sim, Pile& pile);
void flingSnowballs(Simulation& sim, Pile& pile);

// ---- Snowball fights
void stepFight(Simulation& sim, double dt);
void stepFightBalls(Simulation& sim, double dt);
bool canFight(const Simulation& sim, const Snowman& snowman);

// ---- Saved snowmen
std::vector<SavedSnowman> savedSnowmen(const Simulation& sim);
std::optional<SavedSnowman> savedSnowman(const Simulation& sim, const Snowman& snowman);
// Puts saved snowmen back; those that found no place are kept in unplacedSnowmen. Returns how many stand.
int restoreSnowmen(Simulation& sim, std::span<const SavedSnowman> saved);

// ---- Splats
std::optional<WindowRect> splatWindow(const Simulation& sim, double x, double y);
void splatSnowball(Simulation& sim, const Snowball& ball, const WindowRect& window);
void stepSplats(Simulation& sim, double dt);
void clearSnowToys(Simulation& sim);
void snowballsFollowPiles(Simulation& sim);
void splatsFollowWindows(Simulation& sim);
void meltSnowballsOnWindow(Simulation& sim, std::uint32_t windowID);

// ---- Snow chunks and snowman props
void burstSnowChunks(Simulation& sim, const Snowball& ball, double x, double y, double pushX, double pushY);
bool knockSnowmanProp(Simulation& sim, const Snowball& ball, Vec2 previous);
void stepSnowChunks(Simulation& sim, double dt);
void stepSnowmanProps(Simulation& sim, double dt);

// ---- The slingshot
bool loadSlingshot(Simulation& sim, std::size_t ballIndex);
// Brings a slingshot out of the Dock's or the ground's snow at x (none: beside the Dock, else at a fifth
// of the width), replacing any; false when the slingshot is not allowed.
bool placeSlingshot(Simulation& sim, std::optional<double> x);
void removeSlingshot(Simulation& sim);
std::optional<SlingshotPart> slingshotPart(const Simulation& sim, double x, double y);
// Loads an empty pouch with a ball scooped from the snow under the slingshot.
bool grabSlingshotPouch(Simulation& sim);
void grabSlingshot(Simulation& sim, double x, double y);
void carrySlingshot(Simulation& sim, double x, double y);
void dropSlingshot(Simulation& sim);
// Pulls the pouch toward the pointer (at most 120 points) and predicts the shot's arc.
bool pullSlingshot(Simulation& sim, double x, double y);
// Lets go: fires the loaded ball when pulled at least 15 points, else only cancels the pull.
bool releaseSlingshot(Simulation& sim);
void cancelSlingshotPull(Simulation& sim);
void predictSlingshotArc(Simulation& sim);
// The highest snow top near x on the pile; none where the pile has no snow surface at x.
std::optional<double> slingshotSnowTop(const Pile& pile, double x);
// The foot's y on a pile for a snow top: 7 points down in it, never below the pile's edge.
double slingshotFootY(const Simulation& sim, const Pile& pile, double top);
void standSlingshot(Simulation& sim, Slingshot& sling, const Pile& pile, double top);

// ---- The slingshot in the snow
void stepSlingshot(Simulation& sim, double dt);
// Follows the pile, falls, steps aside of the Dock and hides behind windows; false: the step ends.
bool settleSlingshot(Simulation& sim, Slingshot& sling, double dt);
bool slingshotCovered(const Simulation& sim, const Slingshot& sling);

// ---- The plough
void stepPlough(Simulation& sim, double dt);
// Sends the plough in from the right edge (sending the fox off and ending a self-build first);
// false while one is out.
bool startPlough(Simulation& sim);
// Clears the pile's columns whose centres lie between a and b into the plough's load.
void ploughScrape(Pile& pile, Plough& plough, double a, double b);
// Moves the pile's loose balls that the heap in front of the blade has reached to its front; all: also
// those behind the plough (it has just landed on them).
void ploughPushBalls(Simulation& sim, Pile& pile, const Plough& plough, bool all);
// Now and then spills a little snow off the top of the heap.
void ploughSpill(Simulation& sim, const Plough& plough, double dt);
void dumpPloughLoad(Simulation& sim, Plough& plough, double x0);
Pile* presentDockPile(Simulation& sim);

} // namespace kelvara
