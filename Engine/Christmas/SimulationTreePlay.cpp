#include "Engine/World/Simulation.hpp"

#include "Engine/Christmas/TreeLayout.hpp"

#include <algorithm>
#include <cmath>

// What the user and the world do to a standing tree: carrying it, snowball hits, the tree panel's edits,
// shuffles and removal, and the topper star that the fox knocks down.

namespace kelvara {

namespace {

constexpr std::size_t mostSplashes = 12;
constexpr double starGravity = 900; // pt/s²
constexpr double foxCatchReach = 432.0 / 7; // above the fox's feet

// The star goes back on its tree, if the tree is still there and has not got another topper meanwhile.
void returnStar(Simulation& world, std::optional<std::uint32_t> treeID)
{
    const auto index = treeID ? world.treeIndex(*treeID) : std::nullopt;
    if (!index || world.trees[*index].topper)
        return;
    ChristmasTree& tree = world.trees[*index];
    tree.topper = ChristmasTree::Topper::star;
    world.effect->burst(10, world.layers, tree.x, tree.y - tree.height, 0, -1);
}

} // namespace

bool Simulation::pickUpTree(std::uint32_t id, double px, double py)
{
    if (heldBallID || heldTreeID)
        return false;
    const auto index = treeIndex(id);
    if (!index || trees[*index].state != ChristmasTree::State::standing)
        return false;
    ChristmasTree& tree = trees[*index];
    tree.state = ChristmasTree::State::held;
    std::erase_if(treeSplashes, [id](const TreeSplash& s) { return s.treeID == id; });
    tree.surfaceID.reset();
    tree.behindDock = false;
    tree.hidden = false;
    shakeTreeSnow(*index, static_cast<int>(tree.snow * 30) + 6);
    tree.swayStrength = 0.08;
    tree.swayTime = 0;
    tree.lastTouched = time;
    heldTreeID = id;
    heldTreeOffset = { tree.x - px, tree.y - py };
    lastPlayTime = time;
    return true;
}

void Simulation::dragHeldTree(double px, double py)
{
    const auto index = heldTreeID ? treeIndex(*heldTreeID) : std::nullopt;
    if (!index) {
        heldTreeID.reset();
        return;
    }
    ChristmasTree& tree = trees[*index];
    const double half = tree.shape().width / 2;
    tree.x = std::min(std::max(px + heldTreeOffset.x, half), width - half);
    tree.y = std::min(std::max(py + heldTreeOffset.y, topInset + tree.height), height);
}

void Simulation::dropHeldTree()
{
    if (!heldTreeID)
        return;
    const auto index = treeIndex(*heldTreeID);
    heldTreeID.reset();
    if (!index)
        return;
    ChristmasTree& tree = trees[*index];
    tree.lastTouched = time;
    lastPlayTime = time;
    Pile* dock = pile(dockWindowID);
    if (dockBox && dock && dockBox->x <= tree.x && tree.x <= dockBox->maxX()
        && tree.y > dockBox->y + std::min(0.3 * dockBox->height, 24.0)) {
        settleTree(*index, *dock, true, tree.x);
        trees[*index].swayStrength = 0.06;
        trees[*index].swayTime = 0;
        refitTree(*index);
        keepTreeOnPile(*index);
        return;
    }
    tree.state = ChristmasTree::State::falling;
    tree.vy = 0;
}

void Simulation::splashTree(std::size_t index, const Snowball& ball, double x, double y)
{
    if (index >= trees.size())
        return;
    ChristmasTree& tree = trees[index];
    const double ballSpeed = std::hypot(ball.vx, ball.vy);
    const double scale = tree.scale();
    const double e = std::clamp(ball.radius / 9, 0.7, 1.6);
    if (tree.snow > 0.05) {
        const double shed = std::min(0.25 * e, tree.snow);
        tree.snow -= shed;
        effect->burst(static_cast<int>(shed * 60) + 10, layers, x, y, ball.vx >= 0 ? 0.35 : -0.35, 0.55);
    } else {
        if (treeSplashes.size() >= mostSplashes)
            treeSplashes.erase(treeSplashes.begin());
        TreeSplash splash;
        splash.treeID = tree.id;
        splash.x = (x - tree.x) / scale;
        splash.y = (y - tree.y) / scale;
        splash.radius = 1.25 * ball.radius / scale;
        splash.slide = effect->random(10, 22) / scale;
        treeSplashes.push_back(splash);
        const double dx = ballSpeed > 0 ? ball.vx / ballSpeed : 0;
        const double dy = ballSpeed > 0 ? ball.vy / ballSpeed : 0;
        effect->burst(static_cast<int>((e - 0.7) * 8) + 12, layers, x, y, dx, dy);
    }
    const double current = tree.swayStrength * std::exp(-2.2 * tree.swayTime);
    tree.swayStrength = std::max(current, std::min(ballSpeed / 40000 + 0.025, 0.07));
    tree.swayTime = 0;
    tree.knockX = (x - tree.x) / scale;
    tree.knockY = (y - tree.y) / scale;
    tree.knockStrength = std::min(ballSpeed / 2400 + 0.45, 1.0);
    tree.knockAge = 0;
    tree.lastTouched = time;
    lastPlayTime = time;
}

void Simulation::shakeTreeSnow(std::size_t index, int flakes)
{
    if (index >= trees.size())
        return;
    ChristmasTree& tree = trees[index];
    if (tree.snow > 0.05)
        effect->burst(flakes, layers, tree.x, tree.y - 0.55 * tree.height, 0, 0.4);
    tree.snow = 0;
}

void Simulation::editTree(std::uint32_t id, std::optional<ChristmasTree::Size> size,
    std::optional<double> treeHeight, std::optional<std::optional<ChristmasTree::Topper>> topper,
    std::optional<ChristmasTree::Ornaments> ornaments)
{
    const auto index = treeIndex(id);
    if (!index)
        return;
    std::optional<double> wanted = treeHeight;
    if (!wanted && size)
        wanted = ChristmasTree::nominalHeight(*size);
    if (wanted) {
        const double h = ChristmasTree::clampHeight(*wanted);
        ChristmasTree& tree = trees[*index];
        const double change = std::fabs(h - tree.height);
        if (change > 0.01) {
            if (change > 20 || tree.swayStrength == 0) {
                tree.swayStrength = 0.05;
                tree.swayTime = 0;
            }
            tree.height = h;
            refitTree(*index);
        }
    }
    ChristmasTree& tree = trees[*index];
    if (topper)
        tree.topper = *topper;
    if (ornaments)
        tree.ornaments = *ornaments;
    tree.missingBaubles.clear();
    tree.lastTouched = time;
    lastPlayTime = time;
}

void Simulation::shuffleTreeDecorations(std::uint32_t id)
{
    const auto index = treeIndex(id);
    if (!index)
        return;
    ChristmasTree& tree = trees[*index];
    tree.topper = ChristmasTree::allToppers[treeRandom.below(ChristmasTree::allToppers.size())];
    auto kinds = ChristmasTree::Ornaments::all;
    for (std::size_t i = kinds.size() - 1; i > 0; --i)
        std::swap(kinds[i], kinds[treeRandom.below(static_cast<std::uint32_t>(i + 1))]);
    const std::uint32_t shown = 2 + treeRandom.below(3);
    ChristmasTree::Ornaments ornaments = ChristmasTree::Ornaments::lights;
    for (std::uint32_t i = 0; i < shown; ++i)
        ornaments.insert(kinds[i]);
    tree.ornaments = ornaments;
    tree.seed = treeRandom.next();
    tree.missingBaubles.clear();
    tree.swayStrength = 0.06;
    tree.swayTime = 0;
    tree.lastTouched = time;
    effect->burst(10, layers, tree.x, tree.y - 0.6 * tree.height, 0, -1);
}

void Simulation::removeTree(std::uint32_t id)
{
    const auto index = treeIndex(id);
    if (!index)
        return;
    const ChristmasTree tree = trees[*index];
    trees.erase(trees.begin() + static_cast<std::ptrdiff_t>(*index));
    std::erase_if(treeSplashes, [id](const TreeSplash& s) { return s.treeID == id; });
    if (heldTreeID == id)
        heldTreeID.reset();
    if (fallingStar && fallingStar->treeID == id)
        fallingStar.reset();
    effect->burst(24, layers, tree.x, tree.y - 0.4 * tree.height, 0, -1);
}

void Simulation::knockStarToward(std::uint32_t treeID, double x, double y)
{
    const auto index = treeIndex(treeID);
    // One star in flight at a time: a second would be lost when the first is replaced.
    if (!index || fallingStar || trees[*index].topper != ChristmasTree::Topper::star)
        return;
    ChristmasTree& tree = trees[*index];
    tree.topper.reset();
    tree.swayStrength = 0.12;
    tree.swayTime = 0;
    shakeTreeSnow(*index, static_cast<int>(tree.snow * 30) + 8);
    const TreeLayout layout(tree.size(), tree.seed);
    FallingStar star;
    star.treeID = treeID;
    star.height = layout.topperHeight * tree.scale();
    star.x = tree.x;
    star.y = tree.y - tree.height - 0.4 * star.height;
    star.vx = (x - tree.x) / std::sqrt(std::max(y - star.y, 10.0) * 2 / starGravity);
    fallingStar = star;
}

void Simulation::stepFallingStar(double dt)
{
    if (!fallingStar)
        return;
    FallingStar star = *fallingStar;
    star.vy += starGravity * dt;
    star.spin += 5 * dt;
    star.x += star.vx * dt;
    star.y += star.vy * dt;
    if (visitor && visitor->phase == Visitor::Phase::catching && visitor->treeID == star.treeID
        && star.y >= visitor->y - foxCatchReach) {
        Visitor fox = *visitor;
        fox.targetID.reset();
        fox.treeID.reset();
        fox.carryingStar = true;
        fox.starTreeID = star.treeID;
        visitor = fox;
        fallingStar.reset();
        return;
    }
    if (star.y < height - 4) {
        fallingStar = star;
        return;
    }
    fallingStar.reset();
    returnStar(*this, star.treeID);
}

void Simulation::putCarriedStarBack(Visitor& fox)
{
    if (!fox.carryingStar)
        return;
    fox.carryingStar = false;
    returnStar(*this, fox.starTreeID);
    fox.starTreeID.reset();
}

std::optional<ChristmasTree> Simulation::treeForFox(bool ignoringDelay) const
{
    if (snowPlayMelts || fallingStar)
        return std::nullopt;
    if (!ignoringDelay && !visitorDelaySeconds)
        return std::nullopt;
    const ChristmasTree* newest = nullptr;
    for (const ChristmasTree& tree : trees) {
        if (tree.topper != ChristmasTree::Topper::star || tree.state != ChristmasTree::State::standing
            || tree.hidden || tree.surfaceID != groundWindowID)
            continue;
        if (!ignoringDelay && !(time - tree.lastTouched >= *visitorDelaySeconds))
            continue;
        if (!newest || tree.born > newest->born)
            newest = &tree;
    }
    if (!newest)
        return std::nullopt;
    return *newest;
}

} // namespace kelvara
