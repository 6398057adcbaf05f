/*
 * Changes a tree in answer to dragging, snowball hits, panel edits and the fox. pickUpTree,
 * dragHeldTree and dropHeldTree form one sequence that shares heldTreeID; after the drop the tree
 * is either settled behind the Dock or left falling for stepTrees to move. The star goes from
 * topper to fallingStar to the fox or the bottom of the screen, and returnStar puts it back on its
 * tree. Trees are looked up by id at each call, since removal shifts indices. Most actions also
 * stamp lastTouched, which treeForFox reads to leave a recently handled tree in peace.
 */
#include "Engine/World/Simulation.hpp"

#include "Engine/Christmas/TreeLayout.hpp"

#include <algorithm>
#include <cmath>

// What the user and the world do to a standing tree: carrying it, snowball hits, the tree panel's edits,
// shuffles and removal, and the topper star that the fox knocks down.

namespace kelvara {

namespace {

// Shared by all trees; splashTree drops the oldest mark to make room.
constexpr std::size_t mostSplashes = 12;
// Used both for the fall itself and for aiming it in knockStarToward, so the two have to agree.
constexpr double starGravity = 900; // pt/s²
constexpr double foxCatchReach = 432.0 / 7; // above the fox's feet

// The star goes back on its tree, if the tree is still there and has not got another topper meanwhile.
void returnStar(Simulation& world, std::optional<std::uint32_t> treeID)
{
    const auto index = treeID ? treeIndex(world, *treeID) : std::nullopt;
    // The star is dropped for good if its tree is gone or has a topper again.
    if (!index || world.treeState.trees[*index].topper)
        return;
    ChristmasTree& tree = world.treeState.trees[*index];
    tree.topper = ChristmasTree::Topper::star;
    world.effect->burst(10, world.layers, tree.x, tree.y - tree.height, 0, -1);
}

} // namespace

// Picks up a standing tree, unless a ball or another tree is already held. Returns false with
// nothing changed if it can't.
bool pickUpTree(Simulation& sim, std::uint32_t id, double px, double py)
{
    if (sim.toys.heldBallID || sim.treeState.heldTreeID)
        return false;
    const auto index = treeIndex(sim, id);
    if (!index || sim.treeState.trees[*index].state != ChristmasTree::State::standing)
        return false;
    ChristmasTree& tree = sim.treeState.trees[*index];
    // From here on stepTrees leaves the position alone, so dragHeldTree has sole charge of it.
    tree.state = ChristmasTree::State::held;
    std::erase_if(sim.treeState.treeSplashes, [id](const TreeSplash& s) { return s.treeID == id; });
    tree.surfaceID.reset();
    tree.behindDock = false;
    tree.hidden = false;
    // The flake count is worked out before the call clears the snow: half a load gives 21, a full
    // one 36.
    shakeTreeSnow(sim, *index, static_cast<int>(tree.snow * 30) + 6);
    tree.swayStrength = 0.08;
    tree.swayTime = 0;
    tree.lastTouched = sim.time;
    sim.treeState.heldTreeID = id;
    // Remembers where the tree was gripped, so it doesn't jump to the pointer on the first drag.
    sim.treeState.heldTreeOffset = { tree.x - px, tree.y - py };
    sim.foxState.lastPlayTime = sim.time;
    return true;
}

void dragHeldTree(Simulation& sim, double px, double py)
{
    const auto index = sim.treeState.heldTreeID ? treeIndex(sim, *sim.treeState.heldTreeID) : std::nullopt;
    // The tree has gone while held; clearing the id lets something else be picked up.
    if (!index) {
        sim.treeState.heldTreeID.reset();
        return;
    }
    ChristmasTree& tree = sim.treeState.trees[*index];
    const double half = tree.shape().width / 2;
    // Keeps the tree's full width on screen: 80 pt wide on a 1000 pt screen gives 40 to 960.
    // Nested min and max also cope with a tree wider than the screen, where std::clamp would be
    // undefined.
    tree.x = std::min(std::max(px + sim.treeState.heldTreeOffset.x, half), sim.width - half);
    tree.y = std::min(std::max(py + sim.treeState.heldTreeOffset.y, sim.topInset + tree.height), sim.height);
}

void dropHeldTree(Simulation& sim)
{
    if (!sim.treeState.heldTreeID)
        return;
    const auto index = treeIndex(sim, *sim.treeState.heldTreeID);
    // Cleared before the lookup result is tested, so a tree that no longer exists can't leave the
    // hold behind.
    sim.treeState.heldTreeID.reset();
    if (!index)
        return;
    ChristmasTree& tree = sim.treeState.trees[*index];
    tree.lastTouched = sim.time;
    sim.foxState.lastPlayTime = sim.time;
    Pile* dock = sim.pile(dockWindowID);
    // Behind the Dock takes a foot well below its top edge: 21 pt for a Dock 70 high, 24 pt at
    // most. A foot higher than that falls and is left to fallTree.
    if (sim.dockBox && dock && sim.dockBox->x <= tree.x && tree.x <= sim.dockBox->maxX()
        && tree.y > sim.dockBox->y + std::min(0.3 * sim.dockBox->height, 24.0)) {
        // Order matters: settleTree attaches the tree, refitTree may move it sideways,
        // keepTreeOnPile then sets y.
        settleTree(sim, *index, *dock, true, tree.x);
        sim.treeState.trees[*index].swayStrength = 0.06;
        sim.treeState.trees[*index].swayTime = 0;
        refitTree(sim, *index);
        keepTreeOnPile(sim, *index);
        return;
    }
    tree.state = ChristmasTree::State::falling;
    tree.vy = 0;
}

// A hit on a snowy tree knocks snow off; on a nearly bare one it leaves a splash mark. Both make
// the tree sway and record the knock.
void splashTree(Simulation& sim, std::size_t index, const Snowball& ball, double x, double y)
{
    if (index >= sim.treeState.trees.size())
        return;
    ChristmasTree& tree = sim.treeState.trees[index];
    const double ballSpeed = std::hypot(ball.vx, ball.vy);
    const double scale = tree.scale();
    // Ball size relative to a radius of 9, limited to 0.7 to 1.6. A ball of radius 9 sheds a
    // quarter of a full load, or what is left if that is less.
    const double e = std::clamp(ball.radius / 9, 0.7, 1.6);
    if (tree.snow > 0.05) {
        const double shed = std::min(0.25 * e, tree.snow);
        tree.snow -= shed;
        sim.effect->burst(
            static_cast<int>(shed * 60) + 10, sim.layers, x, y, ball.vx >= 0 ? 0.35 : -0.35, 0.55);
    } else {
        if (sim.treeState.treeSplashes.size() >= mostSplashes)
            sim.treeState.treeSplashes.erase(sim.treeState.treeSplashes.begin());
        TreeSplash splash;
        splash.treeID = tree.id;
        // Stored relative to the foot and divided by the scale, so the mark stays in place when
        // the tree moves or changes size.
        splash.x = (x - tree.x) / scale;
        splash.y = (y - tree.y) / scale;
        splash.radius = 1.25 * ball.radius / scale;
        splash.slide = sim.effect->random(10, 22) / scale;
        sim.treeState.treeSplashes.push_back(splash);
        // Direction of flight as a unit vector; a ball at rest gives 0, 0 instead of a division by
        // zero.
        const double dx = ballSpeed > 0 ? ball.vx / ballSpeed : 0;
        const double dy = ballSpeed > 0 ? ball.vy / ballSpeed : 0;
        sim.effect->burst(static_cast<int>((e - 0.7) * 8) + 12, sim.layers, x, y, dx, dy);
    }
    // What is left of the running sway, read before swayTime is reset. Taking the larger value
    // means that a soft hit can't calm a strong swing. A speed of 800 asks for 0.045, and 1800 or
    // more for the full 0.07.
    const double current = tree.swayStrength * std::exp(-2.2 * tree.swayTime);
    tree.swayStrength = std::max(current, std::min(ballSpeed / 40000 + 0.025, 0.07));
    tree.swayTime = 0;
    tree.knockX = (x - tree.x) / scale;
    tree.knockY = (y - tree.y) / scale;
    tree.knockStrength = std::min(ballSpeed / 2400 + 0.45, 1.0);
    tree.knockAge = 0;
    tree.lastTouched = sim.time;
    sim.foxState.lastPlayTime = sim.time;
}

// Clears the tree's snow in one go; a load of 0.05 or less vanishes without a burst.
void shakeTreeSnow(Simulation& sim, std::size_t index, int flakes)
{
    if (index >= sim.treeState.trees.size())
        return;
    ChristmasTree& tree = sim.treeState.trees[index];
    if (tree.snow > 0.05)
        sim.effect->burst(flakes, sim.layers, tree.x, tree.y - 0.55 * tree.height, 0, 0.4);
    tree.snow = 0;
}

// Empty arguments leave their property alone. The topper is doubly optional: an empty outer value
// means no change, an empty inner one takes the topper off.
void editTree(Simulation& sim, std::uint32_t id, std::optional<ChristmasTree::Size> size,
    std::optional<double> treeHeight, std::optional<std::optional<ChristmasTree::Topper>> topper,
    std::optional<ChristmasTree::Ornaments> ornaments)
{
    const auto index = treeIndex(sim, id);
    if (!index)
        return;
    std::optional<double> wanted = treeHeight;
    // An explicit height wins over a size.
    if (!wanted && size)
        wanted = ChristmasTree::nominalHeight(*size);
    if (wanted) {
        const double h = ChristmasTree::clampHeight(*wanted);
        ChristmasTree& tree = sim.treeState.trees[*index];
        const double change = std::fabs(h - tree.height);
        if (change > 0.01) {
            // A run of small changes starts one sway and lets it fade instead of restarting it
            // each time; a jump of more than 20 pt always starts a new one.
            if (change > 20 || tree.swayStrength == 0) {
                tree.swayStrength = 0.05;
                tree.swayTime = 0;
            }
            tree.height = h;
            // Comes after the new height is set, since width and headroom depend on it.
            refitTree(sim, *index);
        }
    }
    ChristmasTree& tree = sim.treeState.trees[*index];
    if (topper)
        tree.topper = *topper;
    if (ornaments)
        tree.ornaments = *ornaments;
    // The list holds indices into the tree's layout, so it is emptied and the baubles are back at
    // once.
    tree.missingBaubles.clear();
    tree.lastTouched = sim.time;
    sim.foxState.lastPlayTime = sim.time;
}

void shuffleTreeDecorations(Simulation& sim, std::uint32_t id)
{
    const auto index = treeIndex(sim, id);
    if (!index)
        return;
    ChristmasTree& tree = sim.treeState.trees[*index];
    tree.topper = ChristmasTree::allToppers[sim.treeState.treeRandom.below(ChristmasTree::allToppers.size())];
    auto kinds = ChristmasTree::Ornaments::all;
    // Shuffles by swapping each place, from the last down, with a random one at or before it. The
    // first few entries are then a random choice without repeats.
    for (std::size_t i = kinds.size() - 1; i > 0; --i)
        std::swap(kinds[i], kinds[sim.treeState.treeRandom.below(static_cast<std::uint32_t>(i + 1))]);
    // Two to four kinds on top of the lights, so the list needs at least four entries.
    const std::uint32_t shown = 2 + sim.treeState.treeRandom.below(3);
    ChristmasTree::Ornaments ornaments = ChristmasTree::Ornaments::lights;
    for (std::uint32_t i = 0; i < shown; ++i)
        ornaments.insert(kinds[i]);
    tree.ornaments = ornaments;
    tree.seed = sim.treeState.treeRandom.next();
    tree.missingBaubles.clear();
    tree.swayStrength = 0.06;
    tree.swayTime = 0;
    tree.lastTouched = sim.time;
    sim.effect->burst(10, sim.layers, tree.x, tree.y - 0.6 * tree.height, 0, -1);
}

void removeTree(Simulation& sim, std::uint32_t id)
{
    const auto index = treeIndex(sim, id);
    if (!index)
        return;
    // A copy, because the burst at the end needs the position after the tree is erased.
    const ChristmasTree tree = sim.treeState.trees[*index];
    // Moves later trees down one place, so indices found earlier must not be used after this.
    sim.treeState.trees.erase(sim.treeState.trees.begin() + static_cast<std::ptrdiff_t>(*index));
    std::erase_if(sim.treeState.treeSplashes, [id](const TreeSplash& s) { return s.treeID == id; });
    if (sim.treeState.heldTreeID == id)
        sim.treeState.heldTreeID.reset();
    if (sim.treeState.fallingStar && sim.treeState.fallingStar->treeID == id)
        sim.treeState.fallingStar.reset();
    sim.effect->burst(24, sim.layers, tree.x, tree.y - 0.4 * tree.height, 0, -1);
}

void knockStarToward(Simulation& sim, std::uint32_t treeID, double x, double y)
{
    const auto index = treeIndex(sim, treeID);
    // One star in flight at a time: a second would be lost when the first is replaced.
    if (!index || sim.treeState.fallingStar
        || sim.treeState.trees[*index].topper != ChristmasTree::Topper::star)
        return;
    ChristmasTree& tree = sim.treeState.trees[*index];
    tree.topper.reset();
    tree.swayStrength = 0.12;
    tree.swayTime = 0;
    shakeTreeSnow(sim, *index, static_cast<int>(tree.snow * 30) + 8);
    const TreeLayout layout(tree);
    FallingStar star;
    star.treeID = treeID;
    star.height = layout.topperHeight * tree.scale();
    star.x = tree.x;
    star.y = tree.y - tree.height - 0.4 * star.height;
    // Sideways speed that covers the distance in the time a drop from rest takes. A target 200 pt
    // below takes 0.67 s, so 60 pt to the side needs 90 pt/s. The 10 pt minimum keeps the root and
    // the division valid when the target is level with the star or above it.
    star.vx = (x - tree.x) / std::sqrt(std::max(y - star.y, 10.0) * 2 / starGravity);
    sim.treeState.fallingStar = star;
}

void stepFallingStar(Simulation& sim, double dt)
{
    if (!sim.treeState.fallingStar)
        return;
    // Works on a copy, which is stored back only while the star stays in flight.
    FallingStar star = *sim.treeState.fallingStar;
    star.vy += starGravity * dt;
    star.spin += 5 * dt;
    star.x += star.vx * dt;
    star.y += star.vy * dt;
    // Only the fox sent to this very tree can catch it, and only height is compared;
    // knockStarToward's aim takes care of the sideways distance.
    if (sim.foxState.visitor && sim.foxState.visitor->phase == Visitor::Phase::catching
        && sim.foxState.visitor->treeID == star.treeID && star.y >= sim.foxState.visitor->y - foxCatchReach) {
        Visitor fox = *sim.foxState.visitor;
        fox.targetID.reset();
        fox.treeID.reset();
        fox.carryingStar = true;
        fox.starTreeID = star.treeID;
        sim.foxState.visitor = fox;
        sim.treeState.fallingStar.reset();
        return;
    }
    // An uncaught star near the bottom of the screen goes straight back to its tree.
    if (star.y < sim.height - 4) {
        sim.treeState.fallingStar = star;
        return;
    }
    sim.treeState.fallingStar.reset();
    returnStar(sim, star.treeID);
}

// Clearing carryingStar makes a second call harmless.
void putCarriedStarBack(Simulation& sim, Visitor& fox)
{
    if (!fox.carryingStar)
        return;
    fox.carryingStar = false;
    returnStar(sim, fox.starTreeID);
    fox.starTreeID.reset();
}

// Picks the newest standing, visible ground tree that has a star. Returns a copy, so the result
// outlives changes to the list.
std::optional<ChristmasTree> treeForFox(const Simulation& sim, bool ignoringDelay)
{
    if (sim.snowPlayMelts || sim.treeState.fallingStar)
        return std::nullopt;
    // Without a delay set, no tree is offered. This also guarantees a value for the dereference in
    // the loop.
    if (!ignoringDelay && !sim.foxState.visitorDelaySeconds)
        return std::nullopt;
    const ChristmasTree* newest = nullptr;
    for (const ChristmasTree& tree : sim.treeState.trees) {
        if (tree.topper != ChristmasTree::Topper::star || tree.state != ChristmasTree::State::standing
            || tree.hidden || tree.surfaceID != groundWindowID)
            continue;
        if (!ignoringDelay && !(sim.time - tree.lastTouched >= *sim.foxState.visitorDelaySeconds))
            continue;
        if (!newest || tree.born > newest->born)
            newest = &tree;
    }
    if (!newest)
        return std::nullopt;
    return *newest;
}

bool treesEnabled(const Simulation& sim)
{
    return !sim.snowPlayMelts;
}

} // namespace kelvara
