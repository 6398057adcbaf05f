/*
 * Writes the Christmas trees and their falling decorations as textured sprites, then draws them
 * with the windows in front cut out. write() sorts the visible trees back to front and, for each,
 * appends its sprites followed by erase boxes, noting the borders between them as a Run. draw()
 * replays the runs of the slot in the same order, so a nearer tree is painted after the cuts of
 * the one behind it. The places of the ornaments come from a layout cached per tree, kept across
 * writes.
 */
#include "Kelvara/Drawers/TreeDrawing.hpp"

#include "Engine/Christmas/ChristmasTree.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Drawers/DrawPatterns.hpp"
#include "Kelvara/Drawers/SpriteSlots.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara::app {
namespace {

using namespace sprites;
using Ornaments = ChristmasTree::Ornaments;

constexpr double degrees = std::numbers::pi / 180;

// Height h, width by the picture's aspect.
double widthFor(const ArtPicture& picture, double h)
{
    // A picture 200 wide and 100 high drawn at h = 20 becomes 40 wide. A picture without height
    // gives 0 instead of a division by zero.
    return picture.height > 0 ? h * picture.width / picture.height : 0;
}

// A box by its edges, in points.
struct Box {
    double x0, y0, x1, y1;
    // Boxes that only touch along an edge count as empty.
    bool isEmpty() const { return !(x1 > x0 && y1 > y0); }
};

} // namespace

TreeDrawing::TreeDrawing(GpuCommands& gpu, ArtSlot<TreeArt> art, ArtSlot<FoxPuffArt> puff)
    : PictureDrawer(gpu, capacity, art)
    , puff_(puff)
{
    // One run per tree plus one each for the baubles and the star fit in this room, so filling the
    // list does not normally allocate while drawing.
    for (std::vector<Run>& runs : runs_)
        runs.reserve(ChristmasTree::maxTrees + 4);
    order_.reserve(ChristmasTree::maxTrees + 1);
}

DrawerCounts TreeDrawing::write(const Simulation& simulation, int slot, double, double)
{
    return { write(simulation, slot), 0, 0, 0, 0, 0 };
}

// Looks the layout up by tree id and builds it anew when the size, seed or ornaments differ from
// those it was made for. The reference points into the cache, so it should not be kept past the
// tree being written.
const TreeLayout& TreeDrawing::layoutFor(const ChristmasTree& tree)
{
    const int size = static_cast<int>(tree.size());
    auto found = layouts_.find(tree.id);
    // The layout follows the chosen decorations too: each chosen kind gets its place first.
    if (found == layouts_.end() || found->second.size != size || found->second.seed != tree.seed
        || found->second.ornaments != tree.ornaments)
        found = layouts_
                    .insert_or_assign(
                        tree.id, CachedLayout { size, tree.seed, tree.ornaments, TreeLayout(tree) })
                    .first;
    return found->second.layout;
}

