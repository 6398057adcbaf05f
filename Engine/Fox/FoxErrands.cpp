/*
 * Sends the resident fox to a Christmas tree and plays the errand out. foxTreeVisit picks a tree
 * and a deed while the fox is idle; stepTreeErrand then takes it through walking in, sniffing and
 * jumping to the deed, with a catching stage after the star. The fox remembers its tree by id, so
 * stepTreeErrand looks it up and checks it again with treeErrandStillValid on every call, and a
 * failed check before the deed ends in sendVisitorAway. The phases wait on phaseTime, which is
 * reset here but never advanced here.
 */
#include "Engine/World/Simulation.hpp"

#include "Engine/Christmas/TreeLayout.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

// The resident fox's errands to the Christmas trees: which tree and which errand, and its steps from walking
// in to the deed (knocking the star down and catching it, shaking the snow off, knocking baubles off).

namespace kelvara {

namespace {

using Phase = Visitor::Phase;
using Errand = Visitor::TreeErrand;

constexpr double mouthReach = 432.0 / 7; // from the feet up to the fox's mouth

// The index is good only until the list changes, so it is looked up afresh instead of being
// stored. None when the fox has no tree or the tree is gone.
std::optional<std::size_t> findTree(const std::vector<ChristmasTree>& trees, std::optional<std::uint32_t> id)
{
    if (!id)
        return std::nullopt;
    for (std::size_t i = 0; i < trees.size(); ++i) {
        if (trees[i].id == *id)
            return i;
    }
    return std::nullopt;
}

double potHalfWidth(const ChristmasTree& tree)
{
    return TreeShape(tree.height).potHalfWidth;
}

// At most three trees stand on a screen; a few more would still fit.
struct TreeChoice {
    std::array<std::size_t, 8> indexes {};
    std::size_t count = 0;

