#pragma once

#include "Engine/Christmas/ChristmasTree.hpp"
#include "Engine/Core/Vec2.hpp"
#include "Engine/Fox/Visitor.hpp"
#include "Engine/Toys/SnowToys.hpp"
#include "Engine/World/Pile.hpp"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace kelvara {

class Simulation;
struct FightBall;

// A snowman the fox may visit: the snowman, its bottom ball and where the fox stands for it.
struct VisitorTarget {
    Snowman snowman;
    Snowball ball;
    double standX = 0;
};

// The deepest 200-pt stretch of a pile's snow: its middle, the span it lies in and the pile.
struct SelfBuildSpot {
    double x = 0;
    double minX = 0;
    double maxX = 0;
    Pile* pile = nullptr;
};

// The fox visitor of one screen's world, its hearts, and the snowmen that build themselves.
struct FoxState {
    bool selfBuildSnowmen = true;
    double selfBuildIdleSeconds = 600;
    double selfBuildChance = 0.4;
    std::optional<double> visitorDelaySeconds = 300;
    std::optional<Visitor> visitor;
    std::optional<SelfBuildRun> selfBuild;
    double lastPlayTime = 0;
    double nextSnowPlayCheck = 0;
    double nextFoxTreeVisit = 0;
    std::vector<FoxHeart> foxHearts;
};

// ---- The fox visitor
// The snow play of one step: the self-build run, the fox, its hearts and the 5-second checks.
void snowPlay(Simulation& sim, double dt);
void checkVisitor(Simulation& sim);
void keepResidentFox(Simulation& sim);
// The send-fox command: true when a fox comes or changes its plans.
bool sendFox(Simulation& sim);
void residentFoxChanged(Simulation& sim);
// Presses a track into the ground snow at x: depth off its column, half of it off each neighbour.
void stampTrack(Simulation& sim, double x, double depth);
void sendVisitorAway(Simulation& sim, Visitor& fox, bool keepDirection);
std::optional<VisitorTarget> pickVisitorTarget(Simulation& sim, bool force);
void startVisitor(Simulation& sim, const Snowman& snowman, const Snowball& ball, bool sent, double standX);
void startTreeErrand(
    Simulation& sim, const ChristmasTree& tree, Visitor::TreeErrand errand, bool sent, bool ownRounds);
std::optional<double> visitorNextGoal(Simulation& sim);
std::optional<double> groundSpotBeside(const Simulation& sim, const Snowball& ball);
bool groundRoomAt(const Simulation& sim, double side, double x, double reach);

// ---- The fox's walk
void stepVisitor(Simulation& sim, double dt);
void visitorArrived(Simulation& sim, Visitor& fox);
// The fox moves step points in its direction on the screen bottom, leaving a print every 14 pt.
void foxWalkStep(Simulation& sim, Visitor& fox, double step);
void foxFlick(Simulation& sim, Visitor& fox, const Snowman& snowman);
void visitorFlickLanded(Simulation& sim, const FightBall& ball);

// ---- The fox, the pointer and snowballs
bool foxHit(const Simulation& sim, double px, double py);
void petFox(Simulation& sim, double px, double py);
void endFoxPet(Simulation& sim);
void stepPetted(Simulation& sim, Visitor& fox, double dt);
void spawnFoxHeart(Simulation& sim, const Visitor& fox);
void stepFoxHearts(Simulation& sim, double dt);
void visitorWatchPointer(Simulation& sim, Visitor& fox, double dt);
bool ballHitsFox(const Simulation& sim, const Snowball& ball, Vec2 previous);
void foxHitByBall(Simulation& sim, const Snowball& ball);
void stepHitBySnow(Simulation& sim, Visitor& fox, double dt);
bool hasDockPile(const Simulation& sim);
// The Dock left this screen: its snow falls, its trees come forward, its balls drop.
void releaseDockPile(Simulation& sim);
Pile* pileEntry(std::uint32_t id, const std::map<std::uint32_t, std::shared_ptr<Pile>>& table);
std::optional<Vec2> deepSnowSpot(const Simulation& sim, double minDepth);
std::optional<Vec2> handBallSpot(const Simulation& sim);
std::optional<Vec2> foxSpot(const Simulation& sim);

// ---- Self-building snowmen
void maybeStartSelfBuild(Simulation& sim);
void stepSelfBuild(Simulation& sim, double dt);
void cancelSelfBuild(Simulation& sim);
std::optional<SelfBuildSpot> selfBuildSpot(Simulation& sim);
std::optional<SelfBuildSpot> bestSelfBuildSpot(Pile& pile);

// ---- The fox's tree errands
void foxTreeVisit(Simulation& sim);
void stepTreeErrand(Simulation& sim, Visitor& fox, double dt);
bool treeErrandStillValid(const Simulation& sim, const Visitor& fox, const ChristmasTree& tree);
bool foxReachesStar(const Simulation& sim, const ChristmasTree& tree);
bool hasVisibleBauble(const Simulation& sim, const ChristmasTree& tree);
void jumpBackDown(Simulation& sim, Visitor& fox);
void walkOffWithStar(Simulation& sim, Visitor& fox);
// Whether the Dock hides a decoration at this screen point.
bool dockHides(const Simulation& sim, double px, double py);

// ---- Summoned snowmen
void stepArrivals(Simulation& sim, double dt);
// Sends up to three snowmen walking in along the ground to free spots; returns how many set out.
int summonSnowmen(Simulation& sim);
// Stopping x positions for count snowmen of the given radii walking in from one edge.
std::vector<double> planArrivalSpots(
    const Simulation& sim, bool fromLeft, int count, std::span<const double> radii);
// Whether a ball of radius may stand on the ground at x: on the snow, clear of balls, walks and the fox.
bool groundSpotFree(const Simulation& sim, double x, double radius);
// Appends bottom (its id taken here) and a middle and a top ball stacked on it; returns the bottom's id.
std::uint32_t addSnowmanBalls(Simulation& sim, Snowball bottom, double middleRadius, double topRadius);

} // namespace kelvara
