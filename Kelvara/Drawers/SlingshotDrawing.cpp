/*
 * Turns one slingshot and its predicted arc into an ordered list of textured sprites, then draws
 * that list in two pieces. The override of write checks that the toy is allowed and present, and
 * the second write places the frame, works out the pouch, and hangs the bands between the two
 * before adding the path. Record order is layering order, with the pouch last, and frontStart_
 * keeps its index for each slot. draw relies on that index and on the count from the same slot's
 * write, so write has to run first.
 */
#include "Kelvara/Drawers/SlingshotDrawing.hpp"

#include "Engine/Toys/Slingshot.hpp"
#include "Engine/World/Simulation.hpp"
#include "Kelvara/Drawers/DrawPatterns.hpp"
#include "Kelvara/Drawers/SpriteRecords.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kelvara::app {
namespace {

using namespace sprites;

constexpr Float4 white { 1, 1, 1, 1 };
constexpr double degrees = std::numbers::pi / 180;

} // namespace

SlingshotDrawing::SlingshotDrawing(GpuCommands& gpu, ArtSlot<SlingshotArt> art)
    : PictureDrawer(gpu, capacity, art)
{
}

DrawerCounts SlingshotDrawing::write(const Simulation& simulation, int slot, double, double)
{
    // Cleared before the early return, so a slot that now holds no slingshot does not keep the
    // index from its earlier use.
    frontStart_[static_cast<std::size_t>(slot)] = 0;
    const SnowToys& toys = simulation.toys;
    if (!toys.slingshotAllowed || !toys.slingshot)
        return {};
    return { write(*toys.slingshot, toys.slingshotArc, simulation.reduceMotion, slot), 0, 0, 0, 0, 0 };
}