int TreeDrawing::write(const Simulation& simulation, int slot)
{
    std::vector<Run>& runs = runs_[static_cast<std::size_t>(slot)];
    // Cleared ahead of the early returns, so that a write with nothing to show leaves no runs of
    // an earlier one in the slot.
    runs.clear();
    const TreeState& state = simulation.treeState;
    if (simulation.snowPlayMelts)
        return 0;
    if (state.trees.empty() && state.fallingBaubles.empty() && !state.fallingStar)
        return 0;
    const TreeArt* art = art_.get();
    if (art == nullptr || !sprites_.prepare())
        return 0;

    // Layouts of vanished trees are dropped once the cache outgrows the world. If tree 1 is
    // replaced by tree 3 while 2 stays, the sizes match and 1 lingers; writing 3 makes three
    // entries for two trees, and the next write removes 1.
    if (layouts_.size() > state.trees.size()) {
        std::erase_if(layouts_, [&state](const auto& entry) {
            return std::none_of(state.trees.begin(), state.trees.end(),
                [&entry](const ChristmasTree& tree) { return tree.id == entry.first; });
        });
    }

    // Back to front; equal depths keep the world's order.
    order_.clear();
    for (std::size_t i = 0; i < state.trees.size(); ++i) {
        const ChristmasTree& tree = state.trees[i];
        if (tree.hidden)
            continue;
        const int depth = treeWindowOrder(simulation, tree);
        // An insertion sort with the larger window order first. The strict comparison places a
        // tree behind its equals: orders 2, 5, 2 come out as the 5, then the first 2, then the
        // second.
        const auto place = std::find_if(order_.begin(), order_.end(),
            [&](std::size_t other) { return treeWindowOrder(simulation, state.trees[other]) < depth; });
        order_.insert(place, i);
    }

    TexturedRun sink = sprites_.run(slot);
    for (const std::size_t index : order_) {
        const ChristmasTree& tree = state.trees[index];
        const int start = sink.count();
        writeTree(simulation, tree, *art, sink);
        const int erase = sink.count();

        const TreeShape nominal(tree.size());
        const double k = tree.height / nominal.height;
        // The area a tree may cover, with room for sway and topper: 0.6 of the width to either
        // side, a quarter of the height above the tip and 2 points below the foot. A tree 100 high
        // is cut up to 125 above its foot.
        const Box treeBox { tree.x - 0.6 * nominal.width * k, tree.y - 1.25 * tree.height,
            tree.x + 0.6 * nominal.width * k, tree.y + 2 };
        forEachWindowInFront(simulation, tree, [&](const WindowRect& window) {
            // The window is clipped to the tree's area, so the erasing does not reach across the
            // rest of the window.
            const Box cut { std::max(treeBox.x0, window.x), std::max(treeBox.y0, window.y),
                std::min(treeBox.x1, window.maxX()), std::min(treeBox.y1, window.maxY()) };
            if (!cut.isEmpty())
                sink.putBox(cut.x0, cut.y0, cut.x1 - cut.x0, cut.y1 - cut.y0);
        });
        runs.push_back({ start, erase, sink.count() });
    }

    if (!state.fallingBaubles.empty()) {
        const int start = sink.count();
        for (const FallingBauble& bauble : state.fallingBaubles) {
            // The colour is an index into the three bauble pictures, so other values must be
            // skipped.
            if (bauble.colour < 0 || bauble.colour > 2)
                continue;
            const ArtPicture& picture = art->baubles[static_cast<std::size_t>(bauble.colour)];
            sink.putCentred(Affine::identity(), bauble.x, bauble.y, 57 * bauble.spin * degrees,
                widthFor(picture, bauble.size), bauble.size, picture, 1);
        }
        // Erase and end are equal, which means no cuts: falling pieces are drawn over all the
        // trees and are not hidden by windows.
        runs.push_back({ start, sink.count(), sink.count() });
    }
    if (state.fallingStar) {
        const FallingStar& star = *state.fallingStar;
        const ArtPicture& picture = art->toppers[static_cast<std::size_t>(ChristmasTree::Topper::star)];
        const int start = sink.count();
        sink.putCentred(Affine::identity(), star.x, star.y, 57 * star.spin * degrees,
            widthFor(picture, star.height), star.height, picture, 1);
        runs.push_back({ start, sink.count(), sink.count() });
    }

    sprites_.written(slot, sink);
    return sink.count();
}

