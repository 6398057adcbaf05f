/*
 * Turns the trees in treeState into records and stands records up again as trees. Records beyond
 * the tree limit wait in unplacedTrees, and savedTrees writes them out again after the live ones,
 * so they survive a save. A record holds an offset along its pile as well as a screen x: the
 * offset finds the place on a window or the Dock again, and x serves the ground and the fallback.
 */
#include "Engine/World/Simulation.hpp"

#include "Engine/Christmas/TreeLayout.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

// The user's trees across a restart: what each tree is saved as, and putting saved trees back on their
// window, the Dock or the ground, or on the free ground spot nearest where it stood when that place is
// gone.

namespace kelvara {

std::vector<SavedTree> savedTrees(const Simulation& sim)
{
    std::vector<SavedTree> saved;
    saved.reserve(sim.treeState.trees.size() + sim.treeState.unplacedTrees.size());
    for (const ChristmasTree& tree : sim.treeState.trees) {
        SavedTree record;
        const bool standing = tree.state == ChristmasTree::State::standing;
        // A tree that isn't standing is recorded on the ground at its current x, whatever surface
        // it names.
        if (!standing || !tree.surfaceID || *tree.surfaceID == groundWindowID) {
            record.place = SavedSnowman::Place::ground();
        } else if (*tree.surfaceID == dockWindowID) {
            record.place = SavedSnowman::Place::dock();
        } else {
            record.place = SavedSnowman::Place::window(*tree.surfaceID);
            // The width lets restoreTrees tell whether the offset still marks the same place;
            // without a pile it stays empty and isn't checked.
            if (const auto p = sim.piles.find(*tree.surfaceID); p != sim.piles.end())
                record.windowWidth = p->second->lastFrame.width;
        }
        record.x = tree.x;
        record.offset = tree.offset;
        record.size = tree.size();
        record.height = tree.height;
        if (standing && tree.behindDock)
            record.behindDock = true;
        record.topper = tree.topper;
        // A star in flight or in the fox's mouth still belongs to its tree.
        const bool starAway = (sim.treeState.fallingStar && sim.treeState.fallingStar->treeID == tree.id)
            || (sim.foxState.visitor && sim.foxState.visitor->carryingStar
                && sim.foxState.visitor->starTreeID == tree.id);
        if (!tree.topper && starAway)
            record.topper = ChristmasTree::Topper::star;
        record.ornaments = static_cast<int>(tree.ornaments.rawValue);
        record.seed = tree.seed;
        saved.push_back(record);
    }
    saved.insert(saved.end(), sim.treeState.unplacedTrees.begin(), sim.treeState.unplacedTrees.end());
    return saved;
}

// Adds to the trees already present and returns how many were stood up, not counting those kept
// back. saved must not view unplacedTrees, which is cleared first.
int restoreTrees(Simulation& sim, std::span<const SavedTree> saved)
{
    sim.treeState.unplacedTrees.clear();
    int restored = 0;
    for (const SavedTree& record : saved) {
        // Without finite positions no place can be worked out, so such a record is dropped, not
        // kept.
        if (!std::isfinite(record.x) || !std::isfinite(record.offset))
            continue;
        if (sim.treeState.trees.size() >= ChristmasTree::maxTrees) {
            // Kept as it came, less what the file could not hold again.
            SavedTree kept = record;
            if (kept.height && !std::isfinite(*kept.height))
                kept.height.reset();
            if (kept.windowWidth && !std::isfinite(*kept.windowWidth))
                kept.windowWidth.reset();
            sim.treeState.unplacedTrees.push_back(kept);
            continue;
        }
        // A missing or non-finite height falls back to the nominal one for the size; either way
        // the result is clamped.
        const double h = ChristmasTree::clampHeight(record.height && std::isfinite(*record.height)
                ? *record.height
                : ChristmasTree::nominalHeight(record.size));
        const double pot = TreeShape(h).potHalfWidth;

        std::optional<TreeSpot> spot;
        // Each case sets spot only if the old place still fits; a plain break leaves it empty for
        // the ground fallback below.
        switch (record.place.kind) {
        case SavedSnowman::Place::Kind::dock: {
            Pile* dock = sim.pile(dockWindowID);
            if (!dock || !sim.dockBox || !(record.offset >= 0 && record.offset <= dock->innerWidth))
                break;
            const double x = dock->originX + record.offset;
            const bool behind = record.behindDock.value_or(false);
            // Behind the Dock a tree needs no snow span at x; on top of it, it does.
            if (behind || dock->isInSpans(x))
                spot = TreeSpot { dock, x, behind };
            break;
        }
        case SavedSnowman::Place::Kind::ground:
            if (record.x > pot && record.x + pot < sim.width)
                spot = TreeSpot { sim.ground.get(), record.x, false };
            break;
        case SavedSnowman::Place::Kind::window: {
            const std::uint32_t id = record.place.windowID;
            // The Dock's ID is refused here, so a window record can't put a tree on the Dock.
            const auto found = id == dockWindowID ? sim.piles.end() : sim.piles.find(id);
            if (found == sim.piles.end())
                break;
            Pile& p = *found->second;
            // Less than 1 pt of change is accepted: 800 against 800.6 passes, 801 doesn't. The
            // negated form also refuses a width that is NaN.
            if (record.windowWidth && !(std::fabs(*record.windowWidth - p.lastFrame.width) < 1))
                break;
            const double x = p.originX + record.offset;
            if (p.isInSpans(x))
                spot = TreeSpot { &p, x, false };
            break;
        }
        }
        // Its place is gone (a window closed, no Dock on this screen): the ground where it stood.
        if (!spot)
            spot = findTreeSpot(sim, std::nullopt, h, record.x);
        // With no free spot either, the tree stands on the ground anyway, its pot 5 pt or more
        // inside the sides where the screen is wide enough, so a record within the limit is not
        // lost.
        if (!spot) {
            const double x = std::min(std::max(record.x, pot + 5), sim.width - pot - 5);
            spot = TreeSpot { sim.ground.get(), x, false };
        }

        ChristmasTree tree;
        // Records hold no ID, so each restored tree gets a fresh one.
        tree.id = sim.treeState.nextTreeID++;
        tree.height = h;
        tree.topper = record.topper;
        tree.ornaments = ChristmasTree::Ornaments(record.ornaments);
        tree.seed = record.seed;
        // tree is moved from here; the calls after it reach the stored tree by index.
        const std::size_t index = standNewTree(sim, std::move(tree), *spot);
        refitTree(sim, index);
        keepTreeOnPile(sim, index);
        ++restored;
    }
    return restored;
}

} // namespace kelvara
