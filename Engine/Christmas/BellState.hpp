#pragma once

#include "Engine/Christmas/GoldSparkles.hpp"
#include "Engine/Christmas/JingleBells.hpp"
#include "Engine/Christmas/Santa.hpp"
#include "Engine/Core/Vec2.hpp"

#include <optional>
#include <vector>

namespace kelvara {

class Simulation;
struct Snowball;

// The so-close moment of a slingshot shot at the bells.
struct SoCloseMoment {
    double x = 0;
    double y = 0;
    double time = 0;
};

// The jingle bells of one screen's world, a victory over them and its confetti, and the gold-sparkle pool
// the Christmas features share.
struct BellState {
    std::optional<JingleBells> bells;
    std::optional<Vec2> bellsAnchor;
    bool bellsEnabled = false;
    bool bellsDecoration = false;
    std::optional<BellVictory> victory;
    std::vector<FallingBell> fallingBells;
    std::vector<GoldSparkle> goldSparkles;
    std::vector<Confetti> confetti;
    bool bellsWin = true;
    bool bellsBlocked = false;
    GiftKind nextGiftKind = GiftKind::letter;
    bool bellsHintPending = false;
    std::optional<double> bellsHintAt;
    int victories = 0;
    std::optional<SoCloseMoment> soClose;
    int soCloseShot = -1;
    int shotsSinceBellsCame = 0;
};

// ---- Jingle bells
void stepBells(Simulation& sim, double dt);
bool ballHitsBells(Simulation& sim, Snowball& ball, Vec2 previous);
void ballBrushesBells(Simulation& sim, Snowball& ball);
// Whether the bells should hang now: enabled, anchored, allowed, not blocked, no victory running, and
// either the slingshot is out or the bells hang as a decoration.
bool bellsWanted(const Simulation& sim);
// The anchor plus (tieX, 28); the zero point without bells or anchor or for an index out of range.
Vec2 bellTiePoint(const Simulation& sim, int index);
// The tie point plus the ribbon let out by extend at the bell's angle; the zero point as above.
Vec2 bellCenter(const Simulation& sim, int index);
// Whether a pointer position is on a bell, a ribbon or the bow.
bool bellsHit(const Simulation& sim, Vec2 point);
// A click on the bells: they swing away from it with a few sparkles.
void ringBells(Simulation& sim, double x, double y);
void swingBells(Simulation& sim, double push);
// Begins a victory on bell index (a bow hit counts as 1) when winning is on and none runs.
void startBellVictory(Simulation& sim, int index, const Snowball& ball, Vec2 hitPoint);

// ---- The bell victory
void stepBellVictory(Simulation& sim, double dt);
void dropBells(Simulation& sim);
void burstConfetti(Simulation& sim);
void stepFallingBells(Simulation& sim, double dt);
void stepConfetti(Simulation& sim, double dt);
// A victory runs, its visit is in the air or a falling bell remains.
bool victoryUnderway(const Simulation& sim);
// Ends everything at once (the machine woke); true when it placed or released a gift.
bool finishVictoryNow(Simulation& sim);

// ---- Gold sparkles
// The gold-sparkle pool shared by the bells, the victory, the sleigh, the wish star and falling baubles.
// A ring of count new sparkles around (x, y), each with an extra 60 pt/s upward.
void burstGoldSparkles(Simulation& sim, int count, double x, double y, double burstSpeed);
// Adds one; a full pool (160) first loses its first element.
void addGoldSparkle(Simulation& sim, const GoldSparkle& sparkle);
// Moves and ages the pool by one step; a sparkle whose life ends in the step goes without moving.
void stepGoldSparkles(Simulation& sim, double dt);

} // namespace kelvara
