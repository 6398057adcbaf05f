/*
 * Writes the leaves or petals of a simulation as instance records and later draws them by range.
 * Writing fills one run of records in a fixed order and returns the length of each part; drawing
 * adds those lengths up again to find where its part starts, so the order in one must match the
 * sums in the other. The look type supplies the list of falling items, the picture, the rest line
 * and the constants, which lets one template serve both weathers.
 */
#include "Kelvara/Drawers/FoliageDrawing.hpp"

#include "Engine/Weathers/Leaves.hpp"
#include "Engine/Weathers/Sakura.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Drawers/DrawPatterns.hpp"
#include "Kelvara/Drawers/MaskGate.hpp"

namespace kelvara::app {
namespace {

Float2 vec(double x, double y, double k)
{
    return { static_cast<float>(x * k), static_cast<float>(y * k) };
}

// One item's record from its pose: the sheet's axes in points, its picture and its look.
template <class Item>
FoliageInstance fill(const Item& item, const FoliagePose& pose, const FoliagePicture& picture, double x,
    double y, double alpha, double blur, float flags)
{
    // The axes reach from the centre to the edge, hence half the size. The size is the height and
    // the aspect widens only the across axis: with unit pose vectors, size 20 and aspect 1.5 give
    // an across axis of 15 and a tip axis of 10.
    const double half = item.size / 2;
    auto f = [](double v) { return static_cast<float>(v); };
    FoliageInstance r;
    r.center = { f(x), f(y) };
    r.axisX = vec(pose.acrossX, pose.acrossY, picture.aspect * half);
    r.axisY = vec(pose.tipX, pose.tipY, half);
    r.axisN = vec(pose.normalX, pose.normalY, half);
    r.cell = picture.cell;
    r.light = { f(pose.lightX), f(pose.lightY), f(pose.lightZ), f(alpha) };
    r.view = { f(pose.viewX), f(pose.viewY), f(pose.viewZ), f(blur) };
    r.look = { f(item.cup), f(item.curl), f(item.tone), flags };
    return r;
}

// Shrinks the sheet about its centre. The three axes take the same factor, so its proportions and
// tilt stay as they were.
void scaleAxes(FoliageInstance& r, double k)
{
    for (Float2* axis : { &r.axisX, &r.axisY, &r.axisN })
        *axis = vec(axis->x, axis->y, k);
}

// The falling items of one depth, each dimmed and shrunk by the windows in front of it.
template <class Look>
void writeFalling(RecordRun<FoliageInstance>& run, const FoliageArt& art, const typename Look::Effect& effect,
    const MaskGate& gate, Depth depth)
{
    // The depth's own number is the index, so the look's table must keep the order of the enum.
    const FoliageDepthLook look = Look::depths[static_cast<std::size_t>(depth)];
    for (const auto& item : Look::falling(effect)) {
        // The effect keeps all depths in one list, so each call walks the whole list and picks out
        // its own.
        if (item.depth != depth)
            continue;
        // A full buffer drops the rest of this depth; the records already written stay valid.
        if (!run.hasRoom())
            return;
        const auto seen = gate.see(depth, false, item.x, item.y, item.maskKey);
        if (!seen)
            continue;
        // The flags are distinct powers of two held in a float, so adding them loses nothing: a
        // mirrored petal gets 1 + 4 = 5.
        const float flags = Look::flags + (item.mirrored ? FoliageDrawing<Look>::mirrorFlag : 0);
        // The two alphas multiply: a far leaf at 0.75 seen at 0.5 is drawn at 0.375.
        FoliageInstance r = fill(item, item.pose(), Look::picture(art, item), item.x, item.y,
            look.alpha * seen->alpha, look.blur, flags);
        scaleAxes(r, seen->scale);
        run.push(r);
    }
}

} // namespace

const Leaves& LeafLook::of(const Simulation& simulation)
{
    return simulation.leaves();
}
const std::vector<Leaf>& LeafLook::falling(const Leaves& leaves)
{
    return leaves.leaves;
}
const FoliagePicture& LeafLook::picture(const FoliageArt& art, const Leaf& leaf)
{
    return art.leafPicture(static_cast<int>(leaf.shape), leaf.variant);
}
const FoliagePicture& LeafLook::picture(const FoliageArt& art, const RestingLeaf& leaf)
{
    return art.leafPicture(static_cast<int>(leaf.shape), leaf.variant);
}
// A resting leaf's lowest point sinks 1 pt into the snow, a petal's 1.5 pt below its own rest line (which
// the model keeps 1.5 pt up), so neither seems to hover.
double LeafLook::restY(const Pile& pile, double x)
{
    return Leaves::restY(pile, x) + 1;
}

const Sakura& PetalLook::of(const Simulation& simulation)
{
    return simulation.sakura();
}
const std::vector<Petal>& PetalLook::falling(const Sakura& sakura)
{
    return sakura.petals;
}
const FoliagePicture& PetalLook::picture(const FoliageArt& art, const Petal& petal)
{
    return art.petalPicture(petal.variant, petal.isBlossom);
}
const FoliagePicture& PetalLook::picture(const FoliageArt& art, const RestingPetal& petal)
{
    return art.petalPicture(petal.variant, petal.isBlossom);
}
double PetalLook::restY(const Pile& pile, double x)
{
    return Sakura::restY(pile, x) + 1.5;
}

template <class Look>
FoliageDrawing<Look>::FoliageDrawing(GpuCommands& gpu, ArtSlot<FoliageArt> art)
    : art_(art)
    , records_(gpu, capacity)
{
}

template <class Look> bool FoliageDrawing<Look>::hasArt() const
{
    return art_.get() != nullptr;
}

template <class Look>
DrawerCounts FoliageDrawing<Look>::write(const Simulation& simulation, int slot, double, double)
{
    const auto& effect = Look::of(simulation);
    if (!effect.hasFalling() && !effect.hasResting())
        return {};
    // The atlas is loaded by the first frame that has leaves or petals, not before.
    const FoliageArt* art = art_.get();
    // Without pictures or a buffer the counts stay zero, which makes the later draw skip every
    // pass.
    if (art == nullptr || !records_.prepare())
        return {};
    const MaskGate gate(simulation.windowMask.get());
    RecordRun<FoliageInstance> run = records_.run(0, capacity);
    writeFalling<Look>(run, *art, effect, gate, Depth::far);
    // Taken before the resting items are added, since they belong to the middle part. With 40 far,
    // 100 resting, 30 middle and 10 close items the parts are 40, 230 and 10 long, and the close
    // ones start at record 270.
    const int back = run.count();

    // Resting items lie on their pile's rest line, each over its own shadow; a pair is written whole.
    const PileView piles = simulation.pileView();
    for (const auto& rest : effect.resting) {
        // Room for two, or an item's shadow could take the last record and leave no place for the
        // item.
        if (!run.hasRoom(2))
            break;
        const Pile* pile = piles.pile(rest.place.pileID);
        if (pile == nullptr)
            continue;
        // The offset is relative to the pile, so a resting item moves along with its pile.
        const double x = pile->originX + rest.place.offset;
        if (!pile->isInSpans(x))
            continue;
        // The y axis points down: taking off half the extent lifts the centre so that the lowest
        // point meets the rest line.
        const double y = Look::restY(*pile, x) - rest.halfExtent();
        const FoliagePicture& picture = Look::picture(*art, rest);
        const float flags = Look::flags + (rest.mirrored ? mirrorFlag : 0);
        // The shadow goes first because later records are drawn over earlier ones. It is the same
        // sheet moved right and down, marked by its flag.
        run.push(
            fill(rest, rest.place.pose, picture, x + 1.0, y + 1.6, rest.opacity(), 0, flags + shadowFlag));
        run.push(fill(rest, rest.place.pose, picture, x, y, rest.opacity(), 0, flags));
    }
    writeFalling<Look>(run, *art, effect, gate, Depth::middle);
    const int middle = run.count() - back;
    writeFalling<Look>(run, *art, effect, gate, Depth::close);
    const int front = run.count() - back - middle;
    // The total spans all three parts, so it is handed over only after the last push.
    records_.written(slot, run.count());
    return { back, middle, front, 0, 0, 0 };
}

// Picks the range of the pass from the counts that write returned for the same slot. Counts from
// another write would point at the wrong records.
template <class Look>
void FoliageDrawing<Look>::draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu)
{
    if (!records_.isMade())
        return;
    int first = 0;
    int count = 0;
    switch (pass) {
    case DrawerPass::back:
        count = counts[0];
        break;
    case DrawerPass::middle:
        first = counts[0];
        count = counts[1];
        break;
    case DrawerPass::front:
        first = counts[0] + counts[1];
        count = counts[2];
        break;
    case DrawerPass::main:
        // Foliage has no part in this pass.
        return;
    }
    if (count < 1)
        return;
    const FoliageArt* art = art_.get();
    if (art == nullptr)
        return;
    draw_patterns::foliage(gpu, art->atlas.texture, records_.uploadedBuffer(slot), first, count);
}

// The member bodies live in this source and the header declares these instances extern, so a
// further look needs its own line in both places.
template class FoliageDrawing<LeafLook>;
template class FoliageDrawing<PetalLook>;

} // namespace kelvara::app