// Appends one tree from back to front: the tree itself, tinsel, lights, hanging ornaments, fixed
// ornaments, snow and splashes, then the topper. Whatever is put later lies on top, so the order
// of the blocks matters.
void TreeDrawing::writeTree(
    const Simulation& simulation, const ChristmasTree& tree, const TreeArt& art, TexturedRun& sink)
{
    const TreeLayout& layout = layoutFor(tree);
    const TreeShape nominal(tree.size());
    const double h0 = nominal.height;
    const double w0 = nominal.width;
    const double oh = layout.ornamentHeight;
    const double th = layout.topperHeight;
    const double m = simulation.reduceMotion ? 0.4 : 1.0;
    const double sway = tree.swayAngle();
    // Hanging ornaments turn back 60% of the sway, in degrees like the knock offset it is added
    // to. With a sway of 5° they turn by -3° within the frame and lean 2° on screen.
    const double counterTurn = -0.6 * sway / degrees;
    // The tree's own space has its origin at the foot and y pointing down, in nominal units. The
    // rightmost step acts first: scale, then sway about the foot, then move into the world.
    const Affine frame
        = then(translate(tree.x, tree.y), rotate(sway), scale(tree.height / h0, tree.height / h0));
    const Ornaments ornaments = tree.ornaments;

    const ArtPicture& picture = art.trees[static_cast<std::size_t>(tree.size())];
    sink.put(then(frame, translate(-w0 / 2, -h0), scale(w0 / picture.width, h0 / picture.height)), picture,
        { 1, 1, 1, 1 });

    if (ornaments.contains(Ornaments::tinsel)) {
        for (const TreeLayout::Garland& garland : layout.garlands) {
            // Written as i + 1 < size because size - 1 would wrap round for an empty garland. Each
            // piece is 1.25 times its stretch, so neighbours overlap at the joints: a stretch of
            // 20 gets 25, 2.5 beyond either end.
            for (std::size_t i = 0; i + 1 < garland.size(); ++i) {
                const Vec2 p = garland[i];
                const Vec2 q = garland[i + 1];
                const double length = std::hypot(q.x - p.x, q.y - p.y);
                sink.putCentred(frame, (p.x + q.x) / 2, (p.y + q.y) / 2, std::atan2(q.y - p.y, q.x - p.x),
                    1.25 * length, 0.75 * oh, art.tinsel, 1);
            }
        }
    }

    if (ornaments.contains(Ornaments::lights)) {
        // Ranges from 0.6 to 1, with a phase that depends on the bulb's index and variant so they
        // don't pulse together. The glow's alpha thus runs from 0.33 to 0.55 and the bulb's from
        // 0.9 to 1. With reduced motion both hold the value for a twinkle of 0.85: 0.55 × 0.85 =
        // 0.4675 and 0.25 × 0.85 + 0.75 = 0.9625.
        const auto twinkle = [&](std::size_t j, const TreeLayout::Spot& spot) {
            return (std::sin(0.9 * static_cast<double>(j) + 1.7 * spot.variant + 2.3 * simulation.time) * 0.5
                       + 0.5)
                * 0.4
                + 0.6;
        };
        for (std::size_t j = 0; j < layout.bulbs.size(); ++j) {
            const TreeLayout::Spot& spot = layout.bulbs[j];
            const double alpha = simulation.reduceMotion ? 0.4675 : 0.55 * twinkle(j, spot);
            sink.putCentred(
                frame, spot.x, spot.y, 0, 2.2 * oh, 2.2 * oh, art.glow, static_cast<float>(alpha));
        }
        // A second pass, so that no glow is laid over a neighbouring bulb.
        for (std::size_t j = 0; j < layout.bulbs.size(); ++j) {
            const TreeLayout::Spot& spot = layout.bulbs[j];
            const double alpha = simulation.reduceMotion ? 0.9625 : 0.25 * twinkle(j, spot) + 0.75;
            sink.putCentred(frame, spot.x, spot.y, 0, widthFor(art.bulb, 0.8 * oh), 0.8 * oh, art.bulb,
                static_cast<float>(alpha));
        }
    }

    // Hanging ornaments swing about a hook half their size above the spot.
    const auto hang = [&](const TreeLayout::Spot& spot, const ArtPicture& ornament, double s) {
        // The hook is at spot.y - s / 2 and the centre hangs s / 2 from it. With no swing the
        // centre falls on the spot itself; a quarter turn would put it s / 2 to the left, level
        // with the hook.
        const double swing = (tree.knockOffset(spot.x, spot.y) * m + counterTurn) * degrees;
        sink.putCentred(frame, spot.x - s / 2 * std::sin(swing), spot.y - s / 2 + s / 2 * std::cos(swing),
            swing, widthFor(ornament, s), s, ornament, 1);
    };
    if (ornaments.contains(Ornaments::baubles)) {
        // Going colour by colour keeps sprites of the same picture together. The index i must
        // remain the place in the layout, since missingBaubles refers to baubles by it.
        for (int colour = 0; colour < 3; ++colour) {
            for (std::size_t i = 0; i < layout.baubles.size(); ++i) {
                const TreeLayout::Spot& spot = layout.baubles[i];
                const bool missing
                    = std::find(tree.missingBaubles.begin(), tree.missingBaubles.end(), static_cast<int>(i))
                    != tree.missingBaubles.end();
                if (spot.variant % 3 == colour && !missing)
                    hang(spot, art.baubles[static_cast<std::size_t>(colour)], oh);
            }
        }
    }
    if (ornaments.contains(Ornaments::candyCanes))
        for (const TreeLayout::Spot& spot : layout.candyCanes)
            hang(spot, art.candyCane, 1.15 * oh);
    if (ornaments.contains(Ornaments::bells))
        for (const TreeLayout::Spot& spot : layout.bells)
            hang(spot, art.bell, oh);

    const auto fixed = [&](const std::vector<TreeLayout::Spot>& spots, const ArtPicture& ornament, double h) {
        for (const TreeLayout::Spot& spot : spots)
            sink.putCentred(frame, spot.x, spot.y, 0, widthFor(ornament, h), h, ornament, 1);
    };
    if (ornaments.contains(Ornaments::gingerbread))
        fixed(layout.gingerbread, art.gingerbread, 1.1 * oh);
    if (ornaments.contains(Ornaments::bows))
        fixed(layout.bows, art.bow, 0.95 * oh);
    if (ornaments.contains(Ornaments::stars))
        fixed(layout.stars, art.star, 0.95 * oh);

    // The puff picture is optional: without it the tree is drawn bare of snow and splashes.
    if (const FoxPuffArt* puffArt = puff_.get()) {
        const ArtPicture& puff = puffArt->picture;
        const auto putPuff = [&](double x, double y, double w, double h, double alpha) {
            if (alpha > 0.003)
                sink.put(then(frame, translate(x, y), scale(w / puff.width, h / puff.height)), puff,
                    { 1, 1, 1, static_cast<float>(alpha) });
        };
        if (tree.snow > 0.02) {
            const double n = static_cast<double>(layout.snowSpots.size());
            const double b = std::max(0.075 * h0, 5.0);
            // Spots fill one after another and the last one fades in. With 10 spots and snow 0.25,
            // the limit is 3.5: spots 0 to 2 are at the full 0.95 and spot 3 is at half of that,
            // 0.475.
            for (std::size_t i = 0; i < layout.snowSpots.size() && static_cast<double>(i) < tree.snow * n + 1;
                 ++i) {
                const TreeLayout::Spot& spot = layout.snowSpots[i];
                const double d = (0.15 * spot.variant + 0.85) * b;
                putPuff(spot.x - 0.5 * d, spot.y - 0.3 * d, d, 0.55 * d,
                    0.95 * std::min(tree.snow * n - static_cast<double>(i) + 1, 1.0));
            }
        }
        for (const TreeSplash& splash : simulation.treeState.treeSplashes) {
            if (splash.treeID != tree.id)
                continue;
            const double r = splash.radius;
            const double y = splash.currentY();
            // Full for 2.5 seconds of age, then a straight fade to nothing at 4: at 3.25 the alpha
            // is 0.5.
            const double a = splash.age < 2.5 ? 1.0 : std::max((4 - splash.age) / 1.5, 0.0);
            // One large puff with two smaller, fainter ones at its lower left and right.
            putPuff(splash.x - 1.2 * r, y - 0.8 * r, 2.4 * r, 1.6 * r, a);
            putPuff(splash.x - 1.5 * r, y + 0.2 * r, 0.9 * r, 0.7 * r, 0.9 * a);
            putPuff(splash.x + 0.7 * r, y - 0.1 * r, 0.8 * r, 0.6 * r, 0.9 * a);
        }
    }

    if (tree.topper) {
        const ArtPicture& topper = art.toppers[static_cast<std::size_t>(*tree.topper)];
        const ArtPicture& star = art.toppers[static_cast<std::size_t>(ChristmasTree::Topper::star)];
        // Every topper at the star's pixel scale.
        const double h = th * topper.height / std::max(star.height, 1);
        // The topper's lower edge sits 0.18 of the layout's topper height below the tip, whatever
        // its own height, so it overlaps the tree. If the star is 100 px high and this topper 150,
        // h is 1.5 times th.
        sink.putCentred(frame, 0, -h0 - h / 2 + 0.18 * th, tree.knockTilt() * m * degrees,
            widthFor(topper, h), h, topper, 1);
    }
}

void TreeDrawing::draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu)
{
    if (pass != DrawerPass::main || counts[0] < 1)
        return;
    const GpuBufferId buffer = sprites_.uploadedBuffer(slot);
    if (buffer == 0)
        return;
    for (const Run& run : runs(slot)) {
        // The sprites go from start up to erase and the cuts from erase up to end. Finishing one
        // run before the next keeps a cut from removing the trees in front.
        draw_patterns::spriteRuns(gpu, buffer, textures(slot), run.erase, Pipeline::sprite, run.start);
        draw_patterns::quads<SpriteInstance>(gpu, Pipeline::erase, buffer, run.erase, run.end - run.erase);
    }
}

} // namespace kelvara::app
