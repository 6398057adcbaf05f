#include "Engine/World/Simulation.hpp"

#include "Engine/Christmas/TreeLayout.hpp"

#include <algorithm>
#include <limits>

// Which windows lie in front of a tree: for hits, for drawing order and for cutting the tree away where a
// window covers it. Trees behind the Dock, on the ground or without a surface are in the ground layer,
// behind every window and the Dock; others are in the layer of their window.

namespace kelvara {

namespace {

bool inGroundLayer(const ChristmasTree& tree)
{
    return tree.behindDock || !tree.surfaceID || *tree.surfaceID == groundWindowID;
}

bool contains(const WindowRect& w, Vec2 p)
{
    return w.x <= p.x && p.x < w.maxX() && w.y <= p.y && p.y < w.maxY();
}

// Calls body with every window in front of the tree that overlaps its box (x ± halfBox, from 1.25 ×
// sim.height above the base to 2 pt below it); the Dock stands in for its entry, or after the windows when
// unlisted.
template <typename Body>
void visitWindowsInFront(const Simulation& sim, const ChristmasTree& tree, double halfBox, Body&& body)
{
    const bool groundLayer = inGroundLayer(tree);
    const auto overlaps = [&](const WindowRect& w) {
        return w.x < tree.x + halfBox && w.maxX() > tree.x - halfBox && w.y < tree.y + 2
            && w.maxY() > tree.y - 1.25 * tree.height;
    };
    bool dockListed = false;
    for (const WindowRect& listed : sim.lastWindows) {
        const bool isDock = listed.id == dockWindowID;
        dockListed = dockListed || isDock;
        if (!groundLayer && listed.id == *tree.surfaceID)
            return; // the tree's own window: the rest lie behind it
        if (isDock && !sim.dockBox)
            continue;
        const WindowRect& w = isDock ? *sim.dockBox : listed;
        const bool mostlyOff = (w.y > sim.height - 60 && w.maxY() > sim.height + 40)
            || (w.x < -40 && w.maxX() < 60) || (w.maxX() > sim.width + 40 && w.x > sim.width - 60);
        if (!mostlyOff && overlaps(w))
            body(w);
    }
    if (groundLayer && !dockListed && sim.dockBox) {
        const WindowRect& dock = *sim.dockBox;
        if (dock.x < tree.x + halfBox && dock.maxX() > tree.x - halfBox && dock.y < tree.y + 2)
            body(dock);
    }
}

} // namespace

bool treeCovered(const Simulation& sim, const ChristmasTree& tree, Vec2 point, double halfBox)
{
    bool covered = false;
    visitWindowsInFront(
        sim, tree, halfBox, [&](const WindowRect& w) { covered = covered || contains(w, point); });
    return covered;
}

void forEachWindowInFront(
    const Simulation& sim, const ChristmasTree& tree, const std::function<void(const WindowRect&)>& body)
{
    visitWindowsInFront(sim, tree, 0.6 * tree.shape().width, body);
}

int treeWindowOrder(const Simulation& sim, const ChristmasTree& tree)
{
    if (inGroundLayer(tree))
        return std::numeric_limits<int>::max();
    const auto it = std::find_if(sim.lastWindows.begin(), sim.lastWindows.end(),
        [&tree](const WindowRect& w) { return w.id == *tree.surfaceID; });
    if (it == sim.lastWindows.end())
        return std::numeric_limits<int>::max() - 1;
    return static_cast<int>(it - sim.lastWindows.begin());
}

bool dockCoversTree(const Simulation& sim, const ChristmasTree& tree)
{
    if (!sim.dockBox || !(tree.behindDock || tree.surfaceID == groundWindowID))
        return false;
    const double half = tree.shape().width / 2;
    return sim.dockBox->x < tree.x + half && sim.dockBox->maxX() > tree.x - half && sim.dockBox->y < tree.y;
}

std::optional<std::size_t> treeAt(const Simulation& sim, double x, double y)
{
    if (sim.snowPlayMelts || y < sim.topInset)
        return std::nullopt;
    for (std::size_t n = sim.treeState.trees.size(); n-- > 0;) {
        const ChristmasTree& tree = sim.treeState.trees[n];
        if (tree.state != ChristmasTree::State::standing || tree.hidden || !tree.contains(x, y))
            continue;
        if (!treeCovered(sim, tree, { x, y }, 0.6 * tree.shape().width))
            return n;
    }
    return std::nullopt;
}

} // namespace kelvara
