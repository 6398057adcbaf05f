/*
 * Turns the bells' state into textured sprite records for one slot: first the ribbons, then the
 * bells, then the bow. Sizes come from the art's traced fractions rather than from whole pictures,
 * so loaded and drawn art land in the same place. Nothing is written while the bells are absent,
 * nearly transparent or hardly extended.
 */
#include "Kelvara/Drawers/BellsDrawing.hpp"

#include "Engine/World/Simulation.hpp"
#include "Kelvara/Drawers/SpriteSlots.hpp"

#include <algorithm>
#include <cmath>

namespace kelvara::app {

using namespace sprites;

BellsDrawing::BellsDrawing(GpuCommands& gpu, ArtSlot<BellsArt> art)
    : PictureDrawer(gpu, capacity, art)
{
}

DrawerCounts BellsDrawing::write(const Simulation& simulation, int slot, double, double)
{
    const BellsArt* art = art_.get();
    const BellState& state = simulation.bellState;
    // The comparisons are negated so that a NaN also counts as hidden. prepare() comes last and is
    // not reached for hidden bells.
    if (art == nullptr || !state.bells || !state.bellsAnchor || !(state.bells->opacity > 0.01)
        || !(state.bells->extend > 0.01) || !sprites_.prepare())
        return {};
    const JingleBells& bells = *state.bells;
    const auto alpha = static_cast<float>(bells.opacity);
    TexturedRun sink = sprites_.run(slot);

    // Ribbons reach from the tie point one point into the bell's loop.
    for (int i = 0; i < static_cast<int>(bells.bells.size()); ++i) {
        const Vec2 tie = bellTiePoint(simulation, i);
        const Vec2 centre = bellCenter(simulation, i);
        const Vec2 d { centre.x - tie.x, centre.y - tie.y };
        const double distance = std::hypot(d.x, d.y);
        const ArtPicture& picture = art->bell(i);
        // The art has three shapes, so the state must not hold more than three bells.
        const BellsArt::Geometry& g = art->shapes[static_cast<std::size_t>(i)];
        // Height of the loop's top above the body's middle, in points. For the bell drawn in code
        // it is (0.53 - 0.016) / 0.4375 = 1.175 radii, or 23.5 points at radius 20.
        const double loopRise = picture.height * (g.midY - g.loopTop) / (picture.width * g.radius)
            * bells.bells[static_cast<std::size_t>(i)].radius;
        // A bell this close to its tie point has no room for a ribbon; the bell itself is still
        // written below.
        if (!(distance > loopRise + 0.5))
            continue;
        const double length = distance - loopRise + 1;
        const double width = i == 1 ? 4.6 : 3.8;
        // Moving up by half the width centres the ribbon on the line from tie point to bell.
        sink.put(then(translate(tie.x, tie.y), rotate(std::atan2(d.y, d.x)), translate(0, -width / 2),
                     scale(length / art->ribbon.width, width / art->ribbon.height)),
            art->ribbon, { art->ribbonTint[0], art->ribbonTint[1], art->ribbonTint[2], alpha });
    }
    // Each bell's traced body centred on the bell, turning with its cord.
    for (int i = 0; i < static_cast<int>(bells.bells.size()); ++i) {
        const JingleBell& bell = bells.bells[static_cast<std::size_t>(i)];
        const ArtPicture& picture = art->bell(i);
        const BellsArt::Geometry& g = art->shapes[static_cast<std::size_t>(i)];
        const Vec2 centre = bellCenter(simulation, i);
        // Makes the traced body, not the picture's edge, match the bell's radius: a body of 56
        // pixels and a radius of 28 give 0.5. The last translate is in picture pixels and so
        // belongs inside this scale.
        const double k = bell.radius / (g.radius * picture.width);
        sink.put(then(translate(centre.x, centre.y), rotate(-bell.angle), scale(k, k),
                     translate(-picture.width * g.midX, -picture.height * g.midY)),
            picture, { 1, 1, 1, alpha });
    }
    // The bow hangs from the anchor, 84 points wide, fully there once the cords are 40 % out.
    const Vec2 anchor = *state.bellsAnchor;
    const double bowScale = JingleBells::bowWidth / art->bow.width;
    // With extend at 0.2 the bow has half the bells' opacity.
    sink.put(then(translate(anchor.x - JingleBells::bowWidth / 2, anchor.y), scale(bowScale, bowScale)),
        art->bow, { 1, 1, 1, static_cast<float>(bells.opacity * std::min(2.5 * bells.extend, 1.0)) });

    sprites_.written(slot, sink);
    return { sink.count(), 0, 0, 0, 0, 0 };
}

} // namespace kelvara::app
