/*
 * Plays out what the fox sets off on a tree. foxShakesTree only queues a cascade and
 * knockBaublesOff only launches baubles; stepTreeCascades then carries both forward step by step.
 * Cascades refer to their tree by id, so they survive changes to the list and end when the tree is
 * gone. Knocked baubles stay in missingBaubles as layout indices until baublesBackAt,
 * independently of the falling ones, which are just moving sparks of decoration.
 */
#include "Engine/World/Simulation.hpp"

#include "Engine/Christmas/TreeLayout.hpp"

#include <algorithm>
#include <cmath>

// What the fox's errands do to a tree: its snow cascades down in three pulses, knocked baubles fall, land in
// gold sparkles and come back a minute later.

namespace kelvara {

namespace {

constexpr double baubleGravity = 900; // pt/s²
constexpr double pulseGap = 0.28; // s
constexpr double baublesAway = 60; // s

// Layout spots are measured from the tree's foot in unscaled units, with negative y above it.
Vec2 spotOnScreen(const ChristmasTree& tree, const TreeLayout::Spot& spot)
{
    const double scale = tree.scale();
    return { tree.x + spot.x * scale, tree.y + spot.y * scale };
}

// The highest snow surface at x and at the three points around it, where defined.
std::optional<double> snowLine(const Pile& pile, double x)
{
    auto line = pile.surfaceY(x);
    if (!line)
        return std::nullopt;
    for (const double o : { -2.1, -0.1, 1.9 }) {
        if (const auto y = pile.surfaceY(x + o))
            line = std::min(*line, *y);
    }
    return line;
}

std::optional<std::size_t> findTree(const std::vector<ChristmasTree>& trees, std::uint32_t id)
{
    for (std::size_t i = 0; i < trees.size(); ++i) {
        if (trees[i].id == id)
            return i;
    }
    return std::nullopt;
}

} // namespace

void foxShakesTree(Simulation& sim, std::size_t treeIndex)
{
    ChristmasTree& tree = sim.treeState.trees[treeIndex];
    // Takes 40 % of the snow but at least 0.15, and never more than there is: a load of 1 loses
    // 0.4, 0.2 loses 0.15, 0.1 loses all of it.
    const double share = std::min(std::max(0.4 * tree.snow, 0.15), tree.snow);
    tree.lastFoxShake = sim.time;
    tree.swayStrength = 0.1;
    tree.swayTime = 0;
    // Three pulses of a third each. The timer starts at 0, so the first one comes with the next
    // step.
    sim.treeState.treeCascades.push_back(TreeCascade { tree.id, 3, 0, share / 3 });
}

void cascadeTreeSnow(Simulation& sim, std::size_t treeIndex, double share)
{
    ChristmasTree& tree = sim.treeState.trees[treeIndex];
    if (tree.snow <= 0.01)
        return;
    const double s = std::min(share, tree.snow);
    const double newSnow = tree.snow - s;
    const TreeLayout layout(tree);
    const auto h = static_cast<double>(layout.snowSpots.size());
    bool threw = false;
    if (h > 0) {
        // The spots the lost snow uncovers.
        const auto from = static_cast<std::size_t>(std::floor(newSnow * h));
        const auto to = static_cast<std::size_t>(std::min(h, std::ceil(tree.snow * h)));
        for (std::size_t i = from; i < to; ++i) {
            const Vec2 p = spotOnScreen(tree, layout.snowSpots[i]);
            if (dockHides(sim, p.x, p.y))
                continue;
            const double drift = sim.effect->random(-0.3, 0.3);
            sim.effect->burst(static_cast<int>(20 * s) + 4, sim.layers, p.x, p.y, drift, 0.6);
            threw = true;
        }
    }
    // With no spots, or with all the uncovered ones behind the Dock, one burst from the middle of
    // the tree still shows the loss.
    if (!threw)
        sim.effect->burst(
            static_cast<int>(30 * s) + 6, sim.layers, tree.x, tree.y - 0.5 * tree.height, 0, 0.5);
    tree.snow = newSnow;
    // Reads the faded sway before the clock restarts. The shake's 0.1 has dropped to about 0.054
    // after one pulse gap, and later pulses hold it at 0.05 or more.
    tree.swayStrength = std::max(0.05, tree.swayStrength * std::exp(-2.2 * tree.swayTime));
    tree.swayTime = 0;
}

// Knocks off one or two baubles that are still hanging and not hidden by the Dock, and does
// nothing if there are none.
void knockBaublesOff(Simulation& sim, std::size_t treeIndex)
{
    ChristmasTree& tree = sim.treeState.trees[treeIndex];
    if (!tree.ornaments.contains(ChristmasTree::Ornaments::baubles))
        return;
    const TreeLayout layout(tree);
    std::vector<int> candidates;
    for (std::size_t i = 0; i < layout.baubles.size(); ++i) {
        const int index = static_cast<int>(i);
        const bool missing = std::find(tree.missingBaubles.begin(), tree.missingBaubles.end(), index)
            != tree.missingBaubles.end();
        const Vec2 p = spotOnScreen(tree, layout.baubles[i]);
        if (!missing && !dockHides(sim, p.x, p.y))
            candidates.push_back(index);
    }
    // The lowest first: the fox reaches only the four lowest.
    std::stable_sort(candidates.begin(), candidates.end(), [&layout](int a, int b) {
        // Larger y is lower on screen. The stable sort keeps layout order among baubles at the
        // same height.
        return layout.baubles[static_cast<std::size_t>(a)].y > layout.baubles[static_cast<std::size_t>(b)].y;
    });
    if (candidates.empty())
        return;
    // Two only if there are two. Cutting the list to four afterwards can't bring it below this
    // count.
    const std::size_t count
        = sim.effect->random(0, 1) < 0.5 ? 1 : std::min<std::size_t>(2, candidates.size());
    candidates.resize(std::min<std::size_t>(candidates.size(), 4));
    for (std::size_t k = 0; k < count; ++k) {
        // Four candidates give 0 to 3.999, which truncates to 0 to 3. The outer min guards the top
        // end.
        const auto pick = std::min(
            static_cast<std::size_t>(sim.effect->random(0, static_cast<double>(candidates.size()) - 0.001)),
            candidates.size() - 1);
        const int index = candidates[pick];
        // Taken out so that the second pick can't be the same bauble.
        candidates.erase(candidates.begin() + static_cast<std::ptrdiff_t>(pick));
        tree.missingBaubles.push_back(index);
        const TreeLayout::Spot& spot = layout.baubles[static_cast<std::size_t>(index)];
        FallingBauble bauble;
        const Vec2 p = spotOnScreen(tree, spot);
        bauble.x = p.x;
        bauble.y = p.y;
        bauble.vx = sim.effect->random(-50, 50);
        // Negative is upward: the bauble hops before it falls.
        bauble.vy = -sim.effect->random(60, 120);
        bauble.colour = spot.variant % 3;
        bauble.size = layout.ornamentHeight * tree.scale();
        sim.treeState.fallingBaubles.push_back(bauble);
    }
    // One time for the whole tree, so a further knock also delays the baubles already missing.
    tree.baublesBackAt = sim.time + baublesAway;
    tree.swayStrength = 0.1;
    tree.swayTime = 0;
    tree.knockX = 0;
    tree.knockY = -0.3 * tree.height / tree.scale();
    tree.knockStrength = 0.8;
    tree.knockAge = 0;
}

void stepTreeCascades(Simulation& sim, double dt)
{
    // The index moves on only when the entry stays, because erasing pulls the next one into its
    // place.
    for (std::size_t i = 0; i < sim.treeState.treeCascades.size();) {
        TreeCascade& cascade = sim.treeState.treeCascades[i];
        cascade.timer -= dt;
        if (cascade.timer > 0) {
            ++i;
            continue;
        }
        auto index = findTree(sim.treeState.trees, cascade.treeID);
        // A held or falling tree skips the pulse.
        if (index && sim.treeState.trees[*index].state == ChristmasTree::State::standing)
            cascadeTreeSnow(sim, *index, cascade.share);
        cascade.left -= 1;
        // Set afresh, not added to, so a long step plays one pulse and doesn't catch up on several
        // at once.
        cascade.timer = pulseGap;
        if (cascade.left > 0 && index)
            ++i;
        else
            sim.treeState.treeCascades.erase(
                sim.treeState.treeCascades.begin() + static_cast<std::ptrdiff_t>(i));
    }

    for (std::size_t j = 0; j < sim.treeState.fallingBaubles.size();) {
        FallingBauble& bauble = sim.treeState.fallingBaubles[j];
        const double oldY = bauble.y;
        const double vy = bauble.vy + baubleGravity * dt;
        const double x = bauble.x + bauble.vx * dt;
        const double y = bauble.y + vy * dt;
        // Landing height: the bottom of the screen, replaced by the ground's snow where there is
        // some. Over the Dock its top edge or its snow takes precedence.
        double line = sim.height;
        if (sim.ground->isInSpans(x)) {
            if (const auto top = snowLine(*sim.ground, x))
                line = *top;
        }
        if (sim.dockBox && sim.dockBox->x <= x && x <= sim.dockBox->x + sim.dockBox->width) {
            line = sim.dockBox->y;
            if (const Pile* dock = pileEntry(dockWindowID, sim.piles)) {
                if (const auto top = snowLine(*dock, x))
                    line = *top;
            }
        }
        // The line must lie between the old position and the new lower edge. With size 10, falling
        // from 700 to 703 lands on a line at 706. A bauble already below the line passes on and
        // ends off screen.
        const bool landed = line <= y + 0.4 * bauble.size && line >= oldY;
        if (landed || y > sim.height + 40 || x < -40 || x > sim.width + 40) {
            // The min keeps the sparkles at least 4 pt above the landing line even when the step
            // overshot it.
            burstGoldSparkles(sim, sim.reduceMotion ? 4 : 9, x, std::min(line - 4, y), 150);
            sim.effect->burst(5, sim.layers, x, std::min(line - 2, y), 0, -1);
            sim.treeState.fallingBaubles.erase(
                sim.treeState.fallingBaubles.begin() + static_cast<std::ptrdiff_t>(j));
            continue;
        }
        bauble.x = x;
        bauble.y = y;
        bauble.vy = vy;
        bauble.spin += bauble.vx >= 0 ? 6 * dt : -6 * dt;
        ++j;
    }

    for (ChristmasTree& tree : sim.treeState.trees) {
        if (tree.missingBaubles.empty() || sim.time < tree.baublesBackAt)
            continue;
        // A held, falling or hidden tree gets its baubles back too, just without the sparkles.
        if (tree.state == ChristmasTree::State::standing && !tree.hidden) {
            const TreeLayout layout(tree);
            for (const int index : tree.missingBaubles) {
                // The layout is built anew here and may hold fewer baubles than when the index was
                // stored.
                if (index < 0 || static_cast<std::size_t>(index) >= layout.baubles.size())
                    continue;
                const Vec2 p = spotOnScreen(tree, layout.baubles[static_cast<std::size_t>(index)]);
                burstGoldSparkles(sim, 3, p.x, p.y, 50);
            }
        }
        tree.missingBaubles.clear();
    }
}

} // namespace kelvara