    void add(std::size_t i)
    {
        // A ninth candidate is dropped silently, which keeps the write inside the array.
        if (count < indexes.size())
            indexes[count++] = i;
    }
};

} // namespace

// Trees on the ground and behind the Dock qualify, since the fox leaps at both along the screen
// bottom. A tree standing on top of the Dock does not.
bool foxReachesStar(const Simulation& sim, const ChristmasTree& tree)
{
    return tree.surfaceID == groundWindowID
        || (tree.surfaceID == dockWindowID && sim.dockBox && tree.behindDock);
}

// One missing bauble already rules the tree out. On a full tree, a single bauble clear of the Dock
// is enough.
bool hasVisibleBauble(const Simulation& sim, const ChristmasTree& tree)
{
    if (!tree.ornaments.contains(ChristmasTree::Ornaments::baubles) || !tree.missingBaubles.empty())
        return false;
    const TreeLayout layout(tree);
    if (layout.baubles.empty())
        return false;
    if (!sim.dockBox)
        return true;
    // Layout spots are unscaled and relative to the tree, so they become screen points before the
    // Dock test.
    const double scale = tree.scale();
    return std::any_of(layout.baubles.begin(), layout.baubles.end(), [&](const TreeLayout::Spot& spot) {
        return !dockHides(sim, tree.x + spot.x * scale, tree.y + spot.y * scale);
    });
}

// The hidden area starts 2 pt above the Dock's top and has no lower end: with the top at y 800, a
// spot at 799 is hidden and one at 798 is not.
bool dockHides(const Simulation& sim, double px, double py)
{
    return sim.dockBox && sim.dockBox->x <= px && px <= sim.dockBox->x + sim.dockBox->width
        && py > sim.dockBox->y - 2;
}

// The early returns leave nextFoxTreeVisit alone, so a visit that is due stays due and is tried
// again on the next call.
void foxTreeVisit(Simulation& sim)
{
    if (!sim.residentFox() || sim.snowPlayMelts || sim.toys.plough || sim.treeState.fallingStar
        || sim.time < sim.foxState.nextFoxTreeVisit || !sim.foxState.visitor)
        return;
    const Visitor& fox = *sim.foxState.visitor;
    const bool idle
        = fox.phase == Phase::wandering || fox.phase == Phase::sitting || fox.phase == Phase::napping;
    if (!fox.resident || fox.leaving || fox.targetID || fox.treeID || fox.carryingStar || !idle)
        return;

    const auto canVisit = [&sim](const ChristmasTree& tree) {
        const bool onSurface
            = tree.surfaceID == groundWindowID || (tree.surfaceID == dockWindowID && sim.dockBox);
        return tree.state == ChristmasTree::State::standing && !tree.hidden && onSurface
            && sim.time - tree.lastTouched > 10 && 40 < tree.x && tree.x < sim.width - 40;
    };
    // The choice must not be empty, or count - 1 would wrap around. Truncation turns the draw into
    // an index: three trees give 0 to 2.999, hence 0, 1 or 2.
    const auto pick = [&sim](const TreeChoice& choice) {
        const auto i
            = static_cast<std::size_t>(sim.effect->random(0, static_cast<double>(choice.count) - 0.001));
        return choice.indexes[std::min(i, choice.count - 1)];
    };

    // Snow goes first: decorations are considered only when no tree that can be visited carries at
    // least 0.25 of snow and was last shaken by the fox over 45 seconds ago.
    TreeChoice snowy;
    for (std::size_t i = 0; i < sim.treeState.trees.size(); ++i) {
        const ChristmasTree& tree = sim.treeState.trees[i];
        if (canVisit(tree) && tree.snow >= 0.25 && sim.time - tree.lastFoxShake > 45)
            snowy.add(i);
    }
    std::size_t chosen = 0;
    Errand errand = Errand::snow;
    if (snowy.count > 0) {
        chosen = pick(snowy);
    } else {
        TreeChoice decorated;
        for (std::size_t i = 0; i < sim.treeState.trees.size(); ++i) {
            const ChristmasTree& tree = sim.treeState.trees[i];
            const bool star = tree.topper == ChristmasTree::Topper::star && foxReachesStar(sim, tree);
            if (canVisit(tree) && (star || hasVisibleBauble(sim, tree)))
                decorated.add(i);
        }
        if (decorated.count == 0) {
            // Without this pause the whole search would run again on the next call.
            sim.foxState.nextFoxTreeVisit = sim.time + 20;
            return;
        }
        chosen = pick(decorated);
        const ChristmasTree& tree = sim.treeState.trees[chosen];
        // The list kept only indexes, so both tests are repeated for the chosen tree. At least one
        // of them holds, which is why no star means baubles.
        const bool star = tree.topper == ChristmasTree::Topper::star && foxReachesStar(sim, tree);
        const bool bauble = hasVisibleBauble(sim, tree);
        if (star && bauble)
            errand = sim.effect->random(0, 1) < 0.5 ? Errand::star : Errand::baubles;
        else
            errand = star ? Errand::star : Errand::baubles;
    }
    sim.foxState.nextFoxTreeVisit = sim.time + sim.effect->random(40, 90);
    // Not sent by command but on its own rounds; that last flag keeps the errand valid even when
    // no visitor delay is set.
    startTreeErrand(sim, sim.treeState.trees[chosen], errand, false, true);
}

bool treeErrandStillValid(const Simulation& sim, const Visitor& fox, const ChristmasTree& tree)
{
    bool fits = false;
    switch (fox.treeErrand) {
    case Errand::star:
        fits = tree.topper == ChristmasTree::Topper::star;
        break;
    case Errand::snow:
        // Lower than the 0.25 needed to set out, so a tree that loses a little snow on the way
        // still counts.
        fits = tree.snow > 0.1;
        break;
    case Errand::baubles:
        fits = tree.ornaments.contains(ChristmasTree::Ornaments::baubles) && tree.missingBaubles.empty();
        break;
    }
    // A tree on top of the Dock is fine for snow and baubles, but the star needs the tree behind
    // it.
    const bool onDock = tree.surfaceID == dockWindowID && sim.dockBox
        && (fox.treeErrand != Errand::star || tree.behindDock);
    const bool placed = tree.state == ChristmasTree::State::standing && !tree.hidden
        && (tree.surfaceID == groundWindowID || onDock);
    // Touching the tree after the fox chose it calls the errand off. The visitor delay is tested
    // for being set, so a delay of 0 seconds counts too.
    return fits && placed && !sim.snowPlayMelts && tree.lastTouched <= fox.chosenAt
        && (fox.sent || fox.ownRounds || sim.foxState.visitorDelaySeconds);
}

// The fox keeps facing the tree and leaps backward, 40 pt away from where it looks, to the screen
// bottom. The target is held 30 pt inside the screen sides.
void jumpBackDown(Simulation& sim, Visitor& fox)
{
    fox.phase = Phase::jumping;
    fox.phaseTime = 0;
    fox.jumpFrom = { fox.x, fox.y };
    fox.jumpTo = { std::min(std::max(fox.x - 40 * fox.direction, 30.0), sim.width - 30), sim.height };
    fox.jumpHeight = 45;
    fox.giveUp = false;
}

void stepTreeErrand(Simulation& sim, Visitor& fox, double dt)
{
    const auto index = findTree(sim.treeState.trees, fox.treeID);
    const bool holds = index && treeErrandStillValid(sim, fox, sim.treeState.trees[*index]);
    switch (fox.phase) {
    case Phase::walkingIn: {
        if (!holds) {
            sendVisitorAway(sim, fox, false);
            return;
        }
        const ChristmasTree& tree = sim.treeState.trees[*index];
        // With the tree at 500 and a pot half-width of 12, a fox on the right stands at 530 and
        // later leaps to 518.
        const double standX = tree.x + fox.standSide * (potHalfWidth(tree) + 18);
        fox.direction = fox.x <= standX ? 1 : -1;
        // The step is capped at the distance left, so the fox cannot overshoot and turn back and
        // forth around its spot.
        foxWalkStep(sim, fox, std::min(dt * Visitor::walkInSpeed, std::fabs(standX - fox.x)));
        if (std::fabs(standX - fox.x) < 0.5) {
            fox.direction = tree.x >= fox.x ? 1 : -1;
            fox.phase = Phase::sniffing;
            fox.phaseTime = 0;
        }
        return;
    }
    case Phase::sniffing: {
        if (!holds) {
            sendVisitorAway(sim, fox, false);
            return;
        }
        if (fox.phaseTime < Visitor::sniffTime)
            return;
        const ChristmasTree& tree = sim.treeState.trees[*index];
        fox.phase = Phase::jumping;
        fox.phaseTime = 0;
        fox.jumpFrom = { fox.x, fox.y };
        // It leaps to 6 pt outside the pot on its own side.
        const double jumpX = tree.x - fox.direction * (potHalfWidth(tree) + 6);
        double landing = sim.height;
        fox.jumpHeight = 14;
        // Only a tree on top of the Dock needs a landing on its snow; otherwise the fox makes a
        // low hop at the screen bottom.
        const Pile* dock = tree.surfaceID == dockWindowID && !tree.behindDock
            ? pileEntry(dockWindowID, sim.piles)
            : nullptr;
        if (dock) {
            const auto atX = dock->surfaceY(jumpX);
            // Where the pile has no surface at this x, its edge height stands in.
            landing = atX ? *atX : dock->edgeY;
            if (atX) {
                // y grows downward, so the smallest value is the highest snow under the fox's
                // footing, and landing there keeps it from sinking into a bump.
                for (const double o : { -5.6, -3.6, -1.6, 0.4, 2.4, 4.4 }) {
                    if (const auto y = dock->surfaceY(jumpX + o))
                        landing = std::min(landing, *y);
                }
            }
            fox.jumpHeight = 45;
        }
        fox.jumpTo = { jumpX, landing };
        fox.knockOnLanding = true;
        return;
    }
    case Phase::jumping: {
        const double u = std::min(fox.phaseTime / Visitor::jumpTime, 1.0);
        fox.x = fox.jumpFrom.x + (fox.jumpTo.x - fox.jumpFrom.x) * u;
        // The sine is negative during the jump and so lifts the fox off the straight line, by the
        // full jumpHeight at u = 0.5.
        fox.y = fox.jumpFrom.y + (fox.jumpTo.y - fox.jumpFrom.y) * u
            + std::sin(-std::numbers::pi * u) * fox.jumpHeight;
        if (u < 1)
            return;
        fox.knockOnLanding = false;
        // A landing more than 1 pt above the screen bottom counts as being on the Dock.
        const bool onDock = fox.jumpTo.y < sim.height - 1;
        if (!onDock)
            fox.y = sim.height;
        // The tree changed during the leap, so the fox drops to the ground and leaves without
        // doing the deed.
        if (!holds) {
            fox.y = sim.height;
            sendVisitorAway(sim, fox, false);
            return;
        }
        switch (fox.treeErrand) {
        case Errand::star:
            // The star is aimed at the mouth: 24 pt ahead of the feet and about 62 pt above them.
            // treeID stays set while the fox waits for it.
            knockStarToward(
                sim, sim.treeState.trees[*index].id, fox.x + fox.direction * 24, fox.y - mouthReach);
            fox.phase = Phase::catching;
            fox.phaseTime = 0;
            return;
        case Errand::snow:
            foxShakesTree(sim, *index);
            // The spot is relative to the feet, with negative x ahead of the fox and negative y
            // above, so the snow lies toward its front.
            fox.snowSpot = { -17.82857142857143, -72.85714285714285 };
            fox.snowAmount = 0.6;
            break;
        case Errand::baubles:
            knockBaublesOff(sim, *index);
            break;
        }
        fox.treeID.reset();
        if (onDock) {
            jumpBackDown(sim, fox);
        } else {
            fox.phase = Phase::celebrating;
            fox.phaseTime = 0;
            fox.y = sim.height;
        }
        return;
    }
    case Phase::catching:
        // The catch is tested first, so a star already in the mouth wins over giving up. The tree
        // is not checked in this phase, as its star has been knocked off.
        if (fox.carryingStar) {
            walkOffWithStar(sim, fox);
            return;
        }
        if (!sim.treeState.fallingStar || fox.phaseTime > 3)
            sendVisitorAway(sim, fox, false);
        return;
    default:
        return;
    }
}

// The fox caught the star and runs off with it: back the way it came while the ground snow goes on, else
// toward the nearer screen side.
void walkOffWithStar(Simulation& sim, Visitor& fox)
{
    const double d = fox.direction;
    fox.treeID.reset();
    fox.sent = false;
    fox.phase = Phase::walkingOut;
    fox.phaseTime = 0;
    fox.y = sim.height;
    fox.walkSpeed = Visitor::dashSpeed;
    // The mark keeps foxTreeVisit from giving the fox a new errand and foxHit from letting it be
    // petted.
    if (fox.resident)
        fox.leaving = true;
    if (fox.x <= 0) {
        fox.direction = -d;
        return;
    }
    bool snowAllTheWay = sim.ground->hasSpans();
    // Samples the way back every 20 pt until it leaves the screen: at x 100 facing right it tests
    // 100, 80, 60, 40 and 20. One bare sample sends the fox to the nearer side instead.
    for (double p = fox.x; snowAllTheWay && p > 0 && p < sim.width; p -= 20 * d)
        snowAllTheWay = sim.ground->isInSpans(p);
    fox.direction = snowAllTheWay ? -d : (fox.x < sim.width / 2 ? -1 : 1);
}

} // namespace kelvara
