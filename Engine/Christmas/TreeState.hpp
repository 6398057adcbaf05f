#pragma once

#include "Engine/Christmas/ChristmasTree.hpp"
#include "Engine/Christmas/SavedTree.hpp"
#include "Engine/Christmas/TreeRandom.hpp"
#include "Engine/Core/Vec2.hpp"
#include "Engine/World/WindowRect.hpp"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace kelvara {

class Simulation;
class Pile;
struct Snowball;
struct Visitor;

// The outcome of the user's add-tree command.
struct TreeAddResult {
    enum class Kind : int { added, tooMany, noRoom };
    Kind kind = Kind::noRoom;
    std::uint32_t id = 0; // the new tree, when added

    static TreeAddResult added(std::uint32_t treeID) { return { Kind::added, treeID }; }
    static TreeAddResult tooMany() { return { Kind::tooMany, 0 }; }
    static TreeAddResult noRoom() { return { Kind::noRoom, 0 }; }
    bool operator==(const TreeAddResult&) const = default;
};

// A place for a tree: the pile, the trunk's x and whether it stands behind the Dock.
struct TreeSpot {
    Pile* pile = nullptr;
    double x = 0;
    bool behindDock = false;
};

// The Christmas trees of one screen's world, the star knocked off one, and the snow and baubles they shed.
struct TreeState {
    std::vector<ChristmasTree> trees;
    std::uint32_t nextTreeID = 1;
    std::optional<std::uint32_t> heldTreeID;
    Vec2 heldTreeOffset;
    std::optional<FallingStar> fallingStar;
    std::vector<TreeSplash> treeSplashes;
    double nextTreeFitCheck = 0;
    // New trees' seeds and decoration shuffles; tests set a seeded one.
    TreeRandom treeRandom = TreeRandom::system();
    // Saved trees beyond the three a screen holds: kept so that the next save writes them again.
    std::vector<SavedTree> unplacedTrees;
    std::vector<TreeCascade> treeCascades;
    std::vector<FallingBauble> fallingBaubles;
};

// ---- Tree placement
TreeAddResult addTree(Simulation& sim);
// Moves a tree standing on the Dock behind it or back in front.
void setTreeBehindDock(Simulation& sim, std::uint32_t id, bool behind);
// The first free place for a tree of this height: the ground (nearest `groundX`, else a third of the way
// across), then behind the Dock, then on it.
std::optional<TreeSpot> findTreeSpot(Simulation& sim, std::optional<std::uint32_t> except, double treeHeight,
    std::optional<double> groundX = std::nullopt);
// Stands the tree on the pile at x; its y follows at the next keepTreeOnPile.
void settleTree(Simulation& sim, std::size_t index, Pile& pile, bool behindDock, double x);
// Adds a new tree standing at the spot, born now; returns its index.
std::size_t standNewTree(Simulation& sim, ChristmasTree tree, const TreeSpot& spot);
// Keeps a standing tree on its pile's snow as the window moves; starts its fall when the pile is gone.
void keepTreeOnPile(Simulation& sim, std::size_t index);
// Moves a standing tree to the nearest valid x, or another spot, when its place stopped being valid.
void refitTree(Simulation& sim, std::size_t index);
void fallTree(Simulation& sim, std::size_t index, double dt);
void stepTrees(Simulation& sim, double dt);
std::optional<std::size_t> treeIndex(const Simulation& sim, std::uint32_t id);
bool treeSpotPasses(const Simulation& sim, const Pile& pile, bool behindDock, double x, double treeHeight,
    std::optional<std::uint32_t> except, bool onGroundAlready);
bool treeSpotBlocked(const Simulation& sim, const Pile& pile, bool behindDock, double x, double treeHeight);
void landTree(Simulation& sim, std::size_t index, Pile& pile, double top);

// ---- Trees behind windows and the Dock
// The front-most standing, visible tree under the point that no window covers there.
std::optional<std::size_t> treeAt(const Simulation& sim, double x, double y);
// The drawing order key: the ground layer last (Int max), else the tree's window's place in lastWindows.
int treeWindowOrder(const Simulation& sim, const ChristmasTree& tree);
// Every window (and the Dock) drawn in front of the tree and overlapping it.
void forEachWindowInFront(
    const Simulation& sim, const ChristmasTree& tree, const std::function<void(const WindowRect&)>& body);
bool dockCoversTree(const Simulation& sim, const ChristmasTree& tree);
bool treeCovered(const Simulation& sim, const ChristmasTree& tree, Vec2 point, double halfBox);

// ---- Tree play
bool pickUpTree(Simulation& sim, std::uint32_t id, double x, double y);
void dragHeldTree(Simulation& sim, double x, double y);
void dropHeldTree(Simulation& sim);
void splashTree(Simulation& sim, std::size_t treeIndex, const Snowball& ball, double x, double y);
void shakeTreeSnow(Simulation& sim, std::size_t treeIndex, int flakes);
// Every argument may be left out; a topper given as none removes the topper.
void editTree(Simulation& sim, std::uint32_t id, std::optional<ChristmasTree::Size> size,
    std::optional<double> treeHeight, std::optional<std::optional<ChristmasTree::Topper>> topper,
    std::optional<ChristmasTree::Ornaments> ornaments);
void shuffleTreeDecorations(Simulation& sim, std::uint32_t id);
void removeTree(Simulation& sim, std::uint32_t id);
void knockStarToward(Simulation& sim, std::uint32_t treeID, double x, double y);
void stepFallingStar(Simulation& sim, double dt);
void putCarriedStarBack(Simulation& sim, Visitor& fox);
// A tree for a fox errand: the newest standing, visible tree on the ground with a star.
std::optional<ChristmasTree> treeForFox(const Simulation& sim, bool ignoringDelay);

// ---- Saved trees
// One record per tree, in order, then the saved trees that found no place at the last restore.
std::vector<SavedTree> savedTrees(const Simulation& sim);
// Puts saved trees back, at most three standing; returns how many.
int restoreTrees(Simulation& sim, std::span<const SavedTree> saved);

// ---- Tree snow cascades and falling baubles
void foxShakesTree(Simulation& sim, std::size_t treeIndex);
void knockBaublesOff(Simulation& sim, std::size_t treeIndex);
void stepTreeCascades(Simulation& sim, double dt);
void cascadeTreeSnow(Simulation& sim, std::size_t treeIndex, double share);

// Trees stand only while snow play stays.
bool treesEnabled(const Simulation& sim);

} // namespace kelvara