int SlingshotDrawing::write(
    const Slingshot& slingshot, std::span<const Vec2> arc, bool reduceMotion, int slot)
{
    int& front = frontStart_[static_cast<std::size_t>(slot)];
    front = 0;
    const SlingshotArt* art = art_.get();
    if (art == nullptr || slingshot.hidden)
        return 0;
    const double e = slingshot.emergence(reduceMotion);
    // The negated comparison also stops a NaN. Buffers are made only once there is something to
    // show.
    if (!(e > 0.01) || !sprites_.prepare())
        return 0;
    TexturedRun run = sprites_.run(slot);

    // The frame stands its foot pixel on the base point, 140 points tall above it when fully out,
    // leaning a little with the pull.
    const double fw = art->frame.width;
    const double fh = art->frame.height;
    const double k = 140 * e / (0.987 * fh);
    // A sideways pull of 60 leans the frame 3 degrees; from 120 on it stays at 6.
    const double lean = slingshot.pull ? std::clamp(6 * slingshot.pull->x / 120, -6.0, 6.0) : 0.0;
    const Affine frame = then(translate(slingshot.x, slingshot.y), rotate(lean * degrees), scale(k, k),
        translate(-0.465 * fw, -0.993 * fh));
    run.put(frame, art->frame, white);

    // The pouch's top faces the rest point.
    const Vec2 p = slingshot.pouchPosition(reduceMotion);
    const Vec2 rest = slingshot.restPoint(reduceMotion);
    Vec2 u { 0, -1 };
    bool pulled = false;
    // The squared length is compared with 4, so a pull of 2 points or less leaves the pouch
    // upright. Beyond that u points from pouch to rest point, and the stretched picture needs more
    // than 12 points between them.
    if (slingshot.pull && slingshot.pull->x * slingshot.pull->x + slingshot.pull->y * slingshot.pull->y > 4) {
        const Vec2 d { rest.x - p.x, rest.y - p.y };
        const double length = std::hypot(d.x, d.y);
        if (length > 0.5)
            u = { d.x / length, d.y / length };
        pulled = length > 12;
    }
    const ArtPicture& pouch = pulled ? art->pouchPulled : art->pouch;
    const double pw = pouch.width;
    const double ph = pouch.height;
    const double s = (pulled ? 50 : 44) * e / pw;
    // With u = (0, -1) the angle is atan2(0, 1) = 0, upright; u = (1, 0) gives a quarter turn
    // clockwise, top to the right.
    const Affine pouchPlace = then(translate(p.x, p.y), rotate(std::atan2(u.x, -u.y)), scale(s, s),
        translate(-0.5 * pw, -(pulled ? 0.5 : 0.36) * ph));

    // Bands from the prong tips to the pouch, thinning as they stretch.
    struct Band {
        double tipX, tipY, pulledX, pulledY, restX, restY;
    };
    for (const Band& band : { Band { 0.133, 0.094, 0.1, 0.367, 0.116, 0.2 },
             Band { 0.863, 0.094, 0.894, 0.367, 0.867, 0.195 } }) {
        // Both ends go through the placements of frame and pouch, so the bands stay attached when
        // either turns or scales.
        const Vec2 tip = frame.apply(band.tipX * fw, band.tipY * fh);
        const Vec2 end = pulled ? pouchPlace.apply(band.pulledX * pw, band.pulledY * ph)
                                : pouchPlace.apply(band.restX * pw, band.restY * ph);
        const Vec2 v { end.x - tip.x, end.y - tip.y };
        const double length = std::hypot(v.x, v.y);
        if (length <= 0.5)
            continue;
        // At length 100 a band is 4.2 points thick, from about 171 on 3.2, both times e.
        const double t = std::max(5.6 - 0.014 * length, 3.2) * e;
        run.put(then(translate(tip.x, tip.y), rotate(std::atan2(v.y, v.x)), translate(0, -t / 2),
                    scale(length / art->band.width, t / art->band.height)),
            art->band, white);
    }

    // The predicted path: fading dots with a dark halo each, a target ring at its end.
    const auto n = static_cast<double>(arc.size());
    for (std::size_t j = 0; j < arc.size(); ++j) {
        // With ten points f runs from 1 to 0.325 and r from 3.2 to 2.048. An empty arc skips the
        // loop, so nothing is divided by n = 0.
        const double f = 1 - 0.75 * static_cast<double>(j) / n;
        const double r = 3.2 * (1 - 0.4 * static_cast<double>(j) / n);
        const Vec2 point = arc[j];
        const double dot = art->dot.width;
        run.put(then(translate(point.x - 1.9 * r, point.y - 1.9 * r), scale(3.8 * r / dot, 3.8 * r / dot)),
            art->dot, { 0.05f, 0.08f, 0.15f, static_cast<float>(0.22 * f) });
        run.put(then(translate(point.x - r, point.y - r), scale(2 * r / dot, 2 * r / dot)), art->dot,
            { 1, 1, 1, static_cast<float>(0.95 * f) });
    }
    if (!arc.empty()) {
        const Vec2 last = arc.back();
        // The fixed offsets centre a ring picture 64 pixels wide: 64 · 0.3125 = 20 points, half of
        // it 10.
        run.put(then(translate(last.x - 10, last.y - 10), scale(0.3125, 0.3125)), art->ring,
            { 0.05f, 0.08f, 0.15f, 0.35f });
        run.put(
            then(translate(last.x - 9, last.y - 9), scale(0.28125, 0.28125)), art->ring, { 1, 1, 1, 0.75f });
    }

    // Taken before the pouch is put, so the count is the pouch's index. Six records besides the
    // dots leave room for 74 arc points in 154; in a full run the pouch is dropped and the front
    // pass is empty.
    front = run.count();
    run.put(pouchPlace, pouch, white);
    sprites_.written(slot, run);
    return run.count();
}

void SlingshotDrawing::draw(DrawerPass pass, const DrawerCounts& counts, int slot, GpuCommands& gpu)
{
    // The back pass takes [0, front), the front pass [front, counts[0]), and another pass gets an
    // empty range.
    const int front = frontStart(slot);
    int first = 0;
    int end = 0;
    if (pass == DrawerPass::back) {
        end = std::min(front, counts[0]);
    } else if (pass == DrawerPass::front) {
        first = front;
        end = counts[0];
    }
    if (end - first < 1)
        return;
    draw_patterns::eachSprite(gpu, sprites_.uploadedBuffer(slot), textures(slot), end, first);
}

} // namespace kelvara::app
