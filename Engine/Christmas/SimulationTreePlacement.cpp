/*
 * Finds room for a tree, stands it on a snow pile and moves it step by step. A standing tree
 * stores its pile's id and an offset from the pile's left edge, and its screen position is worked
 * out afresh from those two. stepTrees drives the motion: keepTreeOnPile for standing trees,
 * fallTree for falling ones, refitTree about once a second for ground and Dock trees. findTreeSpot
 * combines two tests, treeSpotPasses for geometry and treeSpotBlocked for things in the way.
 * settleTree leaves y alone, so keepTreeOnPile has to follow it. Y grows downward, so a smaller y
 * is higher.
 */
#include "Engine/World/Simulation.hpp"

#include "Engine/Christmas/TreeLayout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

// Where trees stand: finding a free place, keeping a tree on its pile's snow as windows move and snow
// piles up, falling when the footing goes, and landing on the first snow the tree meets.

namespace kelvara {

namespace {

constexpr double gravity = 1500; // pt/s²
constexpr double fastestFall = 1600; // pt/s
constexpr double potSink = 3; // the pot sinks this far into the snow

// True for a window that hangs past the bottom, left or right edge and shows less than a 60 pt
// strip there. On a screen 800 high, a window from 750 to 900 counts.
bool mostlyOffScreen(const WindowRect& w, double width, double height)
{
    return (w.y > height - 60 && w.maxY() > height + 40) || (w.x < -40 && w.maxX() < 60)
        || (w.maxX() > width + 40 && w.x > width - 60);
}

// The highest snow under the middle 70 % of a pot, starting from the surface at x.
double highestUnderFoot(const Pile& pile, double x, double surface, double potHalf)
{
    // The smallest y is the highest snow. Sample points without a surface are skipped, so a pot at
    // the end of a pile still gets an answer.
    double top = surface;
    const double reach = 0.7 * potHalf;
    for (double dx = -reach; dx <= reach; dx += 2) {
        if (const auto s = pile.surfaceY(x + dx))
            top = std::min(top, *s);
    }
    return top;
}

} // namespace

// The index holds only until a tree is erased; keep the id for anything that lasts longer.
std::optional<std::size_t> treeIndex(const Simulation& sim, std::uint32_t id)
{
    const auto it = std::find_if(sim.treeState.trees.begin(), sim.treeState.trees.end(),
        [id](const ChristmasTree& t) { return t.id == id; });
    if (it == sim.treeState.trees.end())
        return std::nullopt;
    return static_cast<std::size_t>(it - sim.treeState.trees.begin());
}

// Checks geometry alone: screen edges, footing, headroom and distance to other trees. The tree
// named by except is left out of the spacing test, so a tree being refitted doesn't collide with
// itself.
bool treeSpotPasses(const Simulation& sim, const Pile& p, bool behindDock, double x, double treeHeight,
    std::optional<std::uint32_t> except, bool onGroundAlready)
{
    const TreeShape shape(treeHeight);
    const double w = shape.width;
    const double pot = shape.potHalfWidth;
    // Written as a negated condition so that a NaN x fails it; the tests below follow the same
    // pattern.
    if (!(x - w / 2 > 4 && x + w / 2 < sim.width - 4))
        return false;
    const bool isDock = p.windowID == dockWindowID;
    double base = p.edgeY;
    if (!behindDock) {
        if (!(p.originX <= x - pot && x + pot < p.maxX()))
            return false;
        if (p.windowID == groundWindowID) {
            // The ground asks for snow spans under the centre only, and a tree already standing
            // there is excused even from that, so it isn't pushed away when its span goes.
            if (!onGroundAlready && !p.isInSpans(x))
                return false;
        } else {
            if (isDock && !(p.originX - 10 <= x - w / 2 && x + w / 2 <= p.maxX() + 10))
                return false;
            // Other piles must carry the whole pot, sampled every 4 pt.
            for (double s = x - pot; s <= x + pot; s += 4) {
                if (!p.isInSpans(s))
                    return false;
            }
            // The 4 pt steps can stop short of the right edge of the pot, so that edge is tested
            // on its own.
            if (!p.isInSpans(x + pot))
                return false;
        }
    } else {
        if (!isDock || !sim.dockBox)
            return false;
        if (!(sim.dockBox->x + pot / 2 <= x && x <= sim.dockBox->maxX() - pot / 2))
            return false;
        // Behind the Dock the foot sits below the Dock's top edge: 24 pt down for a tree 100 high,
        // but no deeper than the Dock is tall.
        base = sim.dockBox->y + std::min(0.2 * treeHeight + 4, sim.dockBox->height);
    }
    // Leaves room above the tip: 19 % of the height, at least 10 pt. A tree 100 high needs 119 pt
    // between its base and 4 pt below the top inset.
    if (!(base - treeHeight - std::max(0.19 * treeHeight, 10.0) >= sim.topInset + 4))
        return false;
    for (const ChristmasTree& other : sim.treeState.trees) {
        if (other.id == except || other.state != ChristmasTree::State::standing
            || other.surfaceID != p.windowID || other.behindDock != behindDock)
            continue;
        // Trees 60 and 80 wide need centres at least 74 pt apart. Trees in front of and behind the
        // Dock don't compete, as they were skipped above.
        if (std::fabs(other.x - x) < (other.shape().width + w) / 2 + 4)
            return false;
    }
    return true;
}

// Covers what may move away again: windows, snowballs and the visitor. refitTree doesn't ask this
// for the tree's present place, so a window passing in front doesn't make a tree jump.
bool treeSpotBlocked(const Simulation& sim, const Pile& p, bool behindDock, double x, double treeHeight)
{
    const TreeShape shape(treeHeight);
    const double w = shape.width;
    // Trees on the ground or behind the Dock are tested against windows on both sides of the Dock
    // in the list.
    const bool groundLayer = behindDock || p.windowID == groundWindowID;
    const double base = behindDock && sim.dockBox
        ? sim.dockBox->y + std::min(0.2 * treeHeight + 4, sim.dockBox->height)
        : p.edgeY;
    for (const WindowRect& window : sim.lastWindows) {
        if (window.id == dockWindowID) {
            if (groundLayer)
                continue;
            break; // on the Dock only the windows listed before it are in front
        }
        if (mostlyOffScreen(window, sim.width, sim.height))
            continue;
        // Only the middle 60 % of the width counts, from 4 pt above the base up to 90 % of the
        // height, so a window may overlap the outer branches or the tip.
        if (x - 0.3 * w < window.maxX() && window.x < x + 0.3 * w && window.y < base - 4
            && window.maxY() > base - 0.9 * treeHeight)
            return true;
    }
    if (behindDock)
        return false;
    for (const Snowball& ball : sim.toys.balls) {
        if (ball.state != Snowball::State::melting && std::fabs(ball.x - x) < ball.radius + w / 2
            && ball.y > p.edgeY - 160)
            return true;
    }
    return sim.foxState.visitor && std::fabs(sim.foxState.visitor->x - x) < 40 + w / 2;
}

// Tries the ground first, then behind the Dock, then on top of it. An empty result means that no
// place passed both tests.
std::optional<TreeSpot> findTreeSpot(
    Simulation& sim, std::optional<std::uint32_t> except, double treeHeight, std::optional<double> groundX)
{
    const auto search = [&](Pile& p, bool behindDock, double centre) -> std::optional<TreeSpot> {
        const auto fits = [&](double x) {
            return treeSpotPasses(sim, p, behindDock, x, treeHeight, except, false)
                && !treeSpotBlocked(sim, p, behindDock, x, treeHeight);
        };
        // Works outward from the centre in 6 pt steps, left before right, so the first hit is the
        // nearest one on this grid.
        for (double d = 0; d < sim.width; d += 6) {
            if (d == 0) {
                if (fits(centre))
                    return TreeSpot { &p, centre, behindDock };
                continue;
            }
            if (fits(centre - d))
                return TreeSpot { &p, centre - d, behindDock };
            if (fits(centre + d))
                return TreeSpot { &p, centre + d, behindDock };
        }
        return std::nullopt;
    };
    if (sim.ground->hasSpans()) {
        // Without a usable wish the search starts a third of the way across the screen.
        const double centre = groundX && std::isfinite(*groundX) ? *groundX : sim.width / 3;
        if (const auto spot = search(*sim.ground, false, centre))
            return spot;
    }
    Pile* dock = sim.pile(dockWindowID);
    if (dock && dock->hasSpans() && sim.dockBox) {
        const double centre = dock->originX + dock->innerWidth / 2;
        if (const auto spot = search(*dock, true, centre))
            return spot;
        if (const auto spot = search(*dock, false, centre))
            return spot;
    }
    return std::nullopt;
}

// Ties the tree to the pile without touching y. The offset is what lets it travel along when the
// pile's origin moves.
void settleTree(Simulation& sim, std::size_t index, Pile& p, bool behindDock, double x)
{
    ChristmasTree& tree = sim.treeState.trees[index];
    tree.state = ChristmasTree::State::standing;
    tree.surfaceID = p.windowID;
    tree.behindDock = behindDock;
    tree.offset = x - p.originX;
    tree.x = x;
    tree.vy = 0;
}

void keepTreeOnPile(Simulation& sim, std::size_t index)
{
    ChristmasTree& tree = sim.treeState.trees[index];
    if (tree.state != ChristmasTree::State::standing)
        return;
    if (tree.behindDock) {
        const Pile* dock = sim.pile(dockWindowID);
        if (sim.dockBox && dock) {
            // The inner max keeps the upper bound from dropping below 0, which std::clamp
            // requires.
            tree.offset = std::clamp(tree.offset, 0.0, std::max(dock->innerWidth, 0.0));
            tree.x = dock->originX + tree.offset;
            tree.y = sim.dockBox->y + std::min(0.2 * tree.height + 4, sim.dockBox->height);
        } else {
            // With no Dock to stand behind, the tree waits at the bottom of the screen, still
            // standing and with its offset kept.
            tree.y = sim.height;
        }
        tree.hidden = false;
        return;
    }
    const Pile* p = tree.surfaceID ? sim.pile(*tree.surfaceID) : nullptr;
    // The pile is gone, so the tree starts falling from where it is; fallTree takes over on the
    // next step.
    if (!p) {
        tree.state = ChristmasTree::State::falling;
        tree.surfaceID.reset();
        tree.vy = 0;
        return;
    }
    const double pot = tree.shape().potHalfWidth;
    // Keeps the whole pot on the pile; a pile too narrow for that gets the tree at its middle.
    tree.offset
        = p->innerWidth > 2 * pot ? std::clamp(tree.offset, pot, p->innerWidth - pot) : p->innerWidth / 2;
    tree.x = p->originX + tree.offset;
    if (const auto s = p->surfaceY(tree.x)) {
        tree.y = potSink + highestUnderFoot(*p, tree.x, *s, pot);
        tree.hidden = false;
    } else if (p->hasSpans() || p->windowID == groundWindowID) {
        // No surface at this x, but the pile still counts as footing. The ground's stored column
        // height stands in for the surface, so the tree doesn't drop to the bare edge.
        double drift = 0;
        if (p->windowID == groundWindowID && p->columnCount() > 0)
            drift = p->heights()[static_cast<std::size_t>(p->column(tree.x).value_or(0))];
        tree.y = p->edgeY + potSink - drift;
        tree.hidden = false;
    } else {
        // A pile other than the ground with no spans hides its tree. The tree stays attached and
        // shows again once there is a surface or a span.
        tree.y = p->edgeY;
        tree.hidden = true;
    }
}

// Moves a standing tree that no longer fits, first to the nearest fitting place on the same pile,
// then to wherever findTreeSpot says. If nothing fits it stays put. Only x and offset change on
// the same pile; y follows from keepTreeOnPile.
void refitTree(Simulation& sim, std::size_t index)
{
    ChristmasTree& tree = sim.treeState.trees[index];
    if (tree.state != ChristmasTree::State::standing || !tree.surfaceID)
        return;
    Pile* p = sim.pile(*tree.surfaceID);
    if (!p || (tree.behindDock && !sim.dockBox))
        return;
    const std::uint32_t id = tree.id;
    const bool onGround = !tree.behindDock && p->windowID == groundWindowID;
    if (treeSpotPasses(sim, *p, tree.behindDock, tree.x, tree.height, id, onGround))
        return;
    for (double d = 4; d < sim.width; d += 4) {
        for (const double x : { tree.x - d, tree.x + d }) {
            // Passes false for the ground exemption: a new place on the ground has to lie in a
            // span, even though the old one did not.
            if (treeSpotPasses(sim, *p, tree.behindDock, x, tree.height, id, false)) {
                tree.x = x;
                tree.offset = x - p->originX;
                return;
            }
        }
    }
    if (const auto spot = findTreeSpot(sim, id, tree.height))
        settleTree(sim, index, *spot->pile, spot->behindDock, spot->x);
}

// Here y is the final foot position, pot sink included. The offset must be set before refitTree,
// which may then shift the tree sideways.
void landTree(Simulation& sim, std::size_t index, Pile& p, double y)
{
    ChristmasTree& tree = sim.treeState.trees[index];
    tree.state = ChristmasTree::State::standing;
    tree.surfaceID = p.windowID;
    tree.offset = tree.x - p.originX;
    tree.y = y;
    tree.vy = 0;
    tree.swayStrength = 0.06;
    tree.swayTime = 0;
    sim.effect->burst(8, sim.layers, tree.x, tree.y, 0, -1);
    refitTree(sim, index);
}

// Moves the tree one step and lands it on the highest snow that its foot has reached.
void fallTree(Simulation& sim, std::size_t index, double dt)
{
    ChristmasTree& tree = sim.treeState.trees[index];
    const double previousY = tree.y;
    // Speed is updated before position. At 60 steps a second it gains 25 pt/s per step and reaches
    // the cap after about 1.07 s, which limits a step to some 27 pt.
    tree.vy = std::min(tree.vy + gravity * dt, fastestFall);
    tree.y += tree.vy * dt;
    const double pot = tree.shape().potHalfWidth;

    Pile* best = nullptr;
    double bestTop = std::numeric_limits<double>::infinity();
    for (const auto& visible : sim.visiblePiles) {
        Pile& p = *visible;
        const auto s = p.surfaceY(tree.x);
        if (!s)
            continue;
        const double top = highestUnderFoot(p, tree.x, *s, pot);
        if (!(top <= tree.y))
            continue;
        // The foot was above this snow before the step, give or take 4 pt, and is now at or below
        // it.
        const bool crossed = previousY <= top + 4;
        const bool dock = p.windowID == dockWindowID;
        // Also catches a tree let go slightly too low: with the foot at 500 and a height of 100, a
        // window edge at 460 lifts it up, one at 440 does not.
        const bool reachable = p.windowID != groundWindowID && p.edgeY >= tree.y - tree.height / 2;
        if ((crossed || dock || reachable) && top < bestTop) {
            best = &p;
            bestTop = top;
        }
    }
    if (best) {
        landTree(sim, index, *best, bestTop + potSink);
        return;
    }
    // Nothing caught it, so it keeps falling until the foot reaches the bottom of the screen.
    if (tree.y < sim.height)
        return;
    Pile* dock = sim.pile(dockWindowID);
    if (dock && sim.dockBox && sim.dockBox->x <= tree.x && tree.x <= sim.dockBox->maxX()) {
        settleTree(sim, index, *dock, true, tree.x);
        refitTree(sim, index);
        keepTreeOnPile(sim, index);
        return;
    }
    // The bottom of the screen is a stopgap height; keepTreeOnPile sets the foot on the snow in
    // the next step.
    landTree(sim, index, *sim.ground, sim.height);
}

std::size_t standNewTree(Simulation& sim, ChristmasTree tree, const TreeSpot& spot)
{
    tree.x = spot.x;
    tree.y = spot.pile->edgeY;
    tree.lastTouched = sim.time;
    tree.born = sim.time;
    // May reallocate the list, so references to trees taken earlier are no longer valid.
    sim.treeState.trees.push_back(std::move(tree));
    const std::size_t index = sim.treeState.trees.size() - 1;
    settleTree(sim, index, *spot.pile, spot.behindDock, spot.x);
    return index;
}

// Checks the limit and looks for a place before taking an id or a random seed, so a refused
// request uses up neither.
TreeAddResult addTree(Simulation& sim)
{
    if (sim.treeState.trees.size() >= ChristmasTree::maxTrees)
        return TreeAddResult::tooMany();
    if (sim.snowPlayMelts)
        return TreeAddResult::noRoom();
    const auto spot = findTreeSpot(sim, std::nullopt, ChristmasTree::addedHeight);
    if (!spot)
        return TreeAddResult::noRoom();

    ChristmasTree tree;
    tree.id = sim.treeState.nextTreeID++;
    tree.height = ChristmasTree::addedHeight;
    tree.topper = ChristmasTree::addedTopper;
    tree.ornaments = ChristmasTree::addedOrnaments;
    tree.seed = sim.treeState.treeRandom.next();
    tree.swayStrength = 0.07;
    const std::size_t index = standNewTree(sim, std::move(tree), *spot);
    keepTreeOnPile(sim, index);
    const ChristmasTree& added = sim.treeState.trees[index];
    sim.effect->burst(14, sim.layers, added.x, added.y - 130, 0, -1);
    sim.foxState.lastPlayTime = sim.time;
    return TreeAddResult::added(added.id);
}

// Only a standing Dock tree can switch sides. The flag changes first because refitTree judges the
// place by the new side, and keepTreeOnPile then sets the matching y.
void setTreeBehindDock(Simulation& sim, std::uint32_t id, bool behind)
{
    const auto index = treeIndex(sim, id);
    if (!index)
        return;
    ChristmasTree& tree = sim.treeState.trees[*index];
    if (tree.state != ChristmasTree::State::standing || tree.surfaceID != dockWindowID
        || tree.behindDock == behind)
        return;
    tree.behindDock = behind;
    tree.swayStrength = 0.05;
    tree.swayTime = 0;
    tree.lastTouched = sim.time;
    refitTree(sim, *index);
    keepTreeOnPile(sim, *index);
}

// Advances timers, cascades, tree motion, snow and the falling star, in that order, then runs the
// occasional fit check.
void stepTrees(Simulation& sim, double dt)
{
    for (ChristmasTree& tree : sim.treeState.trees) {
        if (tree.knockAge < 10)
            tree.knockAge += dt;
    }
    for (TreeSplash& splash : sim.treeState.treeSplashes)
        splash.age += dt;
    std::erase_if(
        sim.treeState.treeSplashes, [](const TreeSplash& s) { return s.age >= TreeSplash::lifetime; });

    const bool missing = std::any_of(sim.treeState.trees.begin(), sim.treeState.trees.end(),
        [](const ChristmasTree& t) { return !t.missingBaubles.empty(); });
    if (!sim.treeState.treeCascades.empty() || !sim.treeState.fallingBaubles.empty() || missing)
        stepTreeCascades(sim, dt);

    for (std::size_t i = 0; i < sim.treeState.trees.size(); ++i) {
        ChristmasTree& tree = sim.treeState.trees[i];
        tree.swayTime += dt;
        // By now a sway fading as e^(-2.2 t) is below 0.2 % of its start, so it can be cut.
        // editTree relies on the exact 0 to tell that a tree is at rest.
        if (tree.swayTime > 3)
            tree.swayStrength = 0;
        if (tree.state == ChristmasTree::State::held)
            continue;
        if (tree.state == ChristmasTree::State::standing)
            keepTreeOnPile(sim, i);
        else
            fallTree(sim, i, dt);
        ChristmasTree& moved = sim.treeState.trees[i];
        if (sim.isSnowing) {
            // At amount 1 a bare tree is fully covered after 168 s, and a full load is gone 120 s
            // after the snowfall ends. Held trees were skipped above, so theirs doesn't change.
            if (!sim.snowPlayMelts && moved.state == ChristmasTree::State::standing && !moved.hidden)
                moved.snow = std::min(moved.snow + sim.amount * dt / 168, 1.0);
        } else {
            moved.snow = std::max(moved.snow - dt / 120, 0.0);
        }
    }

    if (sim.treeState.fallingStar)
        stepFallingStar(sim, dt);

    if (sim.time >= sim.treeState.nextTreeFitCheck) {
        sim.treeState.nextTreeFitCheck = sim.time + 1;
        for (std::size_t i = 0; i < sim.treeState.trees.size(); ++i) {
            const ChristmasTree& tree = sim.treeState.trees[i];
            // Trees on window piles are left out here; they follow their window through
            // keepTreeOnPile alone.
            const bool groundOrDock = tree.surfaceID == groundWindowID || tree.surfaceID == dockWindowID;
            if (tree.state == ChristmasTree::State::standing && !tree.hidden && groundOrDock)
                refitTree(sim, i);
        }
    }
}

} // namespace kelvara
